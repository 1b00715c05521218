// The SPL and clock area's behaviour over scripted devices and a scripted engine.
#include "SoundLevelAreaFixture.h"

#include "app/ConfigKeys.h"
#include "spl/SPLMetric.h"

#include <thread>

namespace vantor::test
{
namespace
{
using Area = SoundLevelAreaTest;

// Drives the SPL and clock area through its chooser, model and meter and checks the resulting
// texts, colours, visibility and engine calls. A picked channel goes to the model, and the meter
// starts or stops metering on the fake engine accordingly. Most tests then script a Desk / Mic
// reading and poll by hand, with the time taken from the fixture, so the overload hold needs no
// real waiting. pollAt writes just the value and the clip time, so other fields of a reading must
// be set before it. The message loop is run where a click or another thread's message has to
// arrive first.
TEST_F (Area, ChooserOffersNoneAndTheChannelsOfSourcesNotIgnored)
{
    auto& chooser = area->getInputChooser();
    juce::StringArray items;
    for (int i = 0; i < chooser.getNumItems(); ++i)
        items.add (chooser.getItemText (i));
    // Rack is ignored, so its channel is absent; the last item, "In 1", belongs to Gone, which is
    // listed although its device is missing.
    EXPECT_EQ (items.joinIntoString ("|"), "None|Mic|In 2|In 1");
    EXPECT_EQ (chooser.getSelectedId(), 1);

    // A pick reaches the model in one notification; the readout meters the device channel.
    choose ("In 2");
    // The fixture registers itself as listener at the end of its constructor, so its own setup
    // calls are not in this count.
    EXPECT_EQ (modelChanges, 1);
    EXPECT_EQ (model->getSourceName(), "Desk");
    EXPECT_EQ (model->getChannelName(), "In 2");
    EXPECT_EQ (model->getChannelIndex(), 1);
    EXPECT_TRUE (meter().isMetering());
    EXPECT_EQ (engine.meteringStarts, 1);

    // A source whose device is missing gives no metering; "None" stops it.
    choose ("In 1");
    EXPECT_EQ (model->getSourceName(), "Gone");
    EXPECT_FALSE (meter().isMetering());
    // The stop belongs to "In 2", which was metering until this pick. Picking "Mic" next makes the
    // second start and "None" the second stop, hence 2 and 2 at the end.
    EXPECT_EQ (engine.meteringStops, 1);
    choose ("Mic");
    choose ("None");
    EXPECT_EQ (model->getSourceName(), "");
    EXPECT_EQ (model->getChannelName(), "None");
    EXPECT_EQ (model->getChannelIndex(), -1);
    EXPECT_FALSE (meter().isMetering());
    EXPECT_EQ (engine.meteringStarts, 2);
    EXPECT_EQ (engine.meteringStops, 2);
}

TEST_F (Area, FollowsAModelRestoredElsewhereAndADeviceChangeFromAnotherThread)
{
    // Goes straight to the model, past the chooser, so the chooser and the meter have to follow
    // the model's notification.
    model->setInput ("Desk", "Mic", 0);
    EXPECT_EQ (area->getInputChooser().getText(), "Mic");
    EXPECT_TRUE (meter().isMetering());

    auto second = makeSource ("Late", "Scripted: Elsewhere", { 1 });
    manager().addSource (std::move (second));
    std::thread sender ([] {
        CChangeMsg message (CChangeMsg::kindConfiguration);
        message.setValue (ChangeKeys::device, "1");
        ChangeMessageHub::getInstance()->sendChangeMessage (message);
    });
    sender.join();
    // The thread has ended, but the area may take up its message only when this thread's message
    // loop runs. The four items from before plus Late's single channel make five.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return area->getInputChooser().getNumItems() == 5; })) << area->getInputChooser().getNumItems();
    // Refilling the list must not lose the current choice.
    EXPECT_EQ (area->getInputChooser().getText(), "Mic");
}

TEST_F (Area, ClockShowsTheHourAsTheSettingSays)
{
    // juce::Time counts months from 0, so 11 is December; only the hour and minute matter here.
    const juce::Time afternoon (2026, 11, 17, 14, 5);
    const juce::Time afterMidnight (2026, 11, 17, 0, 30);
    struct Case
    {
        juce::Time time;
        bool use24Hour;
        const char* text;
    };
    // The 12-hour form has no leading zero and no am or pm, and hour 0 reads as 12; the 24-hour
    // form pads to two digits, as in 00:30.
    for (const auto& c : { Case { afternoon, true, "14:05" }, Case { afternoon, false, "2:05" },
                           Case { afterMidnight, true, "00:30" }, Case { afterMidnight, false, "12:30" } })
        EXPECT_EQ (CClock::formatTime (c.time, c.use24Hour), c.text);

    auto& clock = area->getClock();
    clock.setTimeSource ([afternoon] { return afternoon; });
    EXPECT_EQ (clock.getText(), "2:05");
    ConfigStore::getInstance()->setValue ({ ConfigKeys::Global::section }, ConfigKeys::Global::clock24Hour, "1");
    CChangeMsg config (CChangeMsg::kindConfiguration);
    config.setValue (ChangeKeys::config, "1");
    // The new text is expected directly afterwards with no message loop run, so a message sent
    // from this thread has to take effect before the call returns.
    ChangeMessageHub::getInstance()->sendChangeMessage (config);
    EXPECT_EQ (clock.getText(), "14:05");
}

TEST_F (Area, ReadoutShowsLevelAndMaximum)
{
    model->setSplType (SPLMetricId::splAFast);
    choose ("Mic");
    EXPECT_EQ (meter().getMaximumText(), "Max 0.0");

    engine.reading (deskId, 0).maximum = 93.44f;
    pollAt (time, 85.26f);
    EXPECT_EQ (meter().getLevelText(), "85.3");
    EXPECT_EQ (meter().getMaximumText(), "Max 93.4");

    // No maximum yet, or one of exactly -99999: "Max 0.0".
    engine.reading (deskId, 0).maximum = -99999.0f;
    pollAt (time, 85.0f);
    EXPECT_EQ (meter().getMaximumText(), "Max 0.0");
}

TEST_F (Area, ClipsKeepOverloadUntilASecondAfterTheLastOne)
{
    // The old clip value must be in place before the pick, so that the meter can take it as its
    // starting point; the poll that follows repeats 111 and so shows no change.
    model->setSplType (SPLMetricId::splAFast);
    // A clip from before the input was chosen is no overload.
    engine.reading (deskId, 0).clipTime = 111;
    choose ("Mic");
    pollAt (time, 90.0f, 111);
    EXPECT_EQ (meter().getMaximumText(), "Max 0.0");
    EXPECT_NE (meter().getMaxButton().getLampColour(), juce::Colour (MaxButton::red));

    // A counter that changes on every poll for three seconds.
    const auto start = time;
    juce::int64 clip = 1000;
    // Polls at 0, 125 and so on up to 3000 ms, 25 in all, and the clip value goes from 1001 to
    // 1025. These values are far from the fixture's time of about 5,000,000, so what counts is
    // that they change.
    for (juce::int64 t = start; t <= start + 3000; t += 125)
    {
        pollAt (t, 90.0f, ++clip);
        ASSERT_EQ (meter().getMaximumText(), "OVERLOAD") << t - start;
        ASSERT_EQ (meter().getMaxButton().getLampColour(), juce::Colour (MaxButton::red));
        ASSERT_EQ (meter().getFullness().getCurrentColour(), meter().getFullness().getAlertColour());
    }
    const auto last = start + 3000;
    // Passes the last clip value again, because pollAt's default of 0 would itself be a change. At
    // exactly 1000 ms after the last clip the overload still holds; at 1125 ms, the next poll
    // step, it is gone.
    pollAt (last + 1000, 90.0f, clip);
    EXPECT_EQ (meter().getMaximumText(), "OVERLOAD");
    pollAt (last + 1125, 90.0f, clip);
    EXPECT_EQ (meter().getMaximumText(), "Max 0.0");
    EXPECT_EQ (meter().getMaxButton().getLampColour(), juce::Colour (MaxButton::green));
    EXPECT_EQ (meter().getFullness().getCurrentColour(), meter().getFullness().getRestingColour());
}

TEST_F (Area, LevelColourFollowsTheThreeAlarmLevels)
{
    model->setSplType (SPLMetricId::splAFast);
    choose ("Mic");
    const auto text = meter().findColour (juce::Label::textColourId);
    // Until the SPL meter model gives limits every level is 180 dB.
    meter().setAlarmModel (nullptr);
    pollAt (time, 150.0f);
    EXPECT_EQ (meter().getLevelColour(), text);

    meter().setAlarmModel (&alarms);   // 103, 100, 80
    struct Case
    {
        float level;
        juce::uint32 colour;
    };
    // Each limit belongs to its own colour: 103.0 is red and 102.9 yellow, 100.0 is still yellow,
    // 80.0 still green, and 79.9 falls back to the label's text colour.
    for (const auto& c : { Case { 103.0f, CSoundLevelMeter::red }, Case { 102.9f, CSoundLevelMeter::yellow },
                           Case { 100.0f, CSoundLevelMeter::yellow }, Case { 80.0f, CSoundLevelMeter::green },
                           Case { 79.9f, text.getARGB() } })
    {
        pollAt (time, c.level);
        EXPECT_EQ (meter().getLevelColour(), juce::Colour (c.colour)) << c.level;
    }

    // A changed limit applies at the next poll.
    alarms.setGreenLimit (70);
    // 75 lies below the former green limit of 80 and above the new one of 70, so green proves that
    // the new limit is in use.
    pollAt (time, 75.0f);
    EXPECT_EQ (meter().getLevelColour(), juce::Colour (CSoundLevelMeter::green));
}

TEST_F (Area, LeqBufferBarAndItsText)
{
    engine.setUserLeqTime (5);
    model->setSplType (SPLMetricId::laeqT);
    choose ("Mic");
    EXPECT_TRUE (meter().getFullness().isVisible());

    engine.reading (deskId, 0).fill = 50;
    pollAt (time, 70.0f);
    EXPECT_EQ (meter().getFullness().getFullness(), 50);
    // The fill is a percentage of the Leq time: 50 % of 5 minutes is 2.5 minutes, shown as 2 mins
    // 30 secs.
    EXPECT_EQ (meter().getBubbleText(), "Leq buffer: 2 mins 30 secs of 5 min(s)");
    engine.reading (deskId, 0).fill = 100;
    pollAt (time, 70.0f);
    EXPECT_EQ (meter().getBubbleText(), "Leq buffer full");

    // A metric without an Leq buffer hides the bar.
    model->setSplType (SPLMetricId::splAFast);
    EXPECT_FALSE (meter().getFullness().isVisible());
    EXPECT_EQ (meter().getSplTypeChooser()->getSelectedId(), SPLMetricId::splAFast);
}

TEST_F (Area, MaxLampAndItsReset)
{
    model->setSplType (SPLMetricId::splAFast);
    choose ("Mic");
    auto& lamp = meter().getMaxButton();
    // A reference into the engine, so the instant level and maximum set through it stay in place
    // across polls.
    auto& r = engine.reading (deskId, 0);

    // Grey while the level stays under the green limit, green above it.
    r.instant = 60.0f;
    pollAt (time, 60.0f);
    EXPECT_EQ (lamp.getLampColour(), juce::Colour (MaxButton::grey));
    r.instant = 85.0f;
    r.maximum = 91.0f;
    pollAt (time, 85.0f);
    EXPECT_EQ (lamp.getLampColour(), juce::Colour (MaxButton::green));

    lamp.triggerClick();
    // triggerClick only posts the click, so the reset comes once the message loop runs.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return engine.maximumResets == 1; }));
    EXPECT_EQ (meter().getMaximumText(), "Max 0.0");
    EXPECT_EQ (lamp.getLampColour(), juce::Colour (MaxButton::grey));

    // During an overload the reset is refused.
    pollAt (time + 125, 85.0f, 42);
    ASSERT_EQ (meter().getMaximumText(), "OVERLOAD");
    lamp.triggerClick();
    // There is no event to wait for when a click is refused, so the loop runs for a fixed time to
    // let the click arrive before the count is checked.
    runMessageLoopFor (50);
    EXPECT_EQ (engine.maximumResets, 1);
}

TEST_F (Area, ToggleCommandWorksOnlyWhileTheAreaShows)
{
    juce::ApplicationCommandInfo info (CSoundLevelCtrl::toggleSplClockCommand);
    area->getCommandInfo (info.commandID, info);
    EXPECT_EQ (info.shortName, "Toggle SPL/Clock");
    EXPECT_EQ (info.description, "Clock");
    EXPECT_EQ (info.categoryName, "Layout Controls");
    EXPECT_EQ (info.defaultKeypresses[0], juce::KeyPress ('k'));
    EXPECT_TRUE ((info.flags & juce::ApplicationCommandInfo::isDisabled) != 0);   // not on the screen

    juce::DocumentWindow window ("SPL area", juce::Colours::black, 0);
    // The window does not take ownership; the area still belongs to the fixture.
    window.setContentNonOwned (area.get(), true);
    window.setVisible (true);
    // Starts from a fresh info, so that the flags checked come from this query alone.
    info = juce::ApplicationCommandInfo (CSoundLevelCtrl::toggleSplClockCommand);
    area->getCommandInfo (info.commandID, info);
    EXPECT_EQ (info.flags & juce::ApplicationCommandInfo::isDisabled, 0);
    EXPECT_NE (info.flags & juce::ApplicationCommandInfo::dontTriggerVisualFeedback, 0);

    EXPECT_TRUE (area->perform (juce::ApplicationCommandTarget::InvocationInfo (CSoundLevelCtrl::toggleSplClockCommand)));
    EXPECT_TRUE (model->isClockVisible());
    EXPECT_TRUE (area->getClock().isVisible());
    EXPECT_FALSE (meter().isVisible());
    EXPECT_FALSE (area->getInputChooser().isVisible());

    area->showMessage ("Connection lost");
    EXPECT_TRUE (area->isUnavailable());
    info = juce::ApplicationCommandInfo (CSoundLevelCtrl::toggleSplClockCommand);
    area->getCommandInfo (info.commandID, info);
    // The area is still on the screen here, so the message alone is what disables the command.
    EXPECT_NE (info.flags & juce::ApplicationCommandInfo::isDisabled, 0);
    // Detaches the area before the window goes at the end of this test; the fixture destroys the
    // area later.
    window.clearContentComponent();
}
}
}
