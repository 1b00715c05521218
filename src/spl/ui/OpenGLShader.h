#pragma once

#include "spl/ui/OpenGLRenderer.h"

namespace OpenGL
{
/** The plot's GLSL program, written for the framework's default (legacy, compatibility)
    context: no version line, GLSL 1.10. The vertex shader places "position" by "modelMatrix"
    and passes the texture coordinate on; the fragment shader writes "color", or the texture
    "texture" sampled there when "readTexture" is set.

    Made and used on the render thread of the context it is given. Compile and link failures
    are logged once (the setters then do nothing). */
class Shader : public IShader
{
public:
    explicit Shader (juce::OpenGLContext& context);

    bool isLinked() const { return linked; }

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
    static bool hasExtensionFunctions();

    juce::OpenGLShaderProgram program;
    bool linked = false;
    GLint position = -1, textureCoordinate = -1;
    // -1 for a uniform the linked program lacks.
    GLint colourUniform = -1, readTextureUniform = -1, modelMatrixUniform = -1, textureUniform = -1;
};
}
