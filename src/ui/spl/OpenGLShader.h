#pragma once

#include "ui/spl/OpenGLRenderer.h"

namespace OpenGL
{
/** The plot's GLSL program, written for the framework's default (legacy, compatibility)
    context: no version line, GLSL 1.10. The vertex shader places "position" by "modelMatrix"
    and passes the texture coordinate on; the fragment shader writes "color", or the texture
    "texture" sampled there when "readTexture" is set.

    The same vertex shader is also linked with a fragment shader that only writes "color", used
    while texturing is off: a software renderer runs both branches of the full fragment shader
    for every pixel, so every line and area would pay for a texture lookup it never shows. Both
    programs take "position" at attribute 0 and "textureCoordinateIn" at 1; the colour, model
    matrix and texture unit set are handed to whichever program is in use.

    Made and used on the render thread of the context it is given. Compile and link failures
    are logged once (the setters then do nothing). */
class Shader : public IShader
{
public:
    explicit Shader (juce::OpenGLContext& context);

    bool isLinked() const { return textured.linked && flat.linked; }

    void use() override;
    void setColour (juce::Colour colour) override;
    void setReadTexture (bool read) override;
    void setModelMatrix (const float* matrix) override;
    void setTextureUnit (int unit) override;
    void enableAttributes() override;
    void disableAttributes() override;

    /** The plot's mapping of the square 0..1 (x right, y up) onto the viewport, column-major. */
    static constexpr float unitSquareToViewport[16] { 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1 };

private:
    /** A linked program and its uniforms' locations (-1 for one it lacks). */
    struct Program
    {
        explicit Program (juce::OpenGLContext& context) : program (context) {}
        void link (const char* fragmentSource);

        juce::OpenGLShaderProgram program;
        bool linked = false;
        GLint colour = -1, readTexture = -1, modelMatrix = -1, texture = -1;
    };

    static bool hasExtensionFunctions();
    /** Makes the program current and gives it the uniforms set so far. */
    void select (Program& next);

    Program textured, flat;
    Program* current = &flat;
    juce::Colour colour;
    float modelMatrix[16] {};
    int textureUnit = 0;
};
}
