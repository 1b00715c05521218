#pragma once

#include "ui/spl/OpenGLRenderer.h"

#include <array>

namespace OpenGL
{
/** A slider handle: a textured quad. */
class ISlider : public juce::OpenGLRenderer
{
public:
    /** The quad in the owner's coordinates: x1, y1 top left, x2, y2 bottom right, y upwards. */
    virtual void setBounds (float x1, float y1, float x2, float y2) = 0;
    virtual void setShader (IShader* shader) = 0;
};

/** The handle is the look-and-feel's glass pointer (16 x 16 pixels, pointing up) when the
    application's look-and-feel derives from juce::LookAndFeel_V2; with another look-and-feel
    it has no image. */
class Slider : public ISlider
{
public:
    void newOpenGLContextCreated() override;
    /** Render thread: draws once bounds are set. */
    void renderOpenGL() override;
    /** Render thread: frees both buffers and the texture. */
    void openGLContextClosing() override;
    void setBounds (float x1, float y1, float x2, float y2) override;
    void setShader (IShader* shader) override;

private:
    void renderTexture();

    juce::CriticalSection lock;
    IShader* shader = nullptr;
    juce::OpenGLTexture texture;
    GLuint vertexBuffer = 0, indexBuffer = 0;
    std::vector<Vertex> vertices;
    bool geometryDirty = true, textureDirty = true;
};
}
