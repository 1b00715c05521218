// The global analysis panels of the settings pages in a real window: every choice reaches the
// data manager with its id (averaging through the factory's index id - 2), the threshold and
// blanking editors typed with xdotool (range warning, repeat within a second, 20 % for an
// impossible blanking, values left without Return dropped).

#include "DialogFixture.h"

#include "traces/WeightingCurveLibrary.h"
#include "ui/configurator/ConfigGlobalResponse.h"
#include "ui/configurator/ConfigGlobalSpectrum.h"

namespace vantor::test
{
namespace
{
// Checks that choices and typed values in the two global analysis panels arrive in the data
// manager. The fixture scans a scripted device, initialises the manager and presets the blanking
// before it builds the window, so the editors start from known values. Both panels report to one
// listener, whose count therefore sums their changes. Combo boxes are set directly with
// synchronous notification and can be checked at once, while typed values arrive as X input and
// need the message loop to run first.
struct CountingListener : ConfigGlobalResponse::Listener, ConfigGlobalSpectrum::Listener
{
    void globalSettingsChanged() override { ++changes; }
    int changes = 0;
};

/** Both panels, one above the other, in a window of their own. */
class PanelsWindow : public juce::DocumentWindow
{
public:
    PanelsWindow() : juce::DocumentWindow ("Global Settings", juce::Colours::darkgrey, 0)
    {
        setUsingNativeTitleBar (false);
        setTitleBarHeight (0);
        response.setBounds (10, 10, 580, 100);
        spectrum.setBounds (10, 120, 580, 100);
        content.addAndMakeVisible (response);
        content.addAndMakeVisible (spectrum);
        content.setSize (600, 230);
        // The window does not own the content, which is a member. The flag sizes the window to the
        // content, so the content has its 600 x 230 before this call.
        setContentNonOwned (&content, true);
        setTopLeftPosition (50, 50);
        setVisible (true);
    }
    // Members are destroyed before the base class, so the window lets go of the content while it
    // still exists.
    ~PanelsWindow() override { clearContentComponent(); }

    juce::Component content;
    ConfigGlobalResponse response;
    ConfigGlobalSpectrum spectrum;
};

// Joins the items as "text=id" in list order, so one comparison covers texts, ids and order:
// "Octave" with id 2 gives "Octave=2".
juce::String itemTexts (juce::ComboBox& box)
{
    juce::StringArray texts;
    for (int i = 0; i < box.getNumItems(); ++i)
        texts.add (box.getItemText (i) + "=" + juce::String (box.getItemId (i)));
    return texts.joinIntoString (" ");
}

class GlobalSettingsPanels : public ConfigDialogTest
{
protected:
    void SetUp() override
    {
        ConfigDialogTest::SetUp();
        // GTEST_SKIP in the base class returns from the base SetUp alone. Without this check the
        // rest would run with no display.
        if (IsSkipped())
            return;
        scan ({ deviceWithInputs ("Quad", 4) });
        manager().init();
        WeightingCurveLibrary::setInstance (nullptr);
        // Set before the panels are built. The blanking editor shows it as a percentage, 0.35 as
        // "35".
        manager().setCoherenceBlanking (0.35f);
        window = std::make_unique<PanelsWindow>();
        window->response.setListener (&listener);
        window->spectrum.setListener (&listener);
        driver = &drive (*window);
    }

    void TearDown() override
    {
        // The panels go while the listener, the texts and the look-and-feel still exist. After a
        // skipped SetUp the pointer is null and the reset does nothing.
        window.reset();
        WeightingCurveLibrary::setInstance (nullptr);
        ConfigDialogTest::TearDown();
    }

    /** Clicks into the editor, types over its text and presses the keys. */
    bool typeInto (juce::TextEditor& editor, const juce::String& text, const juce::String& keys)
    {
        // Select-all makes the typed text replace the old. Empty keys leave the text uncommitted
        // in the editor, and the chain stops at the first step that fails.
        return driver->clickUntil (editor, [&editor] { return editor.hasKeyboardFocus (false); })
               && driver->key ("ctrl+a") && driver->type (text) && (keys.isEmpty() || driver->key (keys));
    }

    std::unique_ptr<PanelsWindow> window;
    // Points into the fixture's list of drivers. That list holds unique pointers, so it can grow
    // without moving this driver.
    XDriver* driver = nullptr;
    CountingListener listener;
};

TEST_F (GlobalSettingsPanels, TheChoiceListsCarryTheirIds)
{
    EXPECT_EQ (itemTexts (window->response.getFFTBox()), "MTW=1 32k=32768 16k=16384 8k=8192 4k=4096 2k=2048 1k=1024 512=512 256=256 128=128");
    EXPECT_EQ (itemTexts (window->spectrum.getFFTBox()), "32k=32768 16k=16384 8k=8192 4k=4096 2k=2048 1k=1024 512=512 256=256 128=128");
    EXPECT_EQ (itemTexts (window->spectrum.getBandingBox()), "None=1 Oct=3 1/3=4 1/6=5 1/12=6 1/24=7 1/48=8");
    EXPECT_EQ (itemTexts (window->response.getMagSmoothingBox()), "None=1 1/48 Oct=7 1/24 Oct=6 1/12 Oct=5 1/6 Oct=4 1/3 Oct=3 Octave=2");
    // The list order is not the id order here: "Inf" with 18 stands before "Fast" with 16 and
    // "Slow" with 17.
    EXPECT_TRUE (itemTexts (window->response.getAveragingBox()).endsWith ("10 Sec=15 Inf=18 Fast=16 Slow=17"));
    EXPECT_EQ (window->response.getMagAvgTypeBox().getText(), "Polar");
    driver->screenshot (artefacts, "globalPanels");
}

TEST_F (GlobalSettingsPanels, AveragingIdsReachTheFactoryAsIdMinusTwo)
{
    struct Case { juce::String text; int id; juce::String name; };
    // "2 FIFO" has index 2 - 2 = 0, the first one. "None" has id 1, which lies below it, and so
    // its name is empty.
    const Case cases[] = { { "2 FIFO", 2, "2 FIFO" }, { "10 Sec", 15, "10 Sec" }, { "Fast", 16, "Fast" }, { "Slow", 17, "Slow" },
                           { "Inf", 18, "Inf" }, { "None", 1, "" } };
    for (const auto& c : cases)
        for (const bool spectrum : { false, true })
        {
            auto& box = spectrum ? window->spectrum.getAveragingBox() : window->response.getAveragingBox();
            setComboSelectionByText (box, c.text, juce::sendNotificationSync);
            EXPECT_EQ (manager().getDefaultAveraging (spectrum), c.id) << c.text;
            EXPECT_EQ (manager().getDefaultAveragingName (spectrum), c.name) << c.text;
        }
    // 6 choices in 2 boxes make 12 reports. A combo box is silent when the id is already selected,
    // so two equal choices in a row would lower the count.
    EXPECT_EQ (listener.changes, 12);

    // The other boxes reach their own settings.
    window->spectrum.getFFTBox().setSelectedId (8192, juce::sendNotificationSync);
    window->spectrum.getBandingBox().setSelectedId (4, juce::sendNotificationSync);
    window->response.getFFTBox().setSelectedId (1, juce::sendNotificationSync);
    window->response.getMagAvgTypeBox().setSelectedId (2, juce::sendNotificationSync);
    // Magnitude gets 3 and phase 7, so a mix-up of the two settings would show in the checks
    // below.
    window->response.getMagSmoothingBox().setSelectedId (3, juce::sendNotificationSync);
    window->response.getPhaseSmoothingBox().setSelectedId (7, juce::sendNotificationSync);
    const auto settings = manager().getAnalysisSettings();
    EXPECT_EQ (settings.spectrumFFTSize, 8192);
    EXPECT_EQ (manager().getBandingType(), 4);
    EXPECT_EQ (settings.responseFFTSize, 1);
    EXPECT_FALSE (settings.magAvgPolar);
    EXPECT_EQ (manager().getDefaultSmoothing (true), 3);
    EXPECT_EQ (manager().getDefaultSmoothing (false), 7);
    juce::String stored;
    store().getValue ({ "SettingsSpec" }, "FFT", stored, {});
    EXPECT_EQ (stored, "8192");
}

TEST_F (GlobalSettingsPanels, TheThresholdTakesMinus120To0AndTheBlankingFallsBackTo20)
{
    auto& threshold = window->response.getThresholdEditor();
    auto& blanking = window->response.getBlankingEditor();
    EXPECT_EQ (threshold.getText(), "-70");
    EXPECT_EQ (blanking.getText(), "35");

    ASSERT_TRUE (typeInto (threshold, "-121", "Return"));
    ASSERT_TRUE (answerAlertWithReturn());
    EXPECT_TRUE (alerted ("InvalidMagThreshold"));
    EXPECT_EQ (manager().getAnalysisSettings().magnitudeThreshold, -70.0f);
    ASSERT_TRUE (runMessageLoopUntil ([&threshold] { return threshold.hasKeyboardFocus (false); }));
    // The refused text stays in the editor for correction, while the manager keeps -70 and no
    // change is reported.
    EXPECT_EQ (threshold.getText(), "-121");
    EXPECT_EQ (listener.changes, 0);

    // Again within a second: no box, the text selected for the next try.
    now += 500;
    const auto alertsBefore = lookAndFeel.alerts.size();
    // The highlight is removed first, so finding "-121" highlighted afterwards proves that this
    // Return selected it.
    threshold.setHighlightedRegion ({});
    ASSERT_TRUE (driver->key ("Return"));
    ASSERT_TRUE (runMessageLoopUntil ([&threshold] { return threshold.getHighlightedText() == "-121"; }));
    EXPECT_EQ (lookAndFeel.alerts.size(), alertsBefore);
    EXPECT_EQ (findAlertWindow(), nullptr);

    // 0 is the upper end of the range and is accepted. The editor still has the focus, so no click
    // is needed.
    ASSERT_TRUE (driver->key ("ctrl+a") && driver->type ("0") && driver->key ("Return"));
    ASSERT_TRUE (runMessageLoopUntil ([this] { return manager().getAnalysisSettings().magnitudeThreshold == 0.0f; }));
    EXPECT_EQ (listener.changes, 1);

    ASSERT_TRUE (typeInto (blanking, "150", "Return"));
    ASSERT_TRUE (runMessageLoopUntil ([&blanking] { return blanking.getText() == "20"; }));
    EXPECT_FLOAT_EQ (manager().getAnalysisSettings().coherenceBlanking, 0.2f);

    // Typed and left without Return: the stored value again.
    ASSERT_TRUE (typeInto (threshold, "-50", {}));
    // Clicking into the other editor takes the focus from the threshold, which ends its edit
    // without Return.
    ASSERT_TRUE (driver->clickUntil (blanking, [&blanking] { return blanking.hasKeyboardFocus (false); }));
    ASSERT_TRUE (runMessageLoopUntil ([&threshold] { return threshold.getText() == "0"; }));
    EXPECT_EQ (manager().getAnalysisSettings().magnitudeThreshold, 0.0f);
    driver->screenshot (artefacts, "globalPanelsEdited");
}

TEST_F (GlobalSettingsPanels, AWarningAnsweredAfterThePanelWentDoesNothing)
{
    // 5 lies above the upper limit of 0 and so brings up the warning.
    ASSERT_TRUE (typeInto (window->response.getThresholdEditor(), "5", "Return"));
    ASSERT_TRUE (runMessageLoopUntil ([] { return findAlertWindow() != nullptr && findAlertWindow()->isShowing(); }));
    // The panel is deleted while its warning is still open, so the answer arrives when there is no
    // editor left to return to.
    window.reset();
    ASSERT_TRUE (answerAlertWithReturn());
    EXPECT_EQ (manager().getAnalysisSettings().magnitudeThreshold, -70.0f);
}
}
}
