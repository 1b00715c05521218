// The "Delay" page: stored settings shown with their clamps, the spinner step kept on whole
// samples between samples and milliseconds, apply storing the step and the locater settings
// whatever the tracking values give, one alert for two refused tracking values, and a user
// working the page in the real dialog.

#include "OptionsFixture.h"
#include "RecordingAnalysisLink.h"

#include "ui/options/COptionsDelay.h"

using namespace vantor::test;

namespace
{
// Drives COptionsDelay in two ways. Most tests build the page on its own through page(), set the
// control texts directly and call apply(); the last one opens the whole dialog and types, presses
// keys and changes tabs. Results are checked in three places: the config store, the lines
// RecordingAnalysisLink collects and the alerts list. The link stands in for the analysis side and
// supplies the sample rate, so that rate has to be set before a page is built.
class DelayPage : public OptionsFixture
{
protected:
    void SetUp() override
    {
        OptionsFixture::SetUp();
        // 48000 Hz makes one millisecond exactly 48 samples, which the expected texts in these
        // tests rely on.
        link.settings.sampleRate = 48000;
    }

    std::unique_ptr<COptionsDelay> page() { return buildPage<COptionsDelay> (link); }

    RecordingAnalysisLink link;
};

TEST_F (DelayPage, StoredSettingsAreShownWithTheirClamps)
{
    // Each row gives the stored keys, their values, the controls to read and the texts expected
    // there. A tracking value out of range falls back by itself: sensitivity 0 shows 10 while the
    // tether of 2.50 beside it still shows 2. An FFT size of 1 or 1000000 falls back to 64k, but
    // 1000 leaves the box without a selection.
    expectShown<COptionsDelay> (link, "DelaySettings", {
        { "SpinnerInc", "0", "TxtSamples,TxtTime", "1,0.02" },
        { "SpinnerInc", "48", "TxtSamples,TxtTime", "48,1.00" },
        { "FFTSize", "1", "CboFFT", "64k" },
        { "FFTSize", "1000000", "CboFFT", "64k" },
        { "FFTSize", "1000", "CboFFT", "" },
        { "FFTSize", "524288", "CboFFT", "512k" },
        { "NumAverages", "-3", "TxtAvg", "0" },
        { "NumAverages", "16", "TxtAvg", "16" },
        { "DelayTrackSensitivity,DelayTrackTether", "0,2.50", "TxtSensitivity,TxtTether", "10,2" },
        { "DelayTrackSensitivity,DelayTrackTether", "25,0.50", "TxtSensitivity,TxtTether", "25,5" } });
}

TEST_F (DelayPage, TheSpinnerStepStaysOnWholeSamples)
{
    struct Case { int rate; const char* editor; const char* typed; const char* samples; const char* ms; };
    // The edited field is turned into whole samples, at least 1, and both fields are rewritten
    // from that count. At 48000 Hz, 0.001 ms is 0.048 samples, raised to 1, which reads back as
    // 0.02 ms. At 44100 Hz, 1 ms is 44.1 samples, so 44, still shown as 1.00. Without a sample
    // rate the time stays 0.00 and a typed time gives 1 sample.
    for (const auto& c : { Case { 48000, "TxtSamples", "48", "48", "1.00" }, Case { 48000, "TxtTime", "0.5", "24", "0.50" },
                           Case { 48000, "TxtTime", "0.001", "1", "0.02" }, Case { 48000, "TxtSamples", "0", "1", "0.02" },
                           Case { 44100, "TxtTime", "1", "44", "1.00" }, Case { 0, "TxtSamples", "48", "48", "0.00" },
                           Case { 0, "TxtTime", "5", "1", "0.00" } })
    {
        link.settings.sampleRate = c.rate;
        auto shown = page();
        setText (*shown, c.editor, c.typed);
        // The flag says which field was edited: true takes the samples as the source, false the
        // milliseconds.
        shown->updateSpinnerIncrement (juce::String (c.editor) == "TxtSamples");
        EXPECT_EQ (textOf (*shown, "TxtSamples") + " " + textOf (*shown, "TxtTime"), juce::String (c.samples) + " " + c.ms)
            << c.rate << " Hz, " << c.editor << " " << c.typed;
    }
    EXPECT_TRUE (link.take().isEmpty()) << "nothing is applied";
    EXPECT_EQ (stored ("DelaySettings", "SpinnerInc"), "(absent)") << "nothing is stored";
}

TEST_F (DelayPage, ApplyStoresTheStepAndLocaterAndHandsTrackingToTheDataManager)
{
    auto shown = page();
    setText (*shown, "TxtSamples", "0");
    // The item ids of this box are the FFT sizes themselves, so the id is also the value that gets
    // stored.
    childOf<juce::ComboBox> (*shown, "CboFFT").setSelectedId (131072);
    setText (*shown, "TxtAvg", "8");
    setText (*shown, "TxtSensitivity", "20");
    setText (*shown, "TxtTether", "3");
    EXPECT_TRUE (shown->apply());
    // Tracking values go to the link, sensitivity before tether, and the tether is written with
    // two decimals.
    EXPECT_EQ (link.take(), lines ({ "track AllResponse sensitivity 20", "track AllResponse tether 3.00" }));
    EXPECT_EQ (stored ("DelaySettings", "SpinnerInc"), "1");
    EXPECT_EQ (textOf (*shown, "TxtSamples"), "1");
    EXPECT_EQ (stored ("DelaySettings", "FFTSize"), "131072");
    EXPECT_EQ (stored ("DelaySettings", "NumAverages"), "8");
    EXPECT_TRUE (alerts.isEmpty());

    // A stored size not offered shows no selection and stays as it is.
    store ("DelaySettings", "FFTSize", "1000");
    auto other = page();
    EXPECT_TRUE (other->apply());
    EXPECT_EQ (stored ("DelaySettings", "FFTSize"), "1000");
}

TEST_F (DelayPage, TwoRefusedTrackingValuesRaiseOneAlertAndTheRestIsStored)
{
    auto shown = page();
    setText (*shown, "TxtSamples", "12");
    setText (*shown, "TxtAvg", "4");
    setText (*shown, "TxtSensitivity", "0");
    setText (*shown, "TxtTether", "0");
    // A false result does not mean that nothing was stored: step, FFT size and averages below are
    // saved all the same.
    EXPECT_FALSE (shown->apply());
    // Both tracking values are 0 and both are refused, but only the sensitivity, which is checked
    // first, is reported.
    EXPECT_EQ (alerts, juce::StringArray (alertText ("InvalidDelayTrackSensitivity")));
    EXPECT_TRUE (link.take().isEmpty()) << "nothing of delay tracking changes";
    EXPECT_EQ (stored ("DelaySettings", "SpinnerInc"), "12");
    EXPECT_EQ (stored ("DelaySettings", "FFTSize"), "65536");
    EXPECT_EQ (stored ("DelaySettings", "NumAverages"), "4");

    setText (*shown, "TxtSensitivity", "10");
    EXPECT_FALSE (shown->apply());
    // The alerts add up over the test, so the second apply is at index 1.
    EXPECT_EQ (alerts[1], alertText ("InvalidDelayTrackTether"));
    // The sensitivity is sent although the tether after it is refused; a refusal does not hold
    // back what was already accepted.
    EXPECT_EQ (link.take(), juce::StringArray ("track AllResponse sensitivity 10"));
}

TEST_F (DelayPage, AUserTypesTheStepInMillisecondsAndMendsARefusedWindow)
{
    open (COptions::delayPage, nullptr, &link);
    auto& samples = *control<juce::TextEditor> ("TxtSamples");
    auto& time = *control<juce::TextEditor> ("TxtTime");
    // With no step stored the page starts at 1 sample, and 1 / 48 ms shows as 0.02.
    EXPECT_EQ (time.getText(), "0.02");
    typeInto (time, "0.5");
    // A key can go astray on a loaded display: press Return again until the editor took it.
    bool snapped = false;
    for (int attempt = 0; attempt < 3 && ! snapped; ++attempt)
    {
        ASSERT_TRUE (driver->key ("Return"));
        snapped = runMessageLoopUntil ([&] { return samples.getText() == "24"; }, 3000);
    }
    EXPECT_TRUE (snapped) << samples.getText();
    EXPECT_EQ (time.getText(), "0.50");

    auto& sensitivity = *control<juce::TextEditor> ("TxtSensitivity");
    typeInto (sensitivity, "0");
    // Changing the tab applies the page being left, and a refusal there cancels the change.
    clickTab (0);
    EXPECT_EQ (currentTab(), 4) << "the refused page keeps the user";
    EXPECT_EQ (alerts, juce::StringArray (alertText ("InvalidDelayTrackSensitivity")));
    // The refused text is selected as a whole, so the next typing replaces it.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return sensitivity.hasKeyboardFocus (false) && sensitivity.getHighlightedText() == "0"; }))
        << "the focus returns to the acceptance window";
    // The step was stored by the same apply that refused the sensitivity.
    EXPECT_EQ (stored ("DelaySettings", "SpinnerInc"), "24");
    screenshot ("delayRefused");

    typeInto (sensitivity, "20");
    clickButton ("OK");
    EXPECT_TRUE (runMessageLoopUntil ([this] { return window == nullptr; }));
    EXPECT_TRUE (link.take().contains ("track AllResponse sensitivity 20"));
}
}
