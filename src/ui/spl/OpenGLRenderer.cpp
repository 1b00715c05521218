/*
 * Shared helpers that size textures, fill buffer objects and draw a textured quad; the GL ones
 * need a current context.
 */
#include "ui/spl/OpenGLRenderer.h"

using namespace juce::gl;

namespace OpenGL
{
int nextPowerOfTwoAtLeast (int n)
{
    int power = 1;
    while (power < n)
        power <<= 1;
    return power;
}

void uploadVertices (GLuint& buffer, const std::vector<Vertex>& vertices)
{
    // The new name is written back through the reference, so the caller's later uploads reuse it.
    if (buffer == 0)
        glGenBuffers (1, &buffer);
    glBindBuffer (GL_ARRAY_BUFFER, buffer);
    glBufferData (GL_ARRAY_BUFFER, (GLsizeiptr) (vertices.size() * sizeof (Vertex)), vertices.data(), GL_DYNAMIC_DRAW);
}

void uploadIndices (GLuint& buffer, const std::vector<GLuint>& indices)
{
    if (buffer == 0)
        glGenBuffers (1, &buffer);
    glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, buffer);
    glBufferData (GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr) (indices.size() * sizeof (GLuint)), indices.data(), GL_DYNAMIC_DRAW);
}

void drawTexturedQuad (IShader& shader, juce::OpenGLTexture& texture, GLuint vertexBuffer, GLuint indexBuffer)
{
    glActiveTexture (GL_TEXTURE0);
    glEnable (GL_TEXTURE_2D);
    texture.bind();
    shader.setTextureUnit (0);
    glBindBuffer (GL_ARRAY_BUFFER, vertexBuffer);
    glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    // The attributes read from the array buffer bound at this moment, so the binding must come
    // first.
    shader.enableAttributes();
    shader.setReadTexture (true);
    glDrawElements (GL_QUADS, 4, GL_UNSIGNED_INT, nullptr);
    // Paths never set this switch themselves; left on, they would sample a texture instead of
    // using their colour.
    shader.setReadTexture (false);
    shader.disableAttributes();
    texture.unbind();
    glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer (GL_ARRAY_BUFFER, 0);
}
}
