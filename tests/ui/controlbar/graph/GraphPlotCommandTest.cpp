// The plot options command on the live view's layout: which plots each group key reaches,
// the stored keys (bit sets of any length, two-decimal numbers whatever the locale) and the
// reset at the end of every run.

#include "LiveViewStandIn.h"
#include "TestSupport.h"

#include "app/ConfigStore.h"
#include "commands/CCommandGraphPlot.h"

using namespace vantor::test;

namespace
{
class GraphPlotCommand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping here leaves graphs null and keeps the test body from running. TearDown() still
        // runs, and resetting a null pointer does nothing.
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs the virtual display that scripts/test.sh starts";
        graphs = std::make_unique<LiveViewStandIn>();
    }
    void TearDown() override
    {
        graphs.reset();
        // The store is shared by the whole process, so it is dropped after the graphs to keep one
        // test's values from reaching the next. The home member still exists at this point,
        // because members are destroyed only after TearDown().
        ConfigStore::deleteInstance();
    }

    static juce::String stored (const char* section, const char* key)
    {
        juce::String text;
        ConfigStore::getInstance()->getValue ({ section }, key, text, "<none>");
        return text;
    }

    // Being a member, the home is in place before SetUp() builds the graphs, and as the first
    // member it is destroyed after them.
    ScopedFreshHome home;
    std::unique_ptr<LiveViewStandIn> graphs;
};
}

TEST_F (GraphPlotCommand, TogglingABitOfAllMagStoresItAndFlipsBothMagnitudePlots)
{
    CCommandGraphPlot command;
    command.plotName = "AllMag";
    command.toggleProperty = true;
    command.propertyBit = 7;
    EXPECT_FALSE (command.execute()) << "a property step is not one of the steps that answer true";

    // Nothing was stored before, so toggling bit 7 of an empty set gives 2^7 = 128.
    EXPECT_EQ (stored ("SettingsResp", "RespPlotProperties"), "128");
    EXPECT_TRUE (graphs->livePlot ("Magnitude1").getDisplayOption (7));
    EXPECT_TRUE (graphs->livePlot ("Magnitude2").getDisplayOption (7));
    EXPECT_FALSE (graphs->livePlot ("Phase1").getDisplayOption (7));

    // The stored bit and the plots' bits flip each on their own.
    graphs->livePlot ("Magnitude2").setDisplayOption (7, false);
    // Now the store has the bit set, Magnitude1 has it set and Magnitude2 has it clear. The next
    // toggle must therefore give "0", off and on: each holder inverts its own bit and none copies
    // another's.
    graphs->livePlot ("Magnitude2").applyDisplayOptions();
    // The fields are filled in again because the first execute() emptied the command.
    command.plotName = "AllMag";
    command.toggleProperty = true;
    command.propertyBit = 7;
    command.execute();
    EXPECT_EQ (stored ("SettingsResp", "RespPlotProperties"), "0");
    EXPECT_FALSE (graphs->livePlot ("Magnitude1").getDisplayOption (7));
    EXPECT_TRUE (graphs->livePlot ("Magnitude2").getDisplayOption (7));
}

TEST_F (GraphPlotCommand, BitSetsOfAnyLengthAreStoredAsTheirExactDecimal)
{
    CCommandGraphPlot command;
    command.plotName = "AllMag";
    command.toggleProperty = true;
    // Bit 70 does not fit a 64-bit integer, so this fails if the set passes through a native
    // integer type on its way to the store.
    command.propertyBit = 70;
    command.execute();
    EXPECT_EQ (stored ("SettingsResp", "RespPlotProperties"), "1180591620717411303424");   // 2^70

    // The RTA group keeps its bits under another section and key, so the 2^70 stored above plays
    // no part. Starting from no bits, toggling bit 1 gives 2^1 = 2.
    ConfigStore::getInstance()->setValue ({ "SettingsSpec" }, "SpecPlotProperties", "not a number");
    command.plotName = "AllRTA";
    command.toggleProperty = true;
    command.propertyBit = 1;
    command.execute();
    EXPECT_EQ (stored ("SettingsSpec", "SpecPlotProperties"), "2") << "text that is no number reads as no bits";

    juce::BigInteger bits;
    bits.setBit (8);
    bits.setBit (65);
    // Unlike a toggle, setProperties() replaces the whole set: bit 70 from the first step is
    // absent from the stored sum. "AllResponse" also reaches the phase plot, which "AllMag" leaves
    // alone, though both write the same key.
    command.setProperties (bits, "", "AllResponse");
    command.execute();
    EXPECT_EQ (stored ("SettingsResp", "RespPlotProperties"), "36893488147419103488");   // 2^65 + 2^8
    for (const auto* name : { "Magnitude1", "Magnitude2", "Phase1" })
        EXPECT_TRUE (graphs->livePlot (name).getDisplayOption (8)) << name;
    EXPECT_FALSE (graphs->livePlot ("Spectrum1").getDisplayOption (8));
}

TEST_F (GraphPlotCommand, TheDbIntervalGoesByPlotKindWhateverThePlotName)
{
    struct Case { int kind; int value; const char* plotName; int magnitudeStep; int spectrumStep; const char* section; const char* storedValue; };
    const int before = graphs->livePlot ("Magnitude1").getLevelGridStep();
    const int spectrumBefore = graphs->livePlot ("Spectrum1").getLevelGridStep();
    // The rows run in order on the same graphs, so their effects add up. The magnitude step of 6
    // from the second row is still expected in the third and fourth, and the last row's stored "6"
    // also dates from the second.
    const Case cases[] = {
        { 2, 0, "AllMag", before, spectrumBefore, "SettingsResp", "<none>" },          // 0 does nothing
        { 2, 6, "Spectrum1", 6, spectrumBefore, "SettingsResp", "6" },                 // any plot name
        { 0, 12, "", 6, 12, "SettingsSpec", "12" },
        { 3, 9, "Phase1", 6, 12, "SettingsResp", "6" },                                // other kinds: nothing
    };
    for (const auto& c : cases)
    {
        CCommandGraphPlot command;
        command.plotName = c.plotName;
        command.dbInterval = true;
        command.dbIntervalValue = c.value;
        command.plotKind = c.kind;
        // Only a positive value with kind 0 (spectrum) or kind 2 (magnitude) is applied and
        // answers true; the plot name has no say in it.
        EXPECT_EQ (command.execute(), c.value > 0 && (c.kind == 0 || c.kind == 2)) << c.kind << " " << c.value;
        EXPECT_EQ (graphs->livePlot ("Magnitude1").getLevelGridStep(), c.magnitudeStep);
        EXPECT_EQ (graphs->livePlot ("Magnitude2").getLevelGridStep(), c.magnitudeStep);
        EXPECT_EQ (graphs->livePlot ("Spectrum1").getLevelGridStep(), c.spectrumStep);
        EXPECT_EQ (stored (c.section, "dBInterval"), c.storedValue);
    }
}

TEST_F (GraphPlotCommand, SliceHeightOutsideOneToTwentyLeavesTheCommandEmpty)
{
    CCommandGraphPlot command;
    // 21 is the first value above the range. The setter leaves the flag false, so the execute()
    // below has nothing to store; 20, the upper limit itself, is accepted further down.
    command.setSliceHeight (21, "");
    EXPECT_FALSE (command.sliceHeight);
    command.execute();
    EXPECT_EQ (stored ("SettingsSpec", "SpectroSliceHeight"), "<none>");

    command.setSliceHeight (20, "");
    EXPECT_TRUE (command.sliceHeight);
    command.execute();
    EXPECT_EQ (stored ("SettingsSpec", "SpectroSliceHeight"), "20");
    for (const auto* name : { "Spectrograph1", "Spectrograph2" })
        EXPECT_EQ (graphs->livePlot (name).getSliceHeight(), 20) << "every spectrograph of the active view takes it";
}

TEST_F (GraphPlotCommand, ZoomingASpectrographInYStepsItsSliceHeightByOnePixelAndStoresIt)
{
    auto& view = graphs->liveView();
    ASSERT_TRUE (view.setPlotKindAt (1, 0));   // "Spectrograph1" in place of "Spectrum1"
    const int before = graphs->livePlot ("Spectrograph1").getSliceHeight();
    // The zoom names one spectrograph, yet the new height also reaches Spectrograph2 and the
    // store. A positive y amount adds one pixel, and the negative one below takes it off again.
    view.zoomPlot ("Spectrograph1", 0.0f, 0.1f);
    EXPECT_EQ (graphs->livePlot ("Spectrograph1").getSliceHeight(), before + 1);
    EXPECT_EQ (graphs->livePlot ("Spectrograph2").getSliceHeight(), before + 1);
    EXPECT_EQ (stored ("SettingsSpec", "SpectroSliceHeight"), juce::String (before + 1));
    view.zoomPlot ("Spectrograph1", 0.0f, -0.1f);
    EXPECT_EQ (graphs->livePlot ("Spectrograph2").getSliceHeight(), before);
    EXPECT_EQ (stored ("SettingsSpec", "SpectroSliceHeight"), juce::String (before));
}

TEST_F (GraphPlotCommand, TheSpectrographRangeIsStoredWithTwoDecimalsAndADotOnlyWhenItIsARange)
{
    // While this object lives, locale-dependent formatting would write -87.25 as "-87,25". The
    // checks below require the dot, and also the padded second decimal in "-3.50".
    ScopedDecimalCommaLocale comma;
    CCommandGraphPlot command;
    command.plotName = "AllSpectro";
    command.spectroRange = true;
    command.spectroMin = command.spectroMax = -40.0f;
    command.execute();
    EXPECT_EQ (stored ("SettingsSpec", "SpectroMin"), "<none>") << "minimum equal to maximum";

    command.plotName = "AllSpectro";
    command.spectroRange = true;
    command.spectroMin = -87.25f;
    command.spectroMax = -3.5f;
    command.execute();
    EXPECT_EQ (stored ("SettingsSpec", "SpectroMin"), "-87.25");
    EXPECT_EQ (stored ("SettingsSpec", "SpectroMax"), "-3.50");
    // The skip comes last so that the checks above have run in either case; it only reports that
    // the comma locale could not be tried.
    if (! comma.isActive())
        GTEST_SKIP() << "no decimal-comma locale on this machine: the dot was checked under the default one";
}

TEST_F (GraphPlotCommand, ASecondExecuteOfTheSameObjectDoesNothing)
{
    CCommandGraphPlot command;
    command.plotName = "Magnitude1";
    command.secondaryRange = true;
    command.secondaryMin = -30.0f;
    command.secondaryMax = 30.0f;
    EXPECT_TRUE (command.execute());
    float low = 0, high = 0;
    graphs->livePlot ("Magnitude1").getVisibleYValues (low, high);
    EXPECT_NEAR (low, -30.0f, 0.01f);
    EXPECT_NEAR (high, 30.0f, 0.01f);

    EXPECT_EQ (command.plotName, "");
    EXPECT_FALSE (command.secondaryRange);
    // The unset value is -1 because 0 is a valid plot kind: a reset to 0 would leave the command
    // aimed at the spectrum plots.
    EXPECT_EQ (command.frequencyScale, -1);
    EXPECT_EQ (command.plotKind, -1);
    // Moves the axis away from -30..30, so a second run that still applied the old range would
    // show up in the values read below.
    graphs->livePlot ("Magnitude1").setYRange (-10.0f, 10.0f);
    EXPECT_FALSE (command.execute()) << "an empty command changes nothing";
    graphs->livePlot ("Magnitude1").getVisibleYValues (low, high);
    EXPECT_NEAR (low, -10.0f, 0.01f);
}

TEST_F (GraphPlotCommand, GroupKeysReachTheirPlotsAndAMissingViewChangesNoPlotButKeepsTheSetting)
{
    CCommandGraphPlot command;
    command.plotName = "AllPhase";
    command.secondaryRange = true;
    command.secondaryMin = -90.0f;
    command.secondaryMax = 90.0f;
    EXPECT_TRUE (command.execute());
    float low = 0, high = 0;
    graphs->livePlot ("Phase1").getVisibleYValues (low, high);
    EXPECT_NEAR (high, 90.0f, 0.01f);
    // Reads into the same variables, so high would still hold 90 from Phase1 if this call wrote
    // nothing, and the check below would fail.
    graphs->livePlot ("Magnitude1").getVisibleYValues (low, high);
    EXPECT_GT (high - low, 0.0f);
    EXPECT_NE (high, 90.0f) << "AllPhase's second axis is the phase plots' only";

    command.viewName = "NoSuchView";
    command.plotName = "AllMag";
    command.dbInterval = true;
    command.dbIntervalValue = 3;
    command.plotKind = 2;
    const int gridBefore = graphs->livePlot ("Magnitude1").getLevelGridStep();
    // Kind 2 with a positive interval normally answers true; here the answer is false because no
    // view matched, even though the setting is written.
    EXPECT_FALSE (command.execute());
    EXPECT_EQ (graphs->livePlot ("Magnitude1").getLevelGridStep(), gridBefore) << "no plot of another view changes";
    EXPECT_EQ (stored ("SettingsResp", "dBInterval"), "3") << "the graphs made later start with it";

    // The padded name comes out trimmed, and running kind 1 on Spectrum1 puts Spectrograph1 in its
    // place.
    command.setPlotKind (1, "ViewLive", "  Spectrum1 ");
    EXPECT_EQ (command.plotName, "Spectrum1");
    command.execute();
    EXPECT_TRUE (graphs->liveView().isPlotShown ("Spectrograph1"));
    EXPECT_FALSE (graphs->liveView().isPlotShown ("Spectrum1"));

    command.viewName = "ViewImpulse";
    command.irMaster = true;
    command.irMasterType = 2;
    EXPECT_TRUE (command.execute());
    EXPECT_EQ (graphs->impulseView().findPlot ("IRMaster")->getMasterScale(), 2);
    EXPECT_EQ (stored ("IRAnalysis", "IRMasterType"), "2");
}

TEST_F (GraphPlotCommand, TheSpectrographRangeAndHistoryReachEverySpectrographOfTheView)
{
    struct Case { float low, high; };
    // The second range lies wholly above the first: the limits are set in the order that fits.
    for (const auto& c : { Case { -80.0f, -10.0f }, Case { -5.0f, 0.0f }, Case { -120.0f, -100.0f } })
    {
        CCommandGraphPlot command;
        command.plotName = "AllSpectro";
        command.spectroRange = true;
        command.spectroMin = c.low;
        command.spectroMax = c.high;
        command.execute();
        for (const auto* name : { "Spectrograph1", "Spectrograph2" })
        {
            EXPECT_FLOAT_EQ (graphs->livePlot (name).getSpectroMin(), c.low) << name;
            EXPECT_FLOAT_EQ (graphs->livePlot (name).getSpectroMax(), c.high) << name;
        }
    }

    CCommandGraphPlot command;
    command.plotName = "AllSpectro";
    command.history = true;
    command.historyValue = 1500;
    command.execute();
    EXPECT_EQ (stored ("SettingsSpec", "SpectroHistory"), "1500");
    EXPECT_EQ (graphs->livePlot ("Spectrograph1").getHistoryDepth(), 1500);
    EXPECT_EQ (graphs->livePlot ("Spectrograph2").getHistoryDepth(), 1500);
}

TEST_F (GraphPlotCommand, APostedCommandWhoseWindowIsGoneChangesNoGraphButStoresItsSetting)
{
    // A window posts the command with its own registry, then closes before the command runs.
    auto windowRegistry = std::make_unique<CGraphMgr>();
    CCommandGraphPlot command;
    command.graphRegistry = windowRegistry.get();
    command.plotName = "AllMag";
    command.toggleProperty = true;
    command.propertyBit = 7;
    // The registry is destroyed before the command runs. execute() must notice this and answer
    // false, and must not fall back to the process-wide graphs, where the same toggle would flip
    // both magnitude plots.
    windowRegistry.reset();

    EXPECT_FALSE (command.execute());
    // The store does not depend on a registry, so bit 7 is still written as 2^7 = 128.
    EXPECT_EQ (stored ("SettingsResp", "RespPlotProperties"), "128");
    EXPECT_FALSE (graphs->livePlot ("Magnitude1").getDisplayOption (7)) << "the process-wide graphs are not the window's";
}
