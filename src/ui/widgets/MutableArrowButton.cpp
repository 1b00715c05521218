/*
 * Draws the arrow afresh at each paint from the stored direction, so a new direction needs only a
 * repaint.
 */
#include "ui/widgets/MutableArrowButton.h"

MutableArrowButton::MutableArrowButton (const juce::String& name, float newDirection, juce::Colour newColour)
    : juce::Button (name), direction (newDirection), colour (newColour)
{
}

void MutableArrowButton::setDirection (float newDirection)
{
    if (direction == newDirection)
        return;
    direction = newDirection;
    repaint();
}

void MutableArrowButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // A right-pointing triangle in a unit square, turned about its centre and fitted.
    juce::Path arrow;
    arrow.addTriangle (0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.5f);
    // Positive angles turn clockwise on screen, as y grows downwards: 0.25 moves the tip from the
    // right (1, 0.5) to the bottom (0.5, 1).
    arrow.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::twoPi * direction, 0.5f, 0.5f));
    auto area = getLocalBounds().toFloat().reduced (1.0f);
    if (down)
        area = area.translated (0.5f, 0.5f);
    g.setColour (highlighted ? colour.brighter (0.3f) : colour);
    // Proportions are kept: a 30 x 10 button leaves 28 x 8, so a downward arrow is 8 x 8.
    g.fillPath (arrow, arrow.getTransformToScaleToFit (area, true));
}
