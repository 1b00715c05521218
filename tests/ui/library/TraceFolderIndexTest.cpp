// The user's order of a trace folder: reordering, insertion, announced renames, the saved form.

#include "TestSupport.h"

#include "ui/library/IndexComparator.h"
#include "ui/library/TraceFolderIndex.h"

namespace
{
// An empty text gives an empty list, not a list with one empty name. The empty index among the
// reorder cases depends on it.
juce::StringArray split (const juce::String& names)
{
    return names.isEmpty() ? juce::StringArray() : juce::StringArray::fromTokens (names, ",", {});
}

// Appends in the order given, so a test's text is also the index's starting order.
std::unique_ptr<TraceFolderIndex> makeIndex (const juce::String& names)
{
    auto index = std::make_unique<TraceFolderIndex>();
    for (const auto& name : split (names))
        index->append (name);
    return index;
}

juce::String fileNames (const TraceFolderIndex& index)
{
    juce::StringArray names;
    for (const auto& entry : index.getEntries())
        names.add (entry.fileName);
    return names.joinIntoString (",");
}

// Lets the tests pass what makeIndex returns as it is; the pointer must not be null.
juce::String fileNames (const std::unique_ptr<TraceFolderIndex>& index)
{
    return fileNames (*index);
}

// The names before and after are comma lists. An empty anchor means the top of the list.
struct ReorderCase
{
    const char* caseName;
    const char* before;
    const char* name;
    const char* anchor;
    const char* after;
};

void PrintTo (const ReorderCase& c, std::ostream* out) { *out << c.caseName; }

class IndexReorder : public ::testing::TestWithParam<ReorderCase> {};

TEST_P (IndexReorder, MovesTheEntryToTheAnchorsPlace)
{
    const auto& c = GetParam();
    auto index = makeIndex (c.before);
    // The entry takes the anchor's position, so the side depends on the direction. Moving up,
    // B.srf from place 2 to A.srf's place 0 lands before it; moving down, B.srf from 0 to A.srf's
    // place 2 lands after it, as X.srf and A.srf close up.
    index->reorder (c.name, c.anchor);
    EXPECT_EQ (fileNames (index), c.after);
}

// A name without an entry is added only when it goes to the top, and not even then if the index is
// empty. An unknown anchor leaves the order alone.
INSTANTIATE_TEST_SUITE_P (TraceFolderIndex, IndexReorder, ::testing::Values (
    ReorderCase { "UpBeforeTheAnchor",    "A.srf,X.srf,B.srf", "B.srf", "A.srf", "B.srf,A.srf,X.srf" },
    ReorderCase { "DownAfterTheAnchor",   "B.srf,X.srf,A.srf", "B.srf", "A.srf", "X.srf,A.srf,B.srf" },
    ReorderCase { "ToTheTop",             "A.srf,X.srf,B.srf", "X.srf", "",      "X.srf,A.srf,B.srf" },
    ReorderCase { "UnknownNameToTheTop",  "A.srf,X.srf",       "N.srf", "",      "N.srf,A.srf,X.srf" },
    ReorderCase { "UnknownNameElsewhere", "A.srf,X.srf",       "N.srf", "A.srf", "A.srf,X.srf" },
    ReorderCase { "UnknownAnchor",        "A.srf,X.srf",       "A.srf", "Q.srf", "A.srf,X.srf" },
    ReorderCase { "EmptyIndex",           "",                  "A.srf", "",      "" }),
    [] (const ::testing::TestParamInfo<ReorderCase>& info) { return std::string (info.param.caseName); });

TEST (TraceFolderIndex, TwoMovesToTheTopLeaveOneEntry)
{
    auto index = makeIndex ("A.srf,B.srf,C.srf");
    index->reorder ("C.srf", "");
    index->reorder ("B.srf", "");
    // C.srf already has an entry, which has to move and not be added again. The orders run C,A,B,
    // then B,C,A, then C,B,A.
    index->reorder ("C.srf", "");
    EXPECT_EQ (fileNames (index), "C.srf,B.srf,A.srf");
    EXPECT_EQ (index->createXml()->getChildByName ("items")->getNumChildElements(), 3);
}

TEST (TraceFolderIndex, InsertAfterPlacesANewNameOnce)
{
    auto index = makeIndex ("A.srf,B.srf");
    index->insertAfter ("C.srf", "A.srf");
    EXPECT_EQ (fileNames (index), "A.srf,C.srf,B.srf");
    // A name that is already indexed is left where it is, so repeating an insertion changes
    // nothing.
    index->insertAfter ("C.srf", "A.srf");
    EXPECT_EQ (fileNames (index), "A.srf,C.srf,B.srf");

    // An empty anchor puts the name at the top, but an anchor that is not found drops the
    // insertion: D.srf appears and E.srf does not.
    index->insertAfter ("D.srf", "");
    index->insertAfter ("E.srf", "missing.srf");
    EXPECT_EQ (fileNames (index), "D.srf,A.srf,C.srf,B.srf");
}

TEST (TraceFolderIndex, ComparatorFollowsTheOrderAndPutsUnknownNamesFirst)
{
    // Shared with the comparator, which reads the live index on each comparison and keeps no copy
    // of the order.
    auto index = std::make_shared<TraceFolderIndex>();
    for (const auto& name : split ("A.srf,B.srf,C.srf"))
        index->append (name);
    IndexComparator comparator (index);

    EXPECT_LT (comparator.compare ("A.srf", "C.srf"), 0);
    EXPECT_GT (comparator.compare ("C.srf", "B.srf"), 0);
    EXPECT_LT (comparator.compare ("new.srf", "A.srf"), 0);
    EXPECT_EQ (comparator.compare ("B.srf", "B.srf"), 0);
    EXPECT_LT (comparator.compare ("a.srf", "A.srf"), 0) << "names compare exactly: a.srf has no entry";

    // A later change is seen by the same comparator; removing keeps the others in order.
    index->reorder ("C.srf", "");
    EXPECT_LT (comparator.compare ("C.srf", "A.srf"), 0);
    // The order was C,A,B and is now C,B. With no entry left, A.srf counts as unknown and sorts
    // before C.srf, the reverse of the result just above.
    index->forget ("A.srf");
    EXPECT_LT (comparator.compare ("C.srf", "B.srf"), 0);
    EXPECT_LT (comparator.compare ("A.srf", "C.srf"), 0);
}

TEST (TraceFolderIndex, AnnouncedRenameIsTakenOverByEitherName)
{
    auto index = makeIndex ("A.srf,B.srf,C.srf");
    index->announceRename ("B2.srf", "B.srf");
    // An announcement only notes the new name. The entry goes by its old name until one of the two
    // passes confirms the rename.
    EXPECT_EQ (index->getEntries()[1].newName, "B2.srf");

    // The directory pass meets the new name first.
    juce::String oldName;
    EXPECT_FALSE (index->takeOverRenameTo ("other.srf", oldName));
    ASSERT_TRUE (index->takeOverRenameTo ("B2.srf", oldName));
    EXPECT_EQ (oldName, "B.srf");
    EXPECT_EQ (fileNames (index), "A.srf,B2.srf,C.srf");
    // The pending name is cleared once it is taken over, so the same rename cannot be completed
    // twice.
    EXPECT_TRUE (index->getEntries()[1].newName.isEmpty());

    // The verification pass meets the old name gone first.
    index->announceRename ("C2.srf", "C.srf");
    juce::String newName;
    // A.srf has an entry but no announced rename, so there is nothing to complete.
    EXPECT_FALSE (index->completeRenameOf ("A.srf", newName));
    ASSERT_TRUE (index->completeRenameOf ("C.srf", newName));
    EXPECT_EQ (newName, "C2.srf");
    EXPECT_EQ (fileNames (index), "A.srf,B2.srf,C2.srf");
}

TEST (TraceFolderIndex, ANewAnnouncementDropsEarlierEntriesStillWaitingForTheirRename)
{
    auto index = makeIndex ("A.srf,B.srf,C.srf,D.srf");
    index->announceRename ("D2.srf", "D.srf");
    index->announceRename ("A2.srf", "A.srf");
    // D's rename is after A: untouched. Then B: A (waiting) goes.
    index->announceRename ("B2.srf", "B.srf");
    // Only waiting entries ahead of the newly announced one are dropped. A.srf stood before B.srf
    // and goes; D.srf stands after it and keeps its pending name, now at place 2.
    EXPECT_EQ (fileNames (index), "B.srf,C.srf,D.srf");
    EXPECT_EQ (index->getEntries()[0].newName, "B2.srf");
    EXPECT_EQ (index->getEntries()[2].newName, "D2.srf");
}

TEST (TraceFolderIndex, RenameOntoAnIndexedNameKeepsOneEntryAtTheRenamedPlace)
{
    auto index = makeIndex ("A.srf,B.srf,C.srf");
    index->announceRename ("C.srf", "A.srf");
    // The directory pass knows C.srf already, so the verification pass completes the rename.
    juce::String newName;
    // A.srf at place 0 becomes C.srf, and the old C.srf entry at place 2 goes, so the name is not
    // listed twice.
    ASSERT_TRUE (index->completeRenameOf ("A.srf", newName));
    EXPECT_EQ (fileNames (index), "C.srf,B.srf");
}

TEST (TraceFolderIndex, SavedFormRoundTripsAndRefusesNamesThatLeaveTheFolder)
{
    auto index = makeIndex ("A.srf,B.srf");
    // Gives the saved form a rename still waiting, which has to survive the round trip.
    index->announceRename ("B2.srf", "B.srf");
    const auto xml = index->createXml();
    ASSERT_EQ (xml->getTagName(), "index");

    TraceFolderIndex restored;
    restored.restoreFromXml (*xml);
    EXPECT_EQ (fileNames (restored), "A.srf,B.srf");
    EXPECT_EQ (restored.getEntries()[1].newName, "B2.srf");

    const auto hostile = juce::parseXML (R"(<index><items>
        <item fileName="../../etc/passwd.srf"/><item fileName="a/b.srf"/><item fileName=".."/>
        <item fileName=""/><item fileName="ok.srf" newName="../x.srf"/><item fileName="ok.srf"/>
        <other fileName="skip.srf"/></items></index>)");
    ASSERT_NE (hostile, nullptr);
    // Restoring replaces the earlier entries: A.srf and B.srf are gone. Names that are empty, are
    // ".." or contain a path are skipped, and so are elements other than item. The first ok.srf
    // stays but loses its pending name, which leads out of the folder, and the second is a
    // duplicate.
    restored.restoreFromXml (*hostile);
    EXPECT_EQ (fileNames (restored), "ok.srf");
    EXPECT_TRUE (restored.getEntries()[0].newName.isEmpty());
}
}
