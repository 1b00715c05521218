/*
 * Paints a filled and outlined shape behind a component's other children, as a child that lets
 * mouse clicks through. It listens to its parent to keep the same size; resized rebuilds the path,
 * colourChanged caches the two colours, and paint only combines them. The parent is held by
 * reference and must outlive it.
 */
#include "ui/spl/SPLHistoryBackgroundDecorator.h"

namespace SPLHistory
{
BackgroundDecorator::BackgroundDecorator (juce::Component& d, int roundedCorners)
    : decorated (d), corners (roundedCorners)
{
    setInterceptsMouseClicks (false, false);
    decorated.addChildComponent (this, 0);
    setVisible (true);
    toBack();
    decorated.addComponentListener (this);
    // A non-empty size triggers resized, which builds the first path.
    setBounds (decorated.getLocalBounds());
}

BackgroundDecorator::~BackgroundDecorator()
{
    decorated.removeComponentListener (this);
    decorated.removeChildComponent (this);
}

void BackgroundDecorator::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    // Bounds are relative to the parent, so a mere move changes nothing here.
    if (wasResized)
        setBounds (decorated.getLocalBounds());
}

void BackgroundDecorator::colourChanged()
{
    // A colour not set on this component becomes transparent, and paint then skips that part.
    fill = isColourSpecified (fillColourId) ? findColour (fillColourId) : juce::Colours::transparentBlack;
    outline = isColourSpecified (outlineColourId) ? findColour (outlineColourId) : juce::Colours::transparentBlack;
    repaint();
}

void BackgroundDecorator::resized()
{
    // Inset by a pixel; selected corners rounded with cubic curves whose control points lie
    // 0.45 of the radius off the corner.
    const float w = (float) getWidth(), h = (float) getHeight();
    // The radius is at most half the inset size, so opposite corners cannot overlap: a width of 10
    // gives (10 - 2) / 2 = 4 instead of 8.
    const float rx = juce::jmin (8.0f, (w - 2.0f) / 2.0f), ry = juce::jmin (8.0f, (h - 2.0f) / 2.0f);
    const float left = 1.0f, top = 1.0f, right = w - 1.0f, bottom = h - 1.0f;
    const float cx = rx * 0.45f, cy = ry * 0.45f;
    const bool tl = (corners & topLeft) != 0, tr = (corners & topRight) != 0;
    const bool bl = (corners & bottomLeft) != 0, br = (corners & bottomRight) != 0;

    path.clear();
    // Starts just past the top left curve, at x = 1 + 8 = 9 for a full radius, and runs clockwise;
    // that corner's curve is added last and ends here.
    path.startNewSubPath (tl ? left + rx : left, top);
    if (tr)
    {
        path.lineTo (right - rx, top);
        path.cubicTo (right - cx, top, right, top + cy, right, top + ry);
    }
    else
        path.lineTo (right, top);
    if (br)
    {
        path.lineTo (right, bottom - ry);
        path.cubicTo (right, bottom - cy, right - cx, bottom, right - rx, bottom);
    }
    else
        path.lineTo (right, bottom);
    if (bl)
    {
        path.lineTo (left + rx, bottom);
        path.cubicTo (left + cx, bottom, left, bottom - cy, left, bottom - ry);
    }
    else
        path.lineTo (left, bottom);
    if (tl)
    {
        path.lineTo (left, top + ry);
        path.cubicTo (left, top + cy, left + cx, top, left + rx, top);
    }
    path.closeSubPath();
}

void BackgroundDecorator::paint (juce::Graphics& g)
{
    if (fill.getAlpha() != 0)
    {
        g.setColour (fill);
        g.fillPath (path);
    }
    if (outline.getAlpha() != 0)
    {
        g.setColour (outline);
        g.strokePath (path, juce::PathStrokeType (1.0f));
    }
}
}
