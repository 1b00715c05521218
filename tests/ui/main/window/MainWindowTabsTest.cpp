// The main window's tabs on the real data manager: selecting, dragging, renaming in place,
// the tab menu, deleting the shown tab, new tabs and the measurements of the tab left behind.

#include "MainWindowFixture.h"

#include "app/IAppModel.h"

using namespace vantor::test;

// The tests change tabs through the bar, the menu or direct calls and compare the bar, the shown
// view and the real data manager's groups. The window asks the manager, the manager sends a change
// message, and the fixture answers it by activating the announced tab or by rebuilding the tabs
// from the group order. Many checks follow a call directly, so they rely on these messages being
// delivered within it. Groups made before openMainWindow are picked up when the window opens,
// later ones through the messages.
class MainWindowTabs : public MainWindowFixture
{
protected:
    /** "Tab" and then the named groups, all in the window "Vantor". */
    void createTabs (const juce::StringArray& names)
    {
        // "Tab" is not made here, as the data manager already has it. A failed ASSERT leaves only
        // this helper; the calling test carries on with the failure recorded.
        for (const auto& name : names)
            ASSERT_NE (manager().createGroup (CDataMgr::mainWindowName, name, {}), nullptr) << name;
    }

    juce::StringArray tabTexts() { return content().getTabBar()->getTabNames(); }
    juce::String shownTab() { return content().getCurrentTabName(); }

    /** Types into the rename editor and presses Return. */
    void typeNewName (const juce::String& text)
    {
        auto& editor = content().getTabBar()->getRenameEditor();
        // Injected keys go to whatever holds the focus, so nothing may be typed before the editor
        // has it.
        ASSERT_TRUE (runMessageLoopUntil ([&] { return editor.hasKeyboardFocus (false); }, 3000)) << "the editor takes the keys";
        driver->key ("ctrl+a");
        driver->key ("BackSpace");
        if (text.isNotEmpty())
            driver->type (text);
        // The keys arrive one by one through the message loop. Waiting for the full text keeps
        // Return from confirming a name that is only partly typed.
        ASSERT_TRUE (runMessageLoopUntil ([&] { return editor.getText() == text; }, 3000)) << editor.getText();
        driver->key ("Return");
    }
};

TEST_F (MainWindowTabs, SelectingTheShownTabAsksNothingAndAnotherActivatesIt)
{
    createTabs ({ "A", "B" });
    auto& main = openMainWindow ("tabs");
    auto& bar = *main.getTabBar();
    ASSERT_EQ (tabTexts(), juce::StringArray ({ "Tab", "A", "B" }));
    ASSERT_EQ (shownTab(), "Tab");

    // Opening the window may have recorded an activation already; the list is emptied so that only
    // the next call counts.
    activations.clear();
    main.tabSelected (bar, 0);
    EXPECT_TRUE (activations.isEmpty());

    ASSERT_TRUE (driver->clickUntil (*bar.getTabButton (2), [&] { return shownTab() == "B"; }));
    // The view changes only after the manager has announced the tab, so one entry shows that the
    // click took that route, and took it once.
    EXPECT_EQ (activations, juce::StringArray ("B"));
    EXPECT_EQ (bar.getCurrentTabName(), "B");
    EXPECT_EQ (main.getLiveView()->getGroup(), juce::Uuid (manager().findGroup ("B")->getUuidString()));
    EXPECT_EQ (main.getTabViewCache().getCurrentTabName(), "B");
}

TEST_F (MainWindowTabs, ADraggedTabMovesItsGroupOnePlaceAtATime)
{
    // A group of another window stands first: the bar's positions are not the data manager's.
    ASSERT_NE (manager().createGroup ("Elsewhere", "Other window's", {}), nullptr);
    createTabs ({ "A", "B", "C" });
    auto& main = openMainWindow();
    auto& bar = *main.getTabBar();
    ASSERT_EQ (tabTexts(), juce::StringArray ({ "Tab", "A", "B", "C" }));

    // Plays the two steps of a drag: the bar moves its tab first, then the content is told and
    // carries the move over to the data manager.
    const auto drag = [&] (int from, int to)
    {
        bar.moveTab (from, to);
        main.tabMoved (bar, from, to);
    };
    groupChanges.clear();
    drag (3, 1);
    EXPECT_EQ (groupChanges, juce::StringArray ({ "GroupMoved", "GroupMoved" })) << "twice towards the front";
    // The manager starts with Tab, Other window's, A, B, C. C passes B and then A, one GroupMoved
    // each, and stops behind the foreign group, which the bar does not show.
    EXPECT_EQ (manager().getGroupNames().joinIntoString (","), "Tab,Other window's,C,A,B");
    EXPECT_EQ (tabTexts().joinIntoString (","), "Tab,C,A,B");
    // Past the other window's group: one move more than the places among the tabs.
    drag (0, 2);
    // Tab has to end behind A, so it passes Other window's, C and A: three moves in the manager
    // for two places in the bar. Using the bar's indices for the manager would stop one place
    // short.
    EXPECT_EQ (manager().getGroupNames().joinIntoString (","), "Other window's,C,A,Tab,B");
    EXPECT_EQ (tabTexts().joinIntoString (","), "C,A,Tab,B");
    groupChanges.clear();
    // A tab dropped on its own place must not cause a message, as each one would make the fixture
    // rebuild the tabs.
    drag (1, 1);
    EXPECT_TRUE (groupChanges.isEmpty());
    EXPECT_EQ (tabTexts().joinIntoString (","), "C,A,Tab,B");
}

TEST_F (MainWindowTabs, RenamingInPlaceRefusesAnEmptyOrTakenNameBesideTheTab)
{
    createTabs ({ "A" });
    auto& main = openMainWindow();
    auto& bar = *main.getTabBar();
    bar.beginRename (1);

    typeNewName ({});
    EXPECT_TRUE (runMessageLoopUntil ([] { return bubbleShows (CMainComponent::emptyTabNameText); }, 3000));
    EXPECT_EQ (bar.getRenameIndex(), 1) << "the editor stays open";
    // The name differs from "Tab" only in its case and is still refused, so names are compared
    // without regard to case.
    typeNewName ("tab");
    EXPECT_TRUE (runMessageLoopUntil ([] { return bubbleShows (CMainComponent::takenTabNameText); }, 3000));
    screenshot ("renameRefused");
    typeNewName ("Kitchen");
    ASSERT_TRUE (runMessageLoopUntil ([&] { return tabTexts().contains ("Kitchen"); }, 3000));
    // An index of -1 means that no tab is being renamed; an accepted name closes the editor, while
    // the refused ones left it at 1.
    EXPECT_EQ (bar.getRenameIndex(), -1);
    EXPECT_TRUE (manager().hasGroup ("Kitchen"));
    EXPECT_FALSE (manager().hasGroup ("A"));

    // Its own name, and its own name in other letters.
    EXPECT_FALSE (main.tabRenameRequested (bar, 1, "Kitchen", "Kitchen"));
    // A change of case alone is accepted, so the tab's own name must be left out when looking for
    // taken names. The unchanged name above is refused.
    EXPECT_TRUE (main.tabRenameRequested (bar, 1, "Kitchen", "KITCHEN"));
}

TEST_F (MainWindowTabs, TheTabMenuOffersMoveToWindowOnlyBesideOtherTabs)
{
    const auto itemsOf = [] (const juce::PopupMenu& menu)
    {
        juce::StringArray items;
        // Each entry joins the item's id and text in menu order, so the comparison covers ids,
        // texts and order at once.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            items.add (juce::String (it.getItem().itemID) + " " + it.getItem().text);
        return items;
    };
    // The argument is the number of tabs. With a single tab the move to another window is left
    // out.
    EXPECT_EQ (itemsOf (CMainComponent::makeTabMenu (1)), juce::StringArray ({ "4 Copy", "3 Create", "1 Delete", "2 Rename" }));
    EXPECT_EQ (itemsOf (CMainComponent::makeTabMenu (2)),
               juce::StringArray ({ "4 Copy", "3 Create", "1 Delete", "2 Rename", "5 Move To Window" }));

    auto& main = openMainWindow();
    main.tabMenuItemChosen (CMainComponent::copyTabItem, 0, "Tab");
    ASSERT_TRUE (runMessageLoopUntil ([&] { return shownTab() == "Tab - copy"; }, 3000));
    EXPECT_EQ (main.getTabBar()->getRenameIndex(), 1) << "the copy opens for renaming";
    // The window only passes this request on. The fixture records the name and moves nothing, so
    // the tab stays where it is.
    main.tabMenuItemChosen (CMainComponent::moveToWindowItem, 1, "Tab - copy");
    EXPECT_EQ (movedTabs, juce::StringArray ("Tab - copy"));
}

TEST_F (MainWindowTabs, ARightClickOnATabOpensItsMenuWhoseCreateMakesANewTab)
{
    auto& main = openMainWindow();
    auto& tab = *main.getTabBar()->getTabButton (0);
    auto& desktop = juce::Desktop::getInstance();
    juce::Array<juce::Component*> windowsBefore;
    // The windows already on the desktop are remembered, because the menu is recognised by being
    // new and not by a name or type.
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        windowsBefore.add (desktop.getComponent (i));
    // The menu is the window that was not there before the click.
    const auto findMenu = [&]() -> juce::Component*
    {
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* window = desktop.getComponent (i); ! windowsBefore.contains (window) && window->isShowing())
                return window;
        return nullptr;
    };
    juce::Component* menu = nullptr;
    for (int attempt = 0; attempt < 5 && menu == nullptr; ++attempt)
    {
        const auto point = mainWindow->getLocalPoint (&tab, tab.getLocalBounds().getCentre());
        XDriver::xdotool ({ "mousemove", "--window", driver->getWindowId(), juce::String (point.x), juce::String (point.y) });
        XDriver::xdotool ({ "click", "3" });
        // The assignment inside the condition is intended: it stores the menu found, which ends
        // both this wait and the loop around it.
        runMessageLoopUntil ([&] { return (menu = findMenu()) != nullptr; }, 1500);
    }
    ASSERT_NE (menu, nullptr) << "no menu";
    screenshot ("tabMenu");

    // Copy, Create, Delete, Rename: the second of four rows.
    const auto area = menu->getScreenBounds();
    // The middle of the second of four rows lies at 3/8 of the height: in a menu 80 high the row
    // covers 20 to 40 and its centre is 30. The menu is a window of its own, so screen coordinates
    // are used.
    XDriver::xdotool ({ "mousemove", juce::String (area.getCentreX()), juce::String (area.getY() + area.getHeight() * 3 / 8) });
    XDriver::xdotool ({ "click", "1" });
    ASSERT_TRUE (runMessageLoopUntil ([&] { return shownTab() == "new tab"; }, 5000)) << shownTab();
    EXPECT_EQ (main.getTabBar()->getRenameIndex(), 1);
}

TEST_F (MainWindowTabs, DeletingTheShownTabShowsTheOneThatFollowedIt)
{
    auto& main = openMainWindow();
    // The window is open already, so these tabs reach the bar through the change messages and not
    // through openMainWindow.
    createTabs ({ "A", "B", "C" });
    main.activateTab ("B");
    ASSERT_EQ (shownTab(), "B");

    // The question, answered with OK.
    main.tabMenuItemChosen (CMainComponent::deleteTabItem, 2, "B");
    juce::AlertWindow* question = nullptr;
    ASSERT_TRUE (runMessageLoopUntil ([&] {
        question = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
        return question != nullptr && question->isShowing();
    }, 3000));
    EXPECT_EQ (question->getName(), "Vantor v8");
    // The question is a separate window. It needs its own driver and the focus, or Return would go
    // to the main window.
    XDriver questionDriver (*question);
    questionDriver.focus();
    questionDriver.key ("Return");
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! manager().hasGroup ("B"); }, 5000));
    EXPECT_EQ (tabTexts(), juce::StringArray ({ "Tab", "A", "C" }));
    // B stood at index 2 and C moves up into that place, so the tab that followed the deleted one
    // is shown.
    EXPECT_EQ (shownTab(), "C");
    EXPECT_EQ (main.getTabBar()->getCurrentTabName(), "C");

    // The last one gone, the new last one shows.
    main.deleteTabConfirmed ("C");
    EXPECT_EQ (shownTab(), "A");
}

TEST_F (MainWindowTabs, ANewTabTakesAUniqueNameAndOpensForRenaming)
{
    createTabs ({ "new tab" });
    auto& main = openMainWindow();
    main.newTab();
    // The wanted name is taken, so " - copy" is appended. The new tab is last, at index 2, and is
    // already shown and open for renaming when newTab returns.
    EXPECT_EQ (tabTexts(), juce::StringArray ({ "Tab", "new tab", "new tab - copy" }));
    EXPECT_EQ (shownTab(), "new tab - copy");
    EXPECT_EQ (main.getTabBar()->getRenameIndex(), 2);
    EXPECT_TRUE (main.getTabBar()->getRenameEditor().isVisible());
    EXPECT_EQ (manager().findGroup ("new tab - copy")->getWindowName(), CDataMgr::mainWindowName);
    screenshot ("newTabRenaming");
}

TEST_F (MainWindowTabs, EnteringATabStopsTheMeasurementsOfTheTabLeftWhenTheOptionIsOn)
{
    createTabs ({ "B" });
    const auto left = createSpectrum ("Tab", "Left"), entered = createSpectrum ("B", "Entered");
    ASSERT_TRUE (left.isNotEmpty() && entered.isNotEmpty());
    auto& main = openMainWindow();
    // Both spectra measure the generator's loopback, so it is switched on before either of them is
    // started.
    ASSERT_TRUE (switchGenerator (true));

    for (const bool option : { true, false })
    {
        SCOPED_TRACE (option ? "option on" : "option off");
        appModel.setProperty (IAppModel::stopRunningMeasurementsOnTabChange, option);
        // The previous round ended on "B". Going back before the measurements start keeps this tab
        // change from stopping any of them.
        main.activateTab ("Tab");
        ASSERT_EQ (manager().startMeasurement (left), "");
        ASSERT_EQ (manager().startMeasurement (entered), "");
        ASSERT_TRUE (isRunning ("Tab", left) && isRunning ("B", entered));

        main.activateTab ("B");
        // With the option on, the measurement of the tab left has to stop; with it off, it keeps
        // running. The one in the entered tab runs on in both rounds.
        EXPECT_EQ (isRunning ("Tab", left), ! option);
        EXPECT_TRUE (isRunning ("B", entered));
        // Stops everything so that the second round starts from the same state as the first.
        manager().stopAllMeasurements();
    }
}

// Dropped on the first tab's slanted left edge, where the mouse meets the bar itself.
TEST_F (MainWindowTabs, ATabDraggedWithTheMouseMovesItsGroup)
{
    createTabs ({ "A" });
    auto& main = openMainWindow ("drag");
    auto& bar = *main.getTabBar();
    ASSERT_EQ (tabTexts(), juce::StringArray ({ "Tab", "A" }));
    auto& window = *main.getTopLevelComponent();
    const auto from = window.getLocalPoint (bar.getTabButton (1), bar.getTabButton (1)->getLocalBounds().getCentre());
    const auto to = window.getLocalPoint (bar.getTabButton (0), juce::Point<int> (4, 10));
    const auto id = driver->getWindowId();
    // Moving and pressing go in one xdotool call; the moves that follow are separate calls made
    // while the button is held.
    ASSERT_TRUE (XDriver::xdotool ({ "mousemove", "--window", id, juce::String (from.x), juce::String (from.y), "mousedown", "1" }));
    // A first move of 20 pixels with the button down starts the drag, and only then does the
    // pointer go to the target.
    ASSERT_TRUE (XDriver::xdotool ({ "mousemove", "--window", id, juce::String (from.x - 20), juce::String (from.y) }));
    ASSERT_TRUE (XDriver::xdotool ({ "mousemove", "--window", id, juce::String (to.x), juce::String (to.y) }));
    // The button may be released only once the drag is under way; released earlier, it would count
    // as a plain click on the tab.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return bar.isDragAndDropActive(); }));
    ASSERT_TRUE (XDriver::xdotool ({ "mouseup", "1" }));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return tabTexts() == juce::StringArray ({ "A", "Tab" }); })) << tabTexts().joinIntoString (",");
    EXPECT_EQ (manager().getGroupNames().joinIntoString (","), "A,Tab");
    // The dropped image fades out on its own window: it must be gone before the display is.
    EXPECT_TRUE (runMessageLoopUntil ([] { return ! juce::Desktop::getInstance().getAnimator().isAnimating(); }, 3000));
}
