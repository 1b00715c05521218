// The measurement tree in a real top-level window, driven with xdotool as a user does: dragging
// measurements, tabs and windows in copy and move mode (with the marker line that shows where
// they land), refused drops, and renaming windows, tabs and measurements in place.

#include "DialogFixture.h"
#include "../MeasurementTreeFixture.h"

#include "data/PairManager.h"
#include "ui/configurator/ConfigMeasurementNameHandler.h"

namespace vantor::test
{
namespace
{
/** Answers the next alert box with the button of that text once it shows (also inside the
    alert's own modal loop), after a screenshot of it. */
struct AlertAnswer : juce::Timer
{
    AlertAnswer (const juce::String& buttonText, const juce::File& folder) : button (buttonText), artefacts (folder) { startTimer (50); }

    void timerCallback() override
    {
        juce::Component::SafePointer<juce::AlertWindow> alert (findAlertWindow());
        if (alert == nullptr || ! alert->isShowing() || alert->getPeer() == nullptr)
            return;
        stopTimer();
        XDriver alertDriver (*alert);
        alertDriver.screenshot (artefacts, "renameAdoptQuestion-" + button);
        if (auto* target = findNamed<juce::Button> (*alert, button))
            // A box of a modal loop goes when its loop returns, after this call: it stops being modal.
            answered = alertDriver.clickUntil (*target, [&alert] { return alert == nullptr || ! alert->isCurrentlyModal(); });
    }

    const juce::String button;
    const juce::File artefacts;
    bool answered = false;
};

class TreeWindow : public juce::DocumentWindow
{
public:
    explicit TreeWindow (juce::Component& content) : juce::DocumentWindow ("Measurement Tree", juce::Colours::lightgrey, 0)
    {
        setUsingNativeTitleBar (false);
        setTitleBarHeight (0);
        setContentNonOwned (&content, true);
        setTopLeftPosition (40, 40);
        setVisible (true);
    }
    ~TreeWindow() override { clearContentComponent(); }
};

class MeasurementTreeWindow : public ConfigDialogTest
{
protected:
    void SetUp() override
    {
        ConfigDialogTest::SetUp();
        if (IsSkipped())
            return;
        scan ({ deviceWithInputs ("Quad", 4) });
        manager().init();
        MeasurementTreeData::create (manager());
        tree = std::make_unique<ConfigMeasurementTree> (windows, host);
        tree->setSize (300, 400);
        tree->rebuildTree();
        window = std::make_unique<TreeWindow> (*tree);
        ASSERT_TRUE (runMessageLoopUntil ([&] { return window->isShowing() && window->getPeer() != nullptr; }));
        driver = &drive (*window);
    }

    void TearDown() override
    {
        if (driver != nullptr)
            XDriver::xdotool ({ "mouseup", "1" });
        // A dropped item's drag image fades out on the desktop for a moment after the drop.
        runMessageLoopUntil ([&] { return tree == nullptr || (! tree->isDragAndDropActive() && ! juce::Desktop::getInstance().getAnimator().isAnimating()); });
        window.reset();
        tree.reset();
        PairManager::deleteInstance();
        ConfigDialogTest::TearDown();
    }

    ConfigMeasurementTreeView& view() { return tree->getTreeView(); }
    CGroupTreeItem* item (const juce::String& uniqueName) { return findItem (view(), uniqueName); }
    juce::StringArray names (const juce::String& tab) { return manager().findGroup (tab)->getMeasurementNames(); }

    /** A point on that row, in the window: x pixels from the row's left, at the given
        fraction of its height. */
    juce::Point<int> onRow (const juce::String& uniqueName, int x = 30, float heightFraction = 0.5f)
    {
        auto* found = item (uniqueName);
        EXPECT_NE (found, nullptr) << uniqueName;
        if (found == nullptr)
            return {};
        const auto area = found->getItemPosition (true).withHeight (found->getItemHeight());
        return window->getLocalPoint (&view(), juce::Point<int> (area.getX() + x, area.getY() + juce::roundToInt ((float) area.getHeight() * heightFraction)));
    }

    /** Presses the button on the first row and moves it to the second in steps, holding it. */
    bool dragTo (juce::Point<int> from, juce::Point<int> to)
    {
        if (! XDriver::xdotool ({ "mousemove", "--window", driver->getWindowId(), juce::String (from.x), juce::String (from.y), "mousedown", "1" }))
            return false;
        for (int step = 1; step <= 6; ++step)
        {
            const auto point = from + (to - from) * step / 6;
            if (! XDriver::xdotool ({ "mousemove", "--window", driver->getWindowId(), juce::String (point.x), juce::String (point.y) }))
                return false;
        }
        // The pointer rests: a last small move makes sure the tree saw it there.
        return XDriver::xdotool ({ "mousemove", "--window", driver->getWindowId(), juce::String (to.x + 1), juce::String (to.y) });
    }

    bool release() { return XDriver::xdotool ({ "mouseup", "1" }); }

    /** The marker is up, in that colour, and shows on the screen. */
    bool markerShows (juce::Colour colour, const juce::String& screenshotName)
    {
        if (! runMessageLoopUntil ([&] { return view().getInsertPointHighlight() != nullptr; }, 3000))
            return false;
        EXPECT_EQ (view().getInsertPointHighlight()->getColour(), colour);
        runMessageLoopFor (100);
        const auto shot = driver->screenshot (artefacts, screenshotName);
        const auto marker = window->getLocalArea (&view(), view().getInsertPointHighlight()->getBounds());
        return countPixelsOfColour (shot, marker, colour) >= 20;
    }

    /** Double-clicks the row, replaces its name with the typed text and presses the key. */
    bool renameInPlace (const juce::String& uniqueName, const juce::String& typed, const juce::String& finalKey = "Return")
    {
        auto* target = item (uniqueName);
        if (target == nullptr)
            return false;
        juce::Component::SafePointer<juce::TextEditor> editor (&target->getNameEditor());
        for (int attempt = 0; attempt < 3 && ! editor->isShowing(); ++attempt)
            if (driver->doubleClick (onRow (uniqueName)))
                runMessageLoopUntil ([&] { return editor != nullptr && editor->isShowing() && editor->hasKeyboardFocus (false); }, 3000);
        if (editor == nullptr || ! editor->isShowing())
            return false;
        return driver->key ("ctrl+a") && (typed.isEmpty() ? driver->key ("BackSpace") : driver->type (typed)) && driver->key (finalKey);
    }

    TabFollowingWindows windows;
    RecordingTreeHost host;
    std::unique_ptr<ConfigMeasurementTree> tree;
    std::unique_ptr<TreeWindow> window;
    XDriver* driver = nullptr;
};

TEST_F (MeasurementTreeWindow, ShowsTheSetUpAsATreeWithTheSelectionBehindTheName)
{
    tree->findTreeItem ("Main", "Kick", false);
    const auto shot = driver->screenshot (artefacts, "measurementTree");
    ASSERT_TRUE (shot.isValid());
    const auto kick = window->getLocalArea (&view(), item ("Vantor:Main:Kick")->getItemPosition (true));
    EXPECT_GT (countPixelsOfColour (shot, kick, juce::Colour (0xffadd8e6)), 50);
    EXPECT_GT (countPixelsOfColour (shot, kick, juce::Colours::black), 3);
    // A window row has no open/close button and cannot be closed from the keyboard.
    ASSERT_TRUE (driver->click (onRow ("Stage::")));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return host.selections.contains ("Stage::"); }));
    ASSERT_TRUE (driver->key ("Left"));
    runMessageLoopFor (200);
    EXPECT_TRUE (item ("Stage::")->isOpen());
    EXPECT_EQ (treeRows (view()).size(), 13);
}

TEST_F (MeasurementTreeWindow, ACopyDragShowsABlueMarkerAndCopiesTheMeasurementToTheDroppedPlace)
{
    host.copyMode = true;
    ASSERT_TRUE (dragTo (onRow ("Vantor:Main:Kick"), onRow ("Stage:Wedges:Wedge TF", 60, 0.9f)));
    EXPECT_TRUE (markerShows (ConfigMeasurementTreeView::InsertPointHighlight::copyColour, "dragCopyBlueMarker"));
    ASSERT_TRUE (release());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return names ("Wedges").contains ("Kick"); }));
    EXPECT_EQ (names ("Wedges"), juce::StringArray ({ "Kick", "Wedge", "Wedge TF" }));
    EXPECT_TRUE (names ("Main").contains ("Kick"));
    EXPECT_EQ (view().getInsertPointHighlight(), nullptr);
    EXPECT_NE (item ("Stage:Wedges:Kick"), nullptr);
    EXPECT_EQ (host.dataChanges, 1);
}

TEST_F (MeasurementTreeWindow, AMoveDragShowsARedMarkerAndMovesTheMeasurement)
{
    host.copyMode = false;
    ASSERT_TRUE (dragTo (onRow ("Vantor:Main:Snare"), onRow ("Vantor:Side:Hat", 60, 0.1f)));
    EXPECT_TRUE (markerShows (ConfigMeasurementTreeView::InsertPointHighlight::moveColour, "dragMoveRedMarker"));
    ASSERT_TRUE (release());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return names ("Side").contains ("Snare"); }));
    EXPECT_EQ (names ("Side"), juce::StringArray ({ "Snare", "Hat" }));
    EXPECT_FALSE (names ("Main").contains ("Snare"));
    EXPECT_EQ (treeRows (view())[7], "    Spec: Snare");
}

TEST_F (MeasurementTreeWindow, NoMarkerOverItsOwnTabOrForASpectrumOverTransferFunctions)
{
    host.copyMode = true;
    // Over the transfer functions of another tab.
    ASSERT_TRUE (dragTo (onRow ("Vantor:Main:Kick"), onRow ("Stage:Wedges:Wedge TF", 60, 0.1f)));
    runMessageLoopFor (300);
    EXPECT_EQ (view().getInsertPointHighlight(), nullptr);
    // Over its own tab.
    ASSERT_TRUE (XDriver::xdotool ({ "mousemove", "--window", driver->getWindowId(), juce::String (onRow ("Vantor:Main:Drums", 60, 0.9f).x),
                                     juce::String (onRow ("Vantor:Main:Drums", 60, 0.9f).y) }));
    runMessageLoopFor (300);
    EXPECT_EQ (view().getInsertPointHighlight(), nullptr);
    driver->screenshot (artefacts, "dragNoMarker");
    ASSERT_TRUE (release());
    runMessageLoopFor (300);
    EXPECT_EQ (names ("Wedges"), juce::StringArray ({ "Wedge", "Wedge TF" }));
    EXPECT_EQ (host.dataChanges, 0);
}

TEST_F (MeasurementTreeWindow, ATabDroppedIntoItsOwnWindowIsRefusedInABubble)
{
    host.copyMode = true;
    ASSERT_TRUE (dragTo (onRow ("Vantor:Side:"), onRow ("Vantor:Main:", 20, 0.1f)));
    EXPECT_TRUE (markerShows (ConfigMeasurementTreeView::InsertPointHighlight::copyColour, "dragTabOwnWindow"));
    ASSERT_TRUE (release());
    EXPECT_TRUE (runMessageLoopUntil ([] { return bubbleShows (ConfigMeasurementTreeView::tabNameTakenText + "Side"); }));
    EXPECT_EQ (windows.getTabNames ("Vantor"), juce::StringArray ({ "Main", "Side" }));
    EXPECT_EQ (manager().getGroupNames().size(), 3);
    EXPECT_EQ (host.dataChanges, 0);
}

TEST_F (MeasurementTreeWindow, ACopiedWindowIsANewWindowWithCopiesOfAllItsTabs)
{
    host.copyMode = true;
    // Below the last row: after the last window.
    ASSERT_TRUE (dragTo (onRow ("Vantor::", 20), window->getLocalPoint (&view(), juce::Point<int> (50, 350))));
    EXPECT_TRUE (markerShows (ConfigMeasurementTreeView::InsertPointHighlight::copyColour, "dragWindowCopy"));
    ASSERT_TRUE (release());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return windows.windowNames.size() == 3; }));
    EXPECT_EQ (windows.getTabNames (windows.windowNames[2]), juce::StringArray ({ "Main - copy", "Side - copy" }));
    EXPECT_EQ (names ("Main - copy"), names ("Main"));
    EXPECT_NE (item (windows.windowNames[2] + ":Side - copy:Hat"), nullptr);
}

TEST_F (MeasurementTreeWindow, AWindowRenamedInPlaceRenamesTheItemsBelowAndABlankNameIsRefused)
{
    ASSERT_TRUE (renameInPlace ("Stage::", "   "));
    EXPECT_TRUE (runMessageLoopUntil ([] { return bubbleShows (ConfigMeasurementTree::emptyNameText); }));
    EXPECT_TRUE (item ("Stage::")->isBeingRenamed());
    driver->screenshot (artefacts, "renameBlankWindowRefused");
    ASSERT_TRUE (driver->key ("Escape"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! item ("Stage::")->isBeingRenamed(); }));
    EXPECT_EQ (windows.windowNames, juce::StringArray ({ "Vantor", "Stage" }));

    // Taken by another window.
    ASSERT_TRUE (renameInPlace ("Stage::", "Vantor"));
    EXPECT_TRUE (runMessageLoopUntil ([] { return bubbleShows (ConfigMeasurementTree::nameTakenText); }));
    ASSERT_TRUE (driver->key ("Escape"));

    ASSERT_TRUE (renameInPlace ("Stage::", "  Monitors "));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return windows.hasWindow ("Monitors"); }));
    EXPECT_EQ (windows.windowNames, juce::StringArray ({ "Vantor", "Monitors" }));
    // Every item below knows its window's new name, as "New Tab" on any of them needs.
    EXPECT_NE (item ("Monitors::"), nullptr);
    EXPECT_NE (item ("Monitors:Wedges:"), nullptr);
    EXPECT_NE (item ("Monitors:Wedges:Wedge TF"), nullptr);
    EXPECT_EQ (item ("Monitors:Wedges:Wedge")->getWindowName(), "Monitors");
    EXPECT_EQ (manager().findGroup ("Wedges")->getWindowName(), "Monitors");
    driver->screenshot (artefacts, "renameWindowInPlace");
}

TEST_F (MeasurementTreeWindow, TabsAndMeasurementsRenamedInPlaceFollowTheNamingRules)
{
    // A tab: another tab's name ignoring case is refused, letter case alone is taken.
    ASSERT_TRUE (renameInPlace ("Vantor:Side:", "MAIN"));
    EXPECT_TRUE (runMessageLoopUntil ([] { return bubbleShows (ConfigMeasurementTree::nameTakenText); }));
    ASSERT_TRUE (driver->key ("Escape"));
    tree->findTreeItem ("Side", {}, false);
    ASSERT_TRUE (renameInPlace ("Vantor:Side:", "SIDE"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return manager().getGroupNames().contains ("SIDE"); }));
    EXPECT_EQ (windows.getTabNames ("Vantor"), juce::StringArray ({ "Main", "SIDE" }));
    EXPECT_EQ (host.renamedTabs, juce::StringArray ("SIDE"));

    // A measurement: selected, renamed, and still selected after the rebuild.
    tree->findTreeItem ("Main", "Snare", false);
    ASSERT_TRUE (renameInPlace ("Vantor:Main:Snare", "Snare Top"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return names ("Main").contains ("Snare Top") && host.dataChanges == 1; }));
    ASSERT_NE (tree->getSelectedItem(), nullptr);
    EXPECT_EQ (tree->getSelectedItem()->getUniqueName(), "Vantor:Main:Snare Top");
    driver->screenshot (artefacts, "renameMeasurementInPlace");

    // Another measurement of the tab ignoring case: refused; Escape keeps the name.
    ASSERT_TRUE (renameInPlace ("Vantor:Main:Snare Top", "kick"));
    EXPECT_TRUE (runMessageLoopUntil ([] { return bubbleShows (ConfigMeasurementTree::nameTakenText); }));
    ASSERT_TRUE (driver->key ("Escape"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! item ("Vantor:Main:Snare Top")->isBeingRenamed(); }));
    EXPECT_TRUE (names ("Main").contains ("Snare Top"));
}

TEST_F (MeasurementTreeWindow, TakingTheNameOfAnotherTabsMeasurementAsksFirst)
{
    // "Hat" takes the name "Wedge": Cancel keeps "Hat", OK takes it (with the other one's inputs).
    for (const juce::String button : { "Cancel", "OK" })
    {
        AlertAnswer answer (button, artefacts);
        ASSERT_TRUE (renameInPlace ("Vantor:Side:Hat", "Wedge"));
        ASSERT_TRUE (runMessageLoopUntil ([&] { return answer.answered; }));
        if (button == "Cancel")
        {
            runMessageLoopFor (200);
            // The question took the focus from the name editor, which closed with the name kept.
            EXPECT_EQ (names ("Side"), juce::StringArray ("Hat"));
            ASSERT_NE (item ("Vantor:Side:Hat"), nullptr);
            EXPECT_FALSE (item ("Vantor:Side:Hat")->isBeingRenamed());
        }
    }
    ASSERT_TRUE (runMessageLoopUntil ([&] { return names ("Side") == juce::StringArray ("Wedge"); }));
    EXPECT_TRUE (lookAndFeel.alerts[0].startsWith (ConfigMeasurementNameHandler::questionTitle + "|"));
    EXPECT_NE (item ("Vantor:Side:Wedge"), nullptr);
}
}
}
