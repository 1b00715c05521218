#pragma once

#include "ui/spl/OpenGLLabel.h"

namespace OpenGL
{
/** A label that reports presses inside its quad on a component. */
class ITextButton : public IRenderer
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void buttonClicked (ITextButton* button) = 0;
    };

    virtual void setListener (Listener* listener) = 0;
    virtual void setText (const juce::String& text) = 0;
    virtual void setColour (juce::Colour colour) = 0;
    virtual void setJustification (int flags) = 0;
    virtual void setSize (int width, int height) = 0;
    /** The component whose presses are tested (its mouse listener from now on). */
    virtual void attachTo (juce::Component* component) = 0;
    /** The quad in the component's 0..1 square (y upwards); also the hit area. */
    virtual void setBounds (float x1, float y1, float x2, float y2) = 0;
};

/** Draws through its own label; a press counts strictly inside the bounds (a press on the edge
    does not), tested on the message thread. */
class TextButton : public ITextButton, public juce::MouseListener
{
public:
    TextButton() = default;
    ~TextButton() override;

    void newOpenGLContextCreated() override { label.newOpenGLContextCreated(); }
    void renderOpenGL() override { label.renderOpenGL(); }
    void openGLContextClosing() override { label.openGLContextClosing(); }
    void setShader (IShader* shader) override { label.setShader (shader); }
    void setScale (float scale) override { label.setScale (scale); }
    void releaseBuffers() override { label.releaseBuffers(); }

    void setListener (Listener* listener) override;
    void setText (const juce::String& text) override { label.setText (text); }
    void setColour (juce::Colour colour) override { label.setColour (colour); }
    void setJustification (int flags) override { label.setJustification (flags); }
    void setSize (int width, int height) override { label.setSize (width, height); }
    void attachTo (juce::Component* component) override;
    void setBounds (float x1, float y1, float x2, float y2) override;

    Label& getLabel() { return label; }

    /** Message thread: the hit test. */
    void mouseDown (const juce::MouseEvent& event) override;

private:
    Label label;
    juce::CriticalSection lock;
    Listener* listener = nullptr;
    juce::Component* attached = nullptr;
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
};
}
