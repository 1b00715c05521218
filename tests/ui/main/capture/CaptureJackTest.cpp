// The impulse view with its real control panel in a real window on the JACK dummy server, the
// pair on the generator's loopback: a user starts a single capture and reads the frames and
// "Ready" on the status line, a continuous capture ends on Stop and when the view is hidden, a
// negative delay places time zero back from the end, and a recording ended by Stop is analysed.

#include "../../controlbar/ControlBarWindowFixture.h"
#include "CaptureFixture.h"

#include "app/ApplicationCommands.h"
#include "graph/CWidgetSlider.h"
#include "ui/controlbar/panels/CCtrlPanelIR.h"

using namespace vantor::test;

namespace
{
/** The impulse view filling the window, with the control panel the program gives it. */
struct ImpulseViewWithPanel : juce::Component
{
    ImpulseViewWithPanel() : view ("CompIR", [] (ICtrlPanelIR::Owner& owner) { return std::make_unique<CCtrlPanelIR> (&owner); })
    {
        addAndMakeVisible (view);
    }
    void resized() override { view.setBounds (getLocalBounds()); }
    CImpulseComponent view;
};

class CaptureOnTheLoopback : public ControlBarWindowFixture
{
protected:
    void SetUp() override
    {
        ControlBarWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE (manager().createMeasurement ("Tab", 1, 16384, "Loop", generatorSource, loopbackChannel, generatorSource,
                                                  loopbackChannel));
        ASSERT_TRUE (switchGenerator (true));
    }

    /** The view in a window, its panel on the tab and its pair, with these stored choices. */
    CImpulseComponent& openView (int fftSize, int averages)
    {
        ConfigStore::getInstance()->setValue ({ "IRAnalysis" }, "FFT", juce::String (fftSize));
        ConfigStore::getInstance()->setValue ({ "IRAnalysis" }, "Avg", juce::String (averages));
        auto content = std::make_unique<ImpulseViewWithPanel>();
        host = content.get();
        window = std::make_unique<GraphTestWindow> ("Impulse capture", std::move (content), 1200, 760);
        driver = std::make_unique<XDriver> (window->getWindow());
        EXPECT_TRUE (driver->focus());
        auto& panel = *host->view.getControlPanel();
        juce::StringPairArray tabs;
        tabs.set (uuidOf ("Tab").toString(), "Tab");
        panel.setGroups (tabs);
        panel.selectGroup (uuidOf ("Tab"));
        EXPECT_EQ (panel.getSelectedMeasurementName(), "Loop");
        EXPECT_EQ (panel.getSelectedFFTSize(), fftSize);
        return host->view;
    }

    juce::Component& control (const juce::String& name) { return *findDescendant (host->view, name); }
    juce::Label& status() { return dynamic_cast<juce::Label&> (control ("Status")); }
    juce::File file (const char* name) { return host->view.getLastPath().getChildFile (name); }

    /** The status line's texts as the screen showed them, until the condition holds. */
    juce::StringArray watchStatus (const std::function<bool()>& until, int timeoutMs)
    {
        juce::StringArray seen;
        runMessageLoopUntil ([&] {
            const auto text = status().getText();
            if (seen.isEmpty() || seen[seen.size() - 1] != text)
                seen.add (text);
            return until();
        }, timeoutMs);
        return seen;
    }

    void TearDown() override
    {
        ControlBarWindowFixture::TearDown();
        deleteApplicationCommandManager();
    }

    ImpulseViewWithPanel* host = nullptr;
};
}

TEST_F (CaptureOnTheLoopback, AUserStartsACaptureReadsItsFramesAndGetsTheAutomaticFile)
{
    auto& view = openView (16384, 4);
    file ("impulse.wav").deleteFile();
    auto& start = dynamic_cast<juce::Button&> (control ("BtnStart"));
    ASSERT_TRUE (driver->clickUntil (start, [&] { return view.isCapturing() || file ("impulse.wav").existsAsFile(); }));

    const auto seen = watchStatus ([&] { return ! view.isCapturing() && file ("impulse.wav").existsAsFile()
                                                && status().getText() == "Ready"; }, 30000);
    ASSERT_TRUE (file ("impulse.wav").existsAsFile()) << seen.joinIntoString (" | ");
    // The status line shows each frame in turn (a tick may fall between two frames).
    int last = 0;
    for (const auto& text : seen)
        if (text.startsWith ("Processing frame ") && text.endsWith (" of 4"))
        {
            const int frame = text.fromFirstOccurrenceOf ("frame ", false, false).getIntValue();
            EXPECT_GT (frame, last) << seen.joinIntoString (" | ");
            last = frame;
        }
    EXPECT_GE (last, 3) << seen.joinIntoString (" | ");
    EXPECT_EQ (seen[seen.size() - 1], "Ready");
    auto shot = screenshot ("CaptureReady");
    const auto area = window->getWindow().getLocalArea (&status(), status().getLocalBounds());
    int lit = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            lit += shot.getPixelAt (x, y).getBrightness() > 0.5f ? 1 : 0;
    EXPECT_GT (lit, 20);

    const auto description = descriptionOf (file ("impulse.wav"));
    for (const auto* field : { "FFT: 16384", "Avgs: 4", "Meas: Loop" })
        EXPECT_TRUE (description.contains (field)) << description;
    EXPECT_FALSE (start.getToggleState());
    EXPECT_TRUE (control ("CboFFT").isEnabled());
    EXPECT_TRUE (view.hasImpulsePresent());
    // The pair is one signal on both sides: the impulse peaks at its start.
    EXPECT_NEAR (view.getPeakMs(), 0.0, 0.05);
    EXPECT_TRUE (alerts.isEmpty()) << alerts.joinIntoString (" | ");
}

TEST_F (CaptureOnTheLoopback, AContinuousCaptureWritesNoFileAndEndsOnStopAndWhenTheViewIsHidden)
{
    auto& view = openView (16384, 1);
    file ("impulse.wav").deleteFile();
    auto& analysis = view.getAnalysis();
    auto& continuous = dynamic_cast<juce::Button&> (control ("Cont"));
    ASSERT_TRUE (driver->clickUntil (continuous, [&] { return continuous.getToggleState(); }));
    ASSERT_TRUE (driver->clickUntil (control ("BtnStart"), [&] { return view.isCapturing(); }));

    // Results come again and again while it runs.
    juce::int64 previous = 0;
    for (int result = 0; result < 3; ++result)
    {
        ASSERT_TRUE (runMessageLoopUntil ([&] { return analysis.getTimeStamp (CImpulseAnalysis::Result::capture) > previous; }, 10000));
        previous = analysis.getTimeStamp (CImpulseAnalysis::Result::capture);
    }
    EXPECT_TRUE (view.isCapturing());
    EXPECT_TRUE (runMessageLoopUntil ([&] { return view.hasImpulsePresent(); }));   // the view takes each result on its timer
    ASSERT_TRUE (driver->clickUntil (control ("BtnStop"), [&] { return ! view.isCapturing(); }));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return status().getText() == "Ready" && ! analysis.isCapturing(); }));
    runMessageLoopFor (200);
    EXPECT_FALSE (file ("impulse.wav").existsAsFile());

    // Started again, then the view is hidden (another mode shown): the capture stops at once.
    ASSERT_TRUE (driver->clickUntil (control ("BtnStart"), [&] { return view.isCapturing(); }));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return analysis.getTimeStamp (CImpulseAnalysis::Result::capture) > previous; }, 10000));
    view.setVisible (false);
    EXPECT_FALSE (view.isCapturing());
    EXPECT_FALSE (analysis.isCapturing());
    runMessageLoopFor (200);
    EXPECT_FALSE (file ("impulse.wav").existsAsFile());
    EXPECT_TRUE (alerts.isEmpty()) << alerts.joinIntoString (" | ");
}

TEST_F (CaptureOnTheLoopback, ANegativeDelayPlacesTimeZeroBackFromTheEndOfTheImpulse)
{
    auto& view = openView (65536, 1);
    dynamic_cast<CMeasurementLive*> (group->findMeasurementByName ("Loop"))->setDelay (-5.0f);
    EXPECT_EQ (view.startCapture(), "");
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! view.isCapturing() && view.hasImpulsePresent(); }, 30000));
    auto timeZero = std::dynamic_pointer_cast<CWidgetSlider> (view.findWidget ("IRT0"));
    ASSERT_NE (timeZero, nullptr);
    // 65536 / 48000 s less 5 ms.
    EXPECT_NEAR (timeZero->getValueX(), 1360.33, 0.01);
    EXPECT_TRUE (control ("CboFFT").isEnabled());
}

TEST_F (CaptureOnTheLoopback, ARecordingEndedByStopIsAnalysedAsTheImpulseOfItsChannel)
{
    auto& view = openView (16384, 1);
    file ("ImpulseRecord.wav").deleteFile();
    auto& record = dynamic_cast<juce::Button&> (control ("BtnRecord"));
    ASSERT_TRUE (driver->clickUntil (record, [&] { return record.getToggleState(); }));
    ASSERT_TRUE (driver->clickUntil (control ("BtnStart"), [&] { return view.isRecording(); }));
    EXPECT_FALSE (control ("CboFFT").isEnabled());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return view.getRecordedCount() >= 96000; }, 10000));   // two seconds
    ASSERT_TRUE (driver->clickUntil (control ("BtnStop"), [&] { return ! view.isRecording(); }));

    auto& analysis = view.getAnalysis();
    EXPECT_GE (analysis.getImpulseLength(), 96000);
    EXPECT_LT (analysis.getImpulseLength(), 96000 + 48000);
    EXPECT_EQ (analysis.getSampleRate(), 48000.0f);
    EXPECT_EQ (view.getImpulseName(), loopbackChannel);
    EXPECT_TRUE (view.hasImpulsePresent());
    // The generator's pink noise, not silence.
    int peak = 0;
    double level = -300.0;
    float time = 0.0f;
    ASSERT_TRUE (analysis.getPeak (peak, level, time));
    EXPECT_GT (level, -40.0);
    EXPECT_TRUE (descriptionOf (file ("ImpulseRecord.wav")).startsWith ("Mea Device: "));
    EXPECT_TRUE (control ("CboFFT").isEnabled());
    screenshot ("RecordingAnalysed");
}
