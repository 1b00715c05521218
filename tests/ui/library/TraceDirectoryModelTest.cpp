// The trace directory model: its properties and configuration section, the trees it routes
// to, and the index files that keep the user's order across runs.

#include "LibraryFixture.h"

#include "ui/library/TraceFolderScanner.h"
#include "ui/library/TraceTreeScanner.h"

// Walks map, mapItem, traceFolderScanner, index and items, and gives one line for each mapItem in
// file order. A file that is missing or does not parse gives "(none)"; one that parses must have
// the whole nesting, as the steps are not checked. Pending new names are not shown.
juce::String LibraryFixture::describeIndexFile (const juce::File& file)
{
    const auto xml = juce::parseXML (file);
    if (xml == nullptr)
        return "(none)";

    juce::StringArray lines;
    for (const auto* item : xml->getChildByName ("map")->getChildIterator())
    {
        juce::StringArray names;
        for (const auto* entry : item->getChildByName ("traceFolderScanner")->getChildByName ("index")
                                     ->getChildByName ("items")->getChildIterator())
            names.add (entry->getStringAttribute ("fileName"));
        lines.add (item->getStringAttribute ("path") + ": " + names.joinIntoString (","));
    }
    return lines.joinIntoString ("\n");
}

namespace
{
// Counts notifications only. It does not detach itself, so a test has to remove it from the model
// before it goes out of scope.
class CountingListener : public IDataModel::Listener
{
public:
    void modelChanged (IDataModel*) override { ++calls; }
    int calls = 0;
};

// Uses EXPECT because an ASSERT cannot return from a function with a result. A failed read is
// reported and the test goes on with the text of an empty var. A bool reads as "1" or "0".
juce::String property (IDataModel& model, int id)
{
    juce::var value;
    EXPECT_EQ (model.getProperty (id, value), IDataModel::ok);
    return value.toString();
}

// The children are pasted in as markup, not escaped. Another tag makes a section that belongs to
// some other model.
std::unique_ptr<juce::XmlElement> section (const juce::String& children, const juce::String& tag = "TraceDirectoryModel")
{
    return juce::parseXML ("<" + tag + ">" + children + "</" + tag + ">");
}

TEST (TraceDirectoryModelDefaults, LieUnderTheDataFolderJoinedAsPaths)
{
    // Has to stand before the model, whose default paths are taken from the home folder in force.
    vantor::test::ScopedFreshHome home;
    const auto traces = home.getDataFolder().getChildFile ("Traces");
    TraceDirectoryModel model;

    EXPECT_EQ (property (model, ITraceDirectoryModel::promptSessionFolder), "1");
    // The default search path ends in a separator, yet the paths built from it below have no
    // doubled one: they are joined as paths, not as text.
    EXPECT_EQ (property (model, ITraceDirectoryModel::traceSearchPath), traces.getFullPathName() + "/");
    EXPECT_EQ (property (model, ITraceDirectoryModel::spectrumSessionPath),
               traces.getChildFile ("Spectrum/Session Data").getFullPathName());
    EXPECT_EQ (property (model, ITraceDirectoryModel::responseSessionPath),
               traces.getChildFile ("Transfer Function/Session Data").getFullPathName());
    EXPECT_EQ (model.getTreeRoot (TraceDirectoryModel::spectrumTree), traces.getChildFile ("Spectrum"));
    EXPECT_EQ (model.getIndexFile (TraceDirectoryModel::responseTree), traces.getChildFile ("Transfer Function/index.xml"));

    juce::var value;
    // Three kinds of refusal: an unknown id, or an id given as text, is no such property; a void
    // value gets the same answer; a relative path for a known property is "not handled" instead.
    EXPECT_EQ (model.getProperty (4, value), IDataModel::noSuchProperty);
    EXPECT_EQ (model.getProperty ("1", value), IDataModel::noSuchProperty);
    EXPECT_EQ (model.setProperty (4, "x"), IDataModel::noSuchProperty);
    EXPECT_EQ (model.setProperty (1, juce::var()), IDataModel::noSuchProperty);
    EXPECT_EQ (model.setProperty (2, "relative/path"), IDataModel::notHandled);
}

TEST_F (LibraryFixture, SectionSetsThePromptAndTheRoots)
{
    const auto lib = library.getFullPathName();
    ASSERT_EQ (model.fromXml (section ("<PromptSessionFolder>0</PromptSessionFolder><TraceSearchPath>" + lib
                                       + "</TraceSearchPath>").get()),
               IDataModel::ok);
    EXPECT_EQ (property (model, ITraceDirectoryModel::promptSessionFolder), "0");
    EXPECT_EQ (model.getTreeRoot (TraceDirectoryModel::spectrumTree).getFullPathName(), lib + "/Spectrum");
    EXPECT_EQ (model.getTreeRoot (TraceDirectoryModel::responseTree).getFullPathName(), lib + "/Transfer Function");
    // The scanner has to follow the new root too, not just the path the model reports.
    EXPECT_EQ (model.getTreeScanner (TraceDirectoryModel::spectrumTree).getRoot(), spectrum);
    // The session folders were not in the section: their defaults stay.
    EXPECT_EQ (property (model, ITraceDirectoryModel::spectrumSessionPath), getDefaultSpectrumSessionPath());

    // A trailing separator is kept as stored and read the same way.
    model.fromXml (section ("<TraceSearchPath>" + lib + "/</TraceSearchPath>").get());
    // The text comes back with its slash, while the index path below has a single separator after
    // the library folder.
    EXPECT_EQ (property (model, ITraceDirectoryModel::traceSearchPath), lib + "/");
    EXPECT_EQ (model.getIndexFile (TraceDirectoryModel::spectrumTree).getFullPathName(), lib + "/Spectrum/index.xml");
}

// One restored section and what the model should hold afterwards. The prompt is compared as text,
// and defaultRoot says whether the search path should equal the default.
struct SectionCase
{
    const char* name;
    const char* children;
    const char* tag;
    int result;
    const char* prompt;
    bool defaultRoot;
};

// GoogleTest finds this by the argument's type and prints the case name on a failure, where it
// would otherwise dump the struct's bytes.
void PrintTo (const SectionCase& c, std::ostream* out) { *out << c.name; }

class ModelSections : public LibraryFixture, public ::testing::WithParamInterface<SectionCase> {};

TEST_P (ModelSections, FallBackToTheDefaults)
{
    const auto& c = GetParam();
    CountingListener listener;
    model.addListener (&listener);
    // The fixture has already pointed the model at its own library. Finding the default path
    // afterwards therefore proves that a restore resets what the section leaves out or gives
    // wrongly, and does not just keep the previous value.
    EXPECT_EQ (model.fromXml (section (c.children, c.tag).get()), c.result);
    EXPECT_EQ (listener.calls, 1) << "every restore notifies";
    EXPECT_EQ (property (model, ITraceDirectoryModel::promptSessionFolder), c.prompt);
    // Compares two bools, so one line covers both outcomes: a case with defaultRoot false fails if
    // the path did fall back to the default.
    EXPECT_EQ (property (model, ITraceDirectoryModel::traceSearchPath) == getDefaultTraceSearchPath(), c.defaultRoot);
    model.removeListener (&listener);
}

// Only an absolute path replaces the default root; an empty or relative one is passed over and the
// restore still answers 0. A foreign tag answers 1 and its children are not read: the prompt stays
// "1" although the section says 0.
INSTANTIATE_TEST_SUITE_P (TraceDirectoryModel, ModelSections, ::testing::Values (
    SectionCase { "MissingPromptStaysOn", "<TraceSearchPath>/tmp/elsewhere</TraceSearchPath>", "TraceDirectoryModel", 0, "1", false },
    SectionCase { "EmptyPathKeepsTheDefault", "<PromptSessionFolder>0</PromptSessionFolder><TraceSearchPath></TraceSearchPath>", "TraceDirectoryModel", 0, "0", true },
    SectionCase { "RelativePathKeepsTheDefault", "<TraceSearchPath>Lib</TraceSearchPath>", "TraceDirectoryModel", 0, "1", true },
    SectionCase { "AnotherTagAnswersOneWithDefaults", "<PromptSessionFolder>0</PromptSessionFolder>", "appModel", 1, "1", true }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (LibraryFixture, SectionListsItsFourChildrenInOrder)
{
    model.setProperty (ITraceDirectoryModel::promptSessionFolder, false);
    std::unique_ptr<juce::XmlElement> xml;
    ASSERT_EQ (model.toXml (xml), IDataModel::ok);
    ASSERT_EQ (xml->getTagName(), "TraceDirectoryModel");
    juce::StringArray tags;
    for (const auto* child : xml->getChildIterator())
        tags.add (child->getTagName() + "=" + child->getAllSubText());
    // The order of the children is part of the check. The session paths are still the defaults
    // although the search path was moved to the library: they are stored separately and do not
    // follow it.
    EXPECT_EQ (tags.joinIntoString ("|"), "PromptSessionFolder=0|TraceSearchPath=" + library.getFullPathName()
                                              + "|SpectrumSessionPath=" + getDefaultSpectrumSessionPath()
                                              + "|ResponseSessionPath=" + getDefaultResponseSessionPath());
}

TEST_F (LibraryFixture, SettingTheCurrentRootWritesNothingAndTellsNobody)
{
    touch (spectrum.getChildFile ("a.srf"));
    RecordingMonitor monitor;
    model.addDirectoryMonitor (spectrum.getFullPathName(), &monitor);
    // Waits until the scan has put a.srf into the index. With no entry there would be nothing to
    // save, and the check for a missing index file below would prove nothing.
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { return monitor.events.contains ("added:a.srf"); }, 3000));

    CountingListener listener;
    model.addListener (&listener);
    // The same path again is accepted with ok but does no work: no notification, and no index file
    // written.
    EXPECT_EQ (model.setProperty (ITraceDirectoryModel::traceSearchPath, library.getFullPathName()), IDataModel::ok);
    EXPECT_EQ (listener.calls, 0);
    EXPECT_FALSE (spectrum.getChildFile ("index.xml").exists());

    // A new root saves the old root's order first, then tells once.
    const auto other = base.getChildFile ("Other");
    EXPECT_EQ (model.setProperty (ITraceDirectoryModel::traceSearchPath, other.getFullPathName()), IDataModel::ok);
    EXPECT_EQ (listener.calls, 1);
    // The index file lands in the folder being left, so the order is there when the model is
    // pointed back at it.
    EXPECT_EQ (describeIndexFile (spectrum.getChildFile ("index.xml")), spectrum.getFullPathName() + ": a.srf");
    EXPECT_EQ (model.getTreeRoot (TraceDirectoryModel::spectrumTree), other.getChildFile ("Spectrum"));

    // The session folders only change their text.
    EXPECT_EQ (model.setProperty (ITraceDirectoryModel::spectrumSessionPath, other.getFullPathName()), IDataModel::ok);
    EXPECT_EQ (listener.calls, 2);
    // The tree still stands on the root set before: a session path does not move any scanner.
    EXPECT_EQ (model.getTreeScanner (TraceDirectoryModel::spectrumTree).getRoot(), other.getChildFile ("Spectrum"));
    model.removeListener (&listener);
}

// A comparator exists only for an absolute path that lies in one of the two trees after "." and
// ".." are worked out. Asking for one also creates the folder's scanner, which the counts at the
// end rely on.
TEST_F (LibraryFixture, RoutesOnlyPathsInsideATree)
{
    EXPECT_NE (model.createComparator (spectrum.getFullPathName()), nullptr);
    // The folder does not exist on disk; lying under the root is enough.
    EXPECT_NE (model.createComparator (response.getChildFile ("Deep/Er").getFullPathName()), nullptr);
    EXPECT_EQ (model.createComparator (library.getFullPathName()), nullptr);
    // Shares the first letters with the Spectrum root but is a sibling, so the match has to end at
    // a separator.
    EXPECT_EQ (model.createComparator (library.getChildFile ("SpectrumOld").getFullPathName()), nullptr);
    EXPECT_EQ (model.createComparator (library.getFullPathName() + "/spectrum"), nullptr) << "paths compare exactly";
    // Starts inside the tree but climbs out: Lib/Spectrum/../../x is x beside Lib.
    EXPECT_EQ (model.createComparator (spectrum.getFullPathName() + "/../../x"), nullptr);
    EXPECT_EQ (model.createComparator ("relative/Spectrum"), nullptr);
    // One accepted path in each tree gives one scanner in each. The refused paths must not have
    // added any.
    EXPECT_EQ (model.getTreeScanner (TraceDirectoryModel::spectrumTree).getNumFolderScanners(), 1);
    EXPECT_EQ (model.getTreeScanner (TraceDirectoryModel::responseTree).getNumFolderScanners(), 1);
}

TEST_F (LibraryFixture, ShutdownWritesEachTreesOrderAsItsIndexFile)
{
    // Touching Sub/C.srf creates Sub as well, so the top folder reports three entries, A.srf,
    // B.srf and Sub, and Sub reports one of its own.
    for (auto name : { "A.srf", "B.srf", "Sub/C.srf" })
        touch (spectrum.getChildFile (name));
    touch (response.getChildFile ("R.trf"));

    RecordingMonitor top, sub, tf;
    model.addDirectoryMonitor (spectrum.getFullPathName(), &top);
    model.addDirectoryMonitor (spectrum.getChildFile ("Sub").getFullPathName(), &sub);
    model.addDirectoryMonitor (response.getFullPathName(), &tf);
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { return top.events.size() == 3 && sub.events.size() == 1 && tf.events.size() == 1; }, 3000));

    // The scan may report files in any order, so each entry is moved to the top in turn to get a
    // fixed one: Sub, then A.srf, then B.srf ends as B.srf, A.srf, Sub.
    for (auto name : { "Sub", "A.srf", "B.srf" })
        model.moveInOrder (spectrum.getChildFile (name).getFullPathName(), {});
    // Only announced, the file is not moved. The entry therefore keeps its old name and is saved
    // with the new one still pending.
    model.announceRename (spectrum.getChildFile ("A2.srf").getFullPathName(), spectrum.getChildFile ("A.srf").getFullPathName());
    for (auto* m : { &top, &sub, &tf })
        model.removeDirectoryMonitor ({}, m);   // not on the folder named: searched everywhere

    // Restoring from no section is the shutdown path: it answers ok and writes the index files.
    ASSERT_EQ (model.fromXml (nullptr), IDataModel::ok);

    // The exact shape: traceTreeScanner/map/mapItem@path/traceFolderScanner@path/index/items/item.
    const auto xml = juce::parseXML (spectrum.getChildFile ("index.xml"));
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (spectrum.getChildFile ("index.xml").loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_EQ (xml->getTagName(), "traceTreeScanner");
    ASSERT_EQ (xml->getNumChildElements(), 1);
    const auto* map = xml->getChildByName ("map");
    ASSERT_NE (map, nullptr);
    // One item for Spectrum and one for Sub, as each watched folder has its own scanner.
    ASSERT_EQ (map->getNumChildElements(), 2);

    juce::StringArray shape;
    for (const auto* item : map->getChildIterator())
    {
        ASSERT_EQ (item->getTagName(), "mapItem");
        ASSERT_EQ (item->getNumAttributes(), 1);
        ASSERT_EQ (item->getNumChildElements(), 1);
        const auto* scanner = item->getFirstChildElement();
        ASSERT_EQ (scanner->getTagName(), "traceFolderScanner");
        EXPECT_EQ (scanner->getStringAttribute ("path"), item->getStringAttribute ("path"));
        ASSERT_EQ (scanner->getNumChildElements(), 1);
        const auto* index = scanner->getFirstChildElement();
        ASSERT_EQ (index->getTagName(), "index");
        ASSERT_EQ (index->getNumChildElements(), 1);
        const auto* items = index->getFirstChildElement();
        ASSERT_EQ (items->getTagName(), "items");
        juce::StringArray entries;
        for (const auto* entry : items->getChildIterator())
        {
            EXPECT_EQ (entry->getTagName(), "item");
            // A pending rename is written as "old>new", so A.srf announced as A2.srf appears as
            // "A.srf>A2.srf".
            entries.add (entry->getStringAttribute ("fileName")
                         + (entry->hasAttribute ("newName") ? ">" + entry->getStringAttribute ("newName") : juce::String()));
            // The newName attribute is left out when no rename is pending, not written empty.
            EXPECT_EQ (entry->getNumAttributes(), entry->hasAttribute ("newName") ? 2 : 1);
        }
        shape.add (item->getStringAttribute ("path") + ": " + entries.joinIntoString (","));
    }
    EXPECT_EQ (shape.joinIntoString ("\n"), spectrum.getFullPathName() + ": B.srf,A.srf>A2.srf,Sub\n"
                                                + spectrum.getFullPathName() + "/Sub: C.srf");
    EXPECT_EQ (describeIndexFile (response.getChildFile ("index.xml")), response.getFullPathName() + ": R.trf");
}

TEST_F (LibraryFixture, ATreeWithoutEntriesLeavesItsIndexFileAsItWas)
{
    const auto indexFile = spectrum.getChildFile ("index.xml");
    // The file is compared byte for byte at the end, so its odd spacing would give away a rewrite
    // even if the content meant the same.
    indexFile.replaceWithText ("<traceTreeScanner>  <map/> </traceTreeScanner>\n");
    juce::MemoryBlock previous;
    ASSERT_TRUE (indexFile.loadFileAsData (previous));

    // The comparator is dropped at once, but the scanner made for it stays in the tree. The tree
    // then has a scanner and no entries, which must not replace a saved order with an empty one.
    model.createComparator (spectrum.getChildFile ("Empty").getFullPathName());   // watched, nothing in it
    ASSERT_EQ (model.fromXml (nullptr), IDataModel::ok);
    juce::MemoryBlock now;
    ASSERT_TRUE (indexFile.loadFileAsData (now));
    EXPECT_EQ (now, previous);
}

TEST_F (LibraryFixture, RestoredOrderDropsVanishedTracesAndForeignFolders)
{
    touch (spectrum.getChildFile ("kept.srf"));
    touch (spectrum.getChildFile ("first.srf"));
    // Besides the folder's own item, the file names one folder outside the tree and one that
    // starts inside and climbs out through "..". The entry deleted.srf has no file on disk.
    spectrum.getChildFile ("index.xml").replaceWithText (
        "<traceTreeScanner><map>"
        "<mapItem path=\"" + spectrum.getFullPathName() + "\"><traceFolderScanner path=\"" + spectrum.getFullPathName() + "\">"
        "<index><items><item fileName=\"first.srf\"/><item fileName=\"deleted.srf\"/><item fileName=\"kept.srf\"/></items></index>"
        "</traceFolderScanner></mapItem>"
        "<mapItem path=\"/etc\"><traceFolderScanner path=\"/etc\"><index><items><item fileName=\"passwd\"/></items></index></traceFolderScanner></mapItem>"
        "<mapItem path=\"" + spectrum.getFullPathName() + "/../../..\"><traceFolderScanner/></mapItem>"
        "</map></traceTreeScanner>");

    // Pointing the model at the library reads its index files.
    model.setProperty (ITraceDirectoryModel::traceSearchPath, base.getFullPathName());
    // Setting the current root again does nothing, so the model is sent to another folder first
    // and then back. Leaving the library does not overwrite the prepared file, as no scanner there
    // has entries.
    model.setProperty (ITraceDirectoryModel::traceSearchPath, library.getFullPathName());

    auto& tree = model.getTreeScanner (TraceDirectoryModel::spectrumTree);
    // Of the three items in the file only the Spectrum folder may have produced a scanner.
    EXPECT_EQ (tree.getNumFolderScanners(), 1);
    EXPECT_EQ (tree.findFolderScanner ("/etc"), nullptr);
    auto* scanner = tree.findFolderScanner (spectrum.getFullPathName());
    ASSERT_NE (scanner, nullptr);
    juce::StringArray names;
    for (const auto& entry : scanner->getIndexEntries())
        names.add (entry.fileName);
    // The vanished trace is dropped and the others close up in their saved order.
    EXPECT_EQ (names.joinIntoString (","), "first.srf,kept.srf");

    // The scanner watches with that order: the comparator sorts first.srf before kept.srf.
    auto comparator = model.createComparator (spectrum.getFullPathName());
    EXPECT_LT (comparator->compare ("first.srf", "kept.srf"), 0);
}

TEST_F (LibraryFixture, ARenamedFolderTakesItsScannersAlong)
{
    const auto old = spectrum.getChildFile ("Old");
    touch (old.getChildFile ("Sub/x.srf"));
    // Three scanners now: Old, Old/Sub and Older. The comparators themselves are not needed.
    model.createComparator (old.getFullPathName());
    model.createComparator (old.getChildFile ("Sub").getFullPathName());
    model.createComparator (spectrum.getChildFile ("Older").getFullPathName());

    auto& tree = model.getTreeScanner (TraceDirectoryModel::spectrumTree);
    // Called directly, with nothing moved on disk, so this checks the tree's own bookkeeping and
    // not what a watcher reports.
    tree.folderRenamed (spectrum.getChildFile ("New").getFullPathName(), old.getFullPathName());

    EXPECT_EQ (tree.findFolderScanner (old.getFullPathName()), nullptr);
    EXPECT_EQ (tree.findFolderScanner (old.getChildFile ("Sub").getFullPathName()), nullptr);
    ASSERT_NE (tree.findFolderScanner (spectrum.getChildFile ("New").getFullPathName()), nullptr);
    ASSERT_NE (tree.findFolderScanner (spectrum.getChildFile ("New/Sub").getFullPathName()), nullptr);
    // The scanner's own folder has to change along with the path it is found under, or it would go
    // on working for the old place.
    EXPECT_EQ (tree.findFolderScanner (spectrum.getChildFile ("New/Sub").getFullPathName())->getFolder(),
               spectrum.getChildFile ("New/Sub").getFullPathName());
    EXPECT_NE (tree.findFolderScanner (spectrum.getChildFile ("Older").getFullPathName()), nullptr) << "a sibling with the same prefix stays";
    EXPECT_EQ (tree.getNumFolderScanners(), 3);

    // Renamed out of the tree: the scanners go.
    tree.folderRenamed (base.getChildFile ("Outside").getFullPathName(), spectrum.getChildFile ("New").getFullPathName());
    // New and New/Sub leave the tree together and only Older remains, 3 - 2 = 1.
    EXPECT_EQ (tree.getNumFolderScanners(), 1);
}

TEST_F (LibraryFixture, AnnouncedFolderRenameKeepsItsWatchersReportsQuiet)
{
    const auto old = spectrum.getChildFile ("Old");
    touch (old.getChildFile ("x.srf"));
    RecordingMonitor parent, inside;
    model.addDirectoryMonitor (spectrum.getFullPathName(), &parent);
    model.addDirectoryMonitor (old.getFullPathName(), &inside);
    // Both first scans have to be over, so that each list holds exactly one event before the
    // rename begins.
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { return parent.events.contains ("added:Old") && inside.events.contains ("added:x.srf"); }, 3000));

    const auto renamed = spectrum.getChildFile ("New");
    // Announced before the folder moves. The watcher can then match the name that vanished with
    // the one that appeared, and report one rename instead of a removal and an addition.
    model.announceRename (renamed.getFullPathName(), old.getFullPathName());
    ASSERT_TRUE (old.moveFileTo (renamed));
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { return parent.events.contains ("renamed:New<Old"); }, 3000));
    // Keeps the loop running after the rename has arrived, so that a late removal or addition has
    // time to show up in the lists compared next.
    vantor::test::runMessageLoopFor (1200);
    EXPECT_EQ (parent.events.joinIntoString (" "), "added:Old renamed:New<Old");
    EXPECT_EQ (inside.events.joinIntoString (" "), "added:x.srf") << "the folder's items did not go and come back";

    model.removeDirectoryMonitor (spectrum.getFullPathName(), &parent);
    // The monitor was added under Old but is removed under New, as its scanner moved with the
    // folder.
    model.removeDirectoryMonitor (renamed.getFullPathName(), &inside);
}
}
