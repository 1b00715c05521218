/*
 * Compiles the plot's two shader stages and passes drawing values to them. The constructor builds
 * the program and looks up its attributes and uniforms once; the other methods use those stored
 * locations and skip one that is -1. The uniform setters act on the program bound at that moment,
 * so use() has to come before them. enableAttributes and disableAttributes go around a draw.
 */
#include "spl/ui/OpenGLShader.h"

using namespace juce::gl;

namespace OpenGL
{
namespace
{
const char* const vertexSource = R"(
attribute vec4 position;
attribute vec2 textureCoordinateIn;
uniform mat4 modelMatrix;
varying vec2 textureCoordinateOut;
void main()
{
    textureCoordinateOut = textureCoordinateIn;
    gl_Position = modelMatrix * position;
}
)";

const char* const fragmentSource = R"(
uniform vec4 color;
uniform sampler2D texture;
uniform bool readTexture;
varying vec2 textureCoordinateOut;
void main()
{
    if (readTexture)
        gl_FragColor = texture2D (texture, textureCoordinateOut);
    else
        gl_FragColor = color;
}
)";
}

Shader::Shader (juce::OpenGLContext& context) : program (context)
{
    // Evaluation stops at the first step that fails, so the logged error belongs to that step. The
    // locations then keep their initial -1.
    linked = program.addVertexShader (vertexSource) && program.addFragmentShader (fragmentSource) && program.link();
    if (! linked)
    {
        DBG ("SPL history shader: " + program.getLastError());
        return;
    }
    position = glGetAttribLocation (program.getProgramID(), "position");
    textureCoordinate = glGetAttribLocation (program.getProgramID(), "textureCoordinateIn");
    colourUniform = glGetUniformLocation (program.getProgramID(), "color");
    readTextureUniform = glGetUniformLocation (program.getProgramID(), "readTexture");
    modelMatrixUniform = glGetUniformLocation (program.getProgramID(), "modelMatrix");
    textureUniform = glGetUniformLocation (program.getProgramID(), "texture");
}

bool Shader::hasExtensionFunctions()
{
    return juce::OpenGLContext::getCurrentContext() != nullptr;
}

void Shader::use()
{
    if (linked)
        program.use();
}

void Shader::setColour (juce::Colour colour)
{
    if (colourUniform >= 0)
        glUniform4f (colourUniform, colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue(), colour.getFloatAlpha());
}

void Shader::setReadTexture (bool read)
{
    if (readTextureUniform >= 0)
        glUniform1i (readTextureUniform, read ? 1 : 0);
}

void Shader::setModelMatrix (const float* matrix)
{
    if (modelMatrixUniform >= 0)
        glUniformMatrix4fv (modelMatrixUniform, 1, GL_FALSE, matrix);
}

void Shader::setTextureUnit (int unit)
{
    // The value is the index of a texture unit (0 for GL_TEXTURE0), not a texture's name.
    if (textureUniform >= 0)
        glUniform1i (textureUniform, unit);
}

void Shader::enableAttributes()
{
    if (! hasExtensionFunctions())
        return;
    if (position >= 0)
    {
        // With a vertex buffer bound, the last argument is a byte offset into it. Three floats
        // feed a vec4: OpenGL sets the missing w to 1, which a translation in modelMatrix needs.
        glVertexAttribPointer ((GLuint) position, 3, GL_FLOAT, GL_FALSE, sizeof (Vertex), nullptr);
        glEnableVertexAttribArray ((GLuint) position);
    }
    if (textureCoordinate >= 0)
    {
        // The texture coordinate follows three position floats, so it starts 12 bytes into each
        // vertex.
        glVertexAttribPointer ((GLuint) textureCoordinate, 2, GL_FLOAT, GL_FALSE, sizeof (Vertex), (const void*) (3 * sizeof (float)));
        glEnableVertexAttribArray ((GLuint) textureCoordinate);
    }
}

void Shader::disableAttributes()
{
    if (! hasExtensionFunctions())
        return;
    // Enabled arrays belong to the context, not to the program, and would stay on for later draws.
    if (position >= 0)
        glDisableVertexAttribArray ((GLuint) position);
    if (textureCoordinate >= 0)
        glDisableVertexAttribArray ((GLuint) textureCoordinate);
}
}
