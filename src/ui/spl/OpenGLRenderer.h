#pragma once

#include <juce_opengl/juce_opengl.h>

/** The small OpenGL drawing objects of the SPL history plot. Each keeps its geometry in client
    memory, uploads it to buffer objects only when it changed and guards its state with its own
    lock: setters come from the message thread or a data thread while the render thread draws.
    OpenGL calls are made only in renderOpenGL and openGLContextClosing, on the render thread.

    Every object draws in its owner's coordinates through the shader's model matrix; the shared
    vertex format is five floats (20 bytes): x, y, z (always 1), then the texture coordinates. */
namespace OpenGL
{
struct Vertex
{
    float x, y, z, u, v;
};

/** The program every object of one plot draws with: a flat colour or a texture. Used only on
    the render thread. */
class IShader
{
public:
    virtual ~IShader() = default;
    virtual void use() = 0;
    /** Uniform "color": red, green, blue and alpha, each / 255. */
    virtual void setColour (juce::Colour colour) = 0;
    /** Uniform "readTexture": sample the texture instead of the colour. */
    virtual void setReadTexture (bool read) = 0;
    /** Uniform "modelMatrix": 16 values, column-major. */
    virtual void setModelMatrix (const float* matrix) = 0;
    /** Uniform "texture": the texture unit to sample. */
    virtual void setTextureUnit (int unit) = 0;
    /** Attribute "position" (3 floats at byte 0) and "textureCoordinateIn" (2 floats at byte 12)
        of the bound array buffer, stride 20. */
    virtual void enableAttributes() = 0;
    virtual void disableAttributes() = 0;
};

/** A drawing object of a plot. */
class IRenderer : public juce::OpenGLRenderer
{
public:
    /** Not owned; nothing is drawn without one. */
    virtual void setShader (IShader* shader) = 0;
    /** The display's pixel scale (1 by default): a label renders its text at this resolution. */
    virtual void setScale (float scale) = 0;
    /** A path hands its buffer names to its pending deletions (freed when its context closes). */
    virtual void releaseBuffers() = 0;
};

/** The next power of two at or above n (n itself when it is one); 1 for n below 2. */
int nextPowerOfTwoAtLeast (int n);

/** Render thread: (re)loads the vertices into the buffer, creating its name when it is 0. */
void uploadVertices (GLuint& buffer, const std::vector<Vertex>& vertices);
/** Render thread: the same for 32-bit indices into an element buffer. */
void uploadIndices (GLuint& buffer, const std::vector<GLuint>& indices);
/** Render thread: draws the four vertices of the buffer as one quad showing the texture (unit 0). */
void drawTexturedQuad (IShader& shader, juce::OpenGLTexture& texture, GLuint vertexBuffer, GLuint indexBuffer);
}
