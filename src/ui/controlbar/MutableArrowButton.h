#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A small button showing a triangular arrow whose direction can change at run time, in
    turns: 0 points right, 0.25 down, 0.5 left, 0.75 up. The arrow is filled in faint white
    and outlined in the colour that contrasts with the window background (black on a light
    scheme, white on a dark one); it brightens while the mouse is over it. Clicks go to its
    juce::Button::Listener. Message thread. */
class MutableArrowButton : public juce::Button
{
public:
    MutableArrowButton (const juce::String& name, float direction);

    void setDirection (float direction);
    float getDirection() const noexcept { return direction; }
    juce::Colour getArrowColour() const noexcept { return arrowColour; }

    void paintButton (juce::Graphics& g, bool mouseOver, bool buttonDown) override;
    void resized() override;
    void lookAndFeelChanged() override;
    void parentHierarchyChanged() override;

private:
    void updateArea();

    juce::Colour arrowColour;
    juce::Path arrow;
    float direction = 0.0f;
    juce::Rectangle<float> area;
};
