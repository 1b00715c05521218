#pragma once

#include "ui/spl/OpenGLRenderer.h"

#include <array>

namespace OpenGL
{
/** One line of text drawn as a textured quad. */
class ILabel : public IRenderer
{
public:
    virtual void setText (const juce::String& text) = 0;
    virtual void setColour (juce::Colour colour) = 0;
    virtual void setVisible (bool visible) = 0;
    /** juce::Justification flags. */
    virtual void setJustification (int flags) = 0;
    virtual void setFont (const juce::Font& font) = 0;
    /** The label's size in logical pixels. */
    virtual void setSize (int width, int height) = 0;
    /** The quad in the owner's coordinates: x1, y1 the top left and x2, y2 the bottom right
        corner, y growing upwards. */
    virtual void setBounds (float x1, float y1, float x2, float y2) = 0;
};

/** A label whose text is rendered into a texture with power-of-two sides at the display's
    pixel scale (sharp text on any display), re-rendered only when text, colour, font,
    justification or scale changed. A new size takes effect at the next texture rendering and
    in the texture coordinates of the next setBounds.

    Its texture and buffers belong to one context: they are freed when it closes and made
    again in the next one. */
class Label : public ILabel
{
public:
    Label() = default;
    /** The owner closes the context (freeing the texture) before it deletes its labels. */
    ~Label() override = default;

    /** Render thread: the text is rendered again for the new context. */
    void newOpenGLContextCreated() override;
    /** Render thread. Draws nothing without a shader or while hidden; changes stay pending. */
    void renderOpenGL() override;
    /** Render thread: frees the texture and both buffers; the geometry is uploaded again. */
    void openGLContextClosing() override;
    void setShader (IShader* shader) override;
    void setScale (float scale) override;
    void releaseBuffers() override {}

    void setText (const juce::String& text) override;
    void setColour (juce::Colour colour) override;
    void setVisible (bool visible) override;
    void setJustification (int flags) override;
    void setFont (const juce::Font& font) override;
    void setSize (int width, int height) override;
    void setBounds (float x1, float y1, float x2, float y2) override;

    juce::String getText() const;
    bool isVisible() const;
    /** The four vertices: top left, top right, bottom right, bottom left. */
    std::array<Vertex, 4> getVertices() const;
    /** The size of the texture last rendered (0 before the first). */
    juce::Point<int> getTextureSize() const;
    /** Render thread: the texture's name in the current context (0 before the first render). */
    GLuint getTextureId() const;
    /** How many times the geometry was loaded into its buffers. */
    int getGeometryUploads() const;
    bool isGeometryDirty() const;
    bool isTextureDirty() const;

private:
    /** Render thread, under the lock. */
    void renderTexture();
    void freeBuffers();
    juce::Point<int> scaledSize() const;

    mutable juce::CriticalSection lock;
    IShader* shader = nullptr;
    float scale = 1.0f;
    juce::OpenGLTexture texture;
    juce::Point<int> textureSize;
    juce::String text;
    juce::Colour colour { juce::Colours::white };
    bool visible = true;
    int justification = juce::Justification::centred;
    juce::Font font;
    int width = 0, height = 0;
    // 0 while none exists.
    GLuint vertexBuffer = 0, indexBuffer = 0;
    std::array<Vertex, 4> vertices {};
    bool geometryDirty = true, textureDirty = true;
    int geometryUploads = 0;
};
}
