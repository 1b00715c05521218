/*
 * Draws centred text and adds a button background only while the mouse is over it or pressing it.
 * Both colours are cached, so they are read at construction and again when the look and feel
 * changes.
 */
#include "ui/widgets/MagicButton.h"

MagicButton::MagicButton (const juce::String& buttonName)
    : juce::Button (buttonName)
{
    readColours();
}

void MagicButton::readColours()
{
    backgroundColour = findColour (juce::TextButton::buttonColourId);
    textColour = findColour (juce::TextButton::textColourOnId);
}

void MagicButton::lookAndFeelChanged()
{
    readColours();
    repaint();
}

void MagicButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    if (isMouseOver || isButtonDown)
        getLookAndFeel().drawButtonBackground (g, *this, backgroundColour, isMouseOver, isButtonDown);

    g.setColour (textColour);
    g.setFont (juce::Font (16.0f));
    g.drawText (getButtonText(), getLocalBounds(), juce::Justification::centred, false);
}
