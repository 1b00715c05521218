// The "Transfer Function" page: stored settings shown with their clamps, apply handing the data
// manager and the plot commands their values in order, one alert per apply, the phase toggles
// excluding each other, corrections without alerts, and a user typing a threshold out of range
// in the real dialog: the alert, the focus back on it and the stored threshold left alone.

#include "OptionsFixture.h"
#include "RecordingAnalysisLink.h"

#include "data/CDataMgr.h"
#include "ui/options/COptionsResponse.h"

using namespace vantor::test;

namespace
{
class ResponsePage : public OptionsFixture
{
protected:
    // A skip in the base SetUp returns from that function alone, so these lines run even then.
    // They touch nothing but the link.
    void SetUp() override
    {
        OptionsFixture::SetUp();
        // An FFT size of 1 is what the page shows as "MTW".
        link.settings.responseFFTSize = 1;
        link.settings.magAvgPolar = true;
        // The rate decides the times shown beside the FFT sizes: 8192 samples at 48000 Hz last
        // 170.67 ms, shown as "170 ms".
        link.settings.sampleRate = 48000;
    }

    // A page takes its values from the store and the link when it is built, so a test has to set
    // both before calling this. A later change shows up only in a new page.
    std::unique_ptr<COptionsResponse> page() { return buildPage<COptionsResponse> (link); }

    static bool isOn (juce::Component& page, const juce::String& name) { return childOf<juce::ToggleButton> (page, name).getToggleState(); }
    static bool isEnabled (juce::Component& page, const juce::String& name) { return findChildByName (&page, name)->isEnabled(); }

    RecordingAnalysisLink link;
};

TEST_F (ResponsePage, StoredSettingsAreShownWithTheirClamps)
{
    // Bad values are handled in different ways. An empty range falls back to -18 to 18, while ends
    // too far out are cut to -200 and 200, and fractions are rounded, -30.6 to -31. Steps of 0 or
    // -2 become 3. Blanking is stored as a fraction and shown in percent, so 0.35 reads 35, while
    // 1.5 falls back to 20. The live FFT size may be stored as "32k" or "4096", and a plain size
    // not offered selects nothing. A wider phase range counts only with bit 8 (256) set, and a
    // reversed one falls back to -360 to 360.
    expectShown<COptionsResponse> (link, "SettingsResp", {
        { "MagMin,MagMax", "20.4,20.4", "TxtMagMin,TxtMagMax", "-18,18" },
        { "MagMin,MagMax", "-250,300", "TxtMagMin,TxtMagMax", "-200,200" },
        { "MagMin,MagMax", "-30.6,12.4", "TxtMagMin,TxtMagMax", "-31,12" },
        { "MagThreshold", "-130.00", "TxtMagThresh", "-70" },
        { "MagThreshold", "-60.00", "TxtMagThresh", "-60" },
        { "dBScaleY,dBScrollY,dBInterval", "0,6,-2", "TxtZoom,TxtScroll,TxtGridInterval", "3,6,3" },
        { "CohBlank", "1.5", "TxtCohBlank", "20" },
        { "CohBlank", "0.35", "TxtCohBlank", "35" },
        { "LIRFFT", "MTW", "CboLIRFFT", "8k / 170 ms" },
        { "LIRFFT", "nonsense", "CboLIRFFT", "8k / 170 ms" },
        { "LIRFFT", "32k", "CboLIRFFT", "32k / 682 ms" },
        { "LIRFFT", "4096", "CboLIRFFT", "4k / 85 ms" },
        { "LIRFFT", "1024", "CboLIRFFT", "" },
        { "LIRAvg", "3", "CboLIRAvg", "" },
        { "LIRAvg", "0", "CboLIRAvg", "None" },
        { "LIRAvg", "17", "CboLIRAvg", "None" },
        { "LIRAvg", "8", "CboLIRAvg", "8 FIFO" },
        { "FreqScale", "3", "CboScale", "Octave" },
        { "UnwrappedPhaseMin,UnwrappedPhaseMax", "-720,720", "TxtPhaseMin,TxtPhaseMax", "-360,360" },
        { "RespPlotProperties,UnwrappedPhaseMin,UnwrappedPhaseMax", "256,-720,1080", "TxtPhaseMin,TxtPhaseMax", "-720,1080" },
        { "RespPlotProperties,UnwrappedPhaseMin,UnwrappedPhaseMax", "256,720,-720", "TxtPhaseMin,TxtPhaseMax", "-360,360" } });
}

TEST_F (ResponsePage, TheDataManagersSettingsAndTheStoredBitsChooseTheControls)
{
    // Bits 8 and 9 ask for unwrapping and group delay together, which the page does not allow:
    // unwrapping wins and the other box is switched off. Bit 7 works in reverse, as setting it
    // clears the coherence box. Bit 12, the peak tracking bit, is left out, so that box stays off.
    store ("SettingsResp", "RespPlotProperties", juce::String ((1 << 4) | (1 << 7) | (1 << 8) | (1 << 9) | (1 << 13) | (1 << 16)));
    store ("SettingsResp", "MultiDevice", "1");
    auto shown = page();
    EXPECT_EQ (textOf (*shown, "CboFFT"), "MTW");
    EXPECT_EQ (textOf (*shown, "CboAvgType"), "Polar");
    EXPECT_TRUE (isOn (*shown, "ChkInstaDot"));
    EXPECT_FALSE (isOn (*shown, "ChkCoh")) << "bit 7 hides coherence";
    EXPECT_TRUE (isOn (*shown, "ChkCoh25"));
    EXPECT_TRUE (isOn (*shown, "ChkFullSizeLIR"));
    EXPECT_FALSE (isOn (*shown, "ChkTrackPeak"));
    EXPECT_TRUE (isOn (*shown, "ChkUnwrapPhase"));
    EXPECT_FALSE (isOn (*shown, "ChkGroupDelayPhase")) << "never both";
    EXPECT_FALSE (isEnabled (*shown, "ChkGroupDelayPhase"));
    EXPECT_TRUE (isEnabled (*shown, "TxtPhaseMin"));
    EXPECT_TRUE (isOn (*shown, "ChkCrossDev"));

    // The page already built keeps its values, so the changed settings need a second one.
    link.settings.responseFFTSize = 65536;
    link.settings.magAvgPolar = false;
    auto other = page();
    EXPECT_EQ (childOf<juce::ComboBox> (*other, "CboFFT").getSelectedId(), 0) << "a size not offered shows no selection";
    EXPECT_EQ (textOf (*other, "CboAvgType"), "Complex");
}

TEST_F (ResponsePage, ApplyHandsEverySettingOnInThePagesOrder)
{
    store ("SettingsResp", "RespPlotProperties", juce::String (1 << 20));   // a bit of another owner
    auto shown = page();
    // The ids of the FFT and averaging boxes are the values themselves, so 16384 here is what
    // reaches the link.
    childOf<juce::ComboBox> (*shown, "CboFFT").setSelectedId (16384);
    childOf<juce::ComboBox> (*shown, "CboAvgType").setSelectedId (2);
    childOf<juce::ComboBox> (*shown, "CboScale").setSelectedId (1);
    setText (*shown, "TxtMagThresh", "-60");
    setText (*shown, "TxtMagMax", "24");
    setText (*shown, "TxtMagMin", "-24");
    childOf<juce::ToggleButton> (*shown, "ChkTrackPeak").setToggleState (true, juce::dontSendNotification);
    setText (*shown, "TxtZoom", "6");
    // A scroll step of 0, blanking of 150 and a phase maximum of 9000 are all out of range, yet
    // they are corrected without an alert: to 3, 20 and 7200.
    setText (*shown, "TxtScroll", "0");
    childOf<juce::ToggleButton> (*shown, "ChkCoh").setToggleState (false, juce::dontSendNotification);
    setText (*shown, "TxtCohBlank", "150");
    childOf<juce::ComboBox> (*shown, "CboLIRFFT").setSelectedId (4096);
    childOf<juce::ComboBox> (*shown, "CboLIRAvg").setSelectedId (16);
    // This toggle is sent synchronously, unlike the others, because the page's handler for it
    // switches the phase editors. It has to have run before the phase text is set.
    childOf<juce::ToggleButton> (*shown, "ChkUnwrapPhase").setToggleState (true, juce::sendNotificationSync);
    setText (*shown, "TxtPhaseMax", "9000");
    setText (*shown, "TxtGridInterval", "10");
    childOf<juce::ToggleButton> (*shown, "ChkCrossDev").setToggleState (true, juce::dontSendNotification);

    EXPECT_TRUE (shown->apply());
    // Bit 20 was stored beforehand and has to survive, since the page may change only its own
    // bits. Peak tracking adds bit 12, hidden coherence bit 7 and unwrapping bit 8: 1048576 + 4096
    // + 128 + 256 = 1053056.
    const auto bits = juce::String ((1 << 20) | (1 << 12) | (1 << 7) | (1 << 8));
    // The whole list is compared, so order counts as much as content. The live response plot gets
    // its width from the FFT size just chosen: 4096 samples at 48000 Hz last 85.3 ms. The phase
    // minimum was not touched and goes out as -360. Taking the list also empties it, so the second
    // apply below is judged on its own calls.
    EXPECT_EQ (link.take(), lines ({
        "setFFTSize 16384 AllResponse",
        "setMagAvgPolar 0 AllResponse",
        "plot ViewLive AllResponse scale 1",
        "threshold -60",
        "plot ViewLive AllMag y -24.0..24.0 ylimits",
        "plot ViewLive - zoomstep 6 kind 2",
        "plot ViewLive - scrollstep 3 kind 2",
        "setCoherenceBlanking 0.20",
        "setLiveIRFFTSize 4096",
        "plot ViewLive LIRLIN x 0.0..85.3",
        "setLiveIRAveraging 16",
        "plot ViewLive AllResponse bits " + bits,
        "plot ViewLive AllPhase y -360.0..7200.0",
        "plot ViewLive - interval 10 kind 2" }));
    // The link writes nothing to the store, so these values can have come only from the page
    // itself.
    for (const auto& [key, value] : { std::pair<const char*, const char*> ("FreqScale", "1"), { "MagMin", "-24" }, { "MagMax", "24" },
                                      { "UnwrappedPhaseMin", "-360" }, { "UnwrappedPhaseMax", "7200" }, { "MultiDevice", "1" } })
        EXPECT_EQ (stored ("SettingsResp", key), value) << key;
    // Corrected values are put back into the editors, so the user sees what was really applied.
    EXPECT_EQ (textOf (*shown, "TxtScroll"), "3");
    EXPECT_EQ (textOf (*shown, "TxtCohBlank"), "20");
    EXPECT_EQ (textOf (*shown, "TxtPhaseMax"), "7200");
    EXPECT_TRUE (alerts.isEmpty());

    // No selection leaves those settings alone; an empty threshold applies -70; blanking 0 is 0.
    childOf<juce::ComboBox> (*shown, "CboFFT").setSelectedId (0);
    childOf<juce::ComboBox> (*shown, "CboLIRFFT").setSelectedId (0);
    childOf<juce::ComboBox> (*shown, "CboLIRAvg").setSelectedId (0);
    setText (*shown, "TxtMagThresh", "");
    setText (*shown, "TxtCohBlank", "0");
    EXPECT_TRUE (shown->apply());
    // Joining with line breaks lets the checks below match to the end of a line: "threshold -70\n"
    // would not accept -700. It works because other calls follow those lines.
    const auto calls = link.take().joinIntoString ("\n");
    EXPECT_FALSE (calls.contains ("setFFTSize")) << calls;
    EXPECT_FALSE (calls.contains ("LIR")) << calls;
    EXPECT_TRUE (calls.contains ("threshold -70\n")) << calls;
    EXPECT_TRUE (calls.contains ("setCoherenceBlanking 0.00\n")) << calls;
    EXPECT_EQ (textOf (*shown, "TxtMagThresh"), "-70");
}

TEST_F (ResponsePage, OneAlertPerApplyAndTheRestApplied)
{
    store ("SettingsResp", "MagMin", "-18");
    auto shown = page();
    // Two values are wrong at once: the threshold of -130 and a magnitude minimum of 30. Just the
    // first raises an alert, but both have to be held back from the link.
    setText (*shown, "TxtMagThresh", "-130");
    setText (*shown, "TxtMagMin", "30");
    EXPECT_FALSE (shown->apply());
    EXPECT_EQ (alerts, juce::StringArray (alertText ("InvalidMagThreshold")));
    EXPECT_EQ (textOf (*shown, "TxtMagThresh"), "-130") << "the refused value stays for mending";
    // The refused minimum must not reach the store either, so the old -18 stays.
    EXPECT_EQ (stored ("SettingsResp", "MagMin"), "-18");
    const auto calls = link.take().joinIntoString ("\n");
    EXPECT_FALSE (calls.contains ("threshold")) << calls;
    EXPECT_FALSE (calls.contains ("AllMag")) << calls;
    EXPECT_TRUE (calls.contains ("setCoherenceBlanking")) << "the rest is applied";

    setText (*shown, "TxtMagThresh", "-60");
    // With the threshold mended, the range error that was kept quiet before now gets its own
    // alert. The list is never cleared, so each new alert has the next index.
    EXPECT_FALSE (shown->apply());
    EXPECT_EQ (alerts[1], alertText ("InvalidMagRange"));

    // With unwrapping off the phase editors are not read: no phase alert.
    setText (*shown, "TxtMagMin", "-30");
    setText (*shown, "TxtPhaseMin", "500");
    // The minimum of 500 would be refused if it were read, so success here shows that it was
    // ignored.
    EXPECT_TRUE (shown->apply());
    EXPECT_FALSE (link.take().joinIntoString ("\n").contains ("AllPhase"));
    childOf<juce::ToggleButton> (*shown, "ChkUnwrapPhase").setToggleState (true, juce::sendNotificationSync);
    // The text is set again after the toggle, because switching the phase editors may have
    // replaced it. 500 to 400 is a reversed range, so it is refused.
    setText (*shown, "TxtPhaseMin", "500");
    setText (*shown, "TxtPhaseMax", "400");
    EXPECT_FALSE (shown->apply());
    EXPECT_EQ (alerts[2], alertText ("InvalidUnwrappedPhaseRange"));
    EXPECT_EQ (alerts.size(), 3);
}

TEST_F (ResponsePage, UnwrapAndGroupDelayExcludeEachOtherAndDriveThePhaseEditors)
{
    // Bit 9 alone starts the page with group delay on, the opposite of the state the test moves
    // to.
    store ("SettingsResp", "RespPlotProperties", juce::String (1 << 9));
    auto shown = page();
    auto& unwrap = childOf<juce::ToggleButton> (*shown, "ChkUnwrapPhase");
    auto& delay = childOf<juce::ToggleButton> (*shown, "ChkGroupDelayPhase");
    auto& phaseMin = childOf<juce::TextEditor> (*shown, "TxtPhaseMin");
    EXPECT_TRUE (delay.getToggleState());
    EXPECT_FALSE (unwrap.isEnabled()) << "group delay on: unwrapping is not offered";
    EXPECT_FALSE (phaseMin.isEnabled());
    EXPECT_EQ (phaseMin.findColour (juce::TextEditor::textColourId), juce::Colour (COptionsResponse::disabledPhaseColour));

    // The boxes switch each other in their click handlers, so the changes are sent synchronously.
    // With dontSendNotification, the other box and the editors would stay as they were.
    delay.setToggleState (false, juce::sendNotificationSync);
    EXPECT_TRUE (unwrap.isEnabled());
    unwrap.setToggleState (true, juce::sendNotificationSync);
    EXPECT_FALSE (delay.getToggleState());
    EXPECT_FALSE (delay.isEnabled());
    EXPECT_TRUE (phaseMin.isEnabled());
    EXPECT_NE (phaseMin.findColour (juce::TextEditor::textColourId), juce::Colour (COptionsResponse::disabledPhaseColour));
    EXPECT_EQ (textOf (*shown, "TxtPhaseMin") + "/" + textOf (*shown, "TxtPhaseMax"), "-360/360");

    // -1000 is a value the page did not choose, so finding -360 afterwards shows that turning
    // unwrapping off resets the editor and drops what was typed.
    setText (*shown, "TxtPhaseMin", "-1000");
    unwrap.setToggleState (false, juce::sendNotificationSync);
    EXPECT_TRUE (delay.isEnabled());
    EXPECT_FALSE (phaseMin.isEnabled());
    EXPECT_EQ (textOf (*shown, "TxtPhaseMin"), "-360");
}

TEST_F (ResponsePage, AThresholdOutOfRangeTypedByAUserIsRefusedAndLeftStored)
{
    store ("SettingsResp", "MagThreshold", "-50.00");
    // Saved before the dialog opens, so that the file holds -50.00 and the later check can tell
    // whether the refused "Apply" changed it.
    ConfigStore::getInstance()->save();
    const auto configuration = home.getDataFolder().getChildFile ("Config/VantorConfig.xml");
    open (COptions::transferFunctionPage);
    auto& threshold = *control<juce::TextEditor> ("TxtMagThresh");
    EXPECT_EQ (threshold.getText(), "-50");
    screenshot ("transferFunction");

    typeInto (threshold, "-130");
    clickButton ("Apply");
    EXPECT_EQ (alerts, juce::StringArray (alertText ("InvalidMagThreshold")));
    // An asynchronous alert reports its closing through the message loop, so the focus is waited
    // for instead of being checked at once. Passing false asks for focus on the editor itself, not
    // on a child of it.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return threshold.hasKeyboardFocus (false) && threshold.getHighlightedText() == "-130"; }))
        << "the focus returns to the threshold, its text selected";
    EXPECT_EQ (stored ("SettingsResp", "MagThreshold"), "-50.00");
    EXPECT_TRUE (configuration.loadFileAsString().contains ("<MagThreshold>-50.00</MagThreshold>"));
    screenshot ("transferFunctionInvalidThreshold");

    typeInto (threshold, "-60");
    clickButton ("Apply");
    // The list still holds the first alert, so a size of 1 means that the second "Apply" raised
    // none.
    EXPECT_EQ (alerts.size(), 1);
    EXPECT_TRUE (configuration.loadFileAsString().contains ("<MagThreshold>-60.00</MagThreshold>"));
    // open() is not given the recording link here, so the value has to arrive in the data manager
    // itself.
    EXPECT_EQ (CDataMgr::getInstance()->getAnalysisSettings().magnitudeThreshold, -60.0f) << "the data manager has it";
    // TearDown drops the ConfigStore instance but not this one, so the test does it, or the
    // threshold of -60 would carry over into later tests in the same process.
    CDataMgr::deleteInstance();
}
}
