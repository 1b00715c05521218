/*
 * Builds an orthographic projection with its viewport, loads both into OpenGL, and maps points
 * between object and window coordinates in plain double arithmetic. setOrtho fills the state that
 * apply, project and unproject read, so it has to run first to replace the unit viewport and
 * identity projection. unproject inverts the projection anew on each call, so there is no cached
 * inverse to keep in step.
 */
#include "graph/GLTransform.h"

#include <juce_opengl/juce_opengl.h>

#include <cmath>

using namespace juce::gl;

GLTransform::Matrix GLTransform::identity()
{
    return { 1, 0, 0, 0,  0, 1, 0, 0,  0, 0, 1, 0,  0, 0, 0, 1 };
}

bool GLTransform::invert (const Matrix& m, Matrix& result)
{
    // Gauss-Jordan elimination with partial pivoting on a row-major copy.
    double a[4][8];
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            // Element (row, column) sits at column * 4 + row, so the x translation is at index 12.
            // The right half starts as the identity and ends as the inverse.
            a[row][column] = m[(size_t) (column * 4 + row)];
            a[row][column + 4] = row == column ? 1.0 : 0.0;
        }

    for (int column = 0; column < 4; ++column)
    {
        // The largest remaining entry becomes the pivot, which limits rounding error; if even that
        // one is zero, the matrix is singular.
        int pivot = column;
        for (int row = column + 1; row < 4; ++row)
            if (std::abs (a[row][column]) > std::abs (a[pivot][column]))
                pivot = row;
        if (a[pivot][column] == 0.0)
            return false;
        if (pivot != column)
            for (int k = 0; k < 8; ++k)
                std::swap (a[pivot][k], a[column][k]);

        const double scale = 1.0 / a[column][column];
        for (int k = 0; k < 8; ++k)
            a[column][k] *= scale;
        for (int row = 0; row < 4; ++row)
        {
            if (row == column || a[row][column] == 0.0)
                continue;
            const double factor = a[row][column];
            for (int k = 0; k < 8; ++k)
                a[row][k] -= factor * a[column][k];
        }
    }

    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            result[(size_t) (column * 4 + row)] = a[row][column + 4];
    return true;
}

void GLTransform::setOrtho (double viewportX, double viewportY, double viewportWidth, double viewportHeight,
                            double left, double right, double bottom, double top, double zNear, double zFar)
{
    viewport[0] = viewportX;
    viewport[1] = viewportY;
    viewport[2] = viewportWidth;
    viewport[3] = viewportHeight;

    // Starting from the identity means an empty range, such as left equal to right, leaves an
    // invertible projection instead of dividing by zero.
    projection = identity();
    if (right != left && top != bottom && zFar != zNear)
    {
        projection[0] = 2.0 / (right - left);
        projection[5] = 2.0 / (top - bottom);
        projection[10] = -2.0 / (zFar - zNear);
        projection[12] = -(right + left) / (right - left);
        projection[13] = -(top + bottom) / (top - bottom);
        projection[14] = -(zFar + zNear) / (zFar - zNear);
    }
}

void GLTransform::apply() const
{
    glViewport ((GLint) viewport[0], (GLint) viewport[1], (GLsizei) viewport[2], (GLsizei) viewport[3]);
    glMatrixMode (GL_PROJECTION);
    glLoadMatrixd (projection.data());
    glMatrixMode (GL_MODELVIEW);
    glLoadIdentity();
}

bool GLTransform::project (double x, double y, double z, double& windowX, double& windowY, double& windowZ) const
{
    // With a viewport 200 wide at 0 and left to right 0 to 100, x = 75 gives 0.02 * 75 - 1 = 0.5,
    // then window x = 200 * 1.5 * 0.5 = 150.
    const double in[4] { x, y, z, 1.0 };
    double out[4] {};
    for (int row = 0; row < 4; ++row)
        for (int k = 0; k < 4; ++k)
            out[row] += projection[(size_t) (k * 4 + row)] * in[k];
    if (out[3] == 0.0)
        return false;
    for (auto& v : out)
        v /= out[3];
    windowX = viewport[0] + viewport[2] * (out[0] + 1.0) * 0.5;
    windowY = viewport[1] + viewport[3] * (out[1] + 1.0) * 0.5;
    windowZ = (out[2] + 1.0) * 0.5;
    return true;
}

bool GLTransform::unproject (double windowX, double windowY, double windowZ, double& x, double& y, double& z) const
{
    Matrix inverse {};
    // A viewport without width or height is refused first, because the mapping to -1..1 divides by
    // both.
    if (viewport[2] == 0.0 || viewport[3] == 0.0 || ! invert (projection, inverse))
        return false;
    const double in[4] { (windowX - viewport[0]) / viewport[2] * 2.0 - 1.0,
                         (windowY - viewport[1]) / viewport[3] * 2.0 - 1.0,
                         windowZ * 2.0 - 1.0, 1.0 };
    double out[4] {};
    for (int row = 0; row < 4; ++row)
        for (int k = 0; k < 4; ++k)
            out[row] += inverse[(size_t) (k * 4 + row)] * in[k];
    if (out[3] == 0.0)
        return false;
    x = out[0] / out[3];
    y = out[1] / out[3];
    z = out[2] / out[3];
    return true;
}
