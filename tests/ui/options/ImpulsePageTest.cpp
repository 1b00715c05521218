// The "Impulse Response" page: stored settings shown with their clamps (every count of averages
// the list offers read back), apply storing the settings and handing the ranges and display bits
// to the impulse view's plot commands, one alert per apply, the page's own "Config" message, and
// a user editing the page in the real dialog.

#include "ChangePropertyRecorder.h"
#include "OptionsFixture.h"
#include "RecordingAnalysisLink.h"

#include "ui/options/COptionsImpulse.h"

using namespace vantor::test;

namespace
{
// Checks COptionsImpulse from loading to applying. Stored values are read into the controls,
// apply() checks them, writes the accepted ones to the "IRAnalysis" section and sends ranges and
// display bits to RecordingAnalysisLink as plot commands. ChangePropertyRecorder catches the
// "Config" message, which follows only an apply that refused nothing. Three tests build the page
// alone through page(), and the last one uses the dialog, where the Apply button and leaving the
// tab both lead to the same apply.
class ImpulsePage : public OptionsFixture
{
protected:
    void SetUp() override
    {
        OptionsFixture::SetUp();
        link.settings.sampleRate = 48000;
    }

    std::unique_ptr<COptionsImpulse> page() { return buildPage<COptionsImpulse> (link); }

    static void select (juce::Component& page, const juce::String& comboName, int id)
    {
        // No notification is sent, so apply has to read the choice from the box itself and cannot
        // depend on a change callback.
        childOf<juce::ComboBox> (page, comboName).setSelectedId (id, juce::dontSendNotification);
    }

    RecordingAnalysisLink link;
};

TEST_F (ImpulsePage, StoredSettingsAreShownWithTheirClamps)
{
    // Loading mostly replaces a bad value by its default rather than by the nearest limit: an
    // AlCons of 200 shows 10, and a reversed range such as 20 to 10 shows -36 to 18. The frequency
    // range is the exception at its outer limits, where -300 to 300 becomes -200 to 200. Its ends
    // are also rounded to whole numbers, so -40.6 shows -41. Equal spectrograph limits are shown
    // as stored, although apply refuses them.
    expectShown<COptionsImpulse> (link, "IRAnalysis", {
        { "FFT", "600000", "CboFFT", "16k" },
        { "FFT", "64", "CboFFT", "16k" },
        { "FFT", "240000", "CboFFT", "240k" },
        { "FFT", "131072", "CboFFT", "128k" },
        { "Avg", "256", "CboAvg", "256" },
        { "Avg", "64", "CboAvg", "64" },
        { "Avg", "3", "CboAvg", "None" },
        { "Avg", "512", "CboAvg", "None" },
        { "Overlap,AlCons,MagThreshold", "150,200,5", "TxtOverlap,ChkAlcons,TxtMagThresh", "0,10,0" },
        { "Overlap,AlCons,MagThreshold", "50,100,-120", "TxtOverlap,ChkAlcons,TxtMagThresh", "50,100,-120" },
        { "FreqMin,FreqMax", "20,10", "TxtFreqMin,TxtFreqMax", "-36,18" },
        { "FreqMin,FreqMax", "-40.6,20.4", "TxtFreqMin,TxtFreqMax", "-41,20" },
        { "FreqMin,FreqMax", "-300,300", "TxtFreqMin,TxtFreqMax", "-200,200" },
        { "SpectroFFT,SpectroOverlap", "65536,-1", "CboSpectroFFT,TxtSpectroOverlap", "1k,75" },
        { "SpectroFFT,SpectroOverlap", "4096,50", "CboSpectroFFT,TxtSpectroOverlap", "4k,50" },
        { "SpectroWindow", "12", "CboSpectroWindow", "Hann" },
        { "SpectroWindow", "2", "CboSpectroWindow", "Blackman" },
        { "SpectroMin,SpectroMax", "-10,-60", "TxtSpectroMin,TxtSpectroMax", "-66,-30" },
        { "SpectroMin,SpectroMax", "-50,-50", "TxtSpectroMin,TxtSpectroMax", "-50,-50" },
        { "HPFFreq", "12.5", "TxtHPF", "12.50" },
        { "Smoothing", "9", "CboSmoothing", "" },
        { "Smoothing", "5", "CboSmoothing", "1/12 Oct" } });

    // The store is dropped after the table, so that the 8.00 expected at the end is the default
    // and not the 12.50 of a table row.
    ConfigStore::deleteInstance();
    // Bit 5 switches grayscale on and bit 10 works the other way round, hiding the peak. Bit 15,
    // the histogram line, is left out and so reads as off.
    store ("IRAnalysis", "Properties", juce::String ((1 << 10) | (1 << 5)));
    store ("IRAnalysis", "HPF", "0");
    auto shown = page();
    EXPECT_FALSE (childOf<juce::ToggleButton> (*shown, "ChkPeak").getToggleState()) << "bit 10 hides the peak";
    EXPECT_TRUE (childOf<juce::ToggleButton> (*shown, "ChkSpectroGrayscale").getToggleState());
    EXPECT_FALSE (childOf<juce::ToggleButton> (*shown, "ChkHistoLine").getToggleState());
    // A filter that is switched off disables its frequency editor, but the frequency is still
    // shown.
    EXPECT_FALSE (childOf<juce::TextEditor> (*shown, "TxtHPF").isEnabled());
    EXPECT_EQ (textOf (*shown, "TxtHPF"), "8.00");
}

TEST_F (ImpulsePage, ApplyStoresTheSettingsRunsThePlotCommandsAndAnnouncesTheChange)
{
    store ("IRAnalysis", "Properties", juce::String (1 << 20));   // a bit of another owner
    auto shown = page();
    select (*shown, "CboFFT", 16384);
    select (*shown, "CboAvg", 256);
    setText (*shown, "TxtOverlap", "50");
    // Too high on purpose: unlike loading, which falls back to 10, apply limits the value to 100.
    // The high-pass of 15000 below is limited to 12000 in the same way.
    setText (*shown, "ChkAlcons", "150");
    setText (*shown, "TxtMagThresh", "-20");
    select (*shown, "CboSmoothing", 3);
    setText (*shown, "TxtFreqMax", "20");
    setText (*shown, "TxtFreqMin", "-40");
    setText (*shown, "TxtHPF", "15000");
    select (*shown, "CboSpectroFFT", 2048);
    setText (*shown, "TxtSpectroOverlap", "80");
    setText (*shown, "TxtSpectroMax", "-20");
    setText (*shown, "TxtSpectroMin", "-70");
    childOf<juce::ToggleButton> (*shown, "ChkPeak").setToggleState (false, juce::dontSendNotification);
    childOf<juce::ToggleButton> (*shown, "ChkHistoLine").setToggleState (true, juce::dontSendNotification);
    selectComboItemByText (&childOf<juce::ComboBox> (*shown, "CboSpectroWindow"), "Blackman");

    // Created just before the apply, so that only messages caused by it are counted.
    ChangePropertyRecorder messages;
    EXPECT_TRUE (shown->apply());
    // Bit 20 was stored before and must survive, bit 10 is set because the peak was switched off,
    // and bit 15 because the histogram line was switched on: 1048576 + 1024 + 32768 = 1082368.
    const auto bits = juce::String ((1 << 20) | (1 << 10) | (1 << 15));
    // The order is part of the check: first the two ranges, then the same bits to each of the
    // three plots that use them.
    EXPECT_EQ (link.take(), lines ({
        "plot ViewImpulse AllIRFreq y -40.0..20.0",
        "plot ViewImpulse AllIRSpectro spectro -70.0..-20.0",
        "plot ViewImpulse AllIRSpectro bits " + bits,
        "plot ViewImpulse AllIRTime bits " + bits,
        "plot ViewImpulse AllIRHisto bits " + bits }));
    for (const auto& [key, value] : { std::pair<const char*, const char*> ("FFT", "16384"), { "Avg", "256" }, { "Overlap", "50" },
                                      { "AlCons", "100" }, { "MagThreshold", "-20" }, { "Smoothing", "3" }, { "FreqMin", "-40" },
                                      { "FreqMax", "20" }, { "HPF", "1" }, { "HPFFreq", "12000.00" }, { "SpectroFFT", "2048" },
                                      { "SpectroOverlap", "80" }, { "SpectroWindow", "2" } })
        EXPECT_EQ (stored ("IRAnalysis", key), value) << key;
    // The limited values are written back into the editors, so the page shows what was stored.
    EXPECT_EQ (textOf (*shown, "ChkAlcons"), "100");
    EXPECT_EQ (textOf (*shown, "TxtHPF"), "12000.00");
    EXPECT_EQ (messages.messages, juce::StringArray ("Config=;"));
    EXPECT_TRUE (alerts.isEmpty());

    // 256 averages are read back next time.
    EXPECT_EQ (textOf (*page(), "CboAvg"), "256");

    // A high-pass of 0 switches the filter off.
    setText (*shown, "TxtHPF", "0.00");
    EXPECT_TRUE (shown->apply());
    EXPECT_EQ (stored ("IRAnalysis", "HPF"), "0");
    EXPECT_EQ (stored ("IRAnalysis", "HPFFreq"), "0.00");
    // Applying a frequency of 0 also moves the switch, and with it the editor's enabled state, as
    // if the user had switched the filter off.
    EXPECT_FALSE (childOf<juce::ToggleButton> (*shown, "ChkHPF").getToggleState());
    EXPECT_FALSE (childOf<juce::TextEditor> (*shown, "TxtHPF").isEnabled());
}

TEST_F (ImpulsePage, OneAlertPerApplyTheRestStoredAndNoConfigMessage)
{
    // Valid values are stored first, so that a refused edit can be told from one that was saved.
    store ("IRAnalysis", "MagThreshold", "-10");
    store ("IRAnalysis", "FreqMin", "-36");
    auto shown = page();
    setText (*shown, "TxtMagThresh", "5");
    // A lower end of 30 lies above the upper end of 18, so the range is a second refusal in this
    // apply, but only the threshold gets an alert.
    setText (*shown, "TxtFreqMin", "30");
    setText (*shown, "TxtOverlap", "25");
    ChangePropertyRecorder messages;
    EXPECT_FALSE (shown->apply());
    EXPECT_EQ (alerts, juce::StringArray (alertText ("InvalidMagThreshold")));
    EXPECT_EQ (stored ("IRAnalysis", "MagThreshold"), "-10");
    EXPECT_EQ (stored ("IRAnalysis", "FreqMin"), "-36") << "the range is neither stored";
    EXPECT_FALSE (link.take().joinIntoString ("\n").contains ("AllIRFreq")) << "nor sent";
    EXPECT_EQ (stored ("IRAnalysis", "Overlap"), "25") << "the other settings are stored";
    EXPECT_TRUE (messages.messages.isEmpty());

    // A spectrograph FFT above the FFT.
    setText (*shown, "TxtMagThresh", "-10");
    setText (*shown, "TxtFreqMin", "-36");
    select (*shown, "CboFFT", 16384);
    select (*shown, "CboSpectroFFT", 32768);
    EXPECT_FALSE (shown->apply());
    EXPECT_EQ (alerts[1], alertText ("InvalidIRSpectroFFT"));
    // The first apply stored the default of 1024 in spite of its own refusal, and the refused
    // 32768 does not replace it.
    EXPECT_EQ (stored ("IRAnalysis", "SpectroFFT"), "1024") << "as the apply before stored it";

    // A valid size again, so that the range check is the one that raises the alert. Equal ends,
    // here -20 and -20, are refused as an empty range.
    select (*shown, "CboSpectroFFT", 1024);
    setText (*shown, "TxtSpectroMin", "-20");
    setText (*shown, "TxtSpectroMax", "-20");
    EXPECT_FALSE (shown->apply());
    EXPECT_EQ (alerts[2], alertText ("InvalidIRSpectroRange"));
    // Still empty after three applies with a refusal each, even though every one of them may have
    // stored other settings.
    EXPECT_TRUE (messages.messages.isEmpty());
}

TEST_F (ImpulsePage, AUserSwitchesTheHighPassAndLeavingTheTabAnnouncesTheChange)
{
    open (COptions::impulseResponsePage);
    // Listening starts after the dialog is open, so messages from opening it are not counted.
    ChangePropertyRecorder messages;
    auto& highPass = *control<juce::ToggleButton> ("ChkHPF");
    auto& frequency = *control<juce::TextEditor> ("TxtHPF");
    // Without a stored setting the high-pass is on, so its frequency can be edited straight away.
    EXPECT_TRUE (highPass.getToggleState());
    typeInto (frequency, "15000");
    typeInto (*control<juce::TextEditor> ("TxtMagThresh"), "-30");
    screenshot ("impulseResponse");
    clickButton ("Apply");
    EXPECT_EQ (stored ("IRAnalysis", "HPFFreq"), "12000.00");
    EXPECT_EQ (stored ("IRAnalysis", "MagThreshold"), "-30");
    EXPECT_EQ (frequency.getText(), "12000.00");
    EXPECT_EQ (messages.messages, juce::StringArray ({ "Config=;", "Config=;" })) << "once from the page, once from the dialog";

    click (highPass);
    EXPECT_FALSE (frequency.isEnabled()) << "the frequency follows the switch";
    screenshot ("impulseResponseHighPassOff");
    clickTab (4);
    EXPECT_EQ (currentTab(), 4);
    // The switch was only clicked, not applied; changing the tab is what stored it.
    EXPECT_EQ (stored ("IRAnalysis", "HPF"), "0");
    // Two from the Apply button and one more from leaving the tab, where the dialog adds none of
    // its own.
    EXPECT_EQ (messages.messages.size(), 3) << "leaving the tab: the page's own message";
    EXPECT_TRUE (alerts.isEmpty());
}
}
