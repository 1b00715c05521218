#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Calls back when a component may have come on or left the screen: its own or a parent's
    visibility changed, or it moved to another window or off the desktop. A component's own
    visibilityChanged is not called when only a parent is hidden or shown, so a timer that
    should run only while its component shows needs this to stop and start again. */
class ShowingWatcher : private juce::ComponentMovementWatcher
{
public:
    ShowingWatcher (juce::Component& component, std::function<void()> onShowingMayHaveChanged);

private:
    void componentMovedOrResized (bool, bool) override {}
    void componentPeerChanged() override;
    void componentVisibilityChanged() override;

    std::function<void()> callback;
};
