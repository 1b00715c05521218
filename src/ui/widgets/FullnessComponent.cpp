/*
 * Draws a horizontal bar whose width follows the fill percentage, in a colour kept apart from the
 * fill so that the owner can override it.
 */
#include "ui/widgets/FullnessComponent.h"

#include "ui/widgets/SchemeColour.h"

FullnessComponent::FullnessComponent()
{
    setInterceptsMouseClicks (false, false);
    lookAndFeelChanged();
}

void FullnessComponent::lookAndFeelChanged()
{
    normal = findSchemeColour (normalColourId, 0xffffff00);
}

juce::Colour FullnessComponent::getRestingColour() const
{
    return fill >= 100 ? juce::Colour (fullGreen) : normal;
}

void FullnessComponent::setFullness (int percent)
{
    if (percent == fill)
        return;
    fill = percent;
    // A new fill leaves the alert colour in place; it ends through setCurrentColour.
    if (current != getAlertColour())
        current = percent > 99 ? juce::Colour (fullGreen) : normal;
    repaint();
}

void FullnessComponent::setCurrentColour (juce::Colour colour)
{
    current = colour;
    repaint();
}

void FullnessComponent::paint (juce::Graphics& g)
{
    if (fill == 0)
        return;
    g.setColour (current);
    // Multiplying before the integer division keeps the precision: 50 pixels at 33 percent give
    // 16.
    g.fillRect (0, 0, getWidth() * fill / 100, getHeight());
}
