// Watched trace folders as the data library's trees see them: what appears, goes and is
// renamed on disk, reported once on the message thread by the scanners' background threads.

#include "LibraryFixture.h"

#include "ui/library/TraceFolderScanner.h"
#include "ui/library/TraceTreeScanner.h"

namespace
{
// Fixture for one folder watched by one recording monitor. The monitor keeps callbacks as texts
// such as "added:a.srf", "removed:a.srf" or "renamed:new.srf<old.srf"; a test changes the disk,
// runs the message loop and then compares those texts, or the scanner's index, with what it did.
class WatchedFolder : public LibraryFixture
{
protected:
    // Meant for one call per test: watched holds a single folder, and the destructor unregisters
    // the monitor from that one alone.
    void watch (const juce::File& folder)
    {
        model.addDirectoryMonitor (folder.getFullPathName(), &monitor);
        watched = folder;
    }

    // Runs before the monitor member is destroyed, so the model is not left with a pointer to a
    // dead monitor, even when a failed ASSERT ended the test early. A test that never called
    // watch() leaves watched empty and has nothing to undo.
    ~WatchedFolder() override
    {
        if (watched != juce::File())
            model.removeDirectoryMonitor (watched.getFullPathName(), &monitor);
    }

    // Looks through the whole history, so it returns at once for an event that was reported
    // earlier. To wait for a second report of the same text, compare monitor.count() instead. The
    // match is case-sensitive.
    bool waitForEvent (const juce::String& event, int timeoutMs = 3000)
    {
        return vantor::test::runMessageLoopUntil ([&] { return monitor.events.contains (event); }, timeoutMs);
    }

    // Reads the order from the folder scanner's index in the spectrum tree rather than from the
    // events. The list is also empty when the tree has no scanner for the folder, so an empty
    // result alone does not prove that a scan took place.
    juce::StringArray indexNames (const juce::File& folder)
    {
        juce::StringArray names;
        if (auto* scanner = model.getTreeScanner (TraceDirectoryModel::spectrumTree).findFolderScanner (folder.getFullPathName()))
            for (const auto& entry : scanner->getIndexEntries())
                names.add (entry.fileName);
        return names;
    }

    RecordingMonitor monitor;
    juce::File watched;
};

TEST_F (WatchedFolder, ReportsEachNewTraceOnceAndOnlyItsOwnKind)
{
    // Waited for alone, before the other files exist, so that it surely has the first place in the
    // index checked at the end.
    touch (spectrum.getChildFile ("first.srf"));
    watch (spectrum);
    ASSERT_TRUE (waitForEvent ("added:first.srf"));

    touch (spectrum.getChildFile ("a.srf"));
    touch (spectrum.getChildFile ("b.trf"));
    touch (spectrum.getChildFile (".x.srf"));
    touch (spectrum.getChildFile ("LOUD.SRF"));
    spectrum.getChildFile ("Sub").createDirectory();
    ASSERT_TRUE (waitForEvent ("added:a.srf", 3000)) << monitor.events.joinIntoString (" ");
    ASSERT_TRUE (waitForEvent ("added:LOUD.SRF", 3000));
    ASSERT_TRUE (waitForEvent ("added:Sub", 3000));

    // Two more passes of each kind: nothing is reported twice, nothing else appears.
    vantor::test::runMessageLoopFor (2200);
    EXPECT_EQ (monitor.count ("added:a.srf"), 1);
    EXPECT_EQ (monitor.count ("added:first.srf"), 1);
    EXPECT_FALSE (monitor.events.contains ("added:b.trf"));
    EXPECT_FALSE (monitor.events.contains ("added:.x.srf"));
    // The four are first.srf, a.srf, LOUD.SRF and Sub: the extension matches in capitals too,
    // while the .trf file and the name with a leading dot stay out.
    EXPECT_EQ (monitor.events.size(), 4) << monitor.events.joinIntoString (" ");
    EXPECT_EQ (monitor.addedFolders.joinIntoString (" "), "Sub");   // each entry comes with its kind

    // New items join the end of the user's order.
    EXPECT_EQ (indexNames (spectrum)[0], "first.srf");
    EXPECT_EQ (indexNames (spectrum).size(), 4);
}

TEST_F (WatchedFolder, AMonitorAddedLaterHearsTheKnownItemsAtOnce)
{
    touch (spectrum.getChildFile ("a.srf"));
    spectrum.getChildFile ("Sub.srf").createDirectory();
    watch (spectrum);
    ASSERT_TRUE (waitForEvent ("added:a.srf"));
    ASSERT_TRUE (waitForEvent ("added:Sub.srf"));

    RecordingMonitor late;
    model.addDirectoryMonitor (spectrum.getFullPathName(), &late);
    // No message loop runs between adding the monitor and this check, so both items have to be
    // reported from inside addDirectoryMonitor().
    EXPECT_EQ (late.events.size(), 2);
    EXPECT_TRUE (late.events.contains ("added:a.srf"));
    EXPECT_EQ (late.addedFolders.joinIntoString (" "), "Sub.srf");   // a folder named like a trace
    // Gives the background passes time to report again; the late monitor must not hear the two
    // items a second time.
    vantor::test::runMessageLoopFor (700);
    EXPECT_EQ (late.events.size(), 2);
    // The late monitor is a local and dies before the fixture's destructor, which unregisters only
    // its own monitor.
    model.removeDirectoryMonitor (spectrum.getFullPathName(), &late);
}

TEST_F (WatchedFolder, AnnouncedRenameIsOneRenameThatKeepsItsPlace)
{
    for (auto name : { "a.srf", "b.srf", "c.srf" })
        touch (spectrum.getChildFile (name));
    watch (spectrum);
    // The scan announces the files in no fixed order: the order is set once all three are known.
    for (auto name : { "added:a.srf", "added:b.srf", "added:c.srf" })
        ASSERT_TRUE (waitForEvent (name));
    // An empty second path sends the item to the front: a, b, c becomes c, a, b. The file renamed
    // below then sits in the middle, where a loss of its place would show.
    model.moveInOrder (spectrum.getChildFile ("c.srf").getFullPathName(), {});
    ASSERT_EQ (indexNames (spectrum).joinIntoString (","), "c.srf,a.srf,b.srf");

    const auto oldFile = spectrum.getChildFile ("a.srf");
    const auto newFile = spectrum.getChildFile ("renamed.srf");
    // Announced before the file moves, so that the scanner can pair the name that goes with the
    // one that comes. Without the pairing a pass would see one removal and one unrelated addition.
    model.announceRename (newFile.getFullPathName(), oldFile.getFullPathName());
    ASSERT_TRUE (oldFile.moveFileTo (newFile));

    ASSERT_TRUE (waitForEvent ("renamed:renamed.srf<a.srf"));
    vantor::test::runMessageLoopFor (1500);
    EXPECT_EQ (monitor.count ("renamed:renamed.srf<a.srf"), 1);
    EXPECT_FALSE (monitor.events.contains ("removed:a.srf"));
    EXPECT_FALSE (monitor.events.contains ("added:renamed.srf"));
    // The new name takes the middle place of a.srf instead of joining the end as a new file would.
    EXPECT_EQ (indexNames (spectrum).joinIntoString (","), "c.srf,renamed.srf,b.srf");
}

TEST_F (WatchedFolder, AnnouncedDeletionIsReportedOnceWhenTheFileIsGone)
{
    const auto doomed = spectrum.getChildFile ("doomed.srf");
    touch (doomed);
    watch (spectrum);
    ASSERT_TRUE (waitForEvent ("added:doomed.srf"));

    model.announceDeletion (doomed.getFullPathName());
    // Still on disk through several passes: neither removed nor added again.
    vantor::test::runMessageLoopFor (1500);
    EXPECT_EQ (monitor.count ("removed:doomed.srf"), 0);
    EXPECT_EQ (monitor.count ("added:doomed.srf"), 1);

    ASSERT_TRUE (doomed.deleteFile());
    ASSERT_TRUE (waitForEvent ("removed:doomed.srf", 1000));
    vantor::test::runMessageLoopFor (1500);
    EXPECT_EQ (monitor.count ("removed:doomed.srf"), 1);
    EXPECT_EQ (monitor.count ("added:doomed.srf"), 1);
    EXPECT_FALSE (indexNames (spectrum).contains ("doomed.srf"));
}

TEST_F (WatchedFolder, AnnouncedDeletionOfAFolderIsReportedByItsParent)
{
    const auto sub = spectrum.getChildFile ("Sub");
    touch (sub.getChildFile ("inner.srf"));
    watch (spectrum);
    ASSERT_TRUE (waitForEvent ("added:Sub"));

    // Only the folder is announced, not the trace inside it; the monitor on the parent has to hear
    // of the folder itself.
    model.announceDeletion (sub.getFullPathName());
    ASSERT_TRUE (sub.deleteRecursively());
    ASSERT_TRUE (waitForEvent ("removed:Sub", 1000));
    vantor::test::runMessageLoopFor (1200);
    EXPECT_EQ (monitor.count ("removed:Sub"), 1);
    EXPECT_EQ (monitor.count ("added:Sub"), 1);
}

TEST_F (WatchedFolder, AHeldFileThatGoesAndComesBackIsNeverRemovedAndIsAddedOnRelease)
{
    const auto held = spectrum.getChildFile ("held.srf");
    touch (held);
    watch (spectrum);
    ASSERT_TRUE (waitForEvent ("added:held.srf"));

    // While the hold lasts, neither the deletion nor the return of the file may reach the monitor,
    // so the count of additions stays at 1 until the release.
    model.holdFile (held.getFullPathName());
    ASSERT_TRUE (held.deleteFile());
    vantor::test::runMessageLoopFor (1500);   // a verification pass sees it gone
    touch (held);
    vantor::test::runMessageLoopFor (1200);
    EXPECT_EQ (monitor.count ("removed:held.srf"), 0);
    EXPECT_EQ (monitor.count ("added:held.srf"), 1);

    model.releaseFile (held.getFullPathName());
    // Waits for the count to reach 2, because "added:held.srf" is already in the history from the
    // first scan and waitForEvent() would return at once.
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { return monitor.count ("added:held.srf") == 2; }, 3000));
    EXPECT_EQ (monitor.count ("removed:held.srf"), 0);
}

TEST_F (WatchedFolder, AFileDeletedBehindTheProgramsBackIsReportedRemoved)
{
    const auto file = spectrum.getChildFile ("gone.srf");
    touch (file);
    watch (spectrum);
    ASSERT_TRUE (waitForEvent ("added:gone.srf"));

    // Nothing is announced here: the scanner has to notice by itself that a known name is no
    // longer on disk.
    ASSERT_TRUE (file.deleteFile());
    ASSERT_TRUE (waitForEvent ("removed:gone.srf", 3000));
    EXPECT_TRUE (indexNames (spectrum).isEmpty());
}

TEST_F (WatchedFolder, AMonitorThatRemovesItselfInsideACallbackHearsNothingMore)
{
    // Records the event first and then unregisters itself while the model is still notifying, so
    // the list of monitors changes in the middle of a round. It needs no removal at the end of the
    // test, since its first event has already removed it.
    struct OneShot : RecordingMonitor
    {
        OneShot (TraceDirectoryModel& m, const juce::String& f) : model (m), folder (f) {}
        void fileAdded (const juce::String& name, bool isFolder) override
        {
            RecordingMonitor::fileAdded (name, isFolder);
            model.removeDirectoryMonitor (folder, this);
        }
        TraceDirectoryModel& model;
        juce::String folder;
    };

    watch (spectrum);
    OneShot once (model, spectrum.getFullPathName());
    model.addDirectoryMonitor (spectrum.getFullPathName(), &once);
    touch (spectrum.getChildFile ("a.srf"));
    touch (spectrum.getChildFile ("b.srf"));
    // The fixture's own monitor stays registered and shows that the later file was reported, so a
    // single event in the other one means that it was left out.
    ASSERT_TRUE (waitForEvent ("added:b.srf"));
    EXPECT_EQ (once.events.size(), 1);
}

TEST_F (WatchedFolder, MovingAnUnknownNameRestartsTheScanSoItShows)
{
    watch (spectrum);
    touch (spectrum.getChildFile ("a.srf"));
    ASSERT_TRUE (waitForEvent ("added:a.srf"));

    touch (spectrum.getChildFile ("moved.srf"));
    // Called right after the file is made, without running the message loop, so that the order is
    // asked for before the file has been reported.
    model.moveInOrder (spectrum.getChildFile ("moved.srf").getFullPathName(), {});
    // The order event is expected from within moveInOrder() itself; the file's own event follows
    // once the restarted scan finds it.
    EXPECT_TRUE (monitor.events.contains ("order"));
    ASSERT_TRUE (waitForEvent ("added:moved.srf", 1500));
    // The requested front place outlasts the scan: moved.srf stands before a.srf although it was
    // found later.
    EXPECT_EQ (indexNames (spectrum).joinIntoString (","), "moved.srf,a.srf");
}

TEST_F (WatchedFolder, AFolderSeenForTheFirstTimeShowsItsTracesInNameOrderWhateverOrderTheDiskListsThem)
{
    // Made out of name order, so that no file system lists them by name by chance: tmpfs
    // lists newest first, btrfs oldest first, ext4 by a hash of the names.
    const juce::StringArray made { "Take 07.srf", "alpha.srf", "Take 02.srf", "Sub", "Take 10.srf", "Beta.srf",
                                   "Take 01.srf", "Take 09.srf", "ALPHA2.srf", "Take 03.srf", "Take 05.srf", "gamma.srf" };
    for (const auto& name : made)
        if (name.endsWith (".srf"))
            touch (spectrum.getChildFile (name));
        else
            spectrum.getChildFile (name).createDirectory();
    juce::StringArray listed;
    for (const auto& entry : juce::RangedDirectoryIterator (spectrum, false, "*", juce::File::findFilesAndDirectories))
        listed.add (entry.getFile().getFileName());
    auto byName = made;
    // Sorts without regard to case, so "alpha.srf" comes before "ALPHA2.srf", as '.' sorts before
    // '2'. If the disk already lists this order, the test stops, because an unsorted scan would
    // pass too.
    byName.sort (true);
    ASSERT_NE (listed, byName) << "this disk lists the folder by name: the test shows nothing here";

    watch (spectrum);
    // Waits for twelve events, one for each name made, so that the order is compared only when the
    // list is complete.
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { return monitor.events.size() == made.size(); }, 3000))
        << monitor.events.joinIntoString (",");
    // The folder Sub is sorted in among the traces, between gamma.srf and Take 01.srf, not grouped
    // ahead of them.
    EXPECT_EQ (indexNames (spectrum).joinIntoString (","),
               "alpha.srf,ALPHA2.srf,Beta.srf,gamma.srf,Sub,Take 01.srf,Take 02.srf,Take 03.srf,Take 05.srf,Take 07.srf,Take 09.srf,Take 10.srf");
    juce::StringArray added;
    // An event of another kind would turn into an empty string here and make the comparison fail.
    for (const auto& event : monitor.events)
        added.add (event.fromFirstOccurrenceOf ("added:", false, false));
    EXPECT_EQ (added.joinIntoString (","), indexNames (spectrum).joinIntoString (","));   // the tree's first order
}
}
