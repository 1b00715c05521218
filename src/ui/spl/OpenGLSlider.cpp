/*
 * Draws a quad textured with a small image painted by the look-and-feel, leaving GL work to the
 * render thread. setBounds only records corners and marks the geometry; renderOpenGL uploads what
 * is marked and then draws. The lock guards the state both sides touch.
 */
#include "ui/spl/OpenGLSlider.h"

using namespace juce::gl;

namespace OpenGL
{
void Slider::setShader (IShader* newShader)
{
    const juce::ScopedLock sl (lock);
    shader = newShader;
}

void Slider::setBounds (float x1, float y1, float x2, float y2)
{
    const juce::ScopedLock sl (lock);
    vertices = { { x1, y1, 1.0f, 0.0f, 1.0f }, { x2, y1, 1.0f, 1.0f, 1.0f },
                 { x2, y2, 1.0f, 1.0f, 0.0f }, { x1, y2, 1.0f, 0.0f, 0.0f } };
    geometryDirty = true;
}

void Slider::newOpenGLContextCreated()
{
    const juce::ScopedLock sl (lock);
    textureDirty = true;
}

void Slider::renderTexture()
{
    // Cleared before the look-and-feel test, so an unsuitable one is not tried again every frame.
    textureDirty = false;
    auto* lookAndFeel = dynamic_cast<juce::LookAndFeel_V2*> (&juce::LookAndFeel::getDefaultLookAndFeel());
    if (lookAndFeel == nullptr)
        return;
    juce::Image image (juce::Image::ARGB, 16, 16, true);
    {
        // The graphics context ends with this block, so drawing is finished before the image is
        // loaded.
        juce::Graphics g (image);
        lookAndFeel->drawGlassPointer (g, 0.0f, 0.0f, 16.0f, juce::Colour (0xffc0c0c0), 1.0f, 0);
    }
    texture.loadImage (image);
}

void Slider::renderOpenGL()
{
    // Render thread.
    const juce::ScopedLock sl (lock);
    if (shader == nullptr || vertices.size() != 4)
        return;

    if (geometryDirty)
    {
        uploadVertices (vertexBuffer, vertices);
        uploadIndices (indexBuffer, { 0, 1, 2, 3 });
        geometryDirty = false;
    }
    if (textureDirty)
        renderTexture();

    drawTexturedQuad (*shader, texture, vertexBuffer, indexBuffer);
}

void Slider::openGLContextClosing()
{
    const juce::ScopedLock sl (lock);
    for (auto* name : { &vertexBuffer, &indexBuffer })
        if (*name != 0)
        {
            glDeleteBuffers (1, name);
            *name = 0;
        }
    texture.release();
    // Marked again so that the next context gets fresh buffers and a fresh texture.
    geometryDirty = true;
    textureDirty = true;
}
}
