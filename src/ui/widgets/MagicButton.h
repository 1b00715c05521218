#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A flat text button of the control-bar panels: only its text shows until the mouse is over
    it or it is pressed, when the look-and-feel draws the button background too. */
class MagicButton : public juce::Button
{
public:
    explicit MagicButton (const juce::String& buttonName);

    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    void lookAndFeelChanged() override;

private:
    void readColours();

    juce::Colour backgroundColour;   // the text button's background colour
    juce::Colour textColour;         // the text button's "on" text colour
};
