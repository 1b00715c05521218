// The "Spectrum" page: stored settings shown with their clamps, apply handing the data manager
// and the plot commands their values in order, corrections without alerts, one alert for two
// bad ranges, the memory estimate, and a user setting the RTA range in the real dialog while a
// live view is open: the alert and focus for a reversed range, then the stored range and the
// live spectrum's level axis following it.

#include "GraphTestWindow.h"
#include "OptionsFixture.h"
#include "RecordingAnalysisLink.h"

#include "app/ApplicationCommands.h"
#include "app/CLookAndFeel.h"
#include "data/CDataMgr.h"
#include "graph/CGraph.h"
#include "graph/CGraphMgr.h"
#include "graph/GraphViewBuilders.h"
#include "graph/GraphViewController.h"
#include "ui/options/COptionsSpectrum.h"

using namespace vantor::test;

namespace
{
class SpectrumPage : public OptionsFixture
{
protected:
    // Gives the recording link a known FFT size and window before a page is built, because the
    // page takes these two from the link and not from the "SettingsSpec" section.
    void SetUp() override
    {
        OptionsFixture::SetUp();
        link.settings.spectrumFFTSize = 16384;
        link.settings.spectrumWindow = 6;
    }

    // Builds a new page on each call from what is stored at that moment, so a test has to store
    // its settings first. The caller owns the page.
    std::unique_ptr<COptionsSpectrum> page() { return buildPage<COptionsSpectrum> (link); }

    // Stands in for the data manager and the plots: it hands the page its settings and notes the
    // page's calls as lines of text, which the tests compare.
    RecordingAnalysisLink link;
};

// Checks the loading side only: stored values go in, and the text of the controls is read back.
TEST_F (SpectrumPage, StoredSettingsAreShownWithTheirClamps)
{
    // A row gives the stored keys, their values, the controls and the expected texts. An empty RTA
    // range (-150,-150) falls back to -100..0, while -300,250 is clamped to -200..200. The
    // spectrograph range differs: an equal pair is shown as it is, but a reversed one, or one with
    // -250, gives the default -66..-30. Hold times are stored in milliseconds and shown in whole
    // seconds, so 2500 reads 2 and -5 reads 0.
    expectShown<COptionsSpectrum> (link, "SettingsSpec", {
        { "RTAMin,RTAMax", "-150,-150", "TxtDbMin,TxtDbMax", "-100,0" },
        { "RTAMin,RTAMax", "-300,250", "TxtDbMin,TxtDbMax", "-200,200" },
        { "RTAMin,RTAMax", "-90,10", "TxtDbMin,TxtDbMax", "-90,10" },
        { "SpectroMin,SpectroMax", "-50.00,-50.00", "TxtSpectroMin,TxtSpectroMax", "-50,-50" },
        { "SpectroMin,SpectroMax", "-20.00,-60.00", "TxtSpectroMin,TxtSpectroMax", "-66,-30" },
        { "SpectroMin,SpectroMax", "-250.00,-60.00", "TxtSpectroMin,TxtSpectroMax", "-66,-30" },
        { "FreqScale", "7", "CboScale", "1/3 Octave" },
        { "FreqScale", "2", "CboScale", "Lin" },
        { "dBScaleY,dBScrollY,dBInterval", "0,5,0", "TxtZoom,TxtScroll,TxtInterval", "3,5,12" },
        { "PeakHoldType,PeakHoldMS", "1,2500", "CboPeak,TxtPeakMS", "Timed,2" },
        { "PeakHoldType,PeakHoldMS", "2,-5", "CboPeak,TxtPeakMS", "Infinite,0" },
        { "SpectroSliceHeight,SpectroHistory", "6,1500", "TxtSliceView,TxtSliceHistory", "6,1500" } });
}

// The window and FFT size come from the link, the plot bits and peak settings from the store; the
// test sets both sides and looks at the controls they choose.
TEST_F (SpectrumPage, TheDataManagersSettingsAndTheStoredBitsChooseTheControls)
{
    link.settings.spectrumWindow = 3;
    link.settings.spectrumFFTSize = 8192;
    // Bits 1 and 2 are two line styles of the same radio group and both are set on purpose, to see
    // which one wins. Bit 11 is the calibrated level and bit 5 the grey scale.
    store ("SettingsSpec", "SpecPlotProperties", juce::String ((1 << 2) | (1 << 1) | (1 << 11) | (1 << 5)));
    store ("SettingsSpec", "PeakHoldEnable", "1");
    store ("SettingsSpec", "PeakUseAvg", "1");
    auto shown = page();
    EXPECT_EQ (textOf (*shown, "CboWindow"), "Blackman-Harris");
    EXPECT_EQ (textOf (*shown, "CboFFT"), "8k");
    EXPECT_TRUE (childOf<juce::ToggleButton> (*shown, "RdoLineOverBar").getToggleState()) << "bit 2 before bit 1";
    EXPECT_FALSE (childOf<juce::ToggleButton> (*shown, "RdoLines").getToggleState());
    EXPECT_TRUE (childOf<juce::ToggleButton> (*shown, "ChkPlotCalibrated").getToggleState());
    EXPECT_TRUE (childOf<juce::ToggleButton> (*shown, "ChkGrayScale").getToggleState());
    EXPECT_FALSE (childOf<juce::ToggleButton> (*shown, "ChkShowTHD").getToggleState());
    EXPECT_TRUE (childOf<juce::ToggleButton> (*shown, "ChkTrackHold").getToggleState());
    EXPECT_TRUE (childOf<juce::ToggleButton> (*shown, "CkhPeakAvg").getToggleState());
    EXPECT_FALSE (childOf<juce::TextEditor> (*shown, "TxtPeakMS").isEnabled()) << "Infinite by default";

    // A size the other parts may set (64k) is not offered: no selection, and apply leaves it.
    link.settings.spectrumFFTSize = 65536;
    auto other = page();
    // Id 0 is how a ComboBox reports that nothing is selected. Apply must not pass that 0 on as a
    // size.
    EXPECT_EQ (childOf<juce::ComboBox> (*other, "CboFFT").getSelectedId(), 0);
    EXPECT_TRUE (other->apply());
    for (const auto& call : link.take())
        EXPECT_FALSE (call.startsWith ("setFFTSize")) << call;
}

// Compares the full list of calls as well as the stored values, so a call that is added, lost or
// moved makes it fail.
TEST_F (SpectrumPage, ApplyHandsEverySettingOnInThePagesOrder)
{
    store ("SettingsSpec", "SpecPlotProperties", juce::String (1 << 20));   // a bit of another owner
    auto shown = page();
    // The choice is stored by its combo id, 2, while the plot command gets scale 0.
    childOf<juce::ComboBox> (*shown, "CboScale").setSelectedId (2);
    // The synchronous notification runs the page's handlers before the next line, as a click
    // would.
    childOf<juce::ToggleButton> (*shown, "RdoLines").setToggleState (true, juce::sendNotificationSync);
    childOf<juce::ToggleButton> (*shown, "ChkTrackHold").setToggleState (true, juce::sendNotificationSync);
    childOf<juce::ComboBox> (*shown, "CboPeak").setSelectedId (2, juce::sendNotificationSync);
    // Zero seconds is not accepted for a timed hold: it is corrected to 1 s, passed on as 1000 ms
    // and written back into the editor.
    setText (*shown, "TxtPeakMS", "0", true);
    setText (*shown, "TxtDbMin", "-90", true);
    setText (*shown, "TxtDbMax", "0", true);
    // A zoom step of 0 is replaced by 3, both in the command and in the editor.
    setText (*shown, "TxtZoom", "0", true);
    setText (*shown, "TxtInterval", "6", true);

    EXPECT_TRUE (shown->apply());
    // The foreign bit 20 has to come through beside the bits this page sets, so apply may change
    // only its own bits in the stored number.
    const auto bits = juce::String ((1 << 20) | (1 << 1) | (1 << 3));
    // The order is part of the check. The last number of setPeakHold is 1 here because the
    // averaged box is not ticked.
    EXPECT_EQ (link.take(), lines ({
        "setWindow 6 AllSpectrum",
        "setFFTSize 16384 AllSpectrum",
        "plot ViewLive AllSpectrum scale 0",
        "setPeakHoldEnable 1",
        "setPeakHold 1 1000 1",
        "plot ViewLive AllRTA y -90.0..0.0",
        "plot ViewLive AllSpectrum bits " + bits,
        "plot ViewLive AllSpectro spectro -66.0..-30.0",
        "plot ViewLive - slice 4",
        "plot ViewLive AllSpectro history 1000",
        "plot ViewLive - zoomstep 3 kind 0",
        "plot ViewLive - scrollstep 3 kind 0",
        "plot ViewLive - interval 6 kind 0" }));
    EXPECT_EQ (stored ("SettingsSpec", "FreqScale"), "2");
    EXPECT_EQ (stored ("SettingsSpec", "RTAMin"), "-90");
    EXPECT_EQ (stored ("SettingsSpec", "RTAMax"), "0");
    EXPECT_EQ (textOf (*shown, "TxtPeakMS"), "1") << "a timed hold of 0 s is 1 s";
    EXPECT_EQ (textOf (*shown, "TxtZoom"), "3");
    EXPECT_TRUE (alerts.isEmpty());

    // Infinite with 0 s passes 0 ms; the averaged box passes the raw-data flag negated.
    childOf<juce::ComboBox> (*shown, "CboPeak").setSelectedId (3, juce::sendNotificationSync);
    childOf<juce::ToggleButton> (*shown, "CkhPeakAvg").setToggleState (true, juce::sendNotificationSync);
    setText (*shown, "TxtPeakMS", "0", true);
    EXPECT_TRUE (shown->apply());
    EXPECT_TRUE (link.take().contains ("setPeakHold 2 0 0"));
    EXPECT_EQ (textOf (*shown, "TxtPeakMS"), "0");
}

// Types one value into a fresh page, applies it and checks both the command and the corrected text
// in the editor.
TEST_F (SpectrumPage, SliceHeightAndHistoryAreCorrectedWithoutAnAlert)
{
    // What is typed, the editor it goes into, the end of the expected command, and the text shown
    // after apply.
    struct Case { const char* typed; const char* editor; const char* command; const char* shown; };
    // The slice height is clamped to 1..20, so 0 gives 1 and 25 gives 20, and an empty editor
    // gives 4. The history is not moved to the nearest limit: 350 and 2500 both go back to 1000,
    // while 2000 is kept.
    for (const auto& c : { Case { "0", "TxtSliceView", "slice 1", "1" }, Case { "25", "TxtSliceView", "slice 20", "20" },
                           Case { "", "TxtSliceView", "slice 4", "4" }, Case { "7", "TxtSliceView", "slice 7", "7" },
                           Case { "350", "TxtSliceHistory", "history 1000", "1000" },
                           Case { "2500", "TxtSliceHistory", "history 1000", "1000" },
                           Case { "2000", "TxtSliceHistory", "history 2000", "2000" } })
    {
        auto shown = page();
        setText (*shown, c.editor, c.typed, true);
        EXPECT_TRUE (shown->apply());
        const auto calls = link.take().joinIntoString ("\n");
        // The line break ends the number, so that "slice 1" is not found inside "slice 10". This
        // works because other commands follow these two in the list.
        EXPECT_TRUE (calls.contains (juce::String (c.command) + "\n")) << c.editor << " " << c.typed << ":\n" << calls;
        EXPECT_EQ (textOf (*shown, c.editor), c.shown);
    }
    EXPECT_TRUE (alerts.isEmpty());
}

// Breaks both ranges at once: the RTA range is reversed and the spectrograph range is empty. The
// first fault raises the alert, and the second waits until the first has been put right.
TEST_F (SpectrumPage, BothRangesInvalidRaiseOnlyTheRtaAlert)
{
    // A stored value to compare with afterwards, which the refused apply must leave alone.
    store ("SettingsSpec", "RTAMin", "-100");
    auto shown = page();
    setText (*shown, "TxtDbMax", "10", true);
    setText (*shown, "TxtDbMin", "20", true);
    setText (*shown, "TxtSpectroMax", "-50", true);
    setText (*shown, "TxtSpectroMin", "-50", true);
    EXPECT_FALSE (shown->apply());
    EXPECT_EQ (alerts, juce::StringArray (alertText ("InvalidRTARange")));
    EXPECT_EQ (stored ("SettingsSpec", "RTAMin"), "-100") << "nothing of the range is stored";
    const auto calls = link.take().joinIntoString ("\n");
    EXPECT_FALSE (calls.contains ("AllRTA")) << calls;
    // The search is case-sensitive, so the capital in "AllSpectro history" does not match; only
    // the command that sets the spectrograph range would.
    EXPECT_FALSE (calls.contains ("spectro")) << calls;
    EXPECT_TRUE (calls.contains ("history 1000")) << "the rest is applied";

    // The spectrograph range alone.
    setText (*shown, "TxtDbMin", "-100", true);
    EXPECT_FALSE (shown->apply());
    // The second alert of the test; the first one is still in the list at index 0.
    EXPECT_EQ (alerts[1], alertText ("InvalidSpectroRange"));
}

// Checks the calculation by itself, then the label that shows it while the user edits.
TEST_F (SpectrumPage, TheMemoryEstimateFollowsTheHistoryAtTheStoredFftSize)
{
    // The figures agree with size x history x 4 bytes in units of 1048576: 16384 x 2000 x 4 =
    // 131072000, which is 125.
    EXPECT_EQ (COptionsSpectrum::memoryEstimateText (16384, 2000), "125 Mb");
    // 524288 x 2000 x 4 = 4194304000 is above the largest 32-bit int, so the product needs a wider
    // type.
    EXPECT_EQ (COptionsSpectrum::memoryEstimateText (524288, 2000), "4000 Mb") << "no int overflow";
    EXPECT_EQ (COptionsSpectrum::memoryEstimateText (128, 400), "0 Mb");

    auto shown = page();
    // The default history of 1000 slices comes to 62.5 and is shown as 62.
    EXPECT_EQ (textOf (*shown, "LblSpectroRAM"), "62 Mb");
    setText (*shown, "TxtSliceHistory", "2000", true);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return textOf (*shown, "LblSpectroRAM") == "125 Mb"; })) << textOf (*shown, "LblSpectroRAM");
    // Doubles the size in the combo without applying it. If the choice counted, 2000 slices would
    // come to 250 Mb.
    childOf<juce::ComboBox> (*shown, "CboFFT").setSelectedId (32768, juce::sendNotificationSync);
    // The history goes to 1000 and back so that the label is worked out again after the combo was
    // changed.
    setText (*shown, "TxtSliceHistory", "1000", true);
    setText (*shown, "TxtSliceHistory", "2000", true);
    // A fixed wait, because the label already read 125 Mb: waiting for that text could succeed
    // before a wrong update arrived.
    runMessageLoopFor (100);
    EXPECT_EQ (textOf (*shown, "LblSpectroRAM"), "125 Mb") << "the stored size counts, not the choice";
}

// Covers two links between controls: the calibrated box changes the RTA range, and the peak type
// enables or disables the hold time.
TEST_F (SpectrumPage, CalibratedLevelAndTimedPeakChangeTheirEditors)
{
    auto shown = page();
    auto& calibrated = childOf<juce::ToggleButton> (*shown, "ChkPlotCalibrated");
    calibrated.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (textOf (*shown, "TxtDbMin") + "/" + textOf (*shown, "TxtDbMax"), "20/120");
    EXPECT_TRUE (shown->apply());
    EXPECT_EQ (stored ("SettingsSpec", "RTAMin") + "/" + stored ("SettingsSpec", "RTAMax"), "20/120");
    // Although 20/120 has just been stored, unticking brings back the uncalibrated -100/0.
    calibrated.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (textOf (*shown, "TxtDbMin") + "/" + textOf (*shown, "TxtDbMax"), "-100/0");

    auto& hold = childOf<juce::TextEditor> (*shown, "TxtPeakMS");
    childOf<juce::ComboBox> (*shown, "CboPeak").setSelectedId (2, juce::sendNotificationSync);
    EXPECT_TRUE (hold.isEnabled());
    // An unrelated combo changes in between, and the hold editor must stay enabled.
    childOf<juce::ComboBox> (*shown, "CboFFT").setSelectedId (1024, juce::sendNotificationSync);
    EXPECT_TRUE (hold.isEnabled());
    childOf<juce::ComboBox> (*shown, "CboPeak").setSelectedId (3, juce::sendNotificationSync);
    EXPECT_FALSE (hold.isEnabled());
}

TEST_F (SpectrumPage, WithNoViewOpenTheDisplaySettingsAreStillStored)
{
    // Uses the default link and not the recording one, so apply runs against the program's own
    // managers with no view open.
    auto shown = buildPage<COptionsSpectrum> (AnalysisSettingsLink::getDefault());
    setText (*shown, "TxtZoom", "6");
    setText (*shown, "TxtSpectroMin", "-80");
    setText (*shown, "TxtSpectroMax", "-20");
    setText (*shown, "TxtSliceView", "7");
    // No notification is sent, so apply has to read the state of the box itself.
    childOf<juce::ToggleButton> (*shown, "ChkGrayScale").setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (shown->apply());
    // Includes settings the test did not touch, such as the scroll step 3 and the history 1000:
    // apply writes the page's defaults too. The 32 is bit 5, the grey scale, and the spectrograph
    // limits are stored with two decimals.
    for (const auto& [key, value] : { std::pair<const char*, const char*> ("dBScaleY", "6"), { "dBScrollY", "3" }, { "dBInterval", "12" },
                                      { "SpecPlotProperties", "32" }, { "SpectroMin", "-80.00" }, { "SpectroMax", "-20.00" },
                                      { "SpectroSliceHeight", "7" }, { "SpectroHistory", "1000" }, { "RTAMin", "-100" } })
        EXPECT_EQ (stored ("SettingsSpec", key), value) << key;
    // The page goes first, then the managers, so that no instance of either is left for the next
    // test.
    shown.reset();
    CGraphMgr::deleteInstance();
    CDataMgr::deleteInstance();
}

/** The live mode's way of holding its graph: a component that is its graph's controller. */
class LiveViewHost : public juce::Component, public GraphViewController
{
public:
    // Builds the live view, gives it one plot and makes that a spectrum; the test finds it again
    // as "Spectrum1" in "ViewLive".
    LiveViewHost() : GraphViewController ("GraphLive")
    {
        buildLiveGraphView (getGraph(), nullptr, nullptr);
        setNumPlots (1);
        setPlotKindAt (CGraphPlot::spectrumKind, 0);
        addAndMakeVisible (*getGraph());
    }
    // The graph fills the host, so the size of the window decides how large the axis is drawn.
    void resized() override { getGraph()->setBounds (getLocalBounds()); }
};

// Runs the whole path with a live view on the screen: a refused range, a corrected one, and the
// effect on the plot's range and on its pixels.
TEST_F (SpectrumPage, AUserSetsTheRtaRangeAndTheLiveSpectrumFollows)
{
    // The program's look and colours, which the graph draws with.
    CLookAndFeel programLook;
    // Made from the look above, so it has to be declared after it and is destroyed before it.
    ColorSchemeController programSchemes { programLook };
    juce::LookAndFeel::setDefaultLookAndFeel (&programLook);
    // Declared after the look, so it runs before the look is destroyed, also when an assertion
    // ends the test early. Without it the default look and feel would point to a dead object.
    const auto restoreLook = juce::ScopeGuard { [] { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); } };

    auto liveWindow = std::make_unique<GraphTestWindow> ("Live View", std::make_unique<LiveViewHost>(), 500, 700);
    // This reference and the lambdas that capture it are good only until liveWindow is reset at
    // the end.
    auto& graph = *dynamic_cast<LiveViewHost&> (liveWindow->getContent()).getGraph();
    const auto spectrumRange = [&graph]
    {
        // Stays at 0..0 while the plot is not there, which lets the wait below treat an empty
        // range as not ready yet.
        float low = 0.0f, high = 0.0f;
        if (auto* plot = graph.findView ("ViewLive")->findPlot ("Spectrum1"))
            plot->getVisibleYValues (low, high);
        return juce::Range<float> (low, high);
    };
    // Two frames, so that the last one drawn is on the screen, then the screen.
    const auto frame = [&graph]
    {
        // Counts from the frame number before the repaint, so an earlier frame cannot satisfy the
        // wait.
        const int before = graph.getFrameCount();
        graph.repaintGraph();
        return runMessageLoopUntil ([&] { return graph.getFrameCount() > before; }, 20000);
    };
    const auto shotOfLiveView = [&] (const juce::String& name)
    {
        // The second frame is asked for only after the first has been drawn.
        EXPECT_TRUE (frame() && frame());
        // The cut has the window's size, 500 x 700, and is taken from the corner of the screen, so
        // the window has to lie there uncovered.
        const auto image = captureScreen().getClippedImage ({ 0, 0, 500, 700 });
        saveArtefact (image, "ui_options", name);
        return image;
    };
    ASSERT_TRUE (runMessageLoopUntil ([&] { return spectrumRange().getEnd() > spectrumRange().getStart(); }));
    EXPECT_EQ (spectrumRange(), juce::Range<float> (-100.0f, 0.0f));
    // Taken before the dialog opens, for the pixel comparison at the end.
    const auto before = shotOfLiveView ("spectrumLiveBefore");

    open (COptions::spectrumPage);
    // Both references belong to the dialog, so they are used only up to the click on OK that
    // closes it.
    auto& rtaMax = *control<juce::TextEditor> ("TxtDbMax");
    auto& rtaMin = *control<juce::TextEditor> ("TxtDbMin");
    // The maximum becomes 10 and the minimum 20, which makes a reversed range.
    typeInto (rtaMax, "10");
    typeInto (rtaMin, "20");
    clickButton ("OK");
    EXPECT_EQ (alerts, juce::StringArray (alertText ("InvalidRTARange")));
    // An assertion and not an expectation, since the editors used next would be gone with the
    // dialog.
    ASSERT_NE (window, nullptr) << "the dialog stays";
    EXPECT_TRUE (runMessageLoopUntil ([&] { return rtaMin.hasKeyboardFocus (false) && rtaMin.getHighlightedText() == "20"; }))
        << "the focus returns to the minimum, its text selected";
    // The store had no RTA minimum before, and the refused OK must not have created one.
    EXPECT_EQ (stored ("SettingsSpec", "RTAMin"), "(absent)");
    screenshot ("spectrumInvalidRange");

    typeInto (rtaMax, "0");
    typeInto (rtaMin, "-90");
    screenshot ("spectrumRange");
    clickButton ("OK");
    EXPECT_TRUE (runMessageLoopUntil ([this] { return window == nullptr; })) << "OK closes the dialog";
    EXPECT_EQ (stored ("SettingsSpec", "RTAMin"), "-90");
    EXPECT_EQ (stored ("SettingsSpec", "RTAMax"), "0");
    EXPECT_EQ (spectrumRange(), juce::Range<float> (-90.0f, 0.0f)) << "the live spectrum shows the new range";
    const auto after = shotOfLiveView ("spectrumLiveAfter");
    bool changed = false;
    // Looks for a single differing pixel and stops there; both images were cut in the same way, so
    // one pair of limits serves for both.
    for (int y = 0; y < before.getHeight() && ! changed; ++y)
        for (int x = 0; x < before.getWidth() && ! changed; ++x)
            changed = before.getPixelAt (x, y) != after.getPixelAt (x, y);
    EXPECT_TRUE (changed) << "the level axis is drawn again with its new labels";

    // The window and its graph go before the managers are deleted.
    liveWindow.reset();
    CGraphMgr::deleteInstance();
    CDataMgr::deleteInstance();
    deleteApplicationCommandManager();
}
}
