#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A triangular arrow button whose direction can change after it is made: 0.25 points down,
    0.75 up (fractions of a turn, 0 pointing right, as juce::ArrowButton). Clicks go to its
    juce::Button::Listener. */
class MutableArrowButton : public juce::Button
{
public:
    MutableArrowButton (const juce::String& name, float direction, juce::Colour colour);

    void setDirection (float direction);
    float getDirection() const { return direction; }

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    float direction;
    juce::Colour colour;
};
