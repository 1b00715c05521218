#include "ui/controlbar/MutableArrowButton.h"

namespace
{
/** The unit triangle pointing right, turned by the direction about its centre. */
juce::Path arrowPath (float direction)
{
    juce::Path path;
    path.startNewSubPath (0.0f, 0.0f);
    path.lineTo (1.0f, 0.5f);
    path.lineTo (0.0f, 1.0f);
    path.closeSubPath();
    path.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::twoPi * direction, 0.5f, 0.5f));
    return path;
}
}

MutableArrowButton::MutableArrowButton (const juce::String& name, float newDirection)
    : juce::Button (name)
{
    setDirection (newDirection);
    lookAndFeelChanged();
}

void MutableArrowButton::setDirection (float newDirection)
{
    area = {};
    arrow = arrowPath (newDirection);
    direction = newDirection;
    updateArea();
    repaint();
}

void MutableArrowButton::updateArea()
{
    // Horizontal arrows keep two columns free at each side, vertical ones two rows.
    const auto w = (float) getWidth(), h = (float) getHeight();
    if (direction == 0.0f || direction == 0.5f)
        area = { 2.0f, 0.0f, w - 4.0f, h };
    else if (direction == 0.25f || direction == 0.75f)
        area = { 0.0f, 2.0f, w, h - 4.0f };
}

void MutableArrowButton::resized()
{
    updateArea();
}

void MutableArrowButton::lookAndFeelChanged()
{
    arrowColour = findColour (juce::ResizableWindow::backgroundColourId).contrasting (1.0f);
    repaint();
}

void MutableArrowButton::parentHierarchyChanged()
{
    // A new parent may bring another look-and-feel with it.
    lookAndFeelChanged();
}

void MutableArrowButton::paintButton (juce::Graphics& g, bool mouseOver, bool)
{
    if (area.isEmpty())
        return;
    const float opacity = mouseOver ? 0.6f : 71.0f / 255.0f;
    // Half a pixel in, so that the outline too stays inside the area.
    const auto inside = area.reduced (0.5f);
    juce::Path shape (arrow);
    shape.applyTransform (juce::AffineTransform::scale (inside.getWidth(), inside.getHeight()).translated (inside.getX(), inside.getY()));
    g.setColour (juce::Colours::white.withAlpha (opacity));
    g.fillPath (shape);
    g.setColour (arrowColour.withAlpha (opacity));
    // Bevelled corners: a mitred tip would reach past the area's free margins.
    g.strokePath (shape, juce::PathStrokeType (1.0f, juce::PathStrokeType::beveled));
}
