/*
 * Passes peer and visibility changes on to one callback, which must not be empty, as it is called
 * unchecked.
 */
#include "ui/widgets/ShowingWatcher.h"

ShowingWatcher::ShowingWatcher (juce::Component& component, std::function<void()> onShowingMayHaveChanged)
    : juce::ComponentMovementWatcher (&component), callback (std::move (onShowingMayHaveChanged))
{
}

void ShowingWatcher::componentPeerChanged()       { callback(); }
void ShowingWatcher::componentVisibilityChanged() { callback(); }
