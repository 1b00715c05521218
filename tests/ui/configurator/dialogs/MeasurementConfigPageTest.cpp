// The "Measurement Config" page in a real top-level window, driven with xdotool, over main
// windows kept as lists that follow the data manager's tabs: what it opens on, the name editor
// (a window stands for its first tab, leaving it drops a typed name), deleting windows, tabs
// and measurements, the "New Tab", "New Window" and "Save" prompts with their refusals, the
// table and the settings pages taking turns, and the arrows walking the tree.

#include "../MeasurementTreeFixture.h"
#include "DialogFixture.h"

#include "app/ConfigStore.h"
#include "data/PairManager.h"
#include "ui/configurator/CConfigMeasurement.h"
#include "ui/configurator/CConfigResponse.h"
#include "ui/configurator/CConfigSpectrum.h"

namespace vantor::test
{
namespace
{
// Each test gets a fresh page over fresh tree data. Tests name tree items as
// "window:tab:measurement", act through the X driver, and then run the message loop until the
// effect shows: xdotool's input comes back as X events, so nothing has happened yet when a click
// or key call returns. The prompts and alerts are windows of their own and need a driver of their
// own; afterwards the page's window has to be given the focus again.
class MeasurementConfigPage : public ConfigDialogTest
{
protected:
    void SetUp() override
    {
        ConfigDialogTest::SetUp();
        // A skip inside the base SetUp leaves that function alone, so it has to be asked for here
        // as well, or the page would be built in a test that is not going to run.
        if (IsSkipped())
            return;
        scan ({ deviceWithInputs ("Quad", 4) });
        manager().init();
        // The tree data has to be there before the page is built, since the page opens on the
        // first tab.
        MeasurementTreeData::create (manager());
        page = std::make_unique<CConfigMeasurement> (windows);
        // The layout test works out its expected bounds from these two numbers, so they change
        // together.
        page->setSize (813, 545);
        window = std::make_unique<ShowingWindow> ("Measurement Config", *page);
        // A fatal failure here keeps the test body from running, so no test gets to use the driver
        // while it is still null.
        ASSERT_TRUE (runMessageLoopUntil ([&] { return window->isShowing() && window->getPeer() != nullptr; }));
        driver = &drive (*window);
    }

    void TearDown() override
    {
        // The window was handed the page by reference, so it goes first. After a skipped SetUp
        // both pointers are null and the resets do nothing.
        window.reset();
        page.reset();
        PairManager::deleteInstance();
        ConfigDialogTest::TearDown();
    }

    ConfigMeasurementTreeView& view() { return page->getTree().getTreeView(); }
    juce::TextEditor& editor() { return page->getNameEditor(); }

    juce::Button& button (const juce::String& text)
    {
        auto* found = findButton (*page, text);
        EXPECT_NE (found, nullptr) << text;
        return *found;
    }

    // Searches depth first: a child is compared and then searched before its next sibling, so the
    // first match in that order wins. The text has to match exactly, and null means no button has
    // it.
    static juce::Button* findButton (juce::Component& parent, const juce::String& text)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* candidate = dynamic_cast<juce::TextButton*> (child); candidate != nullptr && candidate->getButtonText() == text)
                return candidate;
            // The table has a "Delete" of its own; the page's is in its button panel.
            if (dynamic_cast<ConfigMeasurementGroupTable*> (child) == nullptr)
                if (auto* deeper = findButton (*child, text))
                    return deeper;
        }
        return nullptr;
    }

    /** Clicks the row of that item ("window:tab:measurement") until it is selected. */
    void selectItem (const juce::String& uniqueName)
    {
        // An item that is selected already gets no click. The item is looked up by name on every
        // pass and again inside the wait, so no pointer has to survive a change of the tree.
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            auto* item = findItem (view(), uniqueName);
            // A fatal assertion leaves this helper, not the test that called it; the test is
            // marked as failed and goes on with its next line.
            ASSERT_NE (item, nullptr) << uniqueName;
            if (item->isSelected())
                return;
            // The item's position spans its open sub-items too: its own row is the top one.
            const auto area = item->getItemPosition (true).withHeight (item->getItemHeight());
            // The height is cut to one row before the centre is taken. With rows of 20 pixels and
            // two open sub-items the full area is 60 high and its centre, 30, lies on the first
            // sub-item; cut to 20, the centre is 10, on the item itself. The position is relative
            // to the tree view, while the driver clicks in window coordinates.
            driver->click (window->getLocalPoint (&view(), juce::Point<int> (area.getX() + 20, area.getCentreY())));
            runMessageLoopUntil ([&] { auto* again = findItem (view(), uniqueName); return again != nullptr && again->isSelected(); }, 2000);
        }
        auto* item = findItem (view(), uniqueName);
        ASSERT_TRUE (item != nullptr && item->isSelected()) << uniqueName << " selected: " << (page->getTree().getSelectedItem() != nullptr ? page->getTree().getSelectedItem()->getUniqueName() : juce::String ("none"));
    }

    /** The prompt that a click on the button opens, focused. */
    InputPrompt* openPrompt (const juce::String& buttonText)
    {
        InputPrompt* prompt = nullptr;
        // The condition does the waiting and also stores the prompt it finds, so each click is
        // given up to 500 ms before the next one. Null comes back if no prompt ever opened.
        driver->clickUntil (button (buttonText), [&] { return (prompt = waitForPrompt (500)) != nullptr; });
        if (prompt != nullptr)
            drive (*prompt);
        return prompt;
    }

    InputPrompt* waitForPrompt (int timeoutMs)
    {
        InputPrompt* prompt = nullptr;
        // The modal component may be missing or of another type; the cast gives null for both, and
        // the wait goes on until the time is up.
        runMessageLoopUntil ([&] {
            prompt = dynamic_cast<InputPrompt*> (juce::Component::getCurrentlyModalComponent());
            return prompt != nullptr && prompt->isShowing() && prompt->getPeer() != nullptr;
        }, timeoutMs);
        return prompt;
    }

    // The last driver in the list has to be the prompt's, so this belongs after openPrompt().
    // Ctrl+A lets the new text replace a name that was refused before, so it can be called again
    // on the same prompt.
    bool typeIntoPrompt (const juce::String& text) { return drivers.back()->key ("ctrl+a") && drivers.back()->type (text) && drivers.back()->key ("Return"); }

    /** Answers the alert in front: Return is "OK", Escape "Cancel". */
    bool answer (const juce::String& key)
    {
        if (! runMessageLoopUntil ([] { return findAlertWindow() != nullptr && findAlertWindow()->isShowing(); }))
            return false;
        // A local driver leaves the list of drivers as it was and ends with this call.
        XDriver alertDriver (*findAlertWindow());
        // Waiting for the alert to go means that the caller's next check sees the result of the
        // answer.
        return alertDriver.focus() && alertDriver.key (key) && runMessageLoopUntil ([] { return findAlertWindow() == nullptr; });
    }

    // Declared before the page that is built over it, so it is destroyed after the page.
    TabFollowingWindows windows;
    std::unique_ptr<CConfigMeasurement> page;
    std::unique_ptr<ShowingWindow> window;
    XDriver* driver = nullptr;
};
}

//==============================================================================
TEST_F (MeasurementConfigPage, OpensOnTheFirstTabsTableWithCopyOnAndItsLayout)
{
    EXPECT_TRUE (page->getTable().isVisible());
    EXPECT_EQ (page->getTable().getGroupNumber(), manager().findGroup ("Main")->getRunningNumber());
    EXPECT_EQ (editor().getText(), "Main");
    EXPECT_TRUE (button ("Copy").getToggleState());
    // In numbers: the tree is 199 by 472 at (10, 10) and ends at x = 209; editor and table start
    // at 219. The table is 584 by 496, so it ends at 803 and 535, 10 short of the page's right and
    // bottom edges. The editor ends at y = 29, 10 above the table.
    EXPECT_EQ (page->getTree().getBounds(), juce::Rectangle<int> (10, 10, 813 - 614, 545 - 73));
    EXPECT_EQ (page->getTable().getBounds(), juce::Rectangle<int> (813 - 594, 39, 584, 545 - 49));
    EXPECT_EQ (editor().getBounds(), juce::Rectangle<int> (813 - 594, 10, 180, 19));
    driver->screenshot (artefacts, "measurementConfigPage");

    // "Copy" is a switch.
    ASSERT_TRUE (driver->clickUntil (button ("Copy"), [&] { return ! button ("Copy").getToggleState(); }));
}

TEST_F (MeasurementConfigPage, AWindowStandsForItsFirstTabInTheNameEditorAndATypedNameNeedsReturn)
{
    // The empty tab and measurement parts make this the window's own item.
    selectItem ("Stage::");
    ASSERT_TRUE (runMessageLoopUntil ([&] { return editor().getText() == "Wedges"; }));
    EXPECT_EQ (page->getTable().getGroupNumber(), manager().findGroup ("Wedges")->getRunningNumber());

    // Leaving the editor without Return puts the stored name back.
    driver->click (editor());
    // Keys go to whatever has the focus, so typing has to wait for the editor to get it.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return editor().hasKeyboardFocus (false); }));
    ASSERT_TRUE (driver->key ("ctrl+a") && driver->type ("Fills") && driver->key ("Escape"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return editor().getText() == "Wedges"; }));
    EXPECT_NE (manager().findGroup ("Wedges"), nullptr);

    // Return renames the window's first tab; a taken name is refused.
    driver->click (editor());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return editor().hasKeyboardFocus (false); }));
    // "Main" is in the other window and spelled with a capital: tab names are compared across
    // windows and without regard to case.
    ASSERT_TRUE (driver->key ("ctrl+a") && driver->type ("main") && driver->key ("Return"));
    ASSERT_TRUE (runMessageLoopUntil ([] { return bubbleShows (CConfigMeasurement::tabNameTakenText); }));
    // No click comes before this, so it also relies on the editor keeping the focus after a
    // refusal.
    ASSERT_TRUE (driver->key ("ctrl+a") && driver->type ("Fills") && driver->key ("Return"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return manager().findGroup ("Fills") != nullptr; }));
    EXPECT_EQ (manager().findGroup ("Wedges"), nullptr);
    EXPECT_NE (findItem (view(), "Stage:Fills:"), nullptr);
}

TEST_F (MeasurementConfigPage, AWindowGoesAtOnceATabOrMeasurementAfterOkAndTheOnlyWindowStays)
{
    selectItem ("Stage::");
    ASSERT_TRUE (driver->clickUntil (button ("Delete"), [&] { return ! windows.hasWindow ("Stage"); }));
    // The window's tab is moved to the remaining window, not deleted with its own.
    EXPECT_TRUE (windows.getTabNames ("Vantor").contains ("Wedges"));
    EXPECT_EQ (findAlertWindow(), nullptr);

    selectItem ("Vantor:Side:");
    // "Escape" has to come first: it leaves the tab in place for the "Return" pass to delete.
    for (const auto& [key, kept] : { std::pair { "Escape", true }, std::pair { "Return", false } })
    {
        ASSERT_TRUE (driver->clickUntil (button ("Delete"), [] { return findAlertWindow() != nullptr; }));
        EXPECT_TRUE (lookAndFeel.alerts.contains ("Vantor v8|" + CConfigMeasurement::deleteTabQuestion + "|2"));
        ASSERT_TRUE (answer (key));
        EXPECT_EQ (manager().findGroup ("Side") != nullptr, kept) << key;
        driver->focus();
    }

    selectItem ("Vantor:Main:Kick");
    ASSERT_TRUE (driver->clickUntil (button ("Delete"), [] { return findAlertWindow() != nullptr; }));
    EXPECT_TRUE (lookAndFeel.alerts.contains ("Vantor v8|" + CConfigMeasurement::deleteMeasurementQuestion + "|2"));
    ASSERT_TRUE (answer ("Return"));
    EXPECT_EQ (manager().findGroup ("Main")->findMeasurementByName ("Kick"), nullptr);
    driver->focus();

    // The only window would lose its tabs: refused.
    selectItem ("Vantor::");
    // "Stage" was deleted at the start of this test, which is what makes "Vantor" the only window
    // here. The window stays, so the bubble is what ends the clicking.
    ASSERT_TRUE (driver->clickUntil (button ("Delete"), [] { return bubbleShows (CConfigMeasurement::onlyWindowText); }));
    EXPECT_TRUE (windows.hasWindow ("Vantor"));
    EXPECT_NE (manager().findGroup ("Main"), nullptr);
}

TEST_F (MeasurementConfigPage, NewTabAndNewWindowRefuseTakenNamesAndSelectWhatTheyMake)
{
    // From a measurement item the tab goes into the measurement's window.
    selectItem ("Stage:Wedges:Wedge");
    auto* prompt = openPrompt ("New Tab");
    ASSERT_NE (prompt, nullptr);
    EXPECT_EQ (prompt->getName(), "New Tab");
    ASSERT_TRUE (typeIntoPrompt ("main"));
    ASSERT_TRUE (runMessageLoopUntil ([] { return bubbleShows (CConfigMeasurement::tabTakenText); }));
    // The refused prompt is still open, so the same driver types the next name into it.
    ASSERT_TRUE (typeIntoPrompt ("Monitors"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return manager().findGroup ("Monitors") != nullptr; }));
    EXPECT_EQ (manager().findGroup ("Monitors")->getWindowName(), "Stage");
    auto* tabItem = findItem (view(), "Stage:Monitors:");
    ASSERT_NE (tabItem, nullptr);
    EXPECT_TRUE (tabItem->isSelected());
    EXPECT_EQ (editor().getText(), "Monitors");
    driver->focus();

    prompt = openPrompt ("New Window");
    ASSERT_NE (prompt, nullptr);
    ASSERT_TRUE (typeIntoPrompt ("Stage"));
    ASSERT_TRUE (runMessageLoopUntil ([] { return bubbleShows (CConfigMeasurement::windowTakenText); }));
    ASSERT_TRUE (typeIntoPrompt ("Fills"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return windows.hasWindow ("Fills"); }));
    auto* windowItem = findItem (view(), "Fills::");
    ASSERT_NE (windowItem, nullptr);
    EXPECT_TRUE (windowItem->isSelected());
    EXPECT_EQ (windows.getTabNames ("Fills").size(), 1) << "a new window has a tab of its own";
}

TEST_F (MeasurementConfigPage, SaveNeedsASelectionAndRefusesAStoredNameInOtherLetters)
{
    // Stores the name that "gig a" has to collide with further down.
    ASSERT_TRUE (ConfigStore::getInstance()->saveAs ("Gig A", false));
    view().clearSelectedItems();
    // A single click, not clickUntil(): nothing is expected to happen, and the wait below has to
    // run its full 800 ms to show it.
    driver->click (button ("Save"));
    EXPECT_EQ (waitForPrompt (800), nullptr) << "nothing selected: nothing to do";

    selectItem ("Vantor:Main:");
    auto* prompt = openPrompt ("Save");
    ASSERT_NE (prompt, nullptr);
    EXPECT_EQ (prompt->getName(), "New Configuration");
    ASSERT_TRUE (typeIntoPrompt ("gig a"));
    ASSERT_TRUE (runMessageLoopUntil ([] { return bubbleShows (CConfigMeasurement::configurationTakenText); }));
    ASSERT_TRUE (typeIntoPrompt ("Gig B"));
    ASSERT_TRUE (runMessageLoopUntil ([] { return ConfigStore::getInstance()->getStoredConfigNames().contains ("Gig B"); }));
}

TEST_F (MeasurementConfigPage, TheTableAndASettingsPageTakeTurnsAndTheArrowsWalkTheTree)
{
    // A double click in the table opens the measurement's page in place of the table.
    auto& list = page->getTable().getList();
    const int kickRow = 3;   // Mains TF, TF Avg, separator, Kick
    // Ties the row number to the tree data: if the rows change, the test stops here instead of
    // opening another measurement.
    ASSERT_EQ (page->getTable().getMeasurementIdForRow (kickRow), manager().findGroup ("Main")->getMeasurementIdForName ("Kick"));
    const auto cell = window->getLocalArea (&list, list.getCellPosition (ConfigMeasurementGroupTable::nameColumn, kickRow, true)).getCentre();
    // The loop ends as soon as a page is there, so no further double click lands on the page that
    // has replaced the table.
    for (int attempt = 0; attempt < 3 && page->getSettingsPage() == nullptr; ++attempt)
        if (driver->doubleClick (cell))
            runMessageLoopUntil ([&] { return page->getSettingsPage() != nullptr; }, 2000);
    ASSERT_NE (dynamic_cast<CConfigSpectrum*> (page->getSettingsPage()), nullptr);
    // Outlasts the delay after which a click on a name starts editing, so an edit left pending by
    // the double click would have shown by now.
    runMessageLoopFor (ConfigMeasurementGroupTable::editDelayMs + 200);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr) << "nothing left waiting for input";
    auto& ok = button ("OK");
    // getComponentAt() returns the topmost component at a point, so a settings page lying over the
    // button would be returned in its place.
    EXPECT_EQ (page->getComponentAt (ok.getBounds().getCentre()), &ok) << "the page covers \"OK\"";
    EXPECT_FALSE (page->getTable().isVisible());
    EXPECT_EQ (editor().getText(), "Kick");
    EXPECT_TRUE (findItem (view(), "Vantor:Main:Kick")->isSelected());
    runMessageLoopFor (100);
    driver->screenshot (artefacts, "measurementConfigSettingsPage");

    // The tab again: the table, and no page.
    selectItem ("Vantor:Side:");
    EXPECT_EQ (page->getSettingsPage(), nullptr);
    EXPECT_TRUE (page->getTable().isVisible());
    EXPECT_EQ (editor().getText(), "Side");

    // The arrows walk the tree's rows; the last row has no down arrow.
    selectItem ("Stage:Wedges:Wedge");
    // Starts as nulls, so the assertion after the loop notices a missing arrow. Index 0 is up, 1
    // is down.
    DirectionButton* arrows[2] {};
    for (auto* child : page->getChildren())
        if (auto* arrow = dynamic_cast<DirectionButton*> (child))
            arrows[arrow->getDirection() == DirectionButton::up ? 0 : 1] = arrow;
    ASSERT_TRUE (arrows[0] != nullptr && arrows[1] != nullptr);
    EXPECT_FALSE (arrows[1]->isEnabled()) << "Wedge is on the last row";
    ASSERT_TRUE (driver->clickUntil (*arrows[0], [&] { return findItem (view(), "Stage:Wedges:Wedge TF")->isSelected(); }));
    // "Wedge TF" is a transfer function and so gets the response page, where the spectrum "Kick"
    // got the spectrum page.
    EXPECT_NE (dynamic_cast<CConfigResponse*> (page->getSettingsPage()), nullptr) << "selecting with the arrow announces the item";
    EXPECT_TRUE (arrows[1]->isEnabled());
}
}
