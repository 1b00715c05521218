/*
 * Polls one folder and turns what it sees into reports. useTimeSlice repeats scanStep, which reads
 * names from a listing or asks the disk about known items; findings change the index and the known
 * items under the shared lock, then wait in lists until a one-shot timer passes them to the
 * monitors. Announced renames join that path through the index, announced deletions have their own
 * list and timer. Stopping waits for a running slice, which may need the lock, so it must be done
 * without holding it. A callback may delete the scanner, so that is checked before members are
 * used again.
 */
#include "ui/library/TraceFolderScanner.h"

#include "ui/library/IndexComparator.h"

namespace
{
const juce::String scannerTag { "traceFolderScanner" };
const juce::String pathAttribute { "path" };
const juce::String indexTag { "index" };

constexpr int maxStepsPerSlice = 100;
constexpr juce::uint32 maxSliceMs = 150;
constexpr int pauseBetweenPassesMs = 500;
constexpr int firstDeletionCheckMs = 50;
constexpr int deletionRecheckMs = 25;

/** A pause of 250 to 750 ms (500 on average) that ends on a beat shared by every idle
    scanner, so that the tree's thread wakes once for all of them instead of once each. */
int pauseOnCommonBeat()
{
    const auto intoBeat = (int) (juce::Time::currentTimeMillis() % pauseBetweenPassesMs);
    const auto untilBeat = pauseBetweenPassesMs - intoBeat;
    // For example, 100 ms into a beat the pause is 400 ms; 300 ms into it only 200 ms are left,
    // under the minimum of 250, so the pause runs on to the next beat and lasts 700 ms.
    return untilBeat < pauseBetweenPassesMs / 2 ? untilBeat + pauseBetweenPassesMs : untilBeat;
}

bool itemExists (const juce::String& folder, const juce::String& name)
{
    return juce::File (folder).getChildFile (name).exists();
}
}

TraceDirectoryModel::TraceFolderScanner::TraceFolderScanner (const juce::String& folderToWatch,
                                                             juce::TimeSliceThread& threadToUse,
                                                             const TraceFileFilter& filterToUse)
    : folder (folderToWatch),
      thread (threadToUse),
      filter (filterToUse),
      index (std::make_shared<TraceFolderIndex>()),
      lock (index->getLock())
{
}

TraceDirectoryModel::TraceFolderScanner::~TraceFolderScanner()
{
    // The scan goes first: a slice still running could start the report timer again after it was
    // stopped.
    stopScanning();
    stopTimer (reportTimerId);
    stopTimer (deletionTimerId);
}

void TraceDirectoryModel::TraceFolderScanner::startScanning()
{
    stopScanning();
    {
        const juce::ScopedLock sl (lock);
        // With no clean stamps neither kind of pass can be skipped, so a restart reads the disk
        // even in an unchanged folder.
        cleanStamps[directoryPass] = {};
        cleanStamps[verificationPass] = {};
        // Read before the listing is opened, so that a change made during the pass shows up as a
        // different stamp when the next one is due.
        const auto stamp = FolderListing::readStamp (folder);
        currentPassStamp = { FolderListing::isSettled (stamp), stamp };
        listing = std::make_unique<FolderListing> (folder);
    }
    stopped = false;
    thread.addTimeSliceClient (this);
}

void TraceDirectoryModel::TraceFolderScanner::stopScanning()
{
    stopped = true;
    // Waits for a slice of this scanner that is running now.
    thread.removeTimeSliceClient (this);

    // Taken only after the wait: a slice that needs the lock could never end while this thread
    // held it.
    const juce::ScopedLock sl (lock);
    listing.reset();
    verifying = false;
    verifyCursor = -1;
    passCounter = 0;
}

//==============================================================================
int TraceDirectoryModel::TraceFolderScanner::useTimeSlice()
{
    const auto start = juce::Time::getMillisecondCounter();

    // Leaving after 100 steps, or once 150 ms are exceeded, gives the other scanners on the thread
    // a turn; 0 asks to be called again at once.
    for (int step = 0; step < maxStepsPerSlice; ++step)
    {
        if (stopped)
            return 0;
        if (! scanStep())
            return passSkipped ? pauseOnCommonBeat() : pauseBetweenPassesMs;
        if (juce::Time::getMillisecondCounter() - start > maxSliceMs)
            return 0;
    }
    return 0;
}

// Does one unit of work: an open listing comes first, then a running verification, then the choice
// of the next pass. True means go on within this slice, false asks for a pause.
bool TraceDirectoryModel::TraceFolderScanner::scanStep()
{
    if (listing != nullptr)
    {
        juce::String name;
        bool isFolder = false;
        if (listing->next (name, isFolder))
        {
            if (filter.accepts (name, isFolder))
                acceptFile (name, isFolder);
            return true;
        }

        listing.reset();
        passCompleted (directoryPass);
        return false;
    }

    if (verifying)
        return verificationStep();

    return startNextPass();
}

bool TraceDirectoryModel::TraceFolderScanner::startNextPass()
{
    // After a start: directory, directory, verification, directory, verification, ...
    const auto kind = ++passCounter % 2 == 0 ? verificationPass : directoryPass;
    const auto stamp = FolderListing::readStamp (folder);

    const juce::ScopedLock sl (lock);
    // Each kind is compared with its own stamp, since a complete directory pass says nothing about
    // items that are gone. The counter moves on even when a pass is skipped, so the kinds keep
    // alternating.
    passSkipped = cleanStamps[kind].valid && cleanStamps[kind].stamp == stamp;
    if (passSkipped)
        return false;

    // A stamp read before the pass proves a clean pass only when no later change can share
    // its time.
    currentPassStamp = { FolderListing::isSettled (stamp), stamp };
    if (kind == directoryPass)
    {
        listing = std::make_unique<FolderListing> (folder);
    }
    else
    {
        verifying = true;
        verifyCursor = -1;
    }
    return false;
}

// An unsettled stamp is stored with valid false, so the next pass of this kind runs even if the
// folder looks unchanged. verificationStep already holds the lock when it calls this, which works
// because the lock is re-entrant.
void TraceDirectoryModel::TraceFolderScanner::passCompleted (PassKind kind)
{
    const juce::ScopedLock sl (lock);
    cleanStamps[kind] = currentPassStamp;
}

bool TraceDirectoryModel::TraceFolderScanner::verificationStep()
{
    const juce::ScopedLock sl (lock);

    // With 5 known items the pass ends at cursor 4; with none, -1 >= -1 ends it at once. The cast
    // comes before the subtraction because an unsigned 0 - 1 would wrap.
    if (verifyCursor >= (int) known.size() - 1)
    {
        verifying = false;
        verifyCursor = -1;
        passCompleted (verificationPass);
        return false;
    }

    // A copy, because the calls below erase or overwrite the item it comes from.
    const auto name = known[(size_t) ++verifyCursor].name;
    if (itemExists (folder, name))
        return true;

    juce::String newName;
    // A pending rename is tried before a removal, for held items too. A held item without one
    // stays known and keeps its place in the index although it is missing on disk.
    if (index->completeRenameOf (name, newName))
    {
        renameKnown (verifyCursor, newName, name);
    }
    else if (! held.contains (name))
    {
        forgetFile (name);
        removed.add (name);
        scheduleReports();
    }
    return true;
}

void TraceDirectoryModel::TraceFolderScanner::acceptFile (const juce::String& name, bool isFolder)
{
    const juce::ScopedLock sl (lock);

    // An item being deleted may still be listed; accepting it would bring back what
    // announceDeletion has forgotten.
    if (pendingDeletions.contains (name))
        return;

    if (! index->contains (name))
    {
        // The program renamed an item to this name: a rename, not a new item.
        juce::String oldName;
        // The entry takes the new name in place, so the user's order is kept. If the old name is
        // not a known item, the loop finds nothing and the item is reported as added below.
        if (index->takeOverRenameTo (name, oldName))
        {
            for (auto i = (int) known.size(); --i >= 0;)
                if (known[(size_t) i].name == oldName)
                    return renameKnown (i, name, oldName);
        }
        else
        {
            index->append (name);
        }
    }

    // Checked apart from the index, which can hold names that are not known, such as those of a
    // restored order.
    if (isKnown (name))
        return;

    // known gives the order and the cursor's positions, knownKinds the quick look-up; both must
    // change together.
    known.push_back ({ name, isFolder });
    knownKinds.emplace (name, isFolder);
    added.add (name);
    scheduleReports();
}

// Drops the name without reporting it, which is left to the callers. A name that is only in the
// index still loses its entry there.
void TraceDirectoryModel::TraceFolderScanner::forgetFile (const juce::String& name)
{
    const juce::ScopedLock sl (lock);
    index->forget (name);

    if (! isKnown (name))
        return;

    // The verification pass forgets the item under its cursor: look there first.
    if (verifying && verifyCursor >= 0 && verifyCursor < (int) known.size() && known[(size_t) verifyCursor].name == name)
        return removeKnownAt (verifyCursor);

    for (size_t i = 0; i < known.size(); ++i)
        if (known[i].name == name)
            return removeKnownAt ((int) i);
}

bool TraceDirectoryModel::TraceFolderScanner::isKnown (const juce::String& name) const
{
    return knownKinds.count (name) != 0;
}

// With the cursor at 4, removing item 4 or an earlier one sets it to 3, so the next step reads
// item 4, which was item 5 before. Without that step back it would be passed over unchecked.
void TraceDirectoryModel::TraceFolderScanner::removeKnownAt (int position)
{
    knownKinds.erase (known[(size_t) position].name);
    known.erase (known.begin() + position);

    // The verification pass goes on with the item that moved into the freed place.
    if (verifying && position <= verifyCursor)
        --verifyCursor;
}

// Ends in one rename report, or in one removal when both names were known, so that no name is in
// known twice. A renamed item keeps its position and its kind.
void TraceDirectoryModel::TraceFolderScanner::renameKnown (int position, const juce::String& newName, const juce::String& oldName)
{
    if (isKnown (newName))
    {
        // The new name is listed already (it was there before the rename): the old one went.
        removeKnownAt (position);
        removed.add (oldName);
    }
    else
    {
        knownKinds.erase (oldName);
        known[(size_t) position].name = newName;
        knownKinds.emplace (newName, known[(size_t) position].isFolder);
        renamed.emplace_back (newName, oldName);
    }
    scheduleReports();
}

// One timer serves all findings up to the next delivery; starting it again for each would reset
// its countdown and put the delivery off.
void TraceDirectoryModel::TraceFolderScanner::scheduleReports()
{
    // Under the lock; the timer callback clears the flag after stopping the timer.
    if (! reportsScheduled)
    {
        reportsScheduled = true;
        startTimer (reportTimerId, 1);
    }
}

juce::StringArray TraceDirectoryModel::TraceFolderScanner::getKnownNames() const
{
    const juce::ScopedLock sl (lock);
    juce::StringArray names;
    for (const auto& item : known)
        names.add (item.name);
    return names;
}

//==============================================================================
void TraceDirectoryModel::TraceFolderScanner::addDirectoryMonitor (ITraceDirectoryModel::DirectoryMonitor* monitor)
{
    if (monitor == nullptr)
        return;
    // Registered before the copy is taken: an item found later goes to the added list, whose
    // delivery reaches this monitor too.
    monitors.add (monitor);

    // Items still waiting in the added list reach every monitor, this one included, with the
    // next delivery.
    std::vector<KnownItem> replay;
    {
        const juce::ScopedLock sl (lock);
        replay.reserve (known.size());
        for (const auto& item : known)
            if (! added.contains (item.name))
                replay.push_back (item);
    }

    const juce::WeakReference<TraceFolderScanner> self (this);
    for (const auto& item : replay)
    {
        // The previous callback may have deleted the scanner or removed this monitor; self is
        // tested first because monitors is a member.
        if (self == nullptr || ! monitors.contains (monitor))
            return;
        monitor->fileAdded (item.name, item.isFolder);
    }
}

bool TraceDirectoryModel::TraceFolderScanner::removeDirectoryMonitor (ITraceDirectoryModel::DirectoryMonitor* monitor)
{
    const auto position = monitors.indexOf (monitor);
    if (position < 0)
        return false;
    monitors.remove (position);
    return true;
}

std::unique_ptr<ITraceDirectoryModel::Comparator> TraceDirectoryModel::TraceFolderScanner::createComparator() const
{
    return std::make_unique<IndexComparator> (index);
}

void TraceDirectoryModel::TraceFolderScanner::moveInOrder (const juce::String& name, const juce::String& anchor)
{
    index->reorder (name, anchor);

    // Found out under the lock but acted on after its release, as startScanning waits for a
    // running slice.
    bool knownNow = false;
    {
        const juce::ScopedLock sl (lock);
        knownNow = isKnown (name);
    }
    if (! knownNow && ! stopped)
        startScanning();

    forEachMonitor ([] (auto& monitor) { monitor.orderChanged(); });
}

void TraceDirectoryModel::TraceFolderScanner::insertAfter (const juce::String& name, const juce::String& anchor)
{
    index->insertAfter (name, anchor);
    forEachMonitor ([] (auto& monitor) { monitor.orderChanged(); });
}

// Whichever pass meets the change first completes it: the directory pass by finding newName, the
// verification pass by missing oldName.
void TraceDirectoryModel::TraceFolderScanner::announceRename (const juce::String& newName, const juce::String& oldName)
{
    index->announceRename (newName, oldName);
}

void TraceDirectoryModel::TraceFolderScanner::announceDeletion (const juce::String& name)
{
    {
        const juce::ScopedLock sl (lock);
        // Both steps share one hold of the lock, so a directory pass cannot add the item back
        // between them.
        pendingDeletions.add (name);
        forgetFile (name);
    }
    startTimer (deletionTimerId, firstDeletionCheckMs);
}

void TraceDirectoryModel::TraceFolderScanner::holdFile (const juce::String& name)
{
    const juce::ScopedLock sl (lock);
    held.addIfNotAlreadyThere (name);
}

void TraceDirectoryModel::TraceFolderScanner::releaseFile (const juce::String& name)
{
    {
        const juce::ScopedLock sl (lock);
        if (! held.contains (name))
            return;
    }

    // Remembered because stopScanning sets the flag; a scanner that was stopped stays so.
    const auto wasScanning = ! stopped;
    stopScanning();
    {
        const juce::ScopedLock sl (lock);
        held.removeString (name);
        // Taken out of the known items only, not through forgetFile: the index keeps the item's
        // place, and the next directory pass meets it as unknown and reports it added.
        for (size_t i = 0; i < known.size(); ++i)
            if (known[i].name == name)
            {
                removeKnownAt ((int) i);
                break;
            }
    }
    if (wasScanning)
        startScanning();
}

//==============================================================================
std::unique_ptr<juce::XmlElement> TraceDirectoryModel::TraceFolderScanner::createXml() const
{
    if (index->isEmpty())
        return nullptr;

    auto element = std::make_unique<juce::XmlElement> (scannerTag);
    element->setAttribute (pathAttribute, folder);
    element->addChildElement (index->createXml().release());
    return element;
}

void TraceDirectoryModel::TraceFolderScanner::restoreFromXml (const juce::XmlElement& element)
{
    if (! element.hasTagName (scannerTag))
        return;

    // An element without an index empties the order, whereas one with a different tag has left it
    // untouched above.
    if (const auto* indexElement = element.getChildByName (indexTag))
        index->restoreFromXml (*indexElement);
    else
        index->restoreFromXml (juce::XmlElement (indexTag));

    // The scanner's own folder, not the element's "path": the tree placed the scanner.
    index->removeIf ([this] (const TraceFolderIndex::Entry& entry) { return ! itemExists (folder, entry.fileName); });
}

//==============================================================================
void TraceDirectoryModel::TraceFolderScanner::timerCallback (int timerId)
{
    // Stopped before deliverReports clears the flag. The other way round, this could cancel a
    // timer the scanner thread had just started, and with the flag still set no later finding
    // would start another.
    stopTimer (timerId);

    if (timerId == reportTimerId)
        deliverReports();
    else if (timerId == deletionTimerId)
        checkPendingDeletions();
}

void TraceDirectoryModel::TraceFolderScanner::deliverReports()
{
    std::vector<KnownItem> addedNow;
    juce::StringArray removedNow;
    std::vector<std::pair<juce::String, juce::String>> renamedNow;
    {
        const juce::ScopedLock sl (lock);
        reportsScheduled = false;
        addedNow.reserve ((size_t) added.size());
        for (const auto& name : added)
        {
            // An item forgotten again before this delivery is asked on disk: the kind is
            // what the monitors build their rows from.
            auto kind = knownKinds.find (name);
            addedNow.push_back ({ name, kind != knownKinds.end() ? kind->second
                                                                 : juce::File (folder).getChildFile (name).isDirectory() });
        }
        added.clear();
        removedNow.swapWith (removed);
        renamedNow.swap (renamed);
    }

    // Additions go first, then removals, then renames, whatever order they were found in: an item
    // found and lost again since the last delivery is reported added, then removed. After a false
    // result the scanner is gone and no member may be used.
    for (const auto& item : addedNow)
        if (! forEachMonitor ([&] (auto& monitor) { monitor.fileAdded (item.name, item.isFolder); }))
            return;
    for (const auto& name : removedNow)
        if (! forEachMonitor ([&] (auto& monitor) { monitor.fileRemoved (name); }))
            return;
    for (const auto& names : renamedNow)
        if (! forEachMonitor ([&] (auto& monitor) { monitor.fileRenamed (names.first, names.second); }))
            return;
}

void TraceDirectoryModel::TraceFolderScanner::checkPendingDeletions()
{
    juce::StringArray gone;
    bool waiting = false;
    {
        const juce::ScopedLock sl (lock);
        // Runs backwards so that removing an entry does not shift those still to be checked.
        for (int i = pendingDeletions.size(); --i >= 0;)
        {
            if (! itemExists (folder, pendingDeletions[i]))
            {
                gone.add (pendingDeletions[i]);
                pendingDeletions.remove (i);
            }
        }
        // Settled before the callbacks; a deletion announced by a monitor starts the timer itself.
        waiting = ! pendingDeletions.isEmpty();
    }

    for (const auto& name : gone)
        if (! forEachMonitor ([&] (auto& monitor) { monitor.fileRemoved (name); }))
            return;
    if (waiting)
        startTimer (deletionTimerId, deletionRecheckMs);
}

bool TraceDirectoryModel::TraceFolderScanner::forEachMonitor (const std::function<void (ITraceDirectoryModel::DirectoryMonitor&)>& tell)
{
    const juce::WeakReference<TraceFolderScanner> self (this);
    // The copy keeps the loop valid when a callback adds or removes monitors; one added meanwhile
    // is not told this time.
    const auto listeners = monitors;
    for (auto* monitor : listeners)
    {
        if (! monitors.contains (monitor))
            continue;
        tell (*monitor);
        if (self == nullptr)
            return false;
    }
    return true;
}
