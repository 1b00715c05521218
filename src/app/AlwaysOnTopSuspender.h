#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** Takes the always-on-top state away from every desktop window that has it while a dialog
    is open, so that the dialog is not hidden behind, say, a meter window kept on top, and
    gives it back when it is destroyed.

    A dialog owns one for its lifetime. The windows are held weakly: one deleted meanwhile is
    skipped on restore. A second suspender made while the first lives finds nothing left to
    suspend; the windows come back on top when the first one goes. Message thread only. */
class AlwaysOnTopSuspender
{
public:
    /** Suspends at once. */
    AlwaysOnTopSuspender();
    /** Restores. */
    ~AlwaysOnTopSuspender();

    /** Clears always-on-top of every desktop window that has it, in the desktop's order, and
        remembers it; calling it again re-scans and adds. */
    void suspendAll();
    /** Sets always-on-top again on each remembered window that still exists, last first, and
        forgets them all. */
    void restoreAll();
    /** Forgets every entry of that window, so it is not put back on top at the end. */
    void removeEntriesForComponent (juce::Component* component);

private:
    std::vector<juce::Component::SafePointer<juce::Component>> suspended;

    JUCE_DECLARE_NON_COPYABLE (AlwaysOnTopSuspender)
};
