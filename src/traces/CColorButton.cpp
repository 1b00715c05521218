/*
 * Shows a colour as a fixed-size button that stays centred when its cell is resized.
 */
#include "traces/CColorButton.h"

CColorButton::CColorButton()
{
    addAndMakeVisible (button);
    setSize (buttonWidth, buttonHeight);
}

void CColorButton::setColour (juce::Colour colour)
{
    button.setColour (juce::DrawableButton::backgroundColourId, colour);
    // Both toggle states get the colour, so a click can't change it.
    button.setColour (juce::DrawableButton::backgroundOnColourId, colour);
    button.repaint();
}

void CColorButton::resized()
{
    button.setBounds (juce::Rectangle<int> (buttonWidth, buttonHeight).withCentre (getLocalBounds().getCentre()));
}
