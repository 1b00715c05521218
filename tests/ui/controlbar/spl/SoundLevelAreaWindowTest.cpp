// The SPL and clock area in a real top-level window, driven with real X input: an input
// chosen in its list, the level drawn in its alarm colour, a left click asking for
// "SPL Config...", the right-click menu switching to the clock.
#include "SoundLevelAreaFixture.h"
#include "GraphTestWindow.h"
#include "XDriver.h"
#include "XScreen.h"

#include "app/ApplicationCommands.h"
#include "app/CLookAndFeel.h"
#include "app/ColorSchemeController.h"

namespace vantor::test
{
namespace
{
/** Counts "SPL Config..." (8998) as the application would perform it. */
class SplConfigTarget : public juce::ApplicationCommandTarget
{
public:
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>& ids) override { ids.add (CSoundLevelMeter::splConfigCommand); }
    void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        info.setInfo ("SPL Config...", "SPL Config...", "Options", 0);
    }
    // Counts and reports the command as handled. With no next target the search for a performer
    // ends here, so a click that works raises the count by exactly one.
    bool perform (const InvocationInfo&) override { return ++performed, true; }
    int performed = 0;
};

class AreaWindow : public SoundLevelAreaTest
{
protected:
    // Leaves window and driver null when it skips. GoogleTest still runs TearDown after a skip or
    // a failed assertion, so TearDown has to cope with either being unset.
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr || ! canDriveDisplay())
            GTEST_SKIP() << "needs the display and xdotool that scripts/test.sh provides";
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        // The area exists already and is not on the desktop yet, so it has to be told about the
        // new default look itself.
        area->sendLookAndFeelChange();
        getApplicationCommandManager().registerAllCommandsForTarget (&target);
        getApplicationCommandManager().setFirstCommandTarget (&target);

        auto holder = std::make_unique<juce::Component>();
        holder->setSize (300, 120);
        // Added by reference: the window owns the holder, but the area stays with the fixture.
        holder->addAndMakeVisible (*area);
        area->setTopLeftPosition (20, 20);
        window = std::make_unique<GraphTestWindow> ("SPL area", std::move (holder), 300, 120);
        driver = std::make_unique<XDriver> (window->getWindow());
        ASSERT_TRUE (driver->focus());
    }

    void TearDown() override
    {
        // A test that fails while a menu is open would otherwise leave that menu behind. The
        // driver then goes before the window it was built on, and the content lets go of its
        // children before it is destroyed.
        juce::PopupMenu::dismissAllActiveMenus();
        driver.reset();
        if (window != nullptr)
            window->getContent().removeAllChildren();
        window.reset();
        // The target and the look-and-feel are fixture members and die after this method, so the
        // global pointers to both are cleared while they are still alive.
        getApplicationCommandManager().setFirstCommandTarget (nullptr);
        deleteApplicationCommandManager();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    juce::Point<int> inWindow (juce::Component& component, juce::Point<int> point)
    {
        return window->getWindow().getLocalPoint (&component, point);
    }

    juce::Image screenshot (const juce::String& name) { return driver->screenshot (juce::File (VANTOR_ARTEFACT_DIR), name); }

    CLookAndFeel lookAndFeel;
    ColorSchemeController schemes { lookAndFeel };
    SplConfigTarget target;
    std::unique_ptr<GraphTestWindow> window;
    std::unique_ptr<XDriver> driver;
};

TEST_F (AreaWindow, AUserChoosesAnInputAndSeesItsLevelThenSwitchesToTheClock)
{
    model->setSplType (SPLMetricId::splAFast);
    auto& chooser = area->getInputChooser();
    ASSERT_TRUE (driver->click (inWindow (chooser, chooser.getLocalBounds().getCentre())));
    // X input arrives through the message loop, some time after the click was sent. The keys may
    // only follow once the list is showing, or they would not reach it.
    ASSERT_TRUE (runMessageLoopUntil ([] { return isTopModalShowing(); }));
    ASSERT_TRUE (driver->key ("Down"));
    ASSERT_TRUE (driver->key ("Return"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return model->getChannelName() == "Mic"; })) << model->getChannelName();
    EXPECT_TRUE (meter().isMetering());

    // The timer polls the engine: a level above the red limit shows in red.
    engine.reading (deskId, 0).value = 104.2f;
    engine.reading (deskId, 0).maximum = 106.0f;
    ASSERT_TRUE (runMessageLoopUntil ([&] { return meter().getLevelText() == "104.2"; }));
    EXPECT_EQ (meter().getMaximumText(), "Max 106.0");
    // An empty point is the meter's own origin, so this is a strip 50 pixels high from the meter's
    // top left corner, in window coordinates as the screenshot needs.
    const auto levelArea = juce::Rectangle<int> (0, 0, area->getWidth(), 50) + inWindow (meter(), {});
    auto shot = screenshot ("level");
    EXPECT_GT (countPixelsOfColour (shot, levelArea, juce::Colour (CSoundLevelMeter::red)), 100);

    // A left click on the readout asks for "SPL Config...".
    ASSERT_TRUE (driver->click (inWindow (meter(), { 40, 15 })));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return target.performed == 1; }));

    // The right-click menu's first item, "Toggle Clock".
    const auto id = driver->getWindowId();
    const auto point = inWindow (meter(), { 40, 15 });
    // Button 3 is the right button in X. Moving and clicking go out in one xdotool call, at the
    // same spot as the left click before.
    ASSERT_TRUE (XDriver::xdotool ({ "mousemove", "--window", id, juce::String (point.x), juce::String (point.y), "click", "3" }));
    ASSERT_TRUE (runMessageLoopUntil ([] { return isTopModalShowing(); }));
    ASSERT_TRUE (driver->key ("Down"));
    ASSERT_TRUE (driver->key ("Return"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return area->getClock().isVisible(); }));
    EXPECT_TRUE (model->isClockVisible());
    // The clock takes the place of the level view, so the input chooser has to go with it.
    EXPECT_FALSE (chooser.isVisible());
    screenshot ("clock");
}
}
}
