#pragma once

#include "ui/library/FolderListing.h"
#include "ui/library/TraceDirectoryModel.h"
#include "ui/library/TraceFileFilter.h"
#include "ui/library/TraceFolderIndex.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <unordered_map>
#include <utility>
#include <vector>

/** Watches one folder of a trace tree: which trace files and sub-folders it holds (the known
    items), the user's order of them (the index), and what to tell the folder's monitors.

    It polls on its tree's time-slice thread, in slices of at most 100 entries or 150 ms,
    alternating a directory pass (new entries) and a verification pass (known items that are
    gone), each pass begun and ended by a 500 ms pause. A pass is skipped while the folder's
    modification stamp is the settled one of the last complete pass of its kind: nothing was
    added, removed or renamed since, so an idle folder costs one stat per pause, and idle
    folders pause on a common beat so that their thread wakes once for all. Findings are
    batched and handed to the monitors on the message thread by timer 123; deletions the
    program announced are watched by timer 666 (50 ms, then every 25 ms) until the item is
    gone.

    Every list lives under the index's lock (re-entrant); the monitors are called with no lock
    held, from copies. A monitor may be removed, or the scanner deleted, inside a callback.
    Operations other than useTimeSlice are for the message thread; setFolder only while
    stopped. */
class TraceDirectoryModel::TraceFolderScanner : public juce::TimeSliceClient,
                                                private juce::MultiTimer
{
public:
    enum TimerIds
    {
        reportTimerId = 123,
        deletionTimerId = 666
    };

    /** Stopped until startScanning; thread and filter are the tree's and outlive the scanner. */
    TraceFolderScanner (const juce::String& folder, juce::TimeSliceThread& thread, const TraceFileFilter& filter);
    /** Detaches from the thread (waiting for a running slice) and stops both timers. */
    ~TraceFolderScanner() override;

    const juce::String& getFolder() const { return folder; }
    void setFolder (const juce::String& newFolder) { folder = newFolder; }

    /** Begins again with a directory pass, attached to the thread with no delay. */
    void startScanning();
    /** Detaches from the thread and drops the current pass. */
    void stopScanning();
    bool isScanning() const { return ! stopped; }

    /** Registers the monitor and tells it every known item as added, in known order. */
    void addDirectoryMonitor (ITraceDirectoryModel::DirectoryMonitor* monitor);
    /** False when the monitor was not registered. */
    bool removeDirectoryMonitor (ITraceDirectoryModel::DirectoryMonitor* monitor);
    bool hasDirectoryMonitor (ITraceDirectoryModel::DirectoryMonitor* monitor) const { return monitors.contains (monitor); }

    std::unique_ptr<ITraceDirectoryModel::Comparator> createComparator() const;

    /** Reorders (TraceFolderIndex::reorder); an item not known yet makes the scanner start
        over, so that it shows soon. Tells every monitor orderChanged. */
    void moveInOrder (const juce::String& name, const juce::String& anchor);
    /** Inserts name after anchor in the order (TraceFolderIndex::insertAfter) and tells every
        monitor orderChanged. */
    void insertAfter (const juce::String& name, const juce::String& anchor);
    /** The item will be renamed on disk: reported as renamed when that is seen. */
    void announceRename (const juce::String& newName, const juce::String& oldName);
    /** The item is being deleted: reported removed once it is gone, never re-added meanwhile. */
    void announceDeletion (const juce::String& name);
    /** The item may vanish briefly: not reported removed while held. */
    void holdFile (const juce::String& name);
    /** Ends a hold: the item is reported added again by the next directory pass. */
    void releaseFile (const juce::String& name);

    /** "traceFolderScanner" (attribute "path") with the index; nullptr for an empty index. */
    std::unique_ptr<juce::XmlElement> createXml() const;
    /** Takes the index of a "traceFolderScanner" element and drops the entries whose item no
        longer exists in this scanner's folder. */
    void restoreFromXml (const juce::XmlElement& element);

    juce::Array<TraceFolderIndex::Entry> getIndexEntries() const { return index->getEntries(); }
    juce::StringArray getKnownNames() const;

    /** Scanner thread: runs scan steps; 0 to be called again at once, 500 after a pass. */
    int useTimeSlice() override;

private:
    struct KnownItem
    {
        juce::String name;
        bool isFolder = false;
    };

    enum PassKind
    {
        directoryPass = 0,
        verificationPass = 1
    };

    /** What proves that a pass of one kind would find nothing new. */
    struct CleanStamp
    {
        bool valid = false;
        FolderListing::Stamp stamp;
    };

    bool scanStep();
    bool startNextPass();
    void passCompleted (PassKind kind);
    bool verificationStep();
    void acceptFile (const juce::String& name, bool isFolder);
    void forgetFile (const juce::String& name);
    bool isKnown (const juce::String& name) const;
    void removeKnownAt (int position);
    void renameKnown (int position, const juce::String& newName, const juce::String& oldName);
    void scheduleReports();

    void timerCallback (int timerId) override;
    void deliverReports();
    void checkPendingDeletions();
    /** Calls the routine for every registered monitor, in order, skipping monitors removed
        meanwhile; false when the scanner was deleted by a monitor. */
    bool forEachMonitor (const std::function<void (ITraceDirectoryModel::DirectoryMonitor&)>& tell);

    juce::String folder;
    juce::TimeSliceThread& thread;
    const TraceFileFilter& filter;

    // Scanner thread state; the message thread touches it only while detached.
    std::unique_ptr<FolderListing> listing;
    bool verifying = false;
    int verifyCursor = -1;
    int passCounter = 0;
    CleanStamp cleanStamps[2];
    CleanStamp currentPassStamp;
    bool passSkipped = false;
    std::atomic<bool> stopped { true };

    juce::Array<ITraceDirectoryModel::DirectoryMonitor*> monitors;

    // Under the index's lock.
    std::shared_ptr<TraceFolderIndex> index;
    const juce::CriticalSection& lock;
    std::vector<KnownItem> known;
    // name -> is a folder: the kind the listing gave, so a tree row needs no stat of its own
    std::unordered_map<juce::String, bool, TraceFolderIndex::NameHash, TraceFolderIndex::NameEqual> knownKinds;
    juce::StringArray added, removed, pendingDeletions, held;
    std::vector<std::pair<juce::String, juce::String>> renamed;   // (new name, old name)
    bool reportsScheduled = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TraceFolderScanner)
    JUCE_DECLARE_NON_COPYABLE (TraceFolderScanner)
};
