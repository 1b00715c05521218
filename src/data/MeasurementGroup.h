#pragma once

#include "data/MeasurementList.h"

#include <juce_core/juce_core.h>

/** A tab: a named group of measurements shown together in one main window.

    Identity: a uuid (kept in the configuration), the tab name (unique among the tabs,
    ignoring case), the host window's name, and a running number taken from a process-wide
    counter when the group is made (the first group of a run has 1; numbers are not reused
    and not stored), which gives the id text "GroupId:<n>" that setting operations take as
    a target.

    The data manager owns the groups in tab order. Thread-safe: the group's lock guards its
    fields and is taken inside the data manager's; the member list has a lock of its own,
    taken inside the group's. */
class MeasurementGroup
{
public:
    /** The uuid is read from the text when it is not empty, else a new one is made. */
    MeasurementGroup (const juce::String& name, const juce::String& hostWindow, const juce::String& uuidText);

    /** "GroupId:" and the running number. */
    juce::String getIdString() const;
    juce::String getUuidString() const;
    juce::String getName() const;
    juce::String getWindowName() const;

    MeasurementList& getMeasurementList() noexcept { return members; }

private:
    mutable juce::CriticalSection lock;
    const juce::Uuid uuid;
    const int runningNumber;
    juce::String name;
    juce::String hostWindow;
    MeasurementList members;

    JUCE_DECLARE_NON_COPYABLE (MeasurementGroup)
};
