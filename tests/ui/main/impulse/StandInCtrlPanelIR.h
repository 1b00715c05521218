/*
 * Lets a test play the control panel's user: it writes the public fields the getters return, then
 * reads back what the view called. Setters keep the last value or raise a counter, and apart from
 * the status text and its history, which sit behind a lock, the state is unguarded. Two calls go
 * further: choosing a group also counts a list update, and applying the selection calls back into
 * the owner with the stored group and measurement.
 */
#pragma once

#include "ui/controlbar/panels/ICtrlPanelIR.h"

namespace vantor::test
{
/** The impulse control panel as the impulse view drives it, with its choices set by the test
    and every call the view makes recorded. */
class StandInCtrlPanelIR : public ICtrlPanelIR
{
public:
    explicit StandInCtrlPanelIR (Owner& impulseView) : ICtrlPanelIR ("CtrlPanel"), owner (impulseView) {}

    int getSelectedFFTSize() const override { return fftSize; }
    int getSelectedAverages() const override { return averages; }
    int getSelectedFilterFraction() const override { return filterFraction; }
    float getSelectedBandCentre() const override { return bandCentre; }
    void selectBroadband() override { bandCentre = 0.0f; ++broadbandSelections; }
    void setSampleRate (int rate) override { sampleRate = rate; }

    void setStatusText (const juce::String& text) override
    {
        const juce::ScopedLock sl (statusLock);
        status = text;
        /* The texts "A", "A", "B", "A" leave A, B, A. Without the isEmpty test a first text that
           is empty would be lost, because juce::StringArray returns an empty string for an index
           out of range. */
        if (statusHistory.isEmpty() || statusHistory[statusHistory.size() - 1] != text)
            statusHistory.add (text);
    }
    /** Every status text in turn, a repeat of the last one left out. */
    juce::StringArray getStatusHistory() const
    {
        const juce::ScopedLock sl (statusLock);
        /* Returned by value, so the copy is made while the lock is still held. */
        return statusHistory;
    }
    juce::String getStatusText() const override
    {
        const juce::ScopedLock sl (statusLock);
        return status;
    }

    void setControlsEnabled (bool enabled) override { controlsEnabled = enabled; }
    void releaseStartButton() override { ++startReleases; }
    void releaseContinuousButton() override { ++continuousReleases; }

    void setGroups (const juce::StringPairArray& tabs) override { groups = tabs; }
    void selectGroup (const juce::Uuid& groupId) override { group = groupId; updateMeasurementList(); }
    void updateMeasurementList() override { ++listUpdates; }
    /* The counter goes up before the call, so the owner already sees the new count. Group and
       measurement go out as they stand, null and empty if nothing was chosen. */
    void applySelection() override { ++selectionsApplied; owner.setSourceMeasurement (group, measurement); }
    juce::Uuid getSelectedGroupUuid() const override { return group; }
    juce::String getSelectedMeasurementName() const override { return measurement; }

    Owner& owner;
    int fftSize = 16384, averages = 1, filterFraction = 1;
    float bandCentre = 0.0f;
    int sampleRate = 0;
    bool controlsEnabled = true;
    int startReleases = 0, continuousReleases = 0, broadbandSelections = 0, listUpdates = 0, selectionsApplied = 0;
    juce::StringPairArray groups;
    juce::Uuid group = juce::Uuid::null();
    juce::String measurement;

private:
    juce::CriticalSection statusLock;
    juce::String status;
    juce::StringArray statusHistory;
};
}
