#pragma once

#include "data/CMeasurementLive.h"
#include "data/CSignalSrc.h"
#include "data/DestinationRecord.h"
#include "data/MeasurementGroup.h"
#include "data/SourceRecord.h"
#include "engine/CMathModuleResponse.h"
#include "dsp/CWeighting.h"
#include "dsp/IAverage.h"
#include "dsp/IBanding.h"
#include "dsp/ISmoothing.h"
#include "dsp/IWeighting.h"
#include "traces/ITrace.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class IIODevice;

/** The one owner of the measurement model: the input sources with their channels, the
    output destinations, the tabs (measurement groups) with their measurements, and the
    global analysis settings. Every other part reaches them only through it.

    Use: the application makes it with getInstance, calls init once the device manager has
    scanned the devices, and at shutdown saves (saveConfiguration) and deletes it
    (deleteInstance). Sources are found by name, device name or source id (the 32-bit text
    hash of the device name, String::hashCode); names of sources and destinations are unique
    ignoring case and compared ignoring case. Measurement and trace ids come from two
    running counters that start again at every run.

    Threads: the message thread, command objects and remote-API connection threads call it.
    Every public operation holds the manager's (re-entrant) lock for its whole run. Lock
    order: this lock before the device manager's, a tab's, a member list's, a measurement's
    and a source record's. Records and groups are handed out as plain pointers that stay
    valid while the manager owns them. The listener answers to its own source records take
    no manager lock (a record tells its listeners from any thread). */
class CDataMgr : public CSignalSrc::Listener
{
public:
    /** The global analysis numbers; the initial values are those of a new manager. */
    struct AnalysisSettings
    {
        int responseFFTSize = 1;            // 1 is the multi-time-window mode ("MTW")
        int spectrumFFTSize = 16384;
        int liveIRAveraging = 2;
        bool liveIREnabled = false;         // the live view shows a live impulse plot
        int liveIRFFTSize = 8192;
        float delayTrackTether = 5.0f;
        int delayTrackSensitivity = 10;
        bool magAvgPolar = true;
        float magnitudeThreshold = -70.0f;  // dB
        float coherenceBlanking = 0.15f;    // 0..1
        int spectrumWindow = 6;             // window type 0..9; 6 is Hann
        int responseWindow = 6;
        int spectrumBandingIndex = 6;
        bool peakHoldEnabled = false;
        int peakHoldType = 2;
        int peakHoldTimeMs = 0;
        bool peakFromUnaveraged = true;
        int sampleRate = 0;                 // Hz; every source opens at this rate
        int bitDepth = 0;
    };

    /** A copy of the weighting curve of that name from the weighting-curve library, or null. */
    using WeightingFinder = std::function<std::unique_ptr<IWeighting> (const juce::String& curveName)>;

    /** The maker's USB interface that stands for an audio device, or null. */
    using InterfaceFinder = std::function<IIODevice* (const juce::String& audioDeviceName)>;

    /** The manager, made on first use under a process-wide lock of its own. */
    static CDataMgr* getInstance();
    /** The manager when one exists now, else null (nothing is made). */
    static CDataMgr* getInstanceIfExists();
    /** The spectrum banding index (3 octave .. 8 1/48 octave, others none) as last set, read
        without the manager's lock: graphs read it on their render threads inside their own
        locks, while the manager takes graph locks inside its own. */
    static int getPublishedSpectrumBandingIndex() noexcept { return publishedBandingIndex.load (std::memory_order_relaxed); }

    /** What the data manager asks of the graphs (installed by the graph registry, which lies
        above this library): take a trace out of the graph that shows it, recolour it there.
        Called under the manager's lock (lock order: data manager, then graph). */
    class GraphLink
    {
    public:
        virtual ~GraphLink() = default;
        virtual void removeTraceFromGraphs (const juce::String& traceId) = 0;
        virtual void recolourTraceInGraphs (const juce::String& traceId, const CColorF& colour) = 0;
    };
    /** Null removes the link. */
    static void setGraphLink (GraphLink* link) noexcept { graphLink.store (link); }
    /** Each id in order: the graph that shows that trace removes it; ids no graph shows are skipped. */
    void detachTracesFromGraphs (const juce::StringArray& traceIds);
    /** Deletes the manager (shutdown); a later getInstance makes a new one. */
    static void deleteInstance();

    ~CDataMgr() override;

    /** The start-up load: analysis settings, sources and destinations from the configuration,
        then sources and destinations for devices that have none. Reports nothing: a missing
        section or key keeps its default, an unusable element is skipped. */
    void init();

    //==============================================================================
    /** The next trace id: "<n>:" and the word of the trace kind flag (1 "SpectrumTrace",
        2 "ResponseTrace", 4 "LiveAvgSpectrumTrace", 8 "LiveAvgResponseTrace", 16 "ImpulseTrace",
        other "Trace"). */
    juce::String makeTraceId (int traceKindFlag);
    /** The next measurement id: "<n>:" and the word of the kind (0 "Spectrum", 1 "Response",
        2 "SpectrumAvg", 3 "ResponseAvg", 4 "Impulse", other nothing). */
    juce::String makeMeasurementId (int measurementKind);

    //==============================================================================
    /** Reads "SettingsResp", "SettingsSpec", "DelaySettings" and "Global" with their defaults
        and clamps; the global format reaches every source and destination. */
    void loadAnalysisSettings();
    AnalysisSettings getAnalysisSettings() const;
    /** The global sample rate in Hz; 0 while none is set. */
    int getSampleRate() const;

    /** The menu id of the global spectrum (true) or transfer-function averaging; 1 without. */
    int getDefaultAveraging (bool spectrum) const;
    /** That averaging's name; empty without. */
    juce::String getDefaultAveragingName (bool spectrum) const;
    /** The menu id of the global magnitude (true) or phase smoothing; 1 without. */
    int getDefaultSmoothing (bool magnitude) const;
    /** That smoothing's name; empty without. */
    juce::String getDefaultSmoothingName (bool magnitude) const;
    /** The spectrum banding type as last set (1 none, 3 octave .. 8 1/48 octave). */
    int getBandingType() const;
    /** The name of the global spectrum (true) or transfer-function weighting curve; "None"
        without one. */
    juce::String getDefaultWeightingName (bool spectrum) const;

    //==============================================================================
    /** Replaces the sources by those of "Sources" (see the .cpp for the rules), then makes
        sources for input devices that have none. True when a source exists afterwards. */
    bool loadSources();
    /** Writes the "Sources" section anew, one "Source<n>" per source in source order. */
    void saveSources();
    /** Takes the record unless a source has the same device name (ignoring case): it gets its
        source id, this manager listens to it, a USB interface of that device reports its
        gains, and inverted channels are inverted on the device. False (record deleted) else. */
    bool addSource (std::unique_ptr<SourceRecord> record);
    /** One source per input device that has none, named after the device; then saves. */
    void createDefaultSources();

    /** Names of the sources not ignored, sorted ignoring case. */
    juce::StringArray getSourceNames() const;
    /** Device names of all sources or of those not ignored, sorted ignoring case. */
    juce::StringArray getSourceDeviceNames (bool all) const;
    /** Source ids of the sources not ignored, the last source first. */
    juce::Array<int> getActiveSourceIds() const;
    /** Null for an empty name or no match. */
    SourceRecord* findSourceByName (const juce::String& name) const;
    SourceRecord* findSourceByDeviceName (const juce::String& deviceName) const;
    SourceRecord* findSourceById (int sourceId) const;
    /** Every source, in source order (ignored ones too). */
    std::vector<SourceRecord*> getSourceList() const;
    /** What a measurement reads of one of its sources: names, device, format and the name of
        the channel at that device channel index; empty texts and 0 when the source is gone. */
    struct SourceView
    {
        juce::String name, deviceName, channelName;
        int sampleRate = 0, bitDepth = 0;
    };
    SourceView describeSource (int sourceId, int deviceChannelIndex) const;
    /** The channel names of the source of that name; empty when there is none. */
    juce::StringArray getSourceChannelNames (const juce::String& sourceName) const;
    /** True when the trimmed name is not empty and no source has it, ignoring case and
        surrounding white space. */
    bool isNewSourceName (const juce::String& name) const;
    /** Deletes the first source of that name; no change message. */
    void removeSource (const juce::String& name);
    void clearSources();

    //==============================================================================
    /** Replaces the destinations by those of "Dests", then makes destinations for output
        devices that have none. True when a destination exists afterwards. */
    bool loadDestinations();
    /** Writes "Dests" anew; with no destinations the section is left as it is. */
    void saveDestinations();
    /** Appends a copy unless a destination has the same device name (ignoring case); the copy
        gets its destination id. */
    bool addDestination (const DestinationRecord& record);
    /** One destination per output device that has none; then saves. */
    void createDefaultDestinations();

    void removeDestination (const juce::String& name);
    void clearDestinations();
    /** True when the trimmed name is not empty and no destination has it, ignoring case and
        surrounding white space. */
    bool isNewDestinationName (const juce::String& name) const;
    /** Names of the destinations not ignored, sorted ignoring case. */
    juce::StringArray getDestinationNames() const;
    juce::StringArray getDestinationDeviceNames (bool all) const;
    DestinationRecord* findDestinationByName (const juce::String& name) const;
    DestinationRecord* findDestinationByDeviceName (const juce::String& deviceName) const;
    DestinationRecord* findDestinationById (int destinationId) const;
    juce::StringArray getDestinationChannelNames (const juce::String& name) const;

    /** Hands the sources, destinations and tabs to the configuration store; writes no file. */
    void saveConfiguration();

    //==============================================================================
    // Tabs. Names compare ignoring case and are unique among the tabs; every change is
    // announced with a kind-0 message under "Groups" (or "Group" for a cleared tab). The
    // manager keeps no active tab: activating is only an announcement.

    /** Names of all tabs, in tab order. */
    juce::StringArray getGroupNames() const;
    /** Running numbers of all tabs, in tab order. */
    juce::Array<int> getGroupNumbers() const;
    /** The first tab of that name ignoring case; an empty name gives the first tab. */
    MeasurementGroup* findGroupByName (const juce::String& name) const;
    /** As findGroupByName, but null for an empty name. */
    MeasurementGroup* findGroup (const juce::String& name) const;
    bool hasGroup (const juce::String& name) const;
    /** True when the trimmed name is not empty and no tab has it, ignoring case. */
    bool isGroupNameFree (const juce::String& name) const;
    /** Null for 0; else the tab of that running number, searched from the last tab. */
    MeasurementGroup* findGroupByNumber (int runningNumber) const;
    /** The tab of that uuid (either text form), searched from the last tab; null for none. */
    MeasurementGroup* findGroupByUuid (const juce::String& uuidText) const;
    /** A name for a copy of that tab: the name itself when no tab has exactly it; else its
        base (the text before " - copy", when that occurs after the first character) with
        " - copy", then " - copy 1", " - copy 2", ... until no tab has exactly that name.
        Letter case counts here, so a candidate may still be refused by isGroupNameFree. */
    juce::String makeCopyName (const juce::String& name) const;

    /** A new tab at the end with copies of the global settings, announced with
        {"Groups": "GroupCreated", "ChangeSource": name, "ChangeDestination": window}; null
        (nothing sent) when the name is not free. No window opens for it here. */
    MeasurementGroup* createGroup (const juce::String& hostWindow, const juce::String& name, const juce::String& uuidText);
    /** Appends a copy of the tab named source under the new name; every member of the copy
        gets a new id and none is started. {"Groups": "GroupCopied", "ChangeSource": source,
        "ChangeDestination": new name}. False when the name is not free or the source unknown. */
    bool copyGroup (const juce::String& sourceName, const juce::String& newName);
    /** One place towards the start or the end; {"Groups": "GroupMoved", "ChangeSource": name,
        "MoveDirection": "-1" or "1"} when it moved, nothing when unknown or at that end. */
    void moveGroup (const juce::String& name, bool towardsStart);
    /** Allowed when the new name is free or differs from the old only in letter case;
        {"Groups": "GroupRenamed", "ChangeSource": old, "ChangeDestination": new}, sent after
        the lock is released. False when refused or the tab is unknown. */
    bool renameGroup (const juce::String& oldName, const juce::String& newName);
    /** Dismantles each member (unless the tab is apart), deletes them all and sends
        {"Group": name}; the tab stays. Nothing for an unknown name. */
    void clearGroup (const juce::String& name);
    /** Clears the tab, takes it out and deletes it, then sends {"Groups": "GroupDeleted",
        "ChangeSource": name}; nothing for a name no tab has. The last tab going recreates
        and activates "Default Tab". */
    void deleteGroup (const juce::String& name);
    /** Deletes the tabs from the last to the first (one "Default Tab" remains), then sends
        {"Groups": ""}. */
    void deleteAllGroups();
    /** Announces {"Groups": "GroupActivated", "ChangeSource": name}; false for an unknown name. */
    bool activateGroup (const juce::String& name);
    /** The start-up read of the tabs and their measurements from "Groups". */
    void restoreGroups();
    /** Writes every tab not apart as "Group-<n>" in tab order, with its measurements. */
    void saveGroups();

    //==============================================================================
    // Measurement editing: creating measurements, their inputs, names, colours, place and
    // tab, and deleting them. Names shared exactly across the tabs without the apart flag
    // stand for one logical measurement: renaming and colouring by name reach all of them.

    /** A spectrum (kind 0) or transfer function (kind 1) in the tab (measurement source and
        channel; for a transfer function also the reference), named by source and channel
        names, with a signal-level meter per channel; the FFT size 1 (multi-time window) is
        for transfer functions. An empty tab name is the first tab. Sends {"Group": tab}.
        False, with nothing built, for an unknown tab, source or channel, a name the tab already has (ignoring case) or another kind. */
    bool createMeasurement (const juce::String& groupName, int kind, int fftSize, const juce::String& name,
                            const juce::String& measurementSource, const juce::String& measurementChannel,
                            const juce::String& referenceSource, const juce::String& referenceChannel);
    /** Adds a measurement fed by a remote server (made by the caller, remote-fed) to a remote
        tab, under its own name and kind, and sends {"Group": tab}. False, nothing kept, for a
        tab that is unknown or not remote, a taken name or a measurement that is not remote-fed. */
    bool createRemoteMeasurement (const juce::String& groupName, std::unique_ptr<CMeasurementLive> measurement);
    /** New inputs for the live measurement of that id (the reference is ignored for a
        spectrum); every channel must exist on its source. A measurement whose inputs change
        is dismantled and not restarted. Sends {"Meas": id}, also when nothing changed. */
    bool setMeasurementInputs (const juce::String& measurementId,
                               const juce::String& measurementSource, const juce::String& measurementChannel,
                               const juce::String& referenceSource, const juce::String& referenceChannel);
    /** setMeasurementInputs for every member of every tab named exactly so. */
    void setInputsByName (const juce::String& name,
                          const juce::String& measurementSource, const juce::String& measurementChannel,
                          const juce::String& referenceSource, const juce::String& referenceChannel);
    /** The source and channel names of a live measurement's inputs: measurement source,
        measurement channel, reference source, reference channel (empty where unknown). */
    juce::StringArray getMeasurementInputNames (const juce::String& measurementId) const;

    /** True when the tab exists (an empty name is the first tab), the trimmed name is not
        empty and no member has it, ignoring case. */
    bool isMeasurementNameFree (const juce::String& groupName, const juce::String& name) const;
    /** Members of the tabs without the apart flag named exactly so. */
    int countMeasurementsNamed (const juce::String& name) const;
    /** Every such member named exactly old takes the new name; {"Meas": ""} and true when
        one did. Refused (false, nothing renamed) when a tab holding the old name has another
        member of the new name ignoring case. */
    bool renameMeasurements (const juce::String& oldName, const juce::String& newName);
    /** Renames the member of that id. A name that a member of another tab has exactly needs
        allowShared, and the member then becomes that logical measurement: it must be of the
        same family and class, and takes its inputs (or contributors and combination) and
        colour. False when refused; {"Meas": ""} when renamed. */
    bool setMeasurementName (const juce::String& measurementId, const juce::String& newName, bool allowShared);

    /** The colour of the member named exactly so, searching the tabs without the apart flag
        from the last; the default measurement colour when none has the name. */
    juce::Colour getColourOfName (const juce::String& name) const;
    /** Every member named exactly so takes the colour (and passes it to its traces);
        {"Meas": id} for each. */
    void setMeasurementColour (const juce::String& name, juce::Colour colour);
    void setMeasurementColourById (const juce::String& measurementId, juce::Colour colour);

    /** One place within its family; sends {"Group": tab}. */
    void moveMeasurement (const juce::String& measurementId, bool towardsFront);
    /** A copy (new id, not started) at the end of the destination tab (an empty name is the
        first tab), under a name the destination does not have yet; an average takes its
        contributors along, copying those the destination lacks. Sends {"Group": destination}. */
    void copyMeasurementToGroup (const juce::String& measurementId, const juce::String& destinationGroup);
    /** Moves the named member to the other tab as a copy with a new id; the original is
        deleted (dismantled first). Sends {"Group": destination}. False, with nothing
        changed, when either tab or the member is missing. */
    bool moveMeasurementToGroup (const juce::String& sourceGroup, const juce::String& name, const juce::String& destinationGroup);
    /** Dismantles the member of that id, takes it out of the averages of its tab, deletes it
        and sends {"Group": tab}. Only that member goes, whatever names repeat. */
    void deleteMeasurement (const juce::String& measurementId);

    //==============================================================================
    // Averages and their contributors (named by measurement name within the tab), and the
    // default tab.

    /** An average of kind 2 (for kind 0) or 3 (for kind 1) in the tab (an empty name is the
        first tab), with a new id and the trace colour of its place in its family; sends
        {"Group": tab}. False for an unknown tab or another kind. */
    bool createLiveAverage (int kind, const juce::String& groupName, const juce::String& name);
    /** Deletes the member of that id from its tab (its traces go with it) and sends
        {"Group": tab}; nothing for an unknown id. */
    void removeMeasurement (const juce::String& measurementId);
    /** A spectrum average combines powers (true) or magnitudes; false for any other id. */
    bool setAverageAsPower (bool asPower, const juce::String& measurementId);
    /** Both are members of the average's tab, of the average's family, and the live one has
        an FFT size and sample rate above 0 that equal those of every contributor already
        there. */
    bool canAddContributor (const juce::String& averageId, const juce::String& liveId) const;
    /** True when an average of the measurement's tab lists its name (exact). */
    bool isContributor (const juce::String& measurementId) const;
    /** A live measurement (kind 0 or 1) stops contributing to every average of its tab. */
    void removeFromAverages (const juce::String& measurementId);
    /** Clears that follows-global bit of the measurement; nothing for an unknown id. */
    void clearFollowsGlobal (const juce::String& measurementId, int bit);
    /** With no tab, creates and activates "Default Tab" in the window "Vantor". */
    void ensureDefaultGroup();
    static inline const juce::String defaultGroupName { "Default Tab" };
    /** The main window that hosts the tabs made here. */
    static inline const juce::String mainWindowName { "Vantor" };
    /** Names of the tabs without the apart flag, in tab order, and their number. */
    juce::StringArray getVisibleGroupNames() const;
    int getVisibleGroupCount() const;

    //==============================================================================
    /** Ids of the live measurements (kinds 0 and 1) that run, tab by tab in member order. */
    juce::StringArray getRunningMeasurementIds() const;

    /** The manager's lock and its tabs in tab order, for the window controller that walks
        them directly; hold the lock while using the list. */
    const juce::CriticalSection& getLock() const noexcept { return lock; }
    std::vector<std::unique_ptr<MeasurementGroup>>& getGroups() noexcept { return groups; }

    /** Replaces the look-up of USB interfaces (tests); the default asks CVantorIOMgr, and
        only while its interface names are unique. */
    void setInterfaceFinder (InterfaceFinder finder);
    /** The USB interface of that audio device through the look-up above, or null. */
    IIODevice* findInterface (const juce::String& audioDeviceName) const;
    /** Replaces the look-up of weighting curves by name (the weighting-curve library; tests).
        Until one is set no stored curve name finds a curve. */
    void setWeightingFinder (WeightingFinder finder);

    //==============================================================================
    // Running measurements; device, channel and generator settings.

    /** A copy of the microphone-correction curve of that name, or null. */
    using MicCorrectionFinder = std::function<std::unique_ptr<CWeighting> (const juce::String& curveName)>;
    /** The names of every microphone-correction curve there is. */
    using MicCorrectionNames = std::function<juce::StringArray()>;
    /** Asks the user a yes/no question by its localisation key; true for "Yes". */
    using Prompt = std::function<bool (const juce::String& key)>;

    /** Starts the measurement of that id: makes its math module when it has none, opens and
        starts its devices, registers its inputs and meters, then runs the module. Averages
        are activated. Empty text: started, or nothing done (unknown id, a refused module, the
        user declined to stop the other JACK (ASIO) measurements); otherwise a localised error
        ready to show. Ends with {"Meas": ""}. May prompt (on the message thread only, with no
        lock held); elsewhere the prompt's answer is "No". */
    juce::String startMeasurement (const juce::String& measurementId);
    /** Stops the module and unregisters the inputs and meters, but keeps the module and so its
        last data; re-evaluates the devices. True for a live measurement with a module or an
        average. Ends with {"Meas": ""}. */
    bool stopMeasurement (const juce::String& measurementId);
    /** Dismantles: unregisters inputs and meters, stops the module, closes devices no longer
        used, deletes inputs and module, and takes the measurement's traces out of every graph
        (detachTracesFromGraphs). Ends with {"Meas": ""}. */
    void stopMeasurementById (const juce::String& measurementId);
    /** stopMeasurementById for every member of every tab, one message each. */
    void stopAllMeasurements();
    /** The live measurement of that id keeps its module or gets a new one of its kind. */
    bool prepareMathModule (const juce::String& measurementId);
    /** Opens, registers and starts the devices of a measurement that has a module (no prompt:
        another open JACK (ASIO) device refuses the start without an alert). Empty when
        started or when there is nothing to activate. */
    juce::String activateMeasurement (CMeasurementLive* measurement);
    bool createSpectrumModule (CMeasurementLive& measurement);
    bool createResponseModule (CMeasurementLive& measurement);
    /** The device manager's error text of the last failed device start. */
    juce::String getLastDeviceError() const;

    /** Offers the six fixed multi-time-window ranges to a transfer-function module (emptying
        its list first while it does not run). */
    static void configureMultiTimeWindows (CMathModuleResponse& module);

    /** The library look-ups of microphone-correction curves (the application installs them
        before the configuration loads; until then no curve name finds a curve). */
    void setMicCorrectionFinder (MicCorrectionFinder finder, MicCorrectionNames names);
    /** Replaces the "DoKillOpenASIO" question (tests); the default is the localiser's. */
    void setPrompt (Prompt prompt);

    /** Sets the channel's offset in its source, gives it to the live spectra on that channel
        and announces {"CalibrationOffset", "ChangeSource", "GroupInsertionIndex"} (kind 2).
        False for an unknown source. */
    bool setChannelCalibrationOffset (const juce::String& sourceName, const juce::String& channelName,
                                      bool stampTime, float offsetDb);
    /** Announce {"Gain": "0"} / {"Phantom": "0"} with the source's device name and the
        channel's device channel index (kind 2), when the source exists. */
    void announceChannelGain (const juce::String& sourceName, const juce::String& channelName);
    void announceChannelPhantom (const juce::String& sourceName, const juce::String& channelName);
    /** A gain report of a device channel (dB, full scale in mV): among the sources not
        ignored, sorted by device name, the one whose device name holds the reported name
        (ignoring case) with the shortest remainder (the later one on a tie) stores it, the
        gain is announced and the channel's offset is set again with a time stamp. False when
        no source takes it. */
    bool applyGainReport (const juce::String& deviceName, int channelIndex, float gainDb, float fullScaleMillivolts);

    /** After the sources were edited: save them, re-apply corrections and offsets, announce
        {"Device": ""}. */
    void applySources();
    void reapplyMicCorrections();
    /** Channels whose correction-curve name the library lacks get "None" (nothing before the
        library is installed). Run when the sources load and before they are saved. */
    void clearMissingMicCorrections();
    void reapplyCalibrationOffsets();
    /** After the destinations were edited: save them and announce {"Device": ""}. */
    void applyDestinations();

    /** Changes the global format: stops the running measurements, stores the format in the
        records and "Global", re-opens the open devices, restarts the measurements (their
        errors joined into one held-back alert), rebuilds the banding choices and announces
        {"Device": ""}. A value below 1 keeps the current one; nothing when both are equal. */
    void setGlobalSampleRate (int sampleRate, int bitDepth);
    /** Re-opens and restarts every open device at the global format; the names of those that
        fail go into failedNames. */
    bool reopenDevices (juce::StringArray& failedNames);
    /** The octave-fraction bandings 3 to 8 for the spectrum FFT size and global rate. */
    void rebuildBandingChoices();
    /** The banding choice at that index (3 to 8), or null. */
    const IBanding* getBandingChoice (int index) const;

    /** The generator's loopback source ("Generator", exact). */
    bool isGeneratorSource (const juce::String& sourceName) const;
    juce::String getGeneratorSourceName() const;
    bool usesGeneratorSource (const CMeasurementLive* measurement) const;
    bool anyUsesGeneratorSource (const juce::StringArray& measurementIds) const;
    /** Called by the generator whenever it turns on or off; off stops the measurements on the
        generator source. */
    void setGeneratorRunning (bool running);
    bool isGeneratorRunning() const;
    /** Stops the running measurements on the generator source; their number. */
    int stopGeneratorMeasurements();
    /** Stops every running live measurement that has a JACK (ASIO) device on either side. */
    void stopAsioMeasurements();
    /** Stops every running live measurement with the device on either side (a device that went
        away); their number. */
    int stopDeviceMeasurements (const juce::String& deviceFullName);

    /** Shows the text at once unless alerts are held back; only the last one is kept. */
    void setPendingAlert (const juce::String& text);
    /** Releasing shows the pending text once; either way the pending text is cleared. */
    void holdAlerts (bool hold);

    //==============================================================================
    // Analysis settings. Setters that take a target accept, in this order: "AllSpectrum",
    // "AllResponse" or "AllSessions" (ignoring case), a tab id text ("GroupId:<n>", exact), a
    // measurement id and, for smoothing and weighting only, a trace id. A change for all
    // reaches the tabs and through them the members whose follows-group bit for the setting is
    // set; a change for one member clears that bit and a revert sets it again. The key is
    // written to the configuration store before members are visited (writing the file is the
    // application's business). Setting objects passed by pointer stay the caller's: every
    // holder gets its own copy. Failures are a false result; no setter shows anything.

    /** The first tab whose id text is exactly that; null when none. */
    MeasurementGroup* findGroupByIdString (const juce::String& idText) const;
    /** The first tab with a member of that id (ignoring case); null for an empty id or none. */
    MeasurementGroup* findGroupOfMeasurement (const juce::String& measurementId) const;
    /** The first tab one of whose members holds a trace of that id; null when none. */
    MeasurementGroup* findGroupOfTrace (const juce::String& traceId) const;

    /** The global spectrum or transfer-function size ("SettingsSpec"/"SettingsResp" "FFT") for
        the following live members and the tabs, or one live measurement's own size. The
        multi-time window (1) is refused for spectra: "AllSpectrum" with 1 changes nothing and
        answers false. "AllSessions" answers true only when both families do. */
    bool setFFTSize (int size, const juce::String& target);
    /** The member takes its tab's size for its kind and follows the tab again; {"Meas": ""}
        is sent for any id that is not empty. */
    void revertFFTSize (const juce::String& measurementId);
    /** A copy of the averaging (null: none) as the global value of a family (key "Avg": the
        menu id, 1 without) and the tabs', or as one live measurement's own. A tab id text and
        "AllSessions" change nothing. */
    bool setAveraging (const IAverage* averaging, const juce::String& target);
    void revertAveraging (const juce::String& measurementId);
    /** The tab found by name (an empty name finds the first tab) takes the averaging as its
        spectrum averaging; {"Meas": ""}. False when there is no tab. */
    bool setGroupAveraging (const juce::String& groupName, std::unique_ptr<IAverage> averaging);
    /** Resets the modules of every live member ("AllSessions", exact case) or of the live
        measurement with that id; true when a module was reset. */
    bool resetAverages (const juce::String& target);
    /** The data window of a family (every live member, whatever its flags) or of one live
        measurement; a banded spectrum still runs with Hann. No message. */
    bool setWindow (int windowType, const juce::String& target);
    /** The global spectrum banding becomes a copy of the banding choice at the given
        banding's index (the given banding itself while the choices are not built yet; none
        for none), index the stored banding index; every tab, spectrum member and stored
        spectrum trace gets its own copy. Sends {"Meas": ""} of kind 1. */
    bool setBandingScale (int index, std::unique_ptr<IBanding> banding);

    /** Magnitude and/or phase smoothing of the transfer-function family: globally
        ("AllResponse", with the stored traces), for one tab, one measurement or one trace.
        False when neither side is chosen. Sends {"Smoothing": target} of kind 1. */
    bool setSmoothing (const ISmoothing* smoothing, bool magnitude, bool phase, const juce::String& target);
    void revertSmoothing (bool magnitude, bool phase, const juce::String& measurementId);
    /** The weighting curve (null: none) of a family ("AllSessions": both), one measurement or
        one trace; stored traces keep theirs. Sends {"Weighting": target} of kind 1. */
    bool setWeighting (const IWeighting* weighting, const juce::String& target);
    /** The tab found by name takes the curve as its spectrum weighting; {"Weighting": ""}. */
    bool setGroupWeighting (const juce::String& groupName, std::unique_ptr<IWeighting> weighting);
    void revertWeighting (const juce::String& measurementId);
    /** Every curve held (global, members, stored traces) becomes a fresh copy of the library's
        curve of its name, or none when the library lost it. Flags stay; no message. */
    void reloadWeightingCurves();

    /** Peak hold of the live spectra ("SettingsSpec" keys); no message. Switching off hands
        every spectrum the type 0; a negative hold time is stored as 0. */
    void setPeakHoldEnable (bool on);
    void setPeakHold (int type, int holdTimeMs, bool fromUnaveraged);

    /** One live measurement's delay (ms) or delay tracking; {"Meas": id} of kind 0. */
    bool setDelay (float delayMs, const juce::String& measurementId);
    bool setDelayTracking (bool on, const juce::String& measurementId);
    /** Stored, written and given to every live transfer function; no message. The tether must
        be above 0, the threshold is clamped to -120..0 dB. */
    bool setDelayTrackSensitivity (int sensitivity);
    bool setDelayTrackTether (float tether);
    bool setMagnitudeThreshold (float thresholdDb);
    /** Clamped to 0..1; every transfer-function trace of the members and the stored traces
        takes it; {"CohBlanking": value} of kind 2. */
    bool setCoherenceBlanking (float threshold);
    /** Polar magnitude averaging for the following live transfer functions ("AllResponse") or
        for one; {"Meas": ""}. */
    bool setMagAvgPolar (bool polar, const juce::String& target);
    /** The live impulse-response switch of every live transfer function's module, also of
        those started later; not stored; {"Meas": "AllResponse"}. */
    bool setLiveIREnabled (bool on);
    bool setLiveIRAveraging (int value);
    bool setLiveIRFFTSize (int size);

    /** The live measurement of that id adds or removes the delay listener. */
    void addMeasurementListener (IDelayListener* listener, const juce::String& measurementId);
    void removeMeasurementListener (IDelayListener* listener, const juce::String& measurementId);

    /** Weighting comparison ("Quick Compare"): the curve (ownership passes) is laid over every
        transfer function in place of the global transfer-function weighting, which is kept
        and restored when the comparison ends. The comparison is never written to the
        configuration, so quitting while it is on keeps the user's weighting. A null curve
        answers false. */
    bool setQuickCompareCurve (std::unique_ptr<IWeighting> curve);
    /** False (and off) without a comparison curve. Turning off a comparison that is not on
        leaves the weighting alone. */
    bool setQuickCompare (bool on);
    bool isQuickCompareOn() const;

private:
    /** Stops the running live measurements with an affected source on either side; their number. */
    int stopMeasurementsOn (const std::function<bool (const SourceRecord&)>& isAffected);
    /** The global weighting of a family, the tabs' and their following members'. */
    void applyGlobalWeighting (int family, const IWeighting* weighting, bool storeKey);
    /** A global FFT size to the following live members of a family and the tabs. */
    bool propagateFFTSize (int family, int size);

    bool quickCompareOn = false;
    std::unique_ptr<IWeighting> quickCompareCurve, keptResponseWeighting;

private:
    enum class AsioAnswer { notAsked, yes, no };

    juce::String startMeasurement (const juce::String& measurementId, AsioAnswer answer);
    /** The answer to give a start of that measurement when its devices need the prompt. */
    AsioAnswer askAsioQuestion (const juce::String& measurementId);
    juce::String activateMeasurement (CMeasurementLive& measurement, AsioAnswer answer, bool& started);
    bool activateSpectrum (CMeasurementLive& measurement);
    bool activateResponse (CMeasurementLive& measurement, juce::String& errorKey);
    /** The tab member of that id (ignoring case), or null. */
    CMeasurement* findMeasurement (const juce::String& measurementId) const;
    /** Unregisters inputs and meters and stops the meters; the device names they used. */
    juce::StringArray unregisterInputs (CMeasurementLive& measurement);
    void dismantle (CMeasurementLive& measurement);
    void giveCorrection (CMeasurementLive& measurement, int sourceId, int channelIndex, bool measurementSide);
    void sendChannelMessage (const juce::String& key, const juce::String& value, const SourceRecord& source, int channelIndex);

    MicCorrectionFinder micCorrectionFinder;
    MicCorrectionNames micCorrectionNames;
    Prompt prompt;
    juce::String lastDeviceError;
    juce::String pendingAlert;
    bool alertsHeld = false;
    bool generatorRunning = false;
    std::vector<std::unique_ptr<IBanding>> bandingChoices;

public:
    //==============================================================================
    /** A calibrated device (the meter) keeps the channel's offset in its own memory. */
    void calibrationOffsetChanged (SourceRecord& source, int channelPosition) override;
    /** The device inverts the channel's device channel index as the channel says. */
    void polarityChanged (SourceRecord& source, int channelPosition) override;

private:
    CDataMgr();

    /** Stores the global format and gives it to the records and the "Global" keys; a value
        below 1 keeps the current one. */
    void storeGlobalFormat (int sampleRate, int bitDepth);
    std::unique_ptr<SourceRecord> readSource (const juce::String& elementName);
    std::unique_ptr<DestinationRecord> readDestination (const juce::String& elementName);
    /** The name for a device's default record: the device name without its type prefix,
        or the whole device name when that is taken. */
    juce::String makeDefaultName (const juce::String& deviceName, int prefixExtra, bool forSource) const;
    void reportInterfaceGains (SourceRecord& record);
    void readGroups();
    void readGroup (const juce::String& elementName);
    void readSpectrumMeasurement (MeasurementGroup& group, const juce::StringArray& path, const juce::String& elementName);
    void readResponseMeasurement (MeasurementGroup& group, const juce::StringArray& path, const juce::String& elementName);
    bool writeSpectrumMeasurement (juce::XmlElement& element, CMeasurement& measurement);
    bool writeResponseMeasurement (juce::XmlElement& element, CMeasurement& measurement);
    void sendGroupMessage (const juce::String& key, const juce::String& value);
    /** A copy of the named weighting curve; null for an empty name or an unknown curve. */
    std::unique_ptr<IWeighting> findWeighting (const juce::String& curveName) const;
    std::unique_ptr<IWeighting> readWeighting (const juce::StringArray& section, const juce::String& key) const;

    mutable juce::CriticalSection lock;
    std::vector<std::unique_ptr<SourceRecord>> sources;
    std::vector<std::unique_ptr<DestinationRecord>> destinations;
    std::vector<std::unique_ptr<MeasurementGroup>> groups;   // tab order
    std::unique_ptr<IAverage> spectrumAveraging;
    std::unique_ptr<IAverage> responseAveraging;
    std::unique_ptr<ISmoothing> magnitudeSmoothing;
    std::unique_ptr<ISmoothing> phaseSmoothing;
    std::unique_ptr<IBanding> spectrumBanding;
    static inline std::atomic<GraphLink*> graphLink { nullptr };
    static inline std::atomic<int> publishedBandingIndex { 6 };   // AnalysisSettings::spectrumBandingIndex
    std::unique_ptr<IWeighting> spectrumWeighting;
    std::unique_ptr<IWeighting> responseWeighting;
    AnalysisSettings settings;
    int traceIdCounter = 0;
    int measurementIdCounter = 0;
    InterfaceFinder interfaceFinder;
    WeightingFinder weightingFinder;

    //==============================================================================
    // Traces: the live traces of the measurements, and the stored traces (captured copies,
    // averages, traces read from files) that belong to no measurement. Trace ids of stored
    // traces compare exactly. Every operation holds the manager's lock; the traces' own locks
    // are taken inside it.
public:
    /** Null for an empty id; else the first member trace of the tabs in tab order, then the
        first stored trace with that id. */
    std::shared_ptr<ITrace> findTrace (const juce::String& traceId) const;
    /** The first trace of the measurement with that id (ignoring case); null when none. */
    std::shared_ptr<ITrace> getMeasurementTrace (const juce::String& measurementId) const;
    /** True when the trimmed label is not empty and no member trace of the tab has it as id. */
    bool isTraceLabelFree (const MeasurementGroup& group, const juce::String& label) const;
    /** The live trace of a measurement. Without forceNew the measurement's first trace is
        returned when it has one. Otherwise a new trace of that kind (1 spectrum, 2 transfer
        function) bound to the running module, named label, with the measurement's names,
        colour and the global banding (spectra) or coherence blanking (transfer functions);
        with addToMeasurement the measurement keeps it and gives it its settings. Null for an
        unknown measurement, a label already used as a trace id in its tab, a measurement with
        no module (not started) or a kind its module does not make. */
    std::shared_ptr<ITrace> createLiveTrace (const juce::String& measurementId, const juce::String& label,
                                             int traceKind, bool addToMeasurement, bool forceNew);
    /** A stored copy of the trace with that id (group reference "ReferenceTrace", a new id,
        origin 2, created now) that keeps the source's banding, smoothing and blanking; added to
        the stored traces and returned. Null for an empty id or name, an unknown id or a kind
        that cannot be copied. */
    std::shared_ptr<ITrace> captureTrace (const juce::String& traceId, const juce::String& name);
    /** At least two ids, each naming a trace, all of the first one's rate (as an integer),
        family and FFT label. */
    bool canAverageTraces (const juce::StringArray& traceIds) const;
    /** The bin-wise mean of the spectra's levels (of their powers when asPower), calibrated
        only when every trace has a calibration offset; a stored trace named name, or null
        (nothing added) when the traces cannot be averaged or one lacks its levels. */
    std::shared_ptr<ITrace> averageSpectrumTraces (const juce::StringArray& traceIds, const juce::String& name, bool asPower);
    /** The bin-wise mean of the transfer functions over their valid bins, weighted by the
        coherence cubed when coherenceWeighted; bins with no weight are invalid. Null (nothing
        added) when the traces cannot be averaged or one lacks an array. */
    std::shared_ptr<ITrace> averageResponseTraces (const juce::StringArray& traceIds, const juce::String& name, bool coherenceWeighted);
    /** Appends the trace to the stored traces, first giving it the global trace settings when
        asked. Null is ignored. */
    void addStoredTrace (bool applyGlobalSettings, std::shared_ptr<ITrace> trace);
    /** Spectrum kinds: a copy of the global banding (when there is one); transfer-function
        kinds: copies of the global smoothings (when there are) and the global coherence
        blanking. */
    void applyGlobalTraceSettings (ITrace& trace) const;
    /** Reads a trace file or legacy reference file and adds its trace to the stored traces
        (addLoadedTrace); null for an empty path or an unreadable file. */
    std::shared_ptr<ITrace> loadTraceFile (const juce::String& path);
    /** A trace read from a file joins the stored traces with the global settings; one read
        from a legacy reference file takes a fresh colour from the colour pool. */
    void addLoadedTrace (std::shared_ptr<ITrace> trace);
    /** The stored traces in the order of adding. */
    std::vector<std::shared_ptr<ITrace>> getStoredTraces() const;
    /** Takes the first stored trace with that trace's id out of the list (graphs that hold it
        keep it); a measurement's live trace is never removed this way. */
    void removeTrace (const std::shared_ptr<ITrace>& trace);
    /** removeTrace of the trace findTrace finds for that id. */
    void removeTraceById (const juce::String& traceId);
    /** The first stored trace whose file path is exactly that; null when none. */
    std::shared_ptr<ITrace> findStoredTrace (const juce::String& filePath) const;
    /** Ids of every stored trace whose file path is exactly that, in list order. */
    juce::StringArray getStoredTraceIdsByPath (const juce::String& filePath) const;
    /** The stored trace of that file, read (loadTraceFile) only when none holds it yet;
        loadedNow says which. Null when the file cannot be read. */
    std::shared_ptr<ITrace> loadTraceFileShared (const juce::String& filePath, bool& loadedNow);
    /** Reads every stored trace's file again into the same trace (same object, id and
        position), with the global trace settings, keeping its inverted flag, dB offset,
        preferred plot and weighting curve; a trace whose file cannot be read stays as it is. */
    void reloadStoredTraces();
    /** The source's data into the destination (assignFrom of their class); nothing for
        traces of different families, impulse traces or classes that do not match. */
    void copyTraceData (ITrace& destination, ITrace& source);

private:
    std::vector<std::shared_ptr<ITrace>> storedTraces;

    JUCE_DECLARE_NON_COPYABLE (CDataMgr)
};
