#pragma once

#include "ui/spl/OpenGLSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace SPLHistory
{
/** A span of a plot's width (0..1) chosen with two handles: shaded outside the span, edged by
    two lines, with a handle standing on each edge. */
class ITimeWindow : public juce::OpenGLRenderer
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The span moved under the user's mouse. */
        virtual void timeWindowChanged() {}
    };

    virtual void setListener (Listener* listener) = 0;
    /** In plot coordinates (fractions of the plot's width and height). */
    virtual void setHandleSize (float width, float height) = 0;
    /** The component whose mouse moves the handles (the plot); null detaches. */
    virtual void attachTo (juce::Component* component) = 0;
    /** (start, end); end is never before start. */
    virtual std::pair<float, float> getRange() const = 0;
    virtual void setRange (float start, float end) = 0;
    virtual void setShader (OpenGL::IShader* shader) = 0;
};

/** The time window of the primary plot. Pressing near a handle drags that handle (it stops a
    handle's width short of the other), pressing between the handles drags the whole span; the
    span never leaves 0..1.

    Rendering runs on the plot's render thread; the setters and the mouse on the message
    thread; all under the window's lock. */
class TimeWindow : public ITimeWindow,
                   private juce::MouseListener
{
public:
    TimeWindow();
    ~TimeWindow() override;

    void setListener (Listener* newListener) override;
    void setHandleSize (float width, float height) override;
    void attachTo (juce::Component* component) override;
    std::pair<float, float> getRange() const override;
    void setRange (float start, float end) override;
    void setShader (OpenGL::IShader* shader) override;

    void newOpenGLContextCreated() override;
    /** Render thread. */
    void renderOpenGL() override;
    /** Render thread: frees the buffers of this context. */
    void openGLContextClosing() override;

    /** 0 none, 1 the start handle, 2 the end handle, 3 the whole span. */
    int getDragMode() const;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseMove (const juce::MouseEvent& event) override;

private:
    /** Under the lock. */
    void rebuildGeometry();
    float fractionOf (const juce::MouseEvent& event) const;

    mutable juce::CriticalSection lock;
    OpenGL::IShader* shader = nullptr;
    float start = 0.0f, end = 1.0f;
    float handleWidth = 0.0f, handleHeight = 0.0f;
    std::vector<OpenGL::Vertex> vertices;
    GLuint vertexBuffer = 0, indexBuffer = 0;
    bool dirty = true;
    std::array<OpenGL::Slider, 2> handles;
    juce::Component* attached = nullptr;
    int dragMode = 0;
    float anchor = 0.0f;
    Listener* listener = nullptr;
};
}
