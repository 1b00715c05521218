#pragma once

#include <array>

/** The fixed-function transform the graph draws with: a viewport and an orthographic
    projection (the modelview stays identity), kept on our side so that points can be
    projected to window pixels and back without GLU.

    apply() loads the viewport and matrices into the current OpenGL context (render thread);
    project, unproject and the matrix arithmetic need no context. Window pixels count from the
    bottom left of the surface, as OpenGL does. */
class GLTransform
{
public:
    using Matrix = std::array<double, 16>;   // column-major, as OpenGL stores it

    /** Viewport (x, y, width, height in window pixels) and the projection
        glOrtho (left, right, bottom, top, near, far) would make. */
    void setOrtho (double viewportX, double viewportY, double viewportWidth, double viewportHeight,
                   double left, double right, double bottom, double top, double zNear = -500.0, double zFar = 500.0);

    /** Loads viewport, projection and an identity modelview into the current context. */
    void apply() const;

    /** Object coordinates to window pixels (gluProject); false when w is 0. */
    bool project (double x, double y, double z, double& windowX, double& windowY, double& windowZ) const;
    /** Window pixels to object coordinates (gluUnProject); false for a singular projection. */
    bool unproject (double windowX, double windowY, double windowZ, double& x, double& y, double& z) const;

private:
    static Matrix identity();
    /** False (result untouched) for a singular matrix. */
    static bool invert (const Matrix& m, Matrix& result);

    double viewport[4] { 0.0, 0.0, 1.0, 1.0 };
    Matrix projection = identity();
};
