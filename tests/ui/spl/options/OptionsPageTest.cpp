// The "SPL Config" page as a user meets it: its layout and names, editors that refuse entries
// which cannot be right, the log folder, the alarms' defaults and starting and stopping logging.

#include "OptionsFixture.h"

#include "spl/ISPLMetric.h"
#include "ui/spl/BroadbandMeterOptions.h"

using BroadbandMeter::Options;

namespace vantor::test
{
namespace
{
// Puts the options page over a grid of two meters, the first on the desk and the second on the
// calibrated meter. The page is not built here but in open(), so a test can first set up the
// logger, the limits or the channels that the page is to start from.
class OptionsPageTest : public SplOptionsTest
{
protected:
    OptionsPageTest()
    {
        // The grid comes first because the next two calls address meters 0 and 1. Its 2 by 1 is
        // also what the refused grid entry has to bring back.
        controller.setMeterGrid (2, 1);
        controller.setMeterDevice (0, deskId, false);
        controller.setMeterDevice (1, meterId, false);
    }

    ~OptionsPageTest() override
    {
        // The window shows the page without owning it, and the driver was built on the window, so
        // they go in the order driver, window, page. Left to the base destructor, the window would
        // outlive its content, because this class's members are destroyed before that destructor
        // runs. The base resets both again, which does nothing on empty pointers.
        driver.reset();
        window.reset();
        page.reset();
    }

    // Call it before named() or button(), which dereference the page. A failed focus assertion
    // inside show() only leaves show(), so the page is still returned and the test carries on with
    // the failure recorded.
    Options& open()
    {
        page = std::make_unique<Options> (controller, engine);
        show (*page, "SPL Config");
        return *page;
    }

    // Throws instead of returning null, so callers can use the reference straight away. GoogleTest
    // reports the exception as a failure of that test and goes on with the others. The type asked
    // for must match the component, as with the text editors below.
    template <typename Type = juce::Component>
    Type& named (const juce::String& name)
    {
        auto* found = findNamed<Type> (*page, name);
        if (found == nullptr)
            throw std::runtime_error (("no component " + name).toStdString());
        return *found;
    }

    // Looks at the page's direct children only and matches the text shown at the moment of the
    // call. The logging button changes its text when clicked, so a test must look it up once and
    // keep the reference.
    juce::TextButton& button (const juce::String& text)
    {
        for (auto* child : page->getChildren())
            if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->getButtonText() == text)
                return *b;
        throw std::runtime_error (("no button " + text).toStdString());
    }

    std::unique_ptr<Options> page;
};

TEST_F (OptionsPageTest, LaysOutEveryNamedControlAtTheGivenPlaces)
{
    auto& options = open();
    EXPECT_EQ (options.getName(), "SPL Meter Options");
    EXPECT_EQ (options.getBounds().getWidth(), 811);
    EXPECT_EQ (options.getBounds().getHeight(), 544);
    for (const char* name : { "SPL Display Settings", "Number of Meters", "Meter Count Width", "x", "Meter Count Height", "Show Meters",
                              "Always on Top", "Meter Red Label", "Meter Red Editor", "Meter Yellow Label", "Meter Yellow Editor",
                              "Meter Green Label", "Meter Green Editor", "Logging", "Log Path", "Log Interval", "Log Interval Units",
                              "SPL Meter List", "Leq Time", "Leq Time Editor", "Alarm 1", "Alarm 2", "Alarm Active", "Device", "Channel",
                              "Type/Weight", "Alarm Level", "Alarm Level Editor", "Alarm Duration", "Alarm Duration Editor", "MAM",
                              "Diplay MAM", "MAM Venue", "MAM Limit", "MAM Weight", "MAM Period" })
        EXPECT_NE (findNamed (options, name), nullptr) << name;

    EXPECT_EQ (button ("OK").getBounds(), juce::Rectangle<int> (756, 515, 45, 19));
    EXPECT_EQ (named ("MAM").getY(), 445);
    EXPECT_EQ (named ("Alarm 1").getBounds(), juce::Rectangle<int> (10, 310, 390, 125));
    EXPECT_EQ (named ("Alarm 2").getBounds(), juce::Rectangle<int> (410, 310, 390, 125));
    EXPECT_EQ (options.getMeterList().getBounds(), juce::Rectangle<int> (10, 145, 791, 155));
    // The sums come to x = 628 and y = 66.
    EXPECT_EQ (button ("Start Logging").getBounds(), juce::Rectangle<int> (411 + 92 + 125, 10 + 56, 125, 19));

    // The screenshot is taken from the screen, so the page has to be showing first.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return options.isShowing(); }));
    const auto shot = driver->screenshot (artefacts, "options-page");
    ASSERT_TRUE (shot.isValid());
    EXPECT_GE (shot.getWidth(), 811);
}

TEST_F (OptionsPageTest, PeriodsAboveADayShow1440WithABubbleAndStore1440)
{
    open();
    struct Case { const char* editor; std::function<int()> stored; };
    // Each editor is paired with a getter for the engine value it writes, so the shown text and
    // the stored number are checked separately.
    for (const auto& [name, stored] : { Case { "Leq Time Editor", [this] { return engine.getUserLeqTime(); } },
                                        Case { "MAM Period", [this] { return engine.getCalibratedDeviceLeqTime(); } } })
    {
        SCOPED_TRACE (name);
        auto& editor = named<juce::TextEditor> (name);
        ASSERT_TRUE (editor.isEnabled());
        // typeInto() ends with Return by default, and that commits the entry: 2000 is above 24 *
        // 60 = 1440 and is cut to it.
        ASSERT_TRUE (typeInto (editor, "2000"));
        ASSERT_TRUE (runMessageLoopUntil ([&] { return editor.getText() == "1440"; }));
        EXPECT_EQ (stored(), 1440);
        EXPECT_TRUE (runMessageLoopUntil ([] { return bubbleShows ("Maximum period is 1440 mins (24 hours)."); }));
    }
}

TEST_F (OptionsPageTest, EmptyOrZeroEntriesBringBackTheStoredValue)
{
    // Both stored values are set before the page opens, so the texts brought back can be told from
    // whatever the defaults are.
    engine.getLogger().setInterval (5);
    controller.getMeterModel().setRedLimit (104);
    open();
    auto& red = named<juce::TextEditor> ("Meter Red Editor");
    ASSERT_TRUE (typeInto (red, "0"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return red.getText() == "104"; }));
    EXPECT_EQ (controller.getMeterModel().getRedLimit(), 104);

    // An emptied interval never reaches the logger: it would write a row per assessment.
    auto& interval = named<juce::TextEditor> ("Log Interval");
    // Empty text makes typeInto() press BackSpace on the selection, and the empty last argument
    // leaves out Return. The editor therefore stands empty and uncommitted while the logger's
    // interval is read.
    ASSERT_TRUE (typeInto (interval, {}, {}));
    EXPECT_EQ (engine.getLogger().getInterval(), 5);
    ASSERT_TRUE (driver->key ("Return"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return interval.getText() == "5"; }));
    EXPECT_EQ (engine.getLogger().getInterval(), 5);
    // A valid entry afterwards shows that the editor still stores once it has refused one.
    ASSERT_TRUE (typeInto (interval, "12"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return engine.getLogger().getInterval() == 12; }));
}

TEST_F (OptionsPageTest, ARefusedGridBringsBackBothCountsWithABubble)
{
    open();
    auto& wide = named<juce::TextEditor> ("Meter Count Width");
    auto& high = named<juce::TextEditor> ("Meter Count Height");
    // With the width at 2 this asks for a 2 by 0 grid. Both editors must then return to 2 and 1,
    // and the controller must keep its two meters.
    ASSERT_TRUE (typeInto (high, "0"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return bubbleShows ("invalid selection, try again"); }));
    EXPECT_EQ (wide.getText(), "2");
    EXPECT_EQ (high.getText(), "1");
    EXPECT_EQ (controller.getNumMeters(), 2);

    // The width is typed without Return, and the Return in the height editor then gives 2 * 2 = 4
    // meters. The table has to follow with four rows.
    ASSERT_TRUE (typeInto (wide, "2", {}));
    ASSERT_TRUE (typeInto (high, "2"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return controller.getNumMeters() == 4; }));
    EXPECT_EQ (page->getMeterList().getTable().getNumRows(), 4);
}

TEST_F (OptionsPageTest, TheMamLimitTakesOneDecimalPoint)
{
    open();
    auto& limit = named<juce::TextEditor> ("MAM Limit");
    // No Return is sent, so the text read next is what typing alone left: the second point was
    // dropped as it was typed.
    ASSERT_TRUE (typeInto (limit, "98.5.", {}));
    EXPECT_EQ (limit.getText(), "98.5");
    ASSERT_TRUE (driver->key ("Return"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return std::abs (engine.getCalibratedDeviceLimit() - 98.5f) < 0.001f; }));
    // Below 1 dB: the stored limit again, shown without decimals.
    ASSERT_TRUE (typeInto (limit, "0.5"));
    // 98.5 lies midway between 98 and 99, so the expected text is computed with juce::roundToInt
    // instead of being written out. The next check makes sure the rounded text was not stored in
    // place of 98.5.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return limit.getText() == juce::String (juce::roundToInt (98.5f)); }));
    EXPECT_FLOAT_EQ (engine.getCalibratedDeviceLimit(), 98.5f);
}

TEST_F (OptionsPageTest, ALongLogFolderShowsItsEnd)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("a rather long folder name for the venue logs/of the summer festival/main stage");
    // Set before open(), so the label is already filled from this path when it is read.
    engine.getLogger().setRootPath (folder.getFullPathName());
    open();
    auto* path = findNamed<LeftTruncatingLabel> (*page, "Log Path");
    ASSERT_NE (path, nullptr);
    EXPECT_TRUE (path->getText().startsWith ("...")) << path->getText();
    EXPECT_TRUE (path->getText().endsWith ("main stage")) << path->getText();
    // The dots and "main stage" alone make 13 characters, so more than 20 means that further parts
    // of the path are kept too.
    EXPECT_GT (path->getText().length(), 20);
}

TEST_F (OptionsPageTest, AlarmsWithoutAMetricShowSlowADefaultsAndStoreThem)
{
    open();
    EXPECT_EQ (page->getAlarmGroup (0).getTypeBox().getText(), "dB SPL A Slow");
    EXPECT_EQ (page->getAlarmGroup (1).getTypeBox().getText(), "dB SPL C Slow");
    // The boxes already show the defaults after open(), while the alarms are given time on the
    // message loop to receive them.
    ASSERT_TRUE (runMessageLoopUntil ([this] { return engine.getAlarm (0)->getMetricId() == SPLMetricId::splASlow; }));
    ASSERT_TRUE (runMessageLoopUntil ([this] { return engine.getAlarm (1)->getMetricId() == SPLMetricId::splCSlow; }));
    // Each alarm also takes the first calibrated device and its first calibrated channel.
    EXPECT_EQ (engine.getAlarm (0)->getDeviceId(), deskId);
    // "Mic" has an offset of 94 dB and "In 2" has 0, so "Mic" is the desk's only calibrated
    // channel.
    EXPECT_EQ (page->getAlarmGroup (0).getChannelBox().getText(), "Mic");
}

TEST_F (OptionsPageTest, StartLoggingWithNothingSetUpAsksToConfigureIt)
{
    open();
    auto& start = button ("Start Logging");
    ASSERT_TRUE (driver->click (start));
    ASSERT_TRUE (runMessageLoopUntil ([] { return findAlertWindow() != nullptr; }));
    ASSERT_EQ (lookAndFeel.alerts.size(), 1);
    // The recorded alert joins title, message and icon number with bars, so one comparison covers
    // all three.
    EXPECT_EQ (lookAndFeel.alerts[0],
               "Vantor v8|No device/channel is configured for logging.\n\nWould you like to configure logging now?|"
                   + juce::String ((int) juce::MessageBoxIconType::QuestionIcon));
    // The question is still unanswered here, and until it is answered the button must stay off and
    // nothing may be logged. The base fixture's destructor closes the alert with result 0.
    EXPECT_FALSE (start.getToggleState());
    EXPECT_FALSE (engine.getLogger().isLogging());
}

TEST_F (OptionsPageTest, LoggingLocksTheSettingsItWritesWithAndStopsAgain)
{
    // One channel set to log is enough for the click to start logging instead of raising the
    // question in the test above.
    engine.getLogger().setChannelLogging (deskId, 0, true);
    open();
    auto& start = button ("Start Logging");
    ASSERT_TRUE (driver->click (start));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return start.getButtonText() == "Stop Logging"; }));
    EXPECT_TRUE (engine.getLogger().isLogging());
    // The pointers are collected once, so the same controls are checked again after logging stops.
    std::vector<juce::Component*> locked { &button ("Browse"), &named ("Log Interval"), &named ("Leq Time Editor"),
                                           &page->getAlarmGroup (0), &page->getAlarmGroup (1), &named ("MAM Limit"),
                                           &named ("MAM Weight"), &named ("MAM Period") };
    for (auto* control : locked)
        EXPECT_FALSE (control->isEnabled()) << control->getName();
    driver->screenshot (artefacts, "options-page-logging");

    // The kept reference is needed here: the button now reads "Stop Logging", and looking it up by
    // its first text would throw.
    ASSERT_TRUE (driver->click (start));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return start.getButtonText() == "Start Logging"; }));
    EXPECT_FALSE (engine.getLogger().isLogging());
    for (auto* control : locked)
        EXPECT_TRUE (control->isEnabled()) << control->getName();
}
}
}
