/*
 * Keeps viewport and array the same size in both directions: a resized viewport stretches the
 * array, and a resized array pulls the viewport after it. The resizing flag stops the first from
 * setting off the second.
 */
#include "ui/audio/MeterArrayViewport.h"

void MeterArrayViewport::resized()
{
    const juce::ScopedValueSetter<bool> guard (resizing, true);
    juce::Viewport::resized();
    if (array == nullptr || ! isVisible())
        return;

    const auto preferred = array->getPreferredSize();
    // Takes off the room that followArraySize() added for a flagged bar, so the array gets back
    // the size it asked for.
    const int w = getWidth() - (verticalFlag ? getScrollBarThickness() : 0);
    const int h = getHeight() - (horizontalFlag ? getScrollBarThickness() : 0);
    array->setSize (juce::jmax (w, preferred.x), juce::jmax (h, preferred.y));
}

void MeterArrayViewport::componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized)
{
    juce::Viewport::componentMovedOrResized (component, wasMoved, wasResized);
    if (! resizing)
        followArraySize();   // may close the window, and this viewport with it
}

void MeterArrayViewport::followArraySize()
{
    if (array == nullptr || array->getBounds().withZeroOrigin() == getLocalBounds())
        return;

    int w = juce::jmin (array->getWidth(), array->getMaximumContentWidth());
    int h = juce::jmin (array->getHeight(), array->getMaximumContentHeight());
    if (array->isVertical())
    {
        // A width that was cut needs a bar below, which is added to the height so that it covers
        // no strip.
        horizontalFlag = w < array->getWidth();
        if (horizontalFlag)
            h += getScrollBarThickness();
    }
    else
    {
        verticalFlag = h < array->getHeight();
        if (verticalFlag)
            w += getScrollBarThickness();
    }
    setSize (w, h);
}
