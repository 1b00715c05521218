// The generator block in a real top-level window on the test display, driven with xdotool:
// level steps, repeats and typing, the compact arrangement, the start-failure question, the
// cancelled file choice, and refreshes from other threads that never block.

#include "TestSupport.h"
#include "XDriver.h"

#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"
#include "audio/CDAMgr.h"
#include "audio/DeviceDestinations.h"
#include "audio/GlobalSignalGeneratorModel.h"
#include "ui/controlbar/CSignalGeneratorCtrl.h"
#include "ui/widgets/OpenFileChooser.h"

#include <future>
#include <thread>

using namespace vantor::test;

namespace
{
namespace Keys = ConfigKeys::SignalGenerator;

/** A generator that runs only when allowed, at a level in dB. */
class FakeGeneratorModel : public ISignalGeneratorModel
{
public:
    int getProperty (const juce::var&, juce::var&) override { return noSuchProperty; }
    int setProperty (const juce::var&, const juce::var&) override { return noSuchProperty; }
    bool isRunning() override { return running; }
    // A refused start still notifies, so the block gets to see that the generator is not running.
    void turnOn() override { running = canStart; notifyListeners(); }
    void turnOff() override { running = false; notifyListeners(); }
    juce::String getName() override { return kindName; }
    float getLevel() override { return level; }
    // Counts and notifies even when the level stays the same, which lets a test wait for a step
    // that is held at an end of the range.
    void setLevel (float decibels) override { level = decibels; ++levelsSet; notifyListeners(); }
    bool isCompact() override { return compact; }
    void setCompact (bool shouldBeCompact) override { changeValue (compact, shouldBeCompact); }

    bool running = false, canStart = true, compact = false;
    juce::String kindName { "Pink Noise" };
    float level = -20.0f;
    int levelsSet = 0;
};

class RequestRecorder : public ConfigurableComponent::Listener
{
public:
    void configurationRequested (ConfigurableComponent*, const juce::StringPairArray& properties) override
    {
        requests.add (properties);
    }
    juce::Array<juce::StringPairArray> requests;
};

// Looks at direct children alone and compares the text on the button, not its component name.
// Gives null when there is none.
juce::Button* findButtonWithText (juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
            return button;
    return nullptr;
}

// Fixture that puts the block into a bare component with a window of its own. Tests attach either
// the fake model, whose fields they set directly, or the real engine without outputs, then act
// through the driver and run the message loop until the result shows.
class GeneratorBlock : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! canDriveDisplay())
            GTEST_SKIP() << "needs the display and xdotool that scripts/test.sh provides";

        window.setLookAndFeel (&lookAndFeel);
        window.setName ("Generator block");
        window.setSize (200, 100);
        window.addAndMakeVisible (block);
        block.addListener (&requests);
        window.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        window.setVisible (true);
        // Created last, when the window is on the desktop and visible.
        driver = std::make_unique<XDriver> (window);
    }

    // Also runs after the skip in SetUp, so each step has to cope with a window that was never
    // shown.
    void TearDown() override
    {
        OpenFileChooser::setChooser ({});
        // The block holds a plain pointer to the model, so it lets go before the real model is
        // destroyed on the next line.
        block.setModel (nullptr);
        realModel.reset();
        window.removeFromDesktop();
        window.setLookAndFeel (nullptr);
        if (auto* alert = findAlertWindow())
            alert->exitModalState (0);
        // Lets the dismissed alert finish closing before the engine and the settings are deleted.
        runMessageLoopFor (50);
        // The engine goes first, then the devices it works on, and the factory is restored last so
        // that the next test finds the usual device types.
        SignalGeneratorEngine::deleteInstance();
        CDAMgr::closeAll();
        CDAMgr::setDeviceTypeFactory ({});
        ConfigStore::deleteInstance();
    }

    /** The block on the fake model, shown. */
    void attachFake (float level)
    {
        // Written to the field directly, so neither `levelsSet` nor a notification is triggered.
        // Attaching the model is what brings the level into the block.
        fake.level = level;
        block.setModel (&fake);
    }

    /** The application's engine over a device manager with no devices at all, and its model. */
    void attachRealModelWithoutOutputs()
    {
        // The factory adds no device type, so the scan on the next line finds nothing. It must be
        // set before that scan.
        CDAMgr::setDeviceTypeFactory ([] (juce::OwnedArray<juce::AudioIODeviceType>&) {});
        CDAMgr::getInstance()->scanDevices();
        auto* engine = SignalGeneratorEngine::getInstance();
        engine->setDataManager (std::make_unique<DeviceDestinations>());
        engine->loadFromSettings();
        realModel = GlobalSignalGeneratorModel::create();
        // The fixture keeps ownership of the model, and the block merely points to it.
        block.setModel (realModel.get());
    }

    /** Clicks the level, types the text and presses Return. */
    void typeLevel (const juce::String& text)
    {
        ASSERT_TRUE (driver->focus());
        ASSERT_TRUE (driver->click (block.getLevelLabel()));
        // The label opens its editor through the message loop. Typing before that would lose the
        // first characters.
        ASSERT_TRUE (runMessageLoopUntil ([&] { return block.getLevelLabel().isBeingEdited(); }));
        ASSERT_TRUE (driver->key ("ctrl+a"));
        ASSERT_TRUE (driver->type (text));
        ASSERT_TRUE (driver->key ("Return"));
        // The end of the editing shows that Return was handled, so callers can check the level
        // right away.
        ASSERT_TRUE (runMessageLoopUntil ([&] { return ! block.getLevelLabel().isBeingEdited(); }));
    }

    juce::String shownLevel() { return block.getLevelLabel().getText(); }

    ScopedFreshHome home;
    RecordingLookAndFeel lookAndFeel;
    juce::Component window;
    CSignalGeneratorCtrl block { "Signal Generator" };
    RequestRecorder requests;
    FakeGeneratorModel fake;
    std::unique_ptr<GlobalSignalGeneratorModel> realModel;
    std::unique_ptr<XDriver> driver;
};
}

TEST_F (GeneratorBlock, WithoutAModelTheLevelReadsTheFloorOfAZeroGain)
{
    // This lies below the -99 dB where the steps and typed levels stop, so it cannot be mistaken
    // for a level set by hand.
    EXPECT_EQ (shownLevel(), "-138 dB");
    EXPECT_EQ (block.getBounds(), juce::Rectangle<int> (0, 0, 186, 90));
    EXPECT_EQ (block.getOnButton().getBounds(), juce::Rectangle<int> (115, 41, 60, 19));
    EXPECT_EQ (block.getTypeCombo().getBounds(), juce::Rectangle<int> (5, 40, 100, 20));
    EXPECT_EQ (block.getLevelLabel().getBounds(), juce::Rectangle<int> (5, 66, 100, 16));
    EXPECT_EQ (block.getDownButton().getBounds(), juce::Rectangle<int> (115, 64, 30, 19));
    EXPECT_EQ (block.getUpButton().getBounds(), juce::Rectangle<int> (145, 64, 30, 19));
    EXPECT_EQ (block.getOptionsButton().getBounds(), juce::Rectangle<int> (5, 5, 172, 19));
    juce::StringArray items;
    // Text and id are checked together because the ids count down from 5 while the positions count
    // up from 0.
    for (int i = 0; i < block.getTypeCombo().getNumItems(); ++i)
        items.add (block.getTypeCombo().getItemText (i) + "=" + juce::String (block.getTypeCombo().getItemId (i)));
    EXPECT_EQ (items.joinIntoString (","), "Pink Noise=5,Pink Sweep=4,Dual Sine=3,Sine=2,File=1");
    driver->screenshot (juce::File (VANTOR_ARTEFACT_DIR), "BlockWithoutModel");
}

TEST_F (GeneratorBlock, StepsStopAtTheEndsOfTheRange)
{
    struct Case { float start; const char* button; const char* shown; };
    for (const auto& c : { Case { 0.0f, "+", "0 dB" }, Case { -99.0f, "-", "-99 dB" }, Case { -20.0f, "+", "-19 dB" } })
    {
        SCOPED_TRACE (c.shown);
        attachFake (c.start);
        // The same fake is attached on every pass, so the test waits for the new start level
        // before clicking. Otherwise the step could be judged against the previous one.
        ASSERT_TRUE (runMessageLoopUntil ([&] { return shownLevel() == CSignalGeneratorCtrl::levelText ((int) c.start); }));
        ASSERT_TRUE (driver->click (juce::String (c.button) == "+" ? block.getUpButton() : block.getDownButton()));
        // At either end the level does not change, so the number of calls is the one sign that the
        // click has arrived.
        ASSERT_TRUE (runMessageLoopUntil ([&] { return fake.levelsSet > 0; }));
        EXPECT_EQ (shownLevel(), c.shown);
        EXPECT_EQ (CSignalGeneratorCtrl::levelText ((int) fake.level), c.shown);
        fake.levelsSet = 0;
    }
}

TEST_F (GeneratorBlock, HoldingPlusRepeatsAfter300MsThenEvery200Ms)
{
    attachFake (-20.0f);
    // The driver presses at a point in window coordinates, so the button's centre is converted
    // from its own.
    ASSERT_TRUE (driver->press (window.getLocalPoint (&block.getUpButton(), block.getUpButton().getLocalBounds().getCentre()), 1000));
    runMessageLoopFor (100);
    // Repeats at 300, 500, 700 and 900 ms, and the click itself at the release.
    EXPECT_NEAR (block.getLevel(), -15, 1);
    // Four repeats and the click make five steps, -20 + 5 = -15. One step either way allows for a
    // timer that fires early or late.
    EXPECT_NEAR (fake.level, -15.0f, 1.0f);
}

TEST_F (GeneratorBlock, TypedLevelsAreHeldWithinTheRange)
{
    attachFake (-20.0f);
    struct Case { const char* typed; const char* shown; float level; };
    // Text without a number counts as 0, which is the top of the range and not a refusal: "x"
    // replaces the -33 typed before it.
    for (const auto& c : { Case { "-150", "-99 dB", -99.0f }, Case { "5", "0 dB", 0.0f }, Case { "-33", "-33 dB", -33.0f },
                           Case { "x", "0 dB", 0.0f } })
    {
        SCOPED_TRACE (c.typed);
        typeLevel (c.typed);
        EXPECT_EQ (shownLevel(), c.shown);
        EXPECT_EQ (fake.level, c.level);
    }
}

TEST_F (GeneratorBlock, TheCompactBlockShowsTheKindOnItsOnButton)
{
    // Set before the model is attached, so the block has to take its arrangement from the model at
    // that moment.
    fake.compact = true;
    fake.kindName = "Pink Noise";
    attachFake (-12.0f);
    EXPECT_TRUE (block.isCompact());
    EXPECT_EQ (block.getBounds(), juce::Rectangle<int> (0, 0, 186, 29));
    EXPECT_EQ (block.getOnButton().getButtonText(), "Pink Noise");
    EXPECT_EQ (block.getOnButton().getBounds(), juce::Rectangle<int> (5, 6, 80, 19));
    EXPECT_EQ (block.getLevelLabel().getBounds(), juce::Rectangle<int> (90, 7, 50, 16));
    EXPECT_EQ (block.getDownButton().getBounds(), juce::Rectangle<int> (145, 5, 18, 19));
    EXPECT_EQ (block.getUpButton().getBounds(), juce::Rectangle<int> (163, 5, 18, 19));
    // The list and the options button leave the component tree in the compact form instead of
    // being hidden, so their parent is null.
    EXPECT_EQ (block.getTypeCombo().getParentComponent(), nullptr);
    EXPECT_EQ (block.getOptionsButton().getParentComponent(), nullptr);
    EXPECT_EQ (shownLevel(), "-12 dB");

    // A click on the compact level asks for the generator's page; its label takes no typing.
    ASSERT_TRUE (driver->click (block.getLevelLabel()));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return requests.requests.size() == 1; }));
    EXPECT_EQ (requests.requests[0]["signalGenerator"], "");
    // Needed besides the line above, because looking up a missing key gives an empty string too.
    EXPECT_TRUE (requests.requests[0].containsKey ("signalGenerator"));
    EXPECT_FALSE (block.getLevelLabel().isBeingEdited());
    driver->screenshot (juce::File (VANTOR_ARTEFACT_DIR), "BlockCompact");

    // Back to full size: "On" again and the kind in the list.
    fake.setCompact (false);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! block.isCompact(); }));
    EXPECT_EQ (block.getOnButton().getButtonText(), "On");
    EXPECT_EQ (block.getTypeCombo().getText(), "Pink Noise");
    // This name is not among the five items of the list, so the selection stays where it was.
    fake.kindName = "Pink SMPTE";
    // The field was set directly, which tells nobody, so the test notifies by hand.
    fake.notifyListeners();
    // Nothing is expected to change, so there is no condition to poll and the loop runs for a
    // fixed time.
    runMessageLoopFor (50);
    EXPECT_EQ (block.getTypeCombo().getText(), "Pink Noise");
}

TEST_F (GeneratorBlock, AGeneratorThatDoesNotStartAsksToConfigureIt)
{
    // Without any device the engine cannot start, which brings up the question.
    attachRealModelWithoutOutputs();
    ASSERT_TRUE (driver->click (block.getOnButton()));
    ASSERT_TRUE (runMessageLoopUntil ([] { return findAlertWindow() != nullptr; }));
    EXPECT_FALSE (block.getOnButton().getToggleState());
    EXPECT_FALSE (SignalGeneratorEngine::getInstance()->isRunning());

    auto* alert = findAlertWindow();
    ASSERT_EQ (lookAndFeel.alerts.size(), 1);
    EXPECT_EQ (lookAndFeel.alerts[0], "Vantor v8|" + CSignalGeneratorCtrl::startFailureQuestion + "|"
                                      + juce::String ((int) juce::MessageBoxIconType::QuestionIcon));
    auto* configure = findButtonWithText (*alert, "Configure");
    ASSERT_NE (configure, nullptr);
    EXPECT_NE (findButtonWithText (*alert, "Cancel"), nullptr);
    // The alert is a window of its own, so it needs a driver of its own.
    XDriver alertDriver (*alert);
    alertDriver.screenshot (juce::File (VANTOR_ARTEFACT_DIR), "StartFailureQuestion");
    ASSERT_TRUE (alertDriver.click (*configure));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return requests.requests.size() == 1; }));
    EXPECT_TRUE (requests.requests[0].containsKey ("signalGenerator"));
    EXPECT_EQ (requests.requests[0].size(), 1);
    EXPECT_TRUE (runMessageLoopUntil ([] { return findAlertWindow() == nullptr; }));

    // With configure requests off the start fails without a question, and the list and the
    // options ignore clicks.
    block.setNotificationsEnabled (false);
    ASSERT_TRUE (driver->click (block.getOnButton()));
    // Gives a wrongly raised question time to appear before its absence is checked.
    runMessageLoopFor (300);
    EXPECT_EQ (findAlertWindow(), nullptr);
    EXPECT_FALSE (block.getOnButton().getToggleState());
    ASSERT_TRUE (driver->click (block.getOptionsButton()));
    runMessageLoopFor (100);
    // The single request is the one from "Configure" above, so the click on the options added
    // none.
    EXPECT_EQ (requests.requests.size(), 1);
    // Both start as true, so the check below holds only if the call writes false.
    bool clicks = true, childClicks = true;
    block.getTypeCombo().getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_EQ (lookAndFeel.alerts.size(), 1);
}

TEST_F (GeneratorBlock, FileWithNoStoredFileAndTheChooserCancelledKeepsTheStoredKind)
{
    // Without an output the engine holds no kind yet, so the list shows none.
    attachRealModelWithoutOutputs();
    juce::StringArray asked;
    OpenFileChooser::setChooser ([&] (const juce::String& title, const juce::File& start, const juce::String& patterns,
                                      OpenFileChooser::OnChosen onChosen)
    {
        // The trailing "1" says that the chooser was asked to start in the home directory, which
        // happens when no file is stored.
        asked.add (title + "|" + patterns + "|" + juce::String ((int) (start == juce::File::getSpecialLocation (juce::File::userHomeDirectory))));
        // An empty file is how a cancelled choice is reported.
        onChosen ({});
    });

    // The list opens; Up goes to its last item, "File", and Return takes it.
    ASSERT_TRUE (driver->focus());
    ASSERT_TRUE (driver->click (block.getTypeCombo()));
    ASSERT_TRUE (runMessageLoopUntil ([] { return isTopModalShowing(); }));
    ASSERT_TRUE (driver->key ("Up"));
    ASSERT_TRUE (driver->key ("Return"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return asked.size() == 1; }));

    EXPECT_EQ (asked[0], "Load File|*.wav;*.aiff;*.aif|1");
    EXPECT_EQ (block.getTypeCombo().getText(), "Pink Noise");
    juce::String type, file;
    // The cancelled choice must write neither the kind nor a file name to the settings.
    EXPECT_FALSE (ConfigStore::getInstance()->getValue ({ Keys::section }, Keys::type, type, {}));
    EXPECT_FALSE (ConfigStore::getInstance()->getValue ({ Keys::section }, Keys::file, file, {}));
}

TEST_F (GeneratorBlock, ALevelSetOnAnotherThreadShowsWithoutBlockingAnyThread)
{
    attachRealModelWithoutOutputs();
    auto* engine = SignalGeneratorEngine::getInstance();
    // Waits for the engine's initial level, so the later change to -20 dB cannot be confused with
    // the first refresh.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return shownLevel() == "-48 dB"; }));

    // The engine takes a linear gain: 20 log10 (0.1) = -20 dB.
    std::thread setter ([engine] { engine->setLevel (0.1f); });
    // The message loop stands still during the join, so setLevel must return without waiting for
    // the message thread.
    setter.join();
    EXPECT_TRUE (runMessageLoopUntil ([&] { return shownLevel() == "-20 dB"; }, 100));

    // A notification from another thread while the message thread waits for that thread: a
    // block that took the message-manager lock here would never return.
    auto notified = std::async (std::launch::async, [&] { realModel->notifyListeners(); });
    // The message loop does not run during this wait, so the notification has to finish without
    // its help.
    EXPECT_EQ (notified.wait_for (std::chrono::seconds (5)), std::future_status::ready);
}
