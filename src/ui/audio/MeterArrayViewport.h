#pragma once

#include "ui/audio/MeterArrayComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The input-meter window's content: shows the meter array, never smaller than the array's
    preferred size, and adds a scroll bar when the array is cut to fit the display. A vertical
    array scrolls sideways, a horizontal one up and down. Message thread. */
class MeterArrayViewport : public juce::Viewport
{
public:
    MeterArrayViewport() = default;

    void setArray (MeterArrayComponent* arrayToShow) { array = arrayToShow; }

    bool hasHorizontalScrollFlag() const noexcept { return horizontalFlag; }
    bool hasVerticalScrollFlag() const noexcept { return verticalFlag; }
    void setHorizontalScrollFlag (bool set) noexcept { horizontalFlag = set; }
    void setVerticalScrollFlag (bool set) noexcept { verticalFlag = set; }

    /** The array takes the viewport's size less the flagged scroll bars, at least its
        preferred size. */
    void resized() override;
    /** Follows every change of the array's size. */
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

private:
    /** Takes the array's size, cut to the largest content the window may have (a cut side
        gets its scroll bar's room). */
    void followArraySize();

    MeterArrayComponent* array = nullptr;
    bool resizing = false;
    bool horizontalFlag = false;
    bool verticalFlag = false;
};
