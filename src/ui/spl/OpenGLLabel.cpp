/*
 * Draws a line of text by painting it into an image, loading that into a texture and showing the
 * texture on a quad. The setters only store values under the lock, some of them raising
 * textureDirty or geometryDirty; renderOpenGL takes the same lock, does the pending work and then
 * draws. Size and scale belong before setBounds, which derives the texture coordinates from both.
 * Closing the context frees the GL names and raises both flags, so the next context starts from a
 * full rebuild.
 */
#include "ui/spl/OpenGLLabel.h"

using namespace juce::gl;

namespace OpenGL
{
void Label::setShader (IShader* newShader)
{
    const juce::ScopedLock sl (lock);
    shader = newShader;
}

void Label::setScale (float newScale)
{
    const juce::ScopedLock sl (lock);
    if (scale != newScale)
    {
        scale = newScale;
        textureDirty = true;
    }
}

void Label::setText (const juce::String& newText)
{
    const juce::ScopedLock sl (lock);
    // An equal value leaves the flag alone, so an owner can repeat its settings on every update
    // without the text being rendered again.
    if (text != newText)
    {
        text = newText;
        textureDirty = true;
    }
}

void Label::setColour (juce::Colour newColour)
{
    const juce::ScopedLock sl (lock);
    if (colour != newColour)
    {
        colour = newColour;
        textureDirty = true;
    }
}

void Label::setVisible (bool shouldBeVisible)
{
    const juce::ScopedLock sl (lock);
    visible = shouldBeVisible;
}

void Label::setJustification (int flags)
{
    const juce::ScopedLock sl (lock);
    if (justification != flags)
    {
        justification = flags;
        textureDirty = true;
    }
}

void Label::setFont (const juce::Font& newFont)
{
    const juce::ScopedLock sl (lock);
    if (font != newFont)
    {
        font = newFont;
        textureDirty = true;
    }
}

void Label::setSize (int newWidth, int newHeight)
{
    const juce::ScopedLock sl (lock);
    width = newWidth;
    height = newHeight;
}

// Logical size in texture pixels, fractions cut off: 15 at scale 1.5 gives 22. It takes no lock
// itself; its callers hold it.
juce::Point<int> Label::scaledSize() const
{
    return { (int) ((float) width * scale), (int) ((float) height * scale) };
}

void Label::setBounds (float x1, float y1, float x2, float y2)
{
    const juce::ScopedLock sl (lock);
    if (! geometryDirty && vertices[0].x == x1 && vertices[0].y == y1 && vertices[2].x == x2 && vertices[2].y == y2)
        return;
    const auto size = scaledSize();
    // The text fills only the top left part of the power-of-two texture, whose top image row lies
    // at v = 1. A label of 50 by 20 at scale 2 needs 100 by 40 pixels in a 128 by 64 texture, so u
    // is 0.78125 and v is 0.375.
    const float u = (float) size.x / (float) nextPowerOfTwoAtLeast (size.x);
    const float v = 1.0f - (float) size.y / (float) nextPowerOfTwoAtLeast (size.y);
    vertices = { Vertex { x1, y1, 1.0f, 0.0f, 1.0f }, Vertex { x2, y1, 1.0f, u, 1.0f },
                 Vertex { x2, y2, 1.0f, u, v }, Vertex { x1, y2, 1.0f, 0.0f, v } };
    geometryDirty = true;
}

juce::String Label::getText() const
{
    const juce::ScopedLock sl (lock);
    return text;
}

bool Label::isVisible() const
{
    const juce::ScopedLock sl (lock);
    return visible;
}

std::array<Vertex, 4> Label::getVertices() const
{
    const juce::ScopedLock sl (lock);
    return vertices;
}

juce::Point<int> Label::getTextureSize() const
{
    const juce::ScopedLock sl (lock);
    return textureSize;
}

GLuint Label::getTextureId() const
{
    const juce::ScopedLock sl (lock);
    return texture.getTextureID();
}

int Label::getGeometryUploads() const
{
    const juce::ScopedLock sl (lock);
    return geometryUploads;
}

bool Label::isGeometryDirty() const
{
    const juce::ScopedLock sl (lock);
    return geometryDirty;
}

bool Label::isTextureDirty() const
{
    const juce::ScopedLock sl (lock);
    return textureDirty;
}

void Label::newOpenGLContextCreated()
{
    const juce::ScopedLock sl (lock);
    textureDirty = true;
}

void Label::renderTexture()
{
    const auto size = scaledSize();
    // At least one pixel each way, so that a label without a size still gives a valid image.
    const int w = juce::jmax (1, size.x), h = juce::jmax (1, size.y);
    const int textureWidth = nextPowerOfTwoAtLeast (w), textureHeight = nextPowerOfTwoAtLeast (h);
    juce::Image image (juce::Image::ARGB, textureWidth, textureHeight, true);
    {
        juce::Graphics g (image);
        g.setColour (colour);
        // The label's pixel height replaces the height that came with setFont.
        g.setFont (font.withHeight ((float) h));
        g.drawFittedText (text, 0, 0, w, h, juce::Justification (justification), 1, 0.0f);
    }
    texture.loadImage (image);
    textureSize = { textureWidth, textureHeight };
    textureDirty = false;
}

void Label::renderOpenGL()
{
    // Render thread.
    const juce::ScopedLock sl (lock);
    if (shader == nullptr || ! visible)
        return;

    if (geometryDirty)
    {
        uploadVertices (vertexBuffer, std::vector<Vertex> (vertices.begin(), vertices.end()));
        uploadIndices (indexBuffer, { 0, 1, 2, 3 });
        ++geometryUploads;
        geometryDirty = false;
    }
    if (textureDirty)
        renderTexture();

    drawTexturedQuad (*shader, texture, vertexBuffer, indexBuffer);
}

void Label::freeBuffers()
{
    // Zeroing the name makes the next upload generate a new one. The caller holds the lock.
    for (auto* name : { &vertexBuffer, &indexBuffer })
        if (*name != 0)
        {
            glDeleteBuffers (1, name);
            *name = 0;
        }
}

void Label::openGLContextClosing()
{
    // Render thread: the names belong to the closing context, so none may be drawn with later.
    const juce::ScopedLock sl (lock);
    texture.release();
    textureSize = {};
    freeBuffers();
    geometryDirty = true;
    textureDirty = true;
}
}
