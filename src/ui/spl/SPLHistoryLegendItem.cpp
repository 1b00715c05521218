/*
 * Draws one legend row and splits its presses in two: the square flips the selected flag, and the
 * rest of the row reports a click while the metric is selected. A flag set through setSelected
 * repaints without telling the listener, so code that follows the listener's events can call it
 * without an echo.
 */
#include "ui/spl/SPLHistoryLegendItem.h"

namespace SPLHistory
{
LegendItem::LegendItem (int id, juce::Colour c, const juce::String& n, juce::Font f, const ITintableDrawable* checkIcon)
    : metricId (id), colour (c), name (n), font (f)
{
    setName (n);
    setCheckIcon (checkIcon);
}

void LegendItem::setSelected (bool flag)
{
    if (selected == flag)
        return;
    selected = flag;
    repaint();
}

void LegendItem::setCheckIcon (const ITintableDrawable* icon)
{
    check = icon != nullptr ? icon->clone() : nullptr;
    repaint();
}

void LegendItem::paint (juce::Graphics& g)
{
    const auto square = getSquare();
    g.setColour (colour.withAlpha (0.5f));
    g.fillRect (square);
    g.setColour (juce::Colours::black);
    g.drawRect (square, 1);
    // The 14-pixel square less 2 on each side leaves the icon 10 x 10.
    if (selected && check != nullptr)
        check->drawWithin (g, square.reduced (2).toFloat());

    g.setFont (font);
    // The text starts at 34: the square ends at 24 and a gap of 10 follows.
    g.drawText (name, juce::Rectangle<int> (34, 0, juce::jmax (0, getWidth() - 34), getHeight()),
                juce::Justification::centredLeft, true);
}

void LegendItem::mouseDown (const juce::MouseEvent& event)
{
    if (getSquare().contains (event.getPosition()))
    {
        // Flipped before the callback, so the listener reads the new state from isSelected().
        selected = ! selected;
        repaint();
        if (listener != nullptr)
            listener->itemToggled (this);
    }
    else if (selected && listener != nullptr)
    {
        listener->itemClicked (this);
    }
}
}
