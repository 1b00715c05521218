/*
 * Asks the installed finder first when there is one, otherwise takes the display found for the
 * point, then the primary display, and gives an empty rectangle when neither exists.
 */
#include "ui/audio/DisplayAreas.h"

namespace
{
DisplayAreas::Finder& finder()
{
    static DisplayAreas::Finder installed;
    return installed;
}
}

juce::Rectangle<int> DisplayAreas::getUserAreaAt (juce::Point<int> point)
{
    if (finder())
        return finder() (point);
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    if (const auto* display = displays.getDisplayForPoint (point))
        return display->userArea;
    if (const auto* primary = displays.getPrimaryDisplay())
        return primary->userArea;
    return {};
}

void DisplayAreas::setFinder (Finder newFinder)
{
    finder() = std::move (newFinder);
}
