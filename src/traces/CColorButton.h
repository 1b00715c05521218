#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A colour swatch for table cells: one 25 x 15 drawable button named "Colour", drawn with
    its background colour only and kept centred in the component. Cheap; message thread only.

    Use: add it to a cell, then show a colour with setColour; the owner listens to getButton()
    to open a colour picker. */
class CColorButton : public juce::Component
{
public:
    CColorButton();

    /** Shows the colour (the button's background, off and on). */
    void setColour (juce::Colour colour);
    juce::DrawableButton& getButton() noexcept { return button; }

    void resized() override;

    static constexpr int buttonWidth = 25;
    static constexpr int buttonHeight = 15;

private:
    juce::DrawableButton button { "Colour", juce::DrawableButton::ImageRaw };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CColorButton)
};
