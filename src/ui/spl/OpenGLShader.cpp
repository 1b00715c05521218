/*
 * Links two GL programs from one vertex shader, one that samples a texture and one that writes a
 * plain colour, and stores the colour, matrix and texture unit outside them so that either can
 * catch up when it takes over. The constructor links both, and setReadTexture switches between
 * them through select, which replays the stored values. The other setters store first and then
 * write a uniform to whichever program GL has in use, so use has to come before them in a drawing
 * pass.
 */
#include "ui/spl/OpenGLShader.h"

#include <algorithm>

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

const char* const flatFragmentSource = R"(
uniform vec4 color;
void main()
{
    gl_FragColor = color;
}
)";

constexpr GLuint positionAttribute = 0, textureCoordinateAttribute = 1;
}

void Shader::Program::link (const char* fragment)
{
    // The fragment shader is compiled only if the vertex shader was. On failure linked stays
    // false, which is what every later uniform write tests.
    if (! program.addVertexShader (vertexSource) || ! program.addFragmentShader (fragment))
    {
        DBG ("SPL history shader: " + program.getLastError());
        return;
    }
    // Fixed attribute slots: the vertex buffer's layout holds for either program.
    glBindAttribLocation (program.getProgramID(), positionAttribute, "position");
    // Attribute slots take effect at the next link, so both bindings have to stand before it.
    glBindAttribLocation (program.getProgramID(), textureCoordinateAttribute, "textureCoordinateIn");
    linked = program.link();
    if (! linked)
    {
        DBG ("SPL history shader: " + program.getLastError());
        return;
    }
    // Locations exist only after a successful link. The flat program has no readTexture or texture
    // uniform, so those two stay -1 there.
    colour = glGetUniformLocation (program.getProgramID(), "color");
    readTexture = glGetUniformLocation (program.getProgramID(), "readTexture");
    modelMatrix = glGetUniformLocation (program.getProgramID(), "modelMatrix");
    texture = glGetUniformLocation (program.getProgramID(), "texture");
}

Shader::Shader (juce::OpenGLContext& context) : textured (context), flat (context)
{
    textured.link (fragmentSource);
    flat.link (flatFragmentSource);
    // Starting value until setModelMatrix is called: x = 0.5 becomes 2 * 0.5 - 1 = 0, the middle
    // of the viewport.
    std::copy (std::begin (unitSquareToViewport), std::end (unitSquareToViewport), modelMatrix);
}

bool Shader::hasExtensionFunctions()
{
    return juce::OpenGLContext::getCurrentContext() != nullptr;
}

void Shader::select (Program& next)
{
    // Moves even when the program failed to link, so the setters check linked on the program that
    // was asked for.
    current = &next;
    if (! next.linked)
        return;
    next.program.use();
    if (next.colour >= 0)
        glUniform4f (next.colour, colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue(), colour.getFloatAlpha());
    if (next.modelMatrix >= 0)
        glUniformMatrix4fv (next.modelMatrix, 1, GL_FALSE, modelMatrix);
    if (next.texture >= 0)
        glUniform1i (next.texture, textureUnit);
    if (next.readTexture >= 0)
        glUniform1i (next.readTexture, 1);   // only the texturing program has it, in use only while texturing
}

void Shader::use()
{
    select (*current);
}

void Shader::setColour (juce::Colour newColour)
{
    colour = newColour;
    if (current->linked && current->colour >= 0)
        glUniform4f (current->colour, colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue(), colour.getFloatAlpha());
}

void Shader::setReadTexture (bool read)
{
    auto& next = read ? textured : flat;
    // Asking for the mode already in use costs no program switch, but it does not make that
    // program current in GL either; use does that.
    if (&next != current)
        select (next);
}

void Shader::setModelMatrix (const float* matrix)
{
    std::copy (matrix, matrix + 16, modelMatrix);
    if (current->linked && current->modelMatrix >= 0)
        glUniformMatrix4fv (current->modelMatrix, 1, GL_FALSE, modelMatrix);
}

void Shader::setTextureUnit (int unit)
{
    textureUnit = unit;
    if (current->linked && current->texture >= 0)
        glUniform1i (current->texture, unit);
}

void Shader::enableAttributes()
{
    if (! hasExtensionFunctions())
        return;
    glVertexAttribPointer (positionAttribute, 3, GL_FLOAT, GL_FALSE, sizeof (Vertex), nullptr);
    glEnableVertexAttribArray (positionAttribute);
    // The pointers are byte offsets into the bound array buffer, so the vertex buffer must be
    // bound first. Texture coordinates follow three floats, at byte 3 * 4 = 12.
    glVertexAttribPointer (textureCoordinateAttribute, 2, GL_FLOAT, GL_FALSE, sizeof (Vertex), (const void*) (3 * sizeof (float)));
    glEnableVertexAttribArray (textureCoordinateAttribute);
}

void Shader::disableAttributes()
{
    if (! hasExtensionFunctions())
        return;
    glDisableVertexAttribArray (positionAttribute);
    glDisableVertexAttribArray (textureCoordinateAttribute);
}
}
