// Tabs: look-ups, copy names, creating, copying, moving, renaming, clearing, deleting and
// activating, with the messages each sends and the "Groups" section written afterwards.

#include "ChangeRecorder.h"
#include "DataManagerFixture.h"

#include "data/CMeasurementLive.h"

namespace vantor::test
{
namespace
{
// Every test starts with one scanned device and an initialised manager that has no tab yet: the
// expected lists hold just the tabs a test makes, unless a deletion brought in the default tab.
class TabOperations : public DataManagerTest
{
protected:
    void SetUp() override
    {
        // The scan comes before init so that the manager can set itself up with the device; the
        // measurements below take "Quad" and its inputs as their source.
        scan ({ deviceWithInputs ("Quad", 4) });
        manager().init();
    }

    /** Tabs of these names in this order, made before the recorder listens. */
    void makeTabs (const juce::StringArray& names)
    {
        // A taken or blank name gives nullptr and fails here. The assertion leaves this helper,
        // not the calling test, which runs on with the tabs made so far.
        for (const auto& name : names)
            ASSERT_NE (manager().createGroup ("Vantor", name, {}), nullptr) << name;
    }

    /** The "Name" of each "Group-<n>" element saveGroups writes, in order. */
    juce::StringArray savedTabNames()
    {
        // Saving first brings the stored section up to date with the present tab order; the names
        // are then read back from the store, not from the manager.
        manager().saveGroups();
        juce::StringArray elements, names;
        store().getChildNames ({ "Groups" }, elements);
        for (const auto& element : elements)
        {
            juce::String name;
            store().getValue ({ "Groups", element }, "Name", name, {});
            // Element and name are joined so that one comparison checks the numbering and the
            // order together, as in "Group-1:B".
            names.add (element + ":" + name);
        }
        return names;
    }
};

// A name that no tab has comes back unchanged. Otherwise a copy suffix is cut and the first free
// one sought: "Main - copy 1" becomes "Main", "Main - copy" and "Main - copy 1" are taken, so the
// result is "Main - copy 2".
TEST_F (TabOperations, CopyNamesCutTheSuffixAndCountUp)
{
    struct Case { juce::StringArray tabs; juce::String name, expected; };
    const Case cases[] = {
        { { "Main", "Main - copy" }, "Main", "Main - copy 1" },
        { { "Main", "Main - copy" }, "Main - copy", "Main - copy 1" },
        { { "Main", "Main - copy", "Main - copy 1" }, "Main - copy 1", "Main - copy 2" },
        { { "Main" }, "Main", "Main - copy" },
        { { "Main" }, "Elsewhere", "Elsewhere" },
        // Only a suffix after the first character is cut.
        { { " - copy" }, " - copy", " - copy - copy" },
        // Letter case counts: "main" is no tab's exact name.
        { { "Main" }, "main", "main" },
    };

    for (const auto& c : cases)
    {
        // Clears the tabs of the previous case, as makeTabs would fail on a repeated "Main". The
        // default tab this leaves stays beside the new ones, and no case uses its name.
        manager().deleteAllGroups();
        makeTabs (c.tabs);
        EXPECT_EQ (manager().makeCopyName (c.name), c.expected) << c.name << " with " << c.tabs.joinIntoString ("|");
    }
}

TEST_F (TabOperations, LookUpsByNameNumberAndUuid)
{
    makeTabs ({ "First", "Second" });
    auto& m = manager();
    auto* first = m.findGroup ("First");
    // Found despite the capitals: look-ups by name ignore letter case, unlike makeCopyName.
    auto* second = m.findGroup ("SECOND");
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    // The two look-ups differ on an empty name: findGroupByName falls back to the first tab,
    // findGroup gives nullptr.
    EXPECT_EQ (m.findGroupByName ({}), first);
    EXPECT_EQ (m.findGroup ({}), nullptr);
    EXPECT_TRUE (m.hasGroup ("first"));
    EXPECT_FALSE (m.hasGroup ("Third"));
    EXPECT_EQ (m.findGroupByNumber (0), nullptr);
    EXPECT_EQ (m.findGroupByNumber (second->getRunningNumber()), second);
    EXPECT_EQ (m.getGroupNumbers(), juce::Array<int> ({ first->getRunningNumber(), second->getRunningNumber() }));
    EXPECT_EQ (m.findGroupByUuid (second->getUuidString()), second);
    EXPECT_EQ (m.findGroupByUuid (juce::Uuid().toDashedString()), nullptr);
    EXPECT_EQ (m.findGroupByUuid ({}), nullptr);

    struct Case { juce::String name; bool free; };
    // Blank names are refused, but names are not trimmed before they are compared, so " First "
    // counts as different from "First".
    const Case names[] = { { "Third", true }, { "  ", false }, { "", false }, { "fIRST", false }, { " First ", true } };
    for (const auto& c : names)
        EXPECT_EQ (m.isGroupNameFree (c.name), c.free) << "'" << c.name << "'";
}

TEST_F (TabOperations, CreatingRefusesTakenAndBlankNamesSilently)
{
    makeTabs ({ "Room" });
    // Created after the tabs, so that their own GroupCreated messages stay out of the list.
    ChangeRecorder recorder;

    EXPECT_EQ (manager().createGroup ("Vantor", "   ", {}), nullptr);
    EXPECT_EQ (manager().createGroup ("Vantor", "ROOM", {}), nullptr);
    EXPECT_TRUE (recorder.messages.isEmpty());

    auto* stage = manager().createGroup ("Other", " Stage", {});
    ASSERT_NE (stage, nullptr);
    EXPECT_EQ (stage->getName(), " Stage") << "stored as given";
    // ChangeDestination carries the first argument of createGroup, and the leading space of the
    // name survives into ChangeSource.
    EXPECT_EQ (recorder.messages, juce::StringArray ("0 Groups=GroupCreated ChangeSource= Stage ChangeDestination=Other"));
    EXPECT_EQ (manager().getGroupNames(), juce::StringArray ({ "Room", " Stage" }));
}

TEST_F (TabOperations, MovingSendsTheDirectionAndNothingAtTheEnds)
{
    makeTabs ({ "A", "B", "C" });
    ChangeRecorder recorder;
    auto& m = manager();

    // True moves a tab towards the front, false towards the end. "A" is already first and "C"
    // last, so neither call changes or sends anything, and an unknown name is ignored too.
    m.moveGroup ("A", true);
    m.moveGroup ("C", false);
    m.moveGroup ("Nowhere", true);
    EXPECT_TRUE (recorder.messages.isEmpty());

    // A, B, C becomes B, A, C here and B, C, A after the next call. The messages repeat the name
    // as the caller spelled it, hence "b".
    m.moveGroup ("b", true);
    m.moveGroup ("A", false);
    EXPECT_EQ (recorder.messages, juce::StringArray ({ "0 Groups=GroupMoved ChangeSource=b MoveDirection=-1",
                                                       "0 Groups=GroupMoved ChangeSource=A MoveDirection=1" }));
    EXPECT_EQ (m.getGroupNames(), juce::StringArray ({ "B", "C", "A" }));
    // The saved numbers follow the position in the list: "A", made first but now last, is stored
    // as Group-3.
    EXPECT_EQ (savedTabNames(), juce::StringArray ({ "Group-1:B", "Group-2:C", "Group-3:A" }));
}

TEST_F (TabOperations, RenamingAllowsACaseChangeButNotTheSameOrATakenName)
{
    struct Case { juce::String from, to; bool renamed; juce::StringArray after; };
    const Case cases[] = {
        { "Mix", "MIX", true, { "MIX", "Other" } },
        { "Mix", "Mix", false, { "Mix", "Other" } },
        { "Mix", "other", false, { "Mix", "Other" } },
        { "Mix", " ", false, { "Mix", "Other" } },
        { "Gone", "New", false, { "Mix", "Other" } },
        { "mix", "Front", true, { "Front", "Other" } },
    };

    for (const auto& c : cases)
    {
        manager().deleteAllGroups();
        makeTabs ({ "Mix", "Other" });
        // Must follow makeTabs: deleting the default tab while it is the only one would just
        // create it again.
        manager().deleteGroup (CDataMgr::defaultGroupName);
        ChangeRecorder recorder;

        EXPECT_EQ (manager().renameGroup (c.from, c.to), c.renamed) << c.from << " -> " << c.to;
        EXPECT_EQ (manager().getGroupNames(), c.after) << c.from << " -> " << c.to;
        // A refused rename must send nothing. ChangeSource holds the old name as passed, so the
        // last case expects "mix" although the tab is "Mix".
        const auto expected = c.renamed ? juce::StringArray ("0 Groups=GroupRenamed ChangeSource=" + c.from + " ChangeDestination=" + c.to)
                                        : juce::StringArray();
        EXPECT_EQ (recorder.messages, expected) << c.from << " -> " << c.to;
    }
}

TEST_F (TabOperations, DeletingTheOnlyTabLeavesTheDefaultTabAnnouncedAfterTheDeletion)
{
    makeTabs ({ "Only" });
    ChangeRecorder recorder;

    manager().deleteGroup ("ONLY");
    EXPECT_EQ (manager().getGroupNames(), juce::StringArray (CDataMgr::defaultGroupName));
    EXPECT_EQ (recorder.messages, juce::StringArray ({ "0 Group=ONLY",
                                                       "0 Groups=GroupDeleted ChangeSource=ONLY",
                                                       "0 Groups=GroupCreated ChangeSource=Default Tab ChangeDestination=Vantor",
                                                       "0 Groups=GroupActivated ChangeSource=Default Tab" }));
}

TEST_F (TabOperations, DeletingANameNoTabHasAnnouncesNothing)
{
    makeTabs ({ "Room" });
    ChangeRecorder recorder;

    manager().deleteGroup ("Nowhere");
    // An empty name deletes nothing; it does not fall back to the first tab as findGroupByName
    // does.
    manager().deleteGroup ({});
    EXPECT_TRUE (recorder.messages.isEmpty());
    EXPECT_EQ (manager().getGroupNames(), juce::StringArray ("Room"));
}

TEST_F (TabOperations, DeletingAllLeavesOneDefaultTab)
{
    makeTabs ({ "A", "B", "C" });
    ChangeRecorder recorder;

    manager().deleteAllGroups();
    EXPECT_EQ (manager().getGroupNames(), juce::StringArray (CDataMgr::defaultGroupName));
    // Tabs go from last to first, and the default tab is created once, after the last deletion. A
    // "Groups" message without a value closes the sequence.
    EXPECT_EQ (recorder.withKey ("Groups"), juce::StringArray ({ "0 Groups=GroupDeleted ChangeSource=C",
                                                                 "0 Groups=GroupDeleted ChangeSource=B",
                                                                 "0 Groups=GroupDeleted ChangeSource=A",
                                                                 "0 Groups=GroupCreated ChangeSource=Default Tab ChangeDestination=Vantor",
                                                                 "0 Groups=GroupActivated ChangeSource=Default Tab",
                                                                 "0 Groups=" }));
    EXPECT_EQ (savedTabNames(), juce::StringArray ("Group-1:Default Tab"));
}

TEST_F (TabOperations, ActivatingOnlyAnnounces)
{
    makeTabs ({ "Room" });
    // Gives the tab a measurement that activation could start, so that the final check for running
    // ones means something.
    ASSERT_TRUE (manager().createMeasurement ("Room", 0, 4096, "Left", "Quad", "In 1", {}, {}));
    ChangeRecorder recorder;

    EXPECT_FALSE (manager().activateGroup ("Nowhere"));
    EXPECT_FALSE (manager().activateGroup ({}));
    EXPECT_TRUE (recorder.messages.isEmpty());

    EXPECT_TRUE (manager().activateGroup ("room"));
    EXPECT_EQ (recorder.messages, juce::StringArray ("0 Groups=GroupActivated ChangeSource=room"));
    EXPECT_TRUE (manager().getRunningMeasurementIds().isEmpty());
}

TEST_F (TabOperations, ACopyHasNewIdsAndLeavesTheSourceAsItWas)
{
    makeTabs ({ "Room" });
    auto& m = manager();
    ASSERT_TRUE (m.createMeasurement ("Room", 0, 4096, "Left", "Quad", "In 1", {}, {}));
    ASSERT_TRUE (m.createMeasurement ("Room", 1, 1, "TF", "Quad", "In 2", "Quad", "In 3"));
    ASSERT_TRUE (m.createLiveAverage (0, "Room", "Avg"));
    // Links the average to "Left", so that the copy can be checked for keeping the link by name.
    ASSERT_TRUE (m.findGroup ("Room")->addContributor ("Avg", "Left"));
    const auto sourceIds = m.findGroup ("Room")->getMeasurementIds();
    ChangeRecorder recorder;

    // Refused because "room" differs from the existing tab in letter case alone.
    EXPECT_FALSE (m.copyGroup ("Room", "room"));
    EXPECT_FALSE (m.copyGroup ("Nowhere", "Copy"));
    EXPECT_TRUE (recorder.messages.isEmpty());

    ASSERT_TRUE (m.copyGroup ("ROOM", "Room - copy"));
    EXPECT_EQ (recorder.messages, juce::StringArray ("0 Groups=GroupCopied ChangeSource=ROOM ChangeDestination=Room - copy"));

    const auto* source = m.findGroup ("Room");
    const auto* copy = m.findGroup ("Room - copy");
    ASSERT_NE (copy, nullptr);
    EXPECT_EQ (source->getMeasurementIds(), sourceIds);
    EXPECT_EQ (copy->getMeasurementNames(), source->getMeasurementNames());
    EXPECT_EQ (copy->getContributors ("Avg"), juce::StringArray ("Left"));
    EXPECT_GT (copy->getRunningNumber(), source->getRunningNumber());
    EXPECT_NE (copy->getUuidString(), source->getUuidString());
    const auto copyIds = copy->getMeasurementIds();
    ASSERT_EQ (copyIds.size(), 3);
    for (int i = 0; i < copyIds.size(); ++i)
    {
        EXPECT_FALSE (sourceIds.contains (copyIds[i])) << copyIds[i];
        // The part after the first colon is kept while the whole id is new, so the difference lies
        // before the colon.
        EXPECT_EQ (copyIds[i].fromFirstOccurrenceOf (":", false, false), sourceIds[i].fromFirstOccurrenceOf (":", false, false));
    }
    EXPECT_EQ (m.getGroupNames(), juce::StringArray ({ "Room", "Room - copy" }));
}

TEST_F (TabOperations, ClearingDeletesTheMembersAndKeepsTheTab)
{
    makeTabs ({ "Room" });
    ASSERT_TRUE (manager().createMeasurement ("Room", 0, 4096, "Left", "Quad", "In 1", {}, {}));
    ASSERT_TRUE (manager().createLiveAverage (0, "Room", "Avg"));
    ChangeRecorder recorder;

    manager().clearGroup ("Nowhere");
    EXPECT_TRUE (recorder.messages.isEmpty());

    manager().clearGroup ("ROOM");
    EXPECT_TRUE (manager().findGroup ("Room")->getMeasurementIds().isEmpty());
    // One "Meas" message for each of the two members, then one for the tab in the caller's
    // spelling.
    EXPECT_EQ (recorder.messages, juce::StringArray ({ "0 Meas=", "0 Meas=", "0 Group=ROOM" }));
}
}
}
