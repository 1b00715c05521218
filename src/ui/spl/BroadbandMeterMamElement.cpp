/*
 * Draws a framed square that fills with a diagonal gradient while lit, repainting only when the
 * lit state changes.
 */
#include "ui/spl/BroadbandMeterMamElement.h"

namespace BroadbandMeter
{
MamElement::MamElement (juce::Colour c) : colour (c)
{
    setInterceptsMouseClicks (false, false);
}

void MamElement::setLit (bool on)
{
    if (on == lit)
        return;
    lit = on;
    repaint();
}

juce::Rectangle<int> MamElement::getSquare() const
{
    const int w = getWidth(), h = getHeight();
    // Bounds of 20 by 30 give a 20 by 20 square at y = 5; bounds at least as wide as high are used
    // whole.
    return w < h ? juce::Rectangle<int> (0, (h - w) / 2, w, w) : getLocalBounds();
}

void MamElement::paint (juce::Graphics& g)
{
    const auto square = getSquare();
    // One pixel per 25 of height, at least 1.
    int t = square.getHeight() / 25;
    if (t < 2)
        t = 1;
    g.setColour (juce::Colour (0xff808080));
    g.drawRect (square, t);
    if (! lit)
        return;
    const auto inner = square.reduced (t).toFloat();
    g.setGradientFill (juce::ColourGradient (colour.brighter (0.8f), inner.getTopLeft(), colour.darker (0.8f),
                                             inner.getBottomRight(), false));
    g.fillRect (inner);
}
}
