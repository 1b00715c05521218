/*
 * Paints the stock button and then a frame over it, whose colour is cached and worked out again
 * when the look-and-feel changes.
 */
#include "ui/options/FramedDrawableButton.h"

FramedDrawableButton::FramedDrawableButton (const juce::String& name, int colourId, juce::Colour colour)
    : juce::DrawableButton (name, juce::DrawableButton::ImageRaw)
{
    // With no command manager the id is mere storage for getColourId; a click reaches the button's
    // listeners but invokes no command.
    setCommandToTrigger (nullptr, colourId, false);
    setSwatchColour (colour);
    updateFrameColour();
}

void FramedDrawableButton::setSwatchColour (juce::Colour colour)
{
    setColour (juce::DrawableButton::backgroundColourId, colour);
    setColour (juce::DrawableButton::backgroundOnColourId, colour);
    repaint();
}

void FramedDrawableButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    juce::DrawableButton::paintButton (g, highlighted, down);
    g.setColour (frameColour);
    g.drawRect (getLocalBounds(), 1);
}

void FramedDrawableButton::lookAndFeelChanged()
{
    juce::DrawableButton::lookAndFeelChanged();
    updateFrameColour();
}

void FramedDrawableButton::updateFrameColour()
{
    // Full contrast against the page background, not the swatch, keeps the frame visible even when
    // the swatch matches the page.
    frameColour = findColour (juce::TabbedComponent::backgroundColourId).contrasting (1.0f);
    repaint();
}
