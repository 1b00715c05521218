/*
 * Attaches itself to the decorated component as both child and listener, so that it follows its
 * size, and reloads its colours whenever the look-and-feel changes.
 */
#include "ui/widgets/FrameDecorator.h"

#include "ui/widgets/SchemeColour.h"

FrameDecorator::FrameDecorator (juce::Component& component) : decorated (component)
{
    setInterceptsMouseClicks (false, false);
    decorated.addAndMakeVisible (this);
    setBounds (decorated.getLocalBounds());
    decorated.addComponentListener (this);
    lookAndFeelChanged();
}

FrameDecorator::~FrameDecorator()
{
    // The decorated component must still exist here, so it has to outlive this one.
    decorated.removeComponentListener (this);
}

void FrameDecorator::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    // A mere move needs nothing, as the bounds are relative to the decorated component.
    if (wasResized)
        setBounds (decorated.getLocalBounds());
}

void FrameDecorator::lookAndFeelChanged()
{
    fill = findSchemeColour (fillColourId, 0xff0a0a0a);
    outline = findSchemeColour (outlineColourId, 0xff5a6470);
    repaint();
}

void FrameDecorator::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    g.setColour (outline);
    g.drawRoundedRectangle (1.0f, 1.0f, w - 2.0f, h - 2.0f, 10.0f, thickness);
    g.setColour (fill);
    // The fill lies inside the inset and the line: a width of 100 gives 96, starting at 2. Below 4
    // pixels jmax keeps the size from going negative.
    g.fillRoundedRectangle (1.0f + thickness, 1.0f + thickness, juce::jmax (0.0f, w - 2.0f - 2.0f * thickness),
                            juce::jmax (0.0f, h - 2.0f - 2.0f * thickness), 5.0f);
}
