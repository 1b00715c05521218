#pragma once

#include "data/MeasurementList.h"
#include "dsp/IAverage.h"
#include "dsp/IBanding.h"
#include "dsp/ISmoothing.h"
#include "dsp/IWeighting.h"

#include <juce_core/juce_core.h>

class CMeasurementLive;

/** A tab: a named group of measurements shown together in one main window.

    Identity: a uuid (kept in the configuration), the tab name (unique among the tabs,
    ignoring case), the host window's name, and a running number taken from a process-wide
    counter when the group is made (the first group of a run has 1; numbers are not reused
    and not stored), which gives the id text "GroupId:<n>" that setting operations take as
    a target.

    Besides its members the tab keeps the group-level settings: a member that joins takes
    copies of them where it follows the group (CMeasurement's follows-group bits), and a
    group setting changed later reaches the following members. Setting objects passed in
    become the group's; every member gets its own copy. Family 0 is the spectrum family
    (kinds 0 and 2), family 1 the transfer-function family (kinds 1 and 3).

    The data manager owns the groups in tab order. Thread-safe: the group's lock guards its
    fields and is taken inside the data manager's; the member list has a lock of its own,
    taken inside the group's. */
class MeasurementGroup
{
public:
    /** The uuid is read from the text when it is not empty, else a new one is made. */
    MeasurementGroup (const juce::String& name, const juce::String& hostWindow, const juce::String& uuidText);
    /** A copy of the tab with a new uuid and the next running number: the same name, host
        window, apart flag, FFT sizes and copies of the group settings, and a clone of every
        member (clones have no id, module or traces; averages keep their contributor names). */
    MeasurementGroup (const MeasurementGroup& other);
    MeasurementGroup& operator= (const MeasurementGroup&) = delete;

    /** "GroupId:" and the running number. */
    juce::String getIdString() const;
    int getRunningNumber() const noexcept { return runningNumber; }
    juce::String getUuidString() const;
    juce::String getName() const;
    void setName (const juce::String& newName);
    juce::String getWindowName() const;
    /** The tab moved to, or its window was renamed to, another main window. */
    void setWindowName (const juce::String& windowName);
    /** A tab apart is not saved, and members joining it take only the banding. */
    bool isApart() const;
    /** A remote tab is fed by a peer's server; its name carries the prefix "R:". */
    bool isRemote() const;
    void setRemote (bool isFedByPeer);

    MeasurementList& getMeasurementList() noexcept { return members; }
    const MeasurementList& getMeasurementList() const noexcept { return members; }

    //==============================================================================
    /** Hands the member the group settings it follows and appends it to its family; false
        (measurement deleted) for none or a kind other than 0 to 3. */
    bool addMeasurement (std::unique_ptr<CMeasurement> measurement);
    /** True when no member has the name, ignoring case. */
    bool isMeasurementNameFree (const juce::String& name) const;
    /** The name when it is free; else its trailing digits (and the white space before them)
        cut off and " 2", " 3", ... appended until the name is free. Names compare ignoring
        case, as every look-up does. */
    juce::String makeUniqueMeasurementName (const juce::String& name) const;

    /** In member order. */
    juce::StringArray getMeasurementNames() const;
    juce::StringArray getMeasurementIds() const;
    /** The first member (member order) of that name / id, ignoring case; null when none. */
    CMeasurement* findMeasurementByName (const juce::String& name) const;
    CMeasurement* findMeasurementById (const juce::String& id) const;
    /** The position of the member with exactly that name within its family; -1 when absent. */
    int getSpectrumIndex (const juce::String& name) const;
    int getResponseIndex (const juce::String& name) const;
    int getSpectrumCount() const;
    int getResponseCount() const;
    /** The members at the start of each family before its first average. */
    int getLiveSpectrumCount() const;
    int getLiveResponseCount() const;
    /** Spectrum-family members that run. */
    int getRunningSpectrumCount() const;
    /** Names of the members that run, in member order. */
    juce::StringArray getRunningMeasurementNames() const;
    /** The id of the member of that name (ignoring case); empty when none. */
    juce::String getMeasurementIdForName (const juce::String& name) const;
    /** Swaps the named member with its neighbour before (towards the front) or after it in
        its family; nothing at the ends or for an unknown name. */
    void moveMeasurement (const juce::String& name, bool towardsFront);

    /** The trace ids of all members, in member order. */
    juce::StringArray getTraceIds() const;
    /** The first member trace (member order) with that id; null for none. */
    std::shared_ptr<ITrace> findTrace (const juce::String& traceId) const;

    //==============================================================================
    /** The contributor names of that averaged member; empty when it is not an average. */
    juce::StringArray getContributors (const juce::String& averageName) const;
    /** Adds the live member of that name (of the average's family) as contributor; false
        when either is missing or the live member is already one. */
    bool addContributor (const juce::String& averageName, const juce::String& liveName);
    /** Whether the live name (exact) is among that average's contributors. */
    bool hasContributor (const juce::String& averageName, const juce::String& liveName) const;
    /** Takes the name (exact) out of that average's contributors. */
    void removeContributor (const juce::String& averageName, const juce::String& liveName);
    /** Names of the averaged members whose contributors include that name (exact). */
    juce::StringArray findAveragesWithContributor (const juce::String& liveName) const;
    /** Hands every average's live average the named contributors that have a math module
        (started at least once); call after a member or an average starts. */
    void attachContributors();
    /** Takes the member out of every average's live average; call before its module or the
        member itself goes, so that no update reaches it afterwards. */
    void detachFromAverages (CMeasurementLive& member);

    //==============================================================================
    void setAveraging (int family, std::unique_ptr<IAverage> averaging);
    juce::String getAveragingName (int family) const;
    void setSmoothing (bool magnitude, std::unique_ptr<ISmoothing> smoothing);
    juce::String getSmoothingName (bool magnitude) const;
    /** 1 without smoothing. */
    int getSmoothingMenuId (bool magnitude) const;
    /** Reaches every spectrum-family member, whatever its flags. */
    void setBanding (std::unique_ptr<IBanding> banding);
    /** The banding's index; 1 without banding. */
    int getBandingIndex() const;
    void setWeighting (int family, std::unique_ptr<IWeighting> weighting);
    /** Family 0 refuses 1 (the multi-time window is for transfer functions); false when
        nothing was stored. Members are not touched. */
    bool setFFTSize (int family, int size);
    int getFFTSize (int family) const;
    /** Copies of the group's averaging, smoothing and weighting (null without one), for a
        member that goes back to following the group. */
    std::unique_ptr<IAverage> copyAveraging (int family) const;
    std::unique_ptr<ISmoothing> copySmoothing (bool magnitude) const;
    std::unique_ptr<IWeighting> copyWeighting (int family) const;

private:
    void applyGroupSettings (CMeasurement& measurement) const;
    template <typename Action>
    void forEachMember (Action&& action) const;

    mutable juce::CriticalSection lock;
    const juce::Uuid uuid;
    const int runningNumber;
    juce::String name;
    juce::String hostWindow;
    bool apart = false;
    bool remote = false;
    MeasurementList members;

    int spectrumFFTSize = 16384;
    std::unique_ptr<IBanding> banding;
    std::unique_ptr<IAverage> spectrumAveraging;
    std::unique_ptr<IWeighting> spectrumWeighting;
    int responseFFTSize = 1;
    std::unique_ptr<IAverage> responseAveraging;
    std::unique_ptr<IWeighting> responseWeighting;
    std::unique_ptr<ISmoothing> magnitudeSmoothing;
    std::unique_ptr<ISmoothing> phaseSmoothing;
};
