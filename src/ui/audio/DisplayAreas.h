#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The usable desktop area (without task bars) of the display that holds a point, in logical
    pixels. The framework's display list answers unless a finder is set (tests place windows
    on displays of chosen sizes). Message thread. */
class DisplayAreas
{
public:
    using Finder = std::function<juce::Rectangle<int> (juce::Point<int>)>;

    /** The area of the display that contains the point, or of the nearest one. */
    static juce::Rectangle<int> getUserAreaAt (juce::Point<int> point);
    /** Replaces the framework's displays; an empty finder restores them. */
    static void setFinder (Finder newFinder);
};
