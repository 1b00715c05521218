// The first-run guidance as a user meets it: the inputs and measurements alerts and the two
// "Select Config" prompts in real windows, clicked with xdotool, over the data manager with a
// scripted device; the application's side (the Configurator, restarting, clearing) is a fake
// that notes what it was asked and hands back the Configurator's result when the test says.

#include "DialogFixture.h"

#include "app/ConfigStore.h"
#include "data/CMeasurementLive.h"
#include "data/SourceRecord.h"
#include "ui/main/window/ConfigurationPrompt.h"
#include "ui/main/window/SelectConfigurationPrompt.h"
#include "ui/main/window/WorkflowController.h"

namespace vantor::test
{
namespace
{
// Stands in for the application: every request is noted by name in the order it came, and nothing
// else happens. Opening the Configurator only keeps the completion callback, so the Configurator
// counts as open until the test calls closeConfigurator() with a result. 0 stands for OK and 1 for
// the close button.
struct FakeApplication : ConfiguratorController
{
    void showMeasurementConfig (juce::ModalComponentManager::Callback* completion) override { open ("measurementConfig", completion); }
    void showIOConfig (juce::ModalComponentManager::Callback* completion) override          { open ("ioConfig", completion); }
    void promptRestoreDefaults() override      { calls.add ("restoreDefaults"); }
    void scheduleRestartInPlace() override     { calls.add ("restart"); }
    void storeConfiguration() override         { calls.add ("store"); }
    void scheduleClearConfiguration() override { calls.add ("clear"); }

    /** The Configurator the controller opened closes with that result. */
    void closeConfigurator (int result)
    {
        // The callback is moved out before it runs, so the member is free if the controller opens
        // the Configurator again from within it. Each opening can be answered once; a second call,
        // or one with nothing open, fails on the null check.
        auto completion = std::move (configurator);
        ASSERT_NE (completion, nullptr);
        completion->modalStateFinished (result);
    }

    void open (const char* page, juce::ModalComponentManager::Callback* completion)
    {
        calls.add (page);
        // Takes ownership of the callback. One still waiting from an earlier opening is deleted
        // without being called.
        configurator.reset (completion);
    }

    // Compared as a whole, so the tests check the order of the requests and that no others came.
    // It starts empty, as each test gets its own fixture.
    juce::StringArray calls;
    std::unique_ptr<juce::ModalComponentManager::Callback> configurator;
};

// Starts each test with one four-channel device, two empty tabs and a controller that has not been
// started. A test picks its entry by calling start(), check() or one of the show functions, then
// answers the real windows and reads the outcome from the fake application's calls, the alerts
// noted by the look and feel, and the store.
class WorkflowTest : public ConfigDialogTest
{
protected:
    void SetUp() override
    {
        ConfigDialogTest::SetUp();
        if (IsSkipped())
            return;
        scan ({ deviceWithInputs ("Quad", 4) });
        manager().init();
        // A new device's source is off until the user switches it on in "I-O Config".
        quad().setIgnored (false);
        // "A" is made before "B" and so is the first tab, the one in which the measurements alert
        // creates its spectra.
        ASSERT_NE (manager().createGroup ("Vantor", "A", {}), nullptr);
        ASSERT_NE (manager().createGroup ("Vantor", "B", {}), nullptr);
        controller = std::make_unique<WorkflowController> (application);
    }

    void TearDown() override
    {
        // Ends the controller while the base class still has everything set up. It does nothing
        // where a test has already reset it or SetUp() left early.
        controller.reset();
        ConfigDialogTest::TearDown();
    }

    // Looked up again on each call instead of keeping a pointer. It needs the scan from SetUp(),
    // as the result is dereferenced at once.
    SourceRecord& quad() { return *manager().findSourceByName ("Quad"); }

    void ignoreChannels (const juce::StringArray& channels)
    {
        // Sets every channel one way or the other, so a call replaces the selection before it.
        // With { "In 2" }, channels 1, 3 and 4 are selected whatever was ignored earlier.
        for (const auto& channel : quad().getChannelNames())
            quad().setChannelIgnored (channel, channels.contains (channel));
    }

    /** The alert in front once it shows; null after 5 s. */
    juce::AlertWindow* waitForAlert()
    {
        juce::AlertWindow* alert = nullptr;
        // The alert is searched for again on each pass, as it may not exist yet. It must also have
        // its native window, since the clicks come from outside the program and need something on
        // the screen to hit.
        runMessageLoopUntil ([&] {
            alert = findAlertWindow();
            return alert != nullptr && alert->isShowing() && alert->getPeer() != nullptr;
        });
        return alert;
    }

    /** Clicks the alert's button of that text until the alert goes. */
    bool clickAlertButton (const juce::String& text)
    {
        // Turns null when the alert is deleted, which is how the click below knows that it was
        // taken.
        juce::Component::SafePointer<juce::AlertWindow> alert (waitForAlert());
        if (alert == nullptr)
            return false;
        juce::Button* button = nullptr;
        // The text has to match exactly, and only direct children are searched. A text that no
        // button carries gives false instead of a click in the wrong place.
        for (auto* child : alert->getChildren())
            if (auto* candidate = dynamic_cast<juce::Button*> (child); candidate != nullptr && candidate->getButtonText() == text)
                button = candidate;
        if (button == nullptr)
            return false;
        return drive (*alert).clickUntil (*button, [&] { return alert == nullptr; });
    }

    /** "name: channel" of the tab's members in member order. */
    juce::StringArray spectra (const juce::String& tab)
    {
        juce::StringArray result;
        auto& list = manager().findGroupByName (tab)->getMeasurementList();
        // The list ends at the first index that gives null. Members that are not live measurements
        // are passed over.
        for (int i = 0; auto* member = list.getMeasurement (i); ++i)
            if (auto* live = dynamic_cast<CMeasurementLive*> (member))
                result.add (live->getName() + ": " + live->getMeasurementChannelName());
        return result;
    }

    int shownAlerts (const juce::String& message) const
    {
        int count = 0;
        // The bars on both sides make this a match of the whole message and not of a part of a
        // longer one. Alerts already answered stay in the list, so the counts grow over a test.
        for (const auto& alert : lookAndFeel.alerts)
            count += alert.contains ("|" + message + "|") ? 1 : 0;
        return count;
    }

    // Declared before the controller, which is given this object: members are destroyed in reverse
    // order, so the controller goes first.
    FakeApplication application;
    std::unique_ptr<WorkflowController> controller;
};

TEST_F (WorkflowTest, WithoutASelectedInputTheAlertLeadsToIOConfigUntilOneIsThere)
{
    // With every channel ignored there is no input, and this is checked before the missing
    // measurements.
    ignoreChannels (quad().getChannelNames());
    controller->start();
    ASSERT_TRUE (answerAlertWithReturn());
    EXPECT_EQ (shownAlerts (WorkflowController::noMeasurementsText), 1);
    EXPECT_EQ (application.calls, juce::StringArray ("ioConfig"));

    // Closed with its close button: nothing more; with OK and still nothing selected: again.
    application.closeConfigurator (1);
    // Gives a further alert time to appear; without running the message loop, finding none would
    // prove nothing.
    runMessageLoopFor (100);
    EXPECT_EQ (findAlertWindow(), nullptr);
    // Opens the Configurator without an alert, so that there is a callback for the OK result to
    // answer.
    controller->showIOConfig();
    application.closeConfigurator (0);
    // Return also opens "I-O Config" once more, and that is the opening which the last
    // closeConfigurator() below answers.
    ASSERT_TRUE (answerAlertWithReturn());
    EXPECT_EQ (shownAlerts (WorkflowController::noMeasurementsText), 2);

    // A channel selected, still no measurement: the measurements alert follows.
    ignoreChannels ({ "In 1", "In 3", "In 4" });
    // Only "In 2" is selected now, so the input check passes and the controller goes on to the
    // next one.
    application.closeConfigurator (0);
    ASSERT_NE (waitForAlert(), nullptr);
    EXPECT_EQ (shownAlerts (WorkflowController::noSpectraText), 1);
}

TEST_F (WorkflowTest, TheMeasurementsAlertMakesOneSpectrumPerSelectedChannelInTheFirstTab)
{
    ignoreChannels ({ "In 2" });
    controller->start();
    ASSERT_TRUE (clickAlertButton (WorkflowController::createSpectraButton));
    // One spectrum for each selected channel, named after it and in channel order; the ignored "In
    // 2" gets none.
    EXPECT_EQ (spectra ("A"), juce::StringArray ({ "In 1: In 1", "In 3: In 3", "In 4: In 4" }));
    EXPECT_TRUE (spectra ("B").isEmpty());
    runMessageLoopFor (100);
    EXPECT_EQ (findAlertWindow(), nullptr) << "nothing further";
    // The spectra are made without asking the application for anything, not even to open the
    // Configurator.
    EXPECT_TRUE (application.calls.isEmpty());
}

TEST_F (WorkflowTest, GoingToMeasurementConfigAsksAgainWhileThereIsStillNoMeasurement)
{
    // All four channels are still selected here, so the first alert to come is the one about
    // measurements.
    controller->start();
    ASSERT_TRUE (clickAlertButton (WorkflowController::measurementConfigButton));
    EXPECT_EQ (application.calls, juce::StringArray ("measurementConfig"));
    application.closeConfigurator (0);
    // The second click matters for more than the alert: it opens the Configurator again, and the
    // result given further down needs that opening.
    ASSERT_TRUE (clickAlertButton (WorkflowController::measurementConfigButton));

    // Made in the second tab, which shows that a measurement in any tab is enough and not just one
    // in the first.
    ASSERT_TRUE (manager().createMeasurement ("B", CMeasurement::spectrum, 4096, "Kick", "Quad", "In 1", {}, {}));
    application.closeConfigurator (0);
    runMessageLoopFor (100);
    EXPECT_EQ (findAlertWindow(), nullptr);
    // Still the two alerts answered above; the second OK added none.
    EXPECT_EQ (shownAlerts (WorkflowController::noSpectraText), 2);
}

TEST_F (WorkflowTest, TheConfigurationPromptShowsItsChoicesAndOnlyContinuingCanBeRemembered)
{
    // One measurement and the selected inputs satisfy both earlier checks, so start() goes
    // straight to the prompt.
    ASSERT_TRUE (manager().createMeasurement ("A", CMeasurement::spectrum, 4096, "Kick", "Quad", "In 1", {}, {}));
    controller->start();
    auto* prompt = waitForFront<ConfigurationPrompt>();
    ASSERT_NE (prompt, nullptr);
    EXPECT_EQ (prompt->getBounds().getWidth(), 550);
    EXPECT_EQ (prompt->getBounds().getHeight(), 245);
    // The prompt has no title bar from the window manager; the one it is dragged by is part of its
    // own area.
    EXPECT_FALSE (prompt->getPeer()->getStyleFlags() & juce::ComponentPeer::windowHasTitleBar);

    // Finds radio choices, the tick box and "OK" alike, as they are all buttons among the direct
    // children.
    auto find = [&] (const juce::String& text) -> juce::Button*
    {
        for (auto* child : prompt->getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
                return button;
        return nullptr;
    };
    struct Place { const char* text; juce::Point<int> topLeft; };
    // Positions are relative to the prompt's top left corner, not to the screen.
    const Place places[] {
        { "Continue with the current configuration", { 10, 75 } },
        { "Create a new configuration", { 10, 115 } },
        { "Select a previous configuration", { 10, 155 } },
        { "Do not show me this again.", { 40, 195 } },
        { "OK", { 495, 215 } },
    };
    for (const auto& place : places)
    {
        auto* button = find (place.text);
        ASSERT_NE (button, nullptr) << place.text;
        EXPECT_EQ (button->getPosition(), place.topLeft) << place.text;
    }
    auto& box = prompt->getDontAskAgainBox();
    EXPECT_TRUE (find ("Continue with the current configuration")->getToggleState());

    auto& driver = drive (*prompt);
    ASSERT_TRUE (driver.clickUntil (box, [&] { return box.getToggleState(); }));
    driver.screenshot (artefacts, "configurationPrompt");
    // The box was ticked just before, so this shows that choosing something other than continuing
    // clears it as well as disabling it. A tick left behind could otherwise be remembered for a
    // choice that cannot be.
    ASSERT_TRUE (driver.clickUntil (*find ("Create a new configuration"), [&] { return ! box.isEnabled(); }));
    EXPECT_FALSE (box.getToggleState());
    ASSERT_TRUE (driver.clickUntil (*find ("Continue with the current configuration"), [&] { return box.isEnabled(); }));
    EXPECT_FALSE (box.getToggleState()) << "enabled again, not ticked again";

    // Ticked once more, because going through the other choice cleared it and OK has to find it
    // set.
    ASSERT_TRUE (driver.clickUntil (box, [&] { return box.getToggleState(); }));
    // The prompt is deleted when it closes, so the end of the click is read from this pointer and
    // not from the prompt.
    juce::Component::SafePointer<ConfigurationPrompt> alive (prompt);
    ASSERT_TRUE (driver.clickUntil (*find ("OK"), [&] { return alive == nullptr; }));
    EXPECT_TRUE (WorkflowController::isDontPromptAgain());
    juce::String stored;
    // Reads the stored text as well, since isDontPromptAgain() alone would not show in which form
    // the answer is kept.
    store().getValue ({ WorkflowController::sectionName }, WorkflowController::dontPromptAgainKey, stored, {});
    EXPECT_EQ (stored, "1");
    EXPECT_TRUE (application.calls.isEmpty());

    // Remembered: the next check asks nothing.
    controller->check();
    runMessageLoopFor (100);
    // Nothing modal at all may be open, which rules out the alerts along with the prompt.
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
}

TEST_F (WorkflowTest, ANewConfigurationIsClearedThenSetUpOnIOConfig)
{
    // Called directly, the prompt appears although there is no measurement yet; the checks in
    // start() are not involved.
    controller->showConfigurationPrompt();
    auto* prompt = waitForFront<ConfigurationPrompt>();
    ASSERT_NE (prompt, nullptr);
    auto& driver = drive (*prompt);
    juce::Button* create = nullptr;
    for (auto* child : prompt->getChildren())
        if (auto* button = dynamic_cast<juce::ToggleButton*> (child); button != nullptr && button->getButtonText() == "Create a new configuration")
            create = button;
    ASSERT_TRUE (driver.clickUntil (*create, [&] { return create->getToggleState(); }));
    // Return answers the prompt as its "OK" button does, with the choice just clicked.
    ASSERT_TRUE (driver.key ("Return"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return application.calls.size() == 2; }));
    // The order counts: the old configuration is cleared before "I-O Config" opens. Waiting for
    // both calls first keeps the comparison from seeing only one of them.
    EXPECT_EQ (application.calls, juce::StringArray ("clear", "ioConfig"));
    EXPECT_FALSE (WorkflowController::isDontPromptAgain());
}

TEST_F (WorkflowTest, TheSelectionNeverOffersTheCurrentConfigurationAndLoadsTheChosenOne)
{
    ASSERT_TRUE (store().saveAs ("Stage A", false));
    ASSERT_TRUE (store().saveAs ("Stage B", false));
    // Asked after both saves, so the test does not depend on whether saving under a new name
    // changes the current configuration.
    const auto current = store().getCurrentConfigName();
    const auto offered = WorkflowController::getSelectableConfigurations();
    EXPECT_FALSE (offered.contains (current));
    auto all = store().getStoredConfigNames();
    all.removeString (current);
    // Compared with the store's own list less the current name, which also checks that no other
    // one is missing and that the order is the store's.
    EXPECT_EQ (offered, all);

    controller->showSelectConfigurationPrompt();
    auto* prompt = waitForFront<SelectConfigurationPrompt>();
    ASSERT_NE (prompt, nullptr);
    // The first row is selected from the start, so OK can be used without touching the list.
    EXPECT_EQ (prompt->getList().getSelectedRow(), 0);
    EXPECT_TRUE (prompt->getOkButton().isEnabled());
    drive (*prompt).screenshot (artefacts, "selectConfigurationPrompt");
    juce::Component::SafePointer<SelectConfigurationPrompt> alive (prompt);
    ASSERT_TRUE (drive (*prompt).clickUntil (prompt->getOkButton(), [&] { return alive == nullptr; }));
    EXPECT_EQ (application.calls, juce::StringArray ("restart"));

    // The chosen file is gone by the time OK is pressed: the user is told, nothing restarts.
    controller->showSelectConfigurationPrompt();
    prompt = waitForFront<SelectConfigurationPrompt>();
    ASSERT_NE (prompt, nullptr);
    // Deleted while the prompt is open, so its list still offers names whose files are gone. This
    // reaches the failure at loading, which an earlier deletion would turn into an empty list.
    for (const auto& name : WorkflowController::getSelectableConfigurations())
        ASSERT_TRUE (store().deleteConfig (name));
    // Pointed at the second prompt; it had become null when the first one closed.
    alive = prompt;
    ASSERT_TRUE (drive (*prompt).clickUntil (prompt->getOkButton(), [&] { return alive == nullptr; }));
    ASSERT_TRUE (answerAlertWithReturn());
    EXPECT_TRUE (alerted ("ConfigLoadFail"));
    // The one restart is from the first half of the test. A failed load must not add another.
    EXPECT_EQ (application.calls, juce::StringArray ("restart"));
}

TEST_F (WorkflowTest, WithNothingStoredOKStaysOffAndBackReturnsToTheChoices)
{
    controller->showSelectConfigurationPrompt();
    auto* prompt = waitForFront<SelectConfigurationPrompt>();
    ASSERT_NE (prompt, nullptr);
    // This test saves no configuration, so once the current one is left out there is nothing to
    // offer.
    EXPECT_EQ (prompt->getList().getModel()->getNumRows(), 0);
    EXPECT_FALSE (prompt->getOkButton().isEnabled());
    juce::Button* back = nullptr;
    for (auto* child : prompt->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == "Back")
            back = button;
    ASSERT_NE (back, nullptr);
    juce::Component::SafePointer<SelectConfigurationPrompt> alive (prompt);
    ASSERT_TRUE (drive (*prompt).clickUntil (*back, [&] { return alive == nullptr; }));
    // Back closes this prompt first and then opens the other, which is why the test waits for it.
    EXPECT_NE (waitForFront<ConfigurationPrompt>(), nullptr);
}

TEST_F (WorkflowTest, ThePromptMovesWithADragOnItsTitleBarOnly)
{
    controller->showConfigurationPrompt();
    auto* prompt = waitForFront<ConfigurationPrompt>();
    ASSERT_NE (prompt, nullptr);
    auto& driver = drive (*prompt);
    // Pressed, then moved twice by (30, 20), each step taken by the program before the next, as
    // a hand moves.
    const auto drag = [&] (juce::Point<int> from)
    {
        const auto id = driver.getWindowId();
        // Holds the screen position the pointer should have reached. It is moved on before each
        // step, and pointerSeen reads it by reference, so it waits for the new place.
        auto pointer = prompt->getScreenPosition() + from;
        const auto pointerSeen = [&] { return runMessageLoopUntil ([&] { return juce::Desktop::getMousePosition() == pointer; }, 3000); };
        if (! XDriver::xdotool ({ "mousemove", "--window", id, juce::String (from.x), juce::String (from.y), "mousedown", "1" })
            || ! pointerSeen())
            return false;
        for (int step = 0; step < 2; ++step)
        {
            // Two steps of (30, 20) add up to the (60, 40) expected of the prompt.
            pointer += { 30, 20 };
            if (! XDriver::xdotool ({ "mousemove_relative", "--", "30", "20" }) || ! pointerSeen())
                return false;
        }
        return XDriver::xdotool ({ "mouseup", "1" });
    };
    const auto start = prompt->getScreenPosition();
    // 12 pixels below the top edge is within the title bar.
    ASSERT_TRUE (drag ({ 200, 12 }));
    // The window follows the pointer through messages, so its final position is waited for and not
    // read at once.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return prompt->getScreenPosition() == start + juce::Point<int> (60, 40); }))
        << prompt->getScreenPosition().toString();

    // Below the bar the prompt stays where it is.
    const auto moved = prompt->getScreenPosition();
    // A height of 60 is below the bar but above the first choice at 75, so the press lands on
    // neither.
    ASSERT_TRUE (drag ({ 300, 60 }));
    EXPECT_EQ (prompt->getScreenPosition(), moved);
}

TEST_F (WorkflowTest, AnAnswerAfterTheControllerWentIsIgnored)
{
    controller->showConfigurationPrompt();
    auto* prompt = waitForFront<ConfigurationPrompt>();
    ASSERT_NE (prompt, nullptr);
    auto& box = prompt->getDontAskAgainBox();
    auto& driver = drive (*prompt);
    // The tick gives the answer something to leave behind: were it still handled, the setting
    // would be stored.
    ASSERT_TRUE (driver.clickUntil (box, [&] { return box.getToggleState(); }));
    // The prompt stays open without its controller, and closing it has to work all the same.
    controller.reset();
    juce::Component::SafePointer<ConfigurationPrompt> alive (prompt);
    ASSERT_TRUE (driver.key ("Return"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return alive == nullptr; }));
    // The prompt's answer may be delivered after it has gone, so the loop runs a little longer
    // before the store is checked.
    runMessageLoopFor (50);
    EXPECT_FALSE (WorkflowController::isDontPromptAgain());
}
}
}
