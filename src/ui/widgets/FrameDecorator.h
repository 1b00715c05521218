#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The rounded background and frame of a meter tile or display: sizes itself to the decorated
    component and follows its resizes, lies under the children added after it and takes no
    clicks. Colours from the look-and-feel: fill 0x2000, outline 0x2001. Message thread. */
class FrameDecorator : public juce::Component,
                       private juce::ComponentListener
{
public:
    static constexpr int fillColourId = 0x2000;
    static constexpr int outlineColourId = 0x2001;

    /** Becomes the component's topmost child at this moment. */
    explicit FrameDecorator (juce::Component& decorated);
    ~FrameDecorator() override;

    float getLineThickness() const noexcept { return thickness; }

    void paint (juce::Graphics& g) override;
    void lookAndFeelChanged() override;
    void colourChanged() override { lookAndFeelChanged(); }

private:
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

    juce::Component& decorated;
    juce::Colour fill, outline;
    float thickness = 1.0f;
};
