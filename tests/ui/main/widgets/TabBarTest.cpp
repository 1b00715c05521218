// The tab bar: where a dropped tab lands, renaming in place, dragging within a bar and
// between bars, all reported to a recording listener.
#include "GraphTestWindow.h"
#include "TestSupport.h"
#include "XDriver.h"

#include "ui/main/widgets/CTabButtonBar.h"

namespace vantor::test
{
namespace
{
/** Writes every report as a short line. */
class RecordingTabListener : public CTabButtonBar::Listener
{
public:
    void tabSelected (CTabButtonBar&, int index) override { add ("selected " + juce::String (index)); }
    void tabMoved (CTabButtonBar&, int from, int to) override { add ("moved " + juce::String (from) + ">" + juce::String (to)); }
    // The question is logged before the answer is given, so a refused rename still leaves its
    // "rename?" line in the log.
    bool tabRenameRequested (CTabButtonBar&, int index, const juce::String& oldName, const juce::String& newName) override
    {
        add ("rename? " + juce::String (index) + " " + oldName + ">" + newName);
        return acceptRenames;
    }
    void tabRenamed (CTabButtonBar&, int index, const juce::String& oldName, const juce::String& newName) override
    {
        add ("renamed " + juce::String (index) + " " + oldName + ">" + newName);
    }
    bool canAcceptTab (CTabButtonBar&, const juce::String& name) override
    {
        add ("accept? " + name);
        return acceptTabs;
    }
    void tabDroppedFromOtherBar (CTabButtonBar&, const juce::String& name, int index) override
    {
        add ("dropped " + name + "@" + juce::String (index));
    }

    // Joins the reports with ", ", so one comparison checks their content, their number and their
    // order. With no reports it gives an empty string, which is how the tests check for silence.
    juce::String text() const { return lines.joinIntoString (", "); }
    void clear() { lines.clear(); }

    // The answers the bar gets to its two questions. Both start as yes, and a test sets one to
    // false to play a listener that refuses.
    bool acceptRenames = true, acceptTabs = true;
    juce::StringArray lines;

private:
    void add (const juce::String& line) { lines.add (line); }
};

TEST (TabBarDropIndex, FollowsTheHalfOfTheTabUnderTheDrop)
{
    // Three tabs of 100 pixels from x 0 in a bar 500 wide.
    const std::vector<juce::Range<int>> tabs { { 0, 100 }, { 100, 200 }, { 200, 300 } };
    struct Case
    {
        const char* what;
        // The x of the drop, and the tab's index in this bar, or -1 when it comes from another
        // one. The expected index counts the places after the dragged tab has been taken out, and
        // -1 there means no drop place.
        int x, from, expected;
    };
    // For a foreign tab the result is the gap it falls into: x 60 lies in the right half of the
    // first tab, so gap 1. An own tab coming from the left closes its old place first: x 260
    // points at gap 3, and with tab 0 taken out that becomes 2. From the right nothing shifts, so
    // x 160 with tab 2 stays at 2, its own place. Over itself the middle tab gives -1, but the
    // last one gives its own index 2.
    const Case cases[] = {
        { "foreign, left half of the first", 10, -1, 0 },
        { "foreign, right half of the first", 60, -1, 1 },
        { "foreign, right half of the last", 290, -1, 3 },
        { "foreign, past the last", 420, -1, 3 },
        { "own from the left, left half of a later tab", 110, 0, 0 },
        { "own from the left, right half of a later tab", 260, 0, 2 },
        { "own from the right, left half of an earlier tab", 10, 2, 0 },
        { "own from the right, right half of an earlier tab", 160, 2, 2 },
        { "own, past the last", 420, 0, 2 },
        { "own, over itself", 150, 1, -1 },
        { "own last tab, over itself", 250, 2, 2 },
        { "beyond the bar", 520, -1, -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (CTabButtonBar::findDropIndex (tabs, 500, c.x, c.from), c.expected) << c.what;
    // With no tabs to measure against, a drop inside the bar goes to the first place.
    EXPECT_EQ (CTabButtonBar::findDropIndex ({}, 500, 40, -1), 0) << "no tabs";
}

class TabBarWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, but TearDown still runs, then
        // with no window and no driver.
        if (std::getenv ("DISPLAY") == nullptr || ! canDriveDisplay())
            GTEST_SKIP() << "needs the display and xdotool that scripts/test.sh provides";
        auto holder = std::make_unique<juce::Component>();
        holder->setSize (600, 80);
        for (auto* bar : { &first, &second })
        {
            // The reference overload leaves the bars in the fixture's ownership; the holder only
            // shows them.
            holder->addAndMakeVisible (*bar);
            // Index -1 appends, so each bar reads Alpha 0, Beta 1, Gamma 2. The tests count on
            // these indices.
            for (auto name : { "Alpha", "Beta", "Gamma" })
                bar->addTab (name, juce::Colours::darkgrey, -1);
        }
        first.setBounds (0, 0, 600, 28);
        second.setBounds (0, 40, 600, 28);
        first.setCurrentTabIndex (0, false);
        second.setCurrentTabIndex (0, false);
        // The listeners come after the tabs and the first selection, so each log starts empty.
        first.setListener (&firstLog);
        second.setListener (&secondLog);
        window = std::make_unique<GraphTestWindow> ("Tab bars", std::move (holder), 600, 80);
        driver = std::make_unique<XDriver> (window->getWindow());
        // Keys reach only the window that has the focus, so without it the test ends here and not
        // in a later timeout.
        ASSERT_TRUE (driver->focus());
    }

    void TearDown() override
    {
        // The driver was made from the window, so it goes before the window does.
        driver.reset();
        // The bars are members of the fixture and outlive the window, so they are taken out of its
        // content first. After a skip there is no window to clear.
        if (window != nullptr)
            window->getContent().removeAllChildren();
        window.reset();
    }

    // Gives the tab's centre in the window's coordinates, the ones xdotool's "mousemove --window"
    // takes. The index must be that of an existing tab, since the button is used without a check.
    juce::Point<int> centreOf (CTabButtonBar& bar, int index)
    {
        auto* tab = bar.getTabButton (index);
        return window->getWindow().getLocalPoint (tab, tab->getLocalBounds().getCentre());
    }

    /** A drop as the framework hands it over: the source tab and the point in the bar. */
    static void drop (CTabButtonBar& onto, CTabButtonBar& from, int index, juce::Point<int> inBar)
    {
        // Calls the drop handler directly, with no mouse and no message loop, so the logs can be
        // read as soon as it returns.
        onto.itemDropped ({ from.getTabNames()[index], from.getTabButton (index), inBar });
    }

    CTabButtonBar first, second;
    RecordingTabListener firstLog, secondLog;
    std::unique_ptr<GraphTestWindow> window;
    std::unique_ptr<XDriver> driver;
};

TEST_F (TabBarWindow, RenamingInPlace)
{
    // The same name reports nothing.
    first.beginRename (0);
    // The editor gets the keyboard focus only once the message loop has run, and keys sent before
    // that would miss it.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return first.getRenameEditor().hasKeyboardFocus (false); }));
    ASSERT_TRUE (driver->key ("Return"));
    // A rename index of -1 means that no rename is running.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return first.getRenameIndex() == -1; }));
    EXPECT_EQ (firstLog.text(), "");

    // A refused name keeps the editor open with what was typed.
    firstLog.acceptRenames = false;
    first.beginRename (1);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return first.getRenameEditor().hasKeyboardFocus (false); }));
    // The typing has to replace the old name: the editor is expected to hold "Taken" afterwards,
    // not "BetaTaken".
    ASSERT_TRUE (driver->type ("Taken"));
    ASSERT_TRUE (driver->key ("Return"));
    // The editor stays open after a refusal, so the rename index cannot show that Return has
    // arrived; the logged question does.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return firstLog.lines.size() == 1; }));
    EXPECT_EQ (firstLog.text(), "rename? 1 Beta>Taken");
    EXPECT_EQ (first.getRenameIndex(), 1);
    EXPECT_TRUE (first.getRenameEditor().isVisible());
    EXPECT_EQ (first.getRenameEditor().getText(), "Taken");
    EXPECT_EQ (first.getTabNames()[1], "Beta");
    driver->screenshot (juce::File (VANTOR_ARTEFACT_DIR), "refused-rename");

    // Typed over, accepted: the tab takes the name.
    firstLog.acceptRenames = true;
    firstLog.clear();
    // Selects the refused text first, so that "Mix" replaces "Taken" wherever the caret stands.
    ASSERT_TRUE (driver->key ("ctrl+a"));
    ASSERT_TRUE (driver->type ("Mix"));
    ASSERT_TRUE (driver->key ("Return"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return first.getRenameIndex() == -1; }));
    // An accepted rename gives two reports, the question and then the fact. The refusal above gave
    // only the first.
    EXPECT_EQ (firstLog.text(), "rename? 1 Beta>Mix, renamed 1 Beta>Mix");
    EXPECT_EQ (first.getTabNames()[1], "Mix");

    // Escape ends a rename without change.
    firstLog.clear();
    first.beginRename (2);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return first.getRenameEditor().hasKeyboardFocus (false); }));
    ASSERT_TRUE (driver->type ("Nope"));
    ASSERT_TRUE (driver->key ("Escape"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return first.getRenameIndex() == -1; }));
    EXPECT_EQ (firstLog.text(), "");
    EXPECT_EQ (first.getTabNames()[2], "Gamma");

    // Index 7 is past the last tab, 2, so no rename may start.
    first.beginRename (7);
    EXPECT_EQ (first.getRenameIndex(), -1);
}

TEST_F (TabBarWindow, ATabDraggedBeforeTheFirstMovesWithoutSelectionReportsOnTheWay)
{
    const auto from = centreOf (first, 2);
    // Three pixels from the left edge is in the left half of the first tab, which makes the drop
    // place 0.
    const auto to = window->getWindow().getLocalPoint (first.getTabButton (0), juce::Point<int> (3, 10));
    const auto id = driver->getWindowId();
    ASSERT_TRUE (XDriver::xdotool ({ "mousemove", "--window", id, juce::String (from.x), juce::String (from.y), "mousedown", "1" }));
    // The button is still held down from the call before. This short move starts the drag near the
    // tab before the pointer jumps to its target.
    ASSERT_TRUE (XDriver::xdotool ({ "mousemove", "--window", id, juce::String (from.x - 20), juce::String (from.y) }));
    ASSERT_TRUE (XDriver::xdotool ({ "mousemove", "--window", id, juce::String (to.x), juce::String (to.y) }));
    // The button may be released only once the drag is running, or there would be no drop to
    // report.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return first.isDragAndDropActive(); }));
    // Drops whatever the press on the tab reported, so the log holds only what comes during and
    // after the drag.
    firstLog.clear();
    first.setCurrentTabIndex (1, true);   // a change while the drag runs is not reported
    EXPECT_EQ (firstLog.text(), "");
    ASSERT_TRUE (XDriver::xdotool ({ "mouseup", "1" }));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return firstLog.lines.contains ("moved 2>0"); })) << firstLog.text();
    // The move comes first and the selection after it, with the new index: 0 is where Gamma now
    // stands.
    EXPECT_EQ (firstLog.text(), "moved 2>0, selected 0");
    EXPECT_EQ (first.getTabNames().joinIntoString (","), "Gamma,Alpha,Beta");
}

TEST_F (TabBarWindow, DropRulesWithinABarAndBetweenBars)
{
    // Onto itself: nothing moves, the current tab is told again.
    first.setCurrentTabIndex (1, false);
    firstLog.clear();
    // The point lies inside tab 1 itself, the "over itself" case of the table above, whose drop
    // index is -1.
    drop (first, first, 1, first.getLocalPoint (first.getTabButton (1), juce::Point<int> (5, 5)));
    EXPECT_EQ (firstLog.text(), "selected 1");
    EXPECT_EQ (first.getTabNames().joinIntoString (","), "Alpha,Beta,Gamma");

    // From another bar: asked, then handed over at the place of the drop.
    firstLog.clear();
    // Three pixels from the right edge of the first tab is in its right half, so a foreign tab
    // lands at index 1.
    const auto rightHalfOfFirst = second.getLocalPoint (second.getTabButton (0), juce::Point<int> (second.getTabButton (0)->getWidth() - 3, 5));
    drop (second, first, 2, rightHalfOfFirst);
    EXPECT_EQ (secondLog.text(), "accept? Gamma, dropped Gamma@1");

    secondLog.clear();
    secondLog.acceptTabs = false;
    drop (second, first, 0, rightHalfOfFirst);
    // After a refusal the question stands alone, with no "dropped" line behind it.
    EXPECT_EQ (secondLog.text(), "accept? Alpha");

    // A locked bar's tabs stay where they are.
    secondLog.clear();
    secondLog.acceptTabs = true;
    first.setTabsLocked (true);
    // Delta is added after the locking and gets index 3. The loop tries it beside tab 0, which was
    // there before, so the lock has to hold for both.
    first.addTab ("Delta", juce::Colours::darkgrey, -1);
    for (int i : { 0, 3 })
    {
        drop (second, first, i, rightHalfOfFirst);
        // The other bar is not even asked about a locked tab.
        EXPECT_EQ (secondLog.text(), "") << i;
    }
    // Nothing has been logged here since the clear above, so the bar a tab is dragged from reports
    // none of these drops, and neither the locking nor the new tab.
    EXPECT_EQ (firstLog.text(), "");
}
}
}
namespace vantor::test
{
// As the main window's tab menu does it: the editor opens when the menu has closed.
TEST_F (TabBarWindow, RenameChosenFromAMenuTakesTheTyping)
{
    juce::PopupMenu menu;
    menu.addItem (1, "Copy");
    menu.addItem (2, "Rename");
    const auto mouse = juce::Desktop::getMousePosition();
    // The callback runs once the menu has finished, with the chosen item's id, or 0 when it was
    // dismissed, which starts no rename.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ mouse.x, mouse.y, 10, 10 }),
                        [this] (int item) { if (item == 2) first.beginRename (0); });
    ASSERT_TRUE (runMessageLoopUntil ([] { return isTopModalShowing(); }));
    // The first Down marks "Copy", the second "Rename", and Return picks it.
    ASSERT_TRUE (driver->key ("Down"));
    ASSERT_TRUE (driver->key ("Down"));
    ASSERT_TRUE (driver->key ("Return"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return first.getRenameIndex() == 0; }));
    // The focus has to pass from the closed menu to the editor before anything is typed; that
    // passage is what this test is about.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return first.getRenameEditor().hasKeyboardFocus (false); }));
    ASSERT_TRUE (driver->type ("Mix"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return first.getRenameEditor().getText() == "Mix"; })) << first.getRenameEditor().getText();
}
}
