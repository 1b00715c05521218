// The measurement tree of the "Measurement Config" page over the data manager and main windows
// kept as lists: what it lists and in which order, selection by name and across rebuilds, where
// a dragged item may land, and what moving and copying do to the data.

#include "MeasurementTreeFixture.h"

#include "data/CMeasurement.h"
#include "data/PairManager.h"

namespace vantor::test
{
namespace
{
class MeasurementTree : public DataManagerTest
{
protected:
    void SetUp() override
    {
        scan ({ deviceWithInputs ("Quad", 4) });
        manager().init();
        // The window list is built with the fixture and already listens at this point, so it hears
        // of the groups created here. The tree comes after the data and is filled by the explicit
        // rebuild.
        MeasurementTreeData::create (manager());
        tree = std::make_unique<ConfigMeasurementTree> (windows, host);
        tree->setSize (300, 600);
        tree->rebuildTree();
    }

    void TearDown() override
    {
        // The tree goes first, while the window list, the host and the data it was built on still
        // exist.
        tree.reset();
        PairManager::deleteInstance();
    }

    ConfigMeasurementTreeView& view() { return tree->getTreeView(); }
    // Window items are named "Stage::", tab items "Vantor:Main:" and measurements
    // "Vantor:Main:Kick". Just the rows now shown are searched, so a measurement under a closed
    // tab is not found. The tests look items up again after a rebuild instead of keeping the
    // reference.
    CGroupTreeItem& item (const juce::String& uniqueName)
    {
        auto* found = findItem (view(), uniqueName);
        EXPECT_NE (found, nullptr) << uniqueName;
        return *found;
    }
    // In the group's own order, which puts spectra before transfer functions, the opposite of the
    // tree's rows.
    juce::StringArray names (const juce::String& tab) { return manager().findGroup (tab)->getMeasurementNames(); }
    juce::String idOf (const juce::String& tab, const juce::String& name) { return manager().findGroup (tab)->getMeasurementIdForName (name); }

    /** Where the dragged item would land with the pointer just inside the top or bottom edge
        of that row, far to the right. A row with open sub-items counts as the whole block. */
    ConfigMeasurementTreeView::InsertPoint insertAt (const juce::String& dragged, const juce::String& row, bool bottomEdge)
    {
        // The tree finds rows by the components it lays out after a change.
        EXPECT_TRUE (runMessageLoopUntil ([&] { return view().getItemAt (1) != nullptr; }));
        auto& target = item (row);
        // JUCE's item position spans the open sub-items too, so the height is cut back to the
        // item's own row. The bottom edge is exclusive, which makes getBottom() - 1 the last pixel
        // inside.
        const auto area = target.getItemPosition (true).withHeight (target.getItemHeight());
        return view().computeInsertPoint ({ 250, bottomEdge ? area.getBottom() - 1 : area.getY() + 1 }, item (dragged));
    }

    TabFollowingWindows windows;
    RecordingTreeHost host;
    std::unique_ptr<ConfigMeasurementTree> tree;
};

TEST_F (MeasurementTree, ListsWindowsTheirTabsAndTransferFunctionsBeforeSpectraWithTheirKind)
{
    // Wedges was filled with the spectrum first, yet "Wedge TF" is listed above "Wedge": the rows
    // go by kind, not by order of creation. Within a kind the average follows the live
    // measurements.
    EXPECT_EQ (treeRows (view()), juce::StringArray ({ "Vantor",
                                                       "  Main",
                                                       "    TF: Mains TF",
                                                       "    TF AVG: TF Avg",
                                                       "    Spec: Kick",
                                                       "    Spec: Snare",
                                                       "    Spec AVG: Drums",
                                                       "  Side",
                                                       "    Spec: Hat",
                                                       "Stage",
                                                       "  Wedges",
                                                       "    TF: Wedge TF",
                                                       "    Spec: Wedge" }));

    auto& kick = item ("Vantor:Main:Kick");
    EXPECT_TRUE (kick.isMeasurementItem());
    EXPECT_FALSE (kick.mightContainSubItems() || kick.isTabItem() || kick.isWindowItem());
    EXPECT_EQ (kick.getMeasurementId(), idOf ("Main", "Kick"));
    EXPECT_EQ (kick.getTabNumber(), manager().findGroup ("Main")->getRunningNumber());
    EXPECT_TRUE (item ("Vantor:Main:").isTabItem());
    EXPECT_TRUE (item ("Stage::").isWindowItem());
    EXPECT_EQ (item ("Stage::").getTabNumber(), -1);
    EXPECT_EQ (view().getRootItem()->getUniqueName(), "root:root:root");
    EXPECT_FALSE (view().isRootItemVisible());
    EXPECT_EQ (view().findColour (juce::TreeView::backgroundColourId), juce::Colours::white);
    EXPECT_EQ (CGroupTreeItem::dragDescription, "Measurement Tree Item");
    EXPECT_EQ (kick.getDragSourceDescription().toString(), "Measurement Tree Item");
}

TEST_F (MeasurementTree, AWindowItemStaysOpenWhileATabCloses)
{
    auto& window = item ("Vantor::");
    window.setOpen (false);
    // The request to close is ignored, so the host is not told either.
    EXPECT_TRUE (window.isOpen());
    EXPECT_EQ (host.opennessChanges, 0);

    auto& main = item ("Vantor:Main:");
    main.setOpen (false);
    EXPECT_FALSE (main.isOpen());
    EXPECT_EQ (host.opennessChanges, 1);
    // Main's five measurement rows are gone, so "Side" moves up from row 7 to row 2.
    EXPECT_EQ (treeRows (view())[2], "  Side");

    // A closed tab stays closed through a rebuild.
    tree->rebuildTree();
    EXPECT_FALSE (item ("Vantor:Main:").isOpen());
    EXPECT_TRUE (item ("Vantor:Side:").isOpen());
}

TEST_F (MeasurementTree, SelectsByNameAndAnnouncesTabsAlwaysAndMeasurementsWhenAsked)
{
    // The field announce is what the caller asks for, announced what the host must have heard.
    // They differ for tabs, which are reported even when not asked for; a measurement that is not
    // found ends on its tab and is therefore reported as well.
    struct Case { juce::String tab, measurement; bool announce; juce::String selected; bool announced; juce::String tabName; };
    const Case cases[] = {
        { "Side", {}, false, "Vantor:Side:", true, "Side" },
        { "Main", "Kick", false, "Vantor:Main:Kick", false, "Main" },
        { "Main", "Kick", true, "Vantor:Main:Kick", true, "Main" },
        { "Wedges", "Wedge TF", true, "Stage:Wedges:Wedge TF", true, "Wedges" },
        { "Main", "Nobody", false, "Vantor:Main:", true, "Main" },
        { "main", {}, false, "Vantor:Main:", true, "Main" },     // names compare exactly: the first tab
        { {}, {}, false, "Vantor:Main:", true, "Main" },
    };
    for (const auto& c : cases)
    {
        host.selections.clear();
        tree->findTreeItem (c.tab, c.measurement, c.announce);
        ASSERT_NE (tree->getSelectedItem(), nullptr);
        EXPECT_EQ (tree->getSelectedItem()->getUniqueName(), c.selected) << c.tab << "/" << c.measurement;
        EXPECT_EQ (host.selections, c.announced ? juce::StringArray (c.selected) : juce::StringArray()) << c.tab << "/" << c.measurement;
        EXPECT_EQ (tree->getSelectedTabName(), c.tabName);
        EXPECT_EQ (view().getNumSelectedItems(), 1);
    }

    host.selections.clear();
    tree->selectWindowItem ("Stage");
    EXPECT_EQ (host.selections, juce::StringArray ("Stage::"));
    // With a window selected, the tab name is that of its first tab. An empty window name selects
    // the first window, so "Main" follows below.
    EXPECT_EQ (tree->getSelectedTabName(), "Wedges");
    tree->selectWindowItem ({});
    EXPECT_EQ (tree->getSelectedItem()->getUniqueName(), "Vantor::");
    EXPECT_EQ (tree->getSelectedTabName(), "Main");

    view().clearSelectedItems();
    EXPECT_EQ (tree->getSelectedTabName(), "");
}

TEST_F (MeasurementTree, ARebuildFindsTheSelectedMeasurementAgainAfterItsNameChangedAndAnnouncesNothing)
{
    tree->findTreeItem ("Main", "Snare", true);
    // Cleared once and not again, so the last check covers all three rebuilds.
    host.selections.clear();

    // The row "Vantor:Main:Snare" no longer exists after this, so the rebuild cannot find the
    // selection by its old unique name.
    ASSERT_TRUE (manager().setMeasurementName (idOf ("Main", "Snare"), "Snare Top", false));
    tree->rebuildTree();
    ASSERT_NE (tree->getSelectedItem(), nullptr);
    EXPECT_EQ (tree->getSelectedItem()->getUniqueName(), "Vantor:Main:Snare Top");

    // Its tab renamed too: found by the tab's running number.
    ASSERT_TRUE (manager().renameGroup ("Main", "Front"));
    tree->rebuildTree();
    EXPECT_EQ (tree->getSelectedItem()->getUniqueName(), "Vantor:Front:Snare Top");

    // Gone: the first tab.
    manager().deleteMeasurement (idOf ("Front", "Snare Top"));
    // The fallback is a tab, which findTreeItem() would announce; a rebuild does not.
    tree->rebuildTree();
    EXPECT_EQ (tree->getSelectedItem()->getUniqueName(), "Vantor:Front:");
    EXPECT_TRUE (host.selections.isEmpty());
}

TEST_F (MeasurementTree, DropRulesKeepEachItemAtItsLevelOutOfItsOwnTabAndWithinItsSection)
{
    // An empty parent means that the drop is refused, and the index is then not compared. The
    // field bottom picks the lower edge of the row, copy the mode the host reports.
    struct Case { const char* what; juce::String dragged, row; bool bottom; bool copy; juce::String parent; int index; };
    // Wedges shows "Wedge TF" at 0 and "Wedge" at 1. Index 1 is thus the end of the transfer
    // functions and the start of the spectra, open to both kinds, while a spectrum at 0 is
    // refused. Averages stay behind the live measurements of their kind: "Drums" is refused at 1
    // and taken at 2. Side stands at 1 in its window, so moving it there or just below changes
    // nothing and is refused, whereas a copy there is a new tab and is allowed.
    const Case cases[] = {
        { "spectrum into the spectra of another tab", "Vantor:Main:Kick", "Stage:Wedges:Wedge TF", true, true, "Stage:Wedges:", 1 },
        { "spectrum after the last spectrum", "Vantor:Main:Kick", "Stage:Wedges:Wedge", true, false, "Stage:Wedges:", 2 },
        { "spectrum into the transfer functions", "Vantor:Main:Kick", "Stage:Wedges:Wedge TF", false, true, {}, 0 },
        { "spectrum into its own tab", "Vantor:Main:Kick", "Vantor:Main:Drums", true, true, {}, 0 },
        { "spectrum onto a tab row", "Vantor:Main:Kick", "Stage:Wedges:", true, true, {}, 0 },
        { "transfer function before another", "Vantor:Main:Mains TF", "Stage:Wedges:Wedge TF", false, true, "Stage:Wedges:", 0 },
        { "transfer function among the spectra", "Vantor:Main:Mains TF", "Stage:Wedges:Wedge TF", true, true, "Stage:Wedges:", 1 },
        { "transfer function after the spectra", "Vantor:Main:Mains TF", "Stage:Wedges:Wedge", true, true, {}, 0 },
        { "transfer-function average after the transfer functions", "Vantor:Main:TF Avg", "Stage:Wedges:Wedge TF", true, true, "Stage:Wedges:", 1 },
        { "transfer-function average before them", "Vantor:Main:TF Avg", "Stage:Wedges:Wedge TF", false, true, {}, 0 },
        { "spectrum average before the live spectra", "Vantor:Main:Drums", "Stage:Wedges:Wedge", false, true, {}, 0 },
        { "spectrum average after them", "Vantor:Main:Drums", "Stage:Wedges:Wedge", true, true, "Stage:Wedges:", 2 },
        { "spectrum into another tab's only spectrum", "Vantor:Main:Kick", "Vantor:Side:Hat", true, false, "Vantor:Side:", 1 },
        { "tab into another window", "Vantor:Side:", "Stage:Wedges:", false, false, "Stage::", 0 },
        { "tab at the top level", "Vantor:Side:", "Stage::", false, false, {}, 0 },
        { "tab moved to where it is", "Vantor:Side:", "Vantor:Side:", false, false, {}, 0 },
        { "tab moved below itself", "Vantor:Side:", "Vantor:Side:", true, false, {}, 0 },
        { "tab copied onto its own row", "Vantor:Side:", "Vantor:Side:", true, true, "Vantor::", 1 },
        { "window moved to where it is", "Stage::", "Stage::", false, false, {}, 0 },
        { "window copied to where it is", "Stage::", "Stage::", false, true, "root:root:root", 1 },
        { "window moved above the first", "Stage::", "Vantor::", false, false, "root:root:root", 0 },
        { "window into a window", "Stage::", "Vantor:Main:", false, false, {}, 0 },
    };
    for (const auto& c : cases)
    {
        host.copyMode = c.copy;
        const auto insert = insertAt (c.dragged, c.row, c.bottom);
        EXPECT_EQ (insert.parent != nullptr ? insert.parent->getUniqueName() : juce::String(), c.parent) << c.what;
        if (insert.parent != nullptr)
            EXPECT_EQ (insert.index, c.index) << c.what;
    }
}

TEST_F (MeasurementTree, AMovedOrCopiedMeasurementLandsAtTheDroppedPlaceOfItsSection)
{
    host.copyMode = false;
    // The index counts the tab's rows, transfer functions included. Row 1 lies just below "Wedge
    // TF", so "Kick" becomes the first spectrum, ahead of "Wedge".
    view().moveItem (item ("Vantor:Main:Kick"), item ("Stage:Wedges:"), 1);
    EXPECT_EQ (names ("Wedges"), juce::StringArray ({ "Kick", "Wedge", "Wedge TF" }));
    EXPECT_EQ (names ("Main"), juce::StringArray ({ "Snare", "Drums", "Mains TF", "TF Avg" }));
    EXPECT_EQ (host.dataChanges, 1);
    EXPECT_EQ (treeRows (view())[10], "    TF: Wedge TF");
    EXPECT_EQ (treeRows (view())[11], "    Spec: Kick");

    host.copyMode = true;
    const auto snareId = idOf ("Main", "Snare");
    // The rows are now "Wedge TF", "Kick", "Wedge", so 2 falls between the two spectra. The id
    // checked afterwards shows that the original stays in place under its own id.
    view().copyItem (item ("Vantor:Main:Snare"), item ("Stage:Wedges:"), 2);
    EXPECT_EQ (names ("Wedges"), juce::StringArray ({ "Kick", "Snare", "Wedge", "Wedge TF" }));
    EXPECT_EQ (idOf ("Main", "Snare"), snareId);

    // A transfer function lands among the transfer functions where it was dropped.
    view().copyItem (item ("Vantor:Main:Mains TF"), item ("Stage:Wedges:"), 0);
    const auto* wedges = manager().findGroup ("Wedges");
    ASSERT_EQ (wedges->getResponseCount(), 2);
    EXPECT_EQ (wedges->getMeasurementList().getTransferFunctionMember (0)->getName(), "Mains TF");
    // One report for the move and one for each of the two copies.
    EXPECT_EQ (host.dataChanges, 3);
}

TEST_F (MeasurementTree, AMeasurementThatIsGoneEndsTheMoveWithoutARebuild)
{
    // The tree is not rebuilt after the deletion, so this item still exists and carries an id that
    // leads to no measurement.
    auto& kick = item ("Vantor:Main:Kick");
    manager().deleteMeasurement (kick.getMeasurementId());
    view().moveItem (kick, item ("Stage:Wedges:"), 1);
    EXPECT_EQ (names ("Wedges"), juce::StringArray ({ "Wedge", "Wedge TF" }));
    EXPECT_EQ (host.dataChanges, 0);
}

TEST_F (MeasurementTree, WindowsMoveAmongTheWindowsAndTabsIntoOtherWindows)
{
    manager().createGroup ("Wings", "Left", {});
    tree->rebuildTree();
    ASSERT_EQ (windows.windowNames, juce::StringArray ({ "Vantor", "Stage", "Wings" }));

    struct Case { juce::String window; int index; juce::StringArray order; };
    // Each pass starts from the order the last one left. The index is a gap counted before the
    // dragged window is taken out: in the third case "Vantor" leaves 0 for gap 2, the rest closes
    // up and it lands at 1. In the fourth, gap 1 is where it stands.
    const Case cases[] = {
        { "Wings", 0, { "Wings", "Vantor", "Stage" } },
        { "Wings", 3, { "Vantor", "Stage", "Wings" } },   // below the last: one place per window passed
        { "Vantor", 2, { "Stage", "Vantor", "Wings" } },
        { "Vantor", 1, { "Stage", "Vantor", "Wings" } },  // its own place
    };
    for (const auto& c : cases)
    {
        // Windows are children of the hidden root item, which is no row and so cannot be reached
        // through item().
        view().moveItem (item (c.window + "::"), *dynamic_cast<CGroupTreeItem*> (view().getRootItem()), c.index);
        EXPECT_EQ (windows.windowNames, c.order) << c.window << " to " << c.index;
    }

    view().moveItem (item ("Vantor:Side:"), item ("Wings::"), 0);
    EXPECT_EQ (windows.getTabNames ("Wings"), juce::StringArray ({ "Side", "Left" }));
    EXPECT_EQ (windows.getTabNames ("Vantor"), juce::StringArray ("Main"));
    // The move has to reach the group itself as well as the window list, since both record which
    // window holds the tab.
    EXPECT_EQ (manager().findGroup ("Side")->getWindowName(), "Wings");
    // The windows appear in the order the loop ended with. "Left" has no measurements, so its tab
    // row stands alone.
    EXPECT_EQ (treeRows (view()).joinIntoString ("|"),
               "Stage|  Wedges|    TF: Wedge TF|    Spec: Wedge|Vantor|  Main|    TF: Mains TF|    TF AVG: TF Avg|    Spec: Kick"
               "|    Spec: Snare|    Spec AVG: Drums|Wings|  Side|    Spec: Hat|  Left");
}

TEST_F (MeasurementTree, ACopiedTabJoinsTheTargetWindowAndACopiedWindowHoldsCopiesOfAllItsTabs)
{
    view().copyItem (item ("Vantor:Side:"), item ("Stage::"), 0);
    EXPECT_EQ (windows.getTabNames ("Stage"), juce::StringArray ({ "Side - copy", "Wedges" }));
    EXPECT_EQ (windows.getTabNames ("Vantor"), juce::StringArray ({ "Main", "Side" }));
    EXPECT_EQ (names ("Side - copy"), juce::StringArray ("Hat"));

    view().copyItem (item ("Vantor::"), *dynamic_cast<CGroupTreeItem*> (view().getRootItem()), 0);
    ASSERT_EQ (windows.windowNames.size(), 3);
    // The window was dropped at index 0, yet its copy is found last in the list, behind the two
    // that were there.
    const auto copied = windows.windowNames[2];
    EXPECT_NE (copied, "Vantor");
    // Tab names are kept unique across windows. "Side - copy" already exists in Stage from the
    // first copy, so this one gets a number, while "Main - copy" is still free.
    EXPECT_EQ (windows.getTabNames (copied), juce::StringArray ({ "Main - copy", "Side - copy 1" }));
    EXPECT_EQ (windows.getTabNames ("Vantor"), juce::StringArray ({ "Main", "Side" }));
    EXPECT_EQ (names ("Main - copy"), names ("Main"));
    EXPECT_EQ (findItem (view(), copied + ":Side - copy 1:Hat") != nullptr, true);
    // Copying a window counts as one change, however many tabs it brings.
    EXPECT_EQ (host.dataChanges, 2);
}
}
}
