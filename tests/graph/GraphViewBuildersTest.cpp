// The view builders as a reader of the built views sees them: the plots of the live, impulse
// and multi-spectrum views with their kinds, shares, axis strips, widgets and links, the
// stored settings with their defaults and mended values, and a rebuild.

#include "TestSupport.h"

#include "app/ApplicationCommands.h"
#include "app/ConfigStore.h"
#include "data/CDataMgr.h"
#include "graph/CGraph.h"
#include "graph/CGraphMgr.h"
#include "graph/CWidgetView.h"
#include "graph/GraphViewBuilders.h"

#include <map>
#include <tuple>

namespace
{
// One expected plot, compared field by field in expectPlots. The sides value is a bit mask of the
// axis strips the plot must have: 11 is 1 + 2 + 8, so strips on sides 1, 2 and 8 and none on side
// 4, while 9 leaves out side 2 as well.
struct PlotRow
{
    const char* name;
    int kind;
    float share;
    int sides;
};

using Link = std::tuple<juce::String, bool, bool>;   // target, y link, cursor link

// Gives each test a fresh home, a graph of its own and new singletons. The builders read the
// stored settings while they build, so a test calls store first and then buildLive or
// buildImpulse; a value stored later shows only after another build.
class ViewBuilders : public ::testing::Test
{
protected:
    // A skip here keeps the test body from running, but TearDown still runs. The graph is a member
    // with an initialiser, so it has already been constructed by the time the display is looked
    // for.
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs the virtual display that scripts/test.sh starts";
    }

    void TearDown() override
    {
        // Reset by hand because members are destroyed after TearDown: left to the destructor, the
        // graph would outlive the singletons deleted below.
        graph.reset();
        CGraphMgr::deleteInstance();
        deleteApplicationCommandManager();
        CDataMgr::deleteInstance();
        // Dropped while the home member still exists, so that no settings held in memory carry
        // over into the next test's home.
        ConfigStore::deleteInstance();
    }

    static void store (const char* section, const char* key, const juce::String& text)
    {
        ConfigStore::getInstance()->setValue ({ section }, key, text);
    }

    // The graph owns the view, so the reference is good for as long as the graph keeps it. A
    // second build reuses the same view object, which
    // ARebuiltViewShowsWhatItShowedAndKeepsItsTraces relies on.
    CGraphView& buildLive()
    {
        buildLiveGraphView (graph.get(), nullptr, nullptr);
        return *graph->findView ("ViewLive");
    }

    CGraphView& buildImpulse()
    {
        buildImpulseGraphView (graph.get());
        return *graph->findView ("ViewImpulse");
    }

    // Compares the names as one list first, which catches missing, extra and reordered plots, and
    // then goes through the rows. The fatal checks return from this helper alone: the calling test
    // carries on after it.
    static void expectPlots (const CGraphView& view, const std::vector<PlotRow>& rows)
    {
        juce::StringArray names;
        for (const auto& row : rows)
            names.add (row.name);
        EXPECT_EQ (view.getPlotNames(), names) << "the plots in the table's order";
        for (const auto& row : rows)
        {
            const auto* plot = view.findPlot (row.name);
            ASSERT_NE (plot, nullptr) << row.name;
            EXPECT_EQ (plot->getKind(), row.kind) << row.name;
            EXPECT_FLOAT_EQ (plot->getHeightShare(), row.share) << row.name;
            // The first entry spells out std::pair because the element type is deduced from it;
            // the plain braced entries could not supply one.
            for (const auto& [side, thickness] : { std::pair { 1, 35.0f }, { 2, 24.0f }, { 4, 24.0f }, { 8, 24.0f } })
            {
                const auto* strip = plot->getAxisLabel (side);
                // Checks both directions: a strip must exist where the bit is set and be absent
                // where it is clear. With sides 11, side 8 gives 11 & 8 = 8 and needs a strip,
                // while side 4 gives 0 and must have none.
                ASSERT_EQ (strip != nullptr, (row.sides & side) != 0) << row.name << " side " << side;
                if (strip != nullptr)
                {
                    EXPECT_EQ (strip->getThickness(), thickness) << row.name << " side " << side;
                }
            }
        }
    }

    // Walks the view's own plots rather than the expected map, so a plot with no entry in the map
    // must have no links at all. The vectors are compared element by element, which makes the
    // order of the links part of the expectation.
    static void expectLinks (const CGraphView& view, const std::map<juce::String, std::vector<Link>>& expected)
    {
        for (const auto& name : view.getPlotNames())
        {
            std::vector<Link> links;
            for (const auto& entry : view.findLinks (*view.findPlot (name)))
            {
                // The two flags that hold for every link in these views are checked here, which is
                // why Link carries just the y and cursor flags.
                EXPECT_TRUE (entry.xLink && entry.follow) << name;
                links.emplace_back (entry.target->getName(), entry.yLink, entry.cursorLink);
            }
            const auto found = expected.find (name);
            EXPECT_EQ (links, found == expected.end() ? std::vector<Link>() : found->second) << "links of " << name;
        }
    }

    // Keeps the order in which the view returns its shown plots, so comparisons with this list
    // check the order as well as the choice.
    static juce::StringArray shownNames (const CGraphView& view)
    {
        juce::StringArray names;
        for (auto* plot : view.getShownPlots())
            names.add (plot->getName());
        return names;
    }

    // Declared before the graph on purpose: members are constructed in this order and destroyed in
    // reverse, so the fresh home is there before the graph is made and until after it is gone.
    vantor::test::ScopedFreshHome home;
    std::unique_ptr<CGraph> graph = std::make_unique<CGraph> ("GraphLive");
};
}

// Builds with no stored settings and checks the result from the plots down to their widgets, links
// and defaults. The kinds are written as plain numbers, so a renumbering of the plot kinds shows
// up here.
TEST_F (ViewBuilders, LiveViewHasThePlotsWidgetsAndLinksOfItsTable)
{
    auto& view = buildLive();
    expectPlots (view, { { "Spectrum1", 0, 0.5f, 11 }, { "Spectrum2", 0, 0.5f, 11 }, { "Spectrograph1", 1, 0.5f, 11 },
                         { "Spectrograph2", 1, 0.5f, 11 }, { "LIRLIN", 4, 0.2f, 11 }, { "LIRLOG", 5, 0.2f, 11 },
                         { "LIRETC", 6, 0.2f, 11 }, { "Phase1", 3, 0.5f, 11 }, { "Magnitude1", 2, 0.5f, 11 },
                         { "Phase2", 3, 0.5f, 11 }, { "Magnitude2", 2, 0.5f, 11 } });
    EXPECT_EQ (view.getMode(), 1);
    EXPECT_EQ (shownNames (view), juce::StringArray ({ "Spectrum1" })) << "a new view shows one spectrum";

    // The spectrograph limit sliders: one pair shared by the spectrum and spectrograph plots.
    auto low = view.findPlot ("Spectrum1")->getWidgetInSlot (CGraphPlot::spectroMinRole);
    // Taken from Spectrum1 as the reference pair. The loop below compares shared pointers, so
    // equal looking but separate sliders would fail.
    auto high = view.findPlot ("Spectrum1")->getWidgetInSlot (CGraphPlot::spectroMaxRole);
    ASSERT_NE (low, nullptr);
    ASSERT_NE (high, nullptr);
    for (const auto* name : { "Spectrum2", "Spectrograph1", "Spectrograph2" })
    {
        EXPECT_EQ (view.findPlot (name)->getWidgetInSlot (CGraphPlot::spectroMinRole), low) << name;
        EXPECT_EQ (view.findPlot (name)->getWidgetInSlot (CGraphPlot::spectroMaxRole), high) << name;
    }
    // Columns are the slider, its name, the plot it names as owner, the low and high end of its
    // range, its value and its layout flags. The limit sliders have fixed defaults; the coherence
    // slider must start at whatever the analysis settings hold, so its value is read from there
    // and not written out.
    const std::tuple<std::shared_ptr<IWidget>, const char*, const char*, double, double, double, int> sliders[] {
        { low, "SpectroRangeMin", "Spectrum1", -200.0, 0.0, -66.0, 2 },
        { high, "SpectroRangeMax", "Spectrum1", -200.0, 0.0, -30.0, 2 },
        { view.findPlot ("Magnitude1")->getWidgetInSlot (CGraphPlot::coherenceBlankingRole), "CohBlanking", "Magnitude1", 0.0, 1.0,
          (double) CDataMgr::getInstance()->getAnalysisSettings().coherenceBlanking, 4 },
    };
    for (const auto& [slider, name, owner, rangeLow, rangeHigh, value, flags] : sliders)
    {
        ASSERT_NE (slider, nullptr) << name;
        EXPECT_EQ (slider->getName(), name);
        EXPECT_EQ (slider->getOwnerName(), owner) << name;
        EXPECT_EQ (slider->getRangeY(), juce::Range<double> (rangeLow, rangeHigh)) << name;
        EXPECT_DOUBLE_EQ (slider->getValueY(), value) << name;
        EXPECT_EQ (slider->getLayoutFlags(), flags) << name;
        EXPECT_EQ (slider->getColour().toPixelARGB(), juce::Colour (0xFFC0C0C0)) << name;
    }
    EXPECT_EQ (view.findPlot ("Magnitude2")->getWidgetInSlot (CGraphPlot::coherenceBlankingRole),
               view.findPlot ("Magnitude1")->getWidgetInSlot (CGraphPlot::coherenceBlankingRole));
    // The coherence slider is shared by the two magnitude plots, and the phase plot must leave
    // that slot empty.
    EXPECT_EQ (view.findPlot ("Phase1")->getWidgetInSlot (CGraphPlot::coherenceBlankingRole), nullptr);

    // Every plot's trace stack and view choice.
    const std::tuple<const char*, const char*, juce::StringArray, const char*> choices[] {
        { "Spectrum1", "Spectrum1", { "RTA", "Spectrograph", "Phase", "Magnitude" }, "RTA" },
        { "Spectrum2", "Spectrum2", { "RTA", "Spectrograph", "Phase", "Magnitude" }, "RTA" },
        { "Spectrograph1", "Spectro1", { "RTA", "Spectrograph", "Phase", "Magnitude" }, "Spectrograph" },
        { "Spectrograph2", "Spectro2", { "RTA", "Spectrograph", "Phase", "Magnitude" }, "Spectrograph" },
        { "LIRLIN", "LIRLIN", { "Lin", "Log", "Etc" }, "Lin" },
        { "LIRLOG", "LIRLOG", { "Lin", "Log", "Etc" }, "Log" },
        { "LIRETC", "LIRETC", { "Lin", "Log", "Etc" }, "Etc" },
        { "Phase1", "Phase1", { "RTA", "Spectrograph", "Phase", "Magnitude" }, "Phase" },
        { "Magnitude1", "Mag1", { "RTA", "Spectrograph", "Phase", "Magnitude" }, "Magnitude" },
        { "Phase2", "Phase2", { "RTA", "Spectrograph", "Phase", "Magnitude" }, "Phase" },
        { "Magnitude2", "Mag2", { "RTA", "Spectrograph", "Phase", "Magnitude" }, "Magnitude" },
    };
    // The caption is not simply the plot's name: Spectrograph1 carries Spectro1 and Magnitude1
    // carries Mag1. The entry shown as current must match the plot's own kind, so that the choice
    // names the plot it sits on.
    for (const auto& [plotName, caption, items, shown] : choices)
    {
        const auto* plot = view.findPlot (plotName);
        // The lookup hands back the general widget type, and the cast gives null both for a
        // missing widget and for one of another type. The fatal check after it stops either case
        // before the pointer is used.
        auto choice = std::dynamic_pointer_cast<CWidgetView> (plot->findWidget ("WidgetView"));
        ASSERT_NE (choice, nullptr) << plotName;
        EXPECT_EQ (choice->getOwnerName(), caption);
        EXPECT_EQ (choice->getItems(), items) << plotName;
        EXPECT_EQ (choice->getCurrentText(), shown) << plotName;
        const auto stack = plot->getTraceStack();
        const bool liveImpulse = plot->isLiveImpulse();
        // The three live impulse plots must have no trace stack and the other eight must have one,
        // so the test is an equality and not a plain check for null.
        ASSERT_EQ (stack != nullptr, ! liveImpulse) << plotName;
        if (stack != nullptr)
        {
            EXPECT_EQ (stack->getName(), "WidgetTraceStack:" + juce::String (plotName));
        }
    }

    // Plots of the same kind share their y axis, as Magnitude1 and Magnitude2 do; a magnitude and
    // a phase plot share the cursor but not y. Among the live impulse plots, LIRLOG and LIRETC
    // share y with each other and LIRLIN with neither. The spectrum and spectrograph plots are
    // left out, which makes expectLinks require that they have none.
    const std::map<juce::String, std::vector<Link>> links {
        { "Magnitude1", { { "Phase1", false, true }, { "Phase2", false, true }, { "Magnitude2", true, true } } },
        { "Phase1", { { "Magnitude1", false, true }, { "Magnitude2", false, true }, { "Phase2", true, true } } },
        { "Magnitude2", { { "Phase2", false, true }, { "Phase1", false, true }, { "Magnitude1", true, true } } },
        { "Phase2", { { "Magnitude2", false, true }, { "Magnitude1", false, true }, { "Phase1", true, true } } },
        { "LIRLIN", { { "LIRETC", false, true }, { "LIRLOG", false, true } } },
        { "LIRETC", { { "LIRLIN", false, true }, { "LIRLOG", true, true } } },
        { "LIRLOG", { { "LIRLIN", false, true }, { "LIRETC", true, true } } },
    };
    expectLinks (view, links);

    // Stored settings absent: the defaults.
    EXPECT_TRUE (view.findPlot ("Spectrum1")->isFollowingTrace()) << "FreeCursor off";
    // The stored flag and the getter run in opposite directions: with FreeLocked on, snapping y
    // from the trace is off. The free cursor case further down stores 0 and expects true.
    EXPECT_FALSE (view.findPlot ("Spectrum1")->isSnapYFromTrace()) << "FreeLocked on";
    // The span is in milliseconds: 8192 samples at 48 samples per millisecond make about 170.67.
    EXPECT_NEAR (view.findPlot ("LIRLIN")->getTimeSpan(), 8192.0f / 48.0f, 0.01f);
}

// The link table is generated by rule instead of written out, since six time plots link to one
// another across kinds and to IRMaster.
TEST_F (ViewBuilders, ImpulseViewHasThePlotsAndLinksOfItsTable)
{
    auto& view = buildImpulse();
    expectPlots (view, { { "IRMaster", 7, 0.2f, 9 }, { "IRLog1", 8, 0.4f, 9 }, { "IRLog2", 8, 0.4f, 9 },
                         { "IRETC1", 12, 0.4f, 9 }, { "IRETC2", 12, 0.4f, 9 }, { "IRLin1", 9, 0.4f, 9 },
                         { "IRLin2", 9, 0.4f, 9 }, { "IRFreq1", 10, 0.4f, 9 }, { "IRFreq2", 10, 0.4f, 9 },
                         { "IRSpectrograph1", 11, 0.4f, 9 }, { "IRSpectrograph2", 11, 0.4f, 9 },
                         { "IRHistogram1", 13, 0.4f, 9 }, { "IRHistogram2", 13, 0.4f, 9 } });
    EXPECT_EQ (shownNames (view), juce::StringArray ({ "IRMaster", "IRLog1" }));

    std::map<juce::String, std::vector<Link>> links;
    // Holds the same six names as byKind below but in another order. This one fixes the order of
    // IRMaster's links, the other the order of the links between the time plots; merging the two
    // lists would break one of the comparisons.
    const juce::StringArray timePlots { "IRLog1", "IRLog2", "IRETC1", "IRETC2", "IRLin1", "IRLin2" };
    for (const auto& name : timePlots)
    {
        links["IRMaster"].emplace_back (name, false, false);
        // Runs before the loop over byKind so that the link back to IRMaster comes first in each
        // plot's list.
        links[name].emplace_back ("IRMaster", false, false);
    }
    const juce::StringArray byKind { "IRLog1", "IRLog2", "IRLin1", "IRLin2", "IRETC1", "IRETC2" };
    // Dropping the last character leaves the kind, so IRLog1 and IRLog2 both become IRLog and are
    // not linked. IRLog1 therefore ends with IRMaster, IRLin1, IRLin2, IRETC1 and IRETC2, in that
    // order.
    for (const auto& source : byKind)
        for (const auto& target : byKind)
            if (source.dropLastCharacters (1) != target.dropLastCharacters (1))
                links[source].emplace_back (target, true, true);
    expectLinks (view, links);
    EXPECT_EQ (view.findPlot ("IRLin1")->getLevelGridStep(), 12) << "no step of its own";
    EXPECT_EQ (view.findPlot ("IRLog2")->getLevelGridStep(), 6);
    EXPECT_EQ (view.findPlot ("IRFreq1")->getLevelGridStep(), 3);
    EXPECT_EQ (view.findPlot ("IRHistogram2")->getLevelGridStep(), 1);
}

// Table driven: each case stores a few texts, builds a live view in a new graph and runs its check
// on it. Settings a case does not store keep their defaults.
TEST_F (ViewBuilders, StoredSettingsWithTheirDefaultsAndMendedValues)
{
    struct Case
    {
        std::vector<std::tuple<const char*, const char*, const char*>> stored;   // section, key, text
        std::function<void (CGraph&)> check;
        const char* what;
    };
    // The trailing return type matters: without it the lambda would deduce a plain CGraphView and
    // try to return a copy instead of the graph's own view.
    const auto live = [] (CGraph& g) -> CGraphView& { return *g.findView ("ViewLive"); };
    const auto plotOf = [live] (CGraph& g, const char* name) -> CGraphPlot& { return *live (g).findPlot (name); };
    const auto yRange = [plotOf] (CGraph& g, const char* name)
    {
        float low = 0.0f, high = 0.0f;
        plotOf (g, name).getVisibleYValues (low, high);
        return juce::Range<float> (low, high);
    };
    const auto expectRange = [] (juce::Range<float> range, float low, float high)
    {
        // Ranges come back through the normalised axis: a float's rounding away.
        EXPECT_NEAR (range.getStart(), low, 1e-3f);
        EXPECT_NEAR (range.getEnd(), high, 1e-3f);
    };
    // Bad values are mended in different ways. Slice height is limited to 1 to 20, so 25 gives 20,
    // and history to 400 to 2000. An RTA minimum of -300 is raised to -200 and its maximum kept,
    // but a minimum above the maximum, -50 over -60, brings back both defaults. A sample rate of 0
    // counts as 48 kHz. The RespPlotProperties texts are single bits written in decimal, 256 being
    // 1 shifted left by 8.
    const std::vector<Case> cases {
        { { { "SettingsSpec", "SpectroSliceHeight", "0" } }, [=] (CGraph& g) { EXPECT_EQ (plotOf (g, "Spectrograph1").getSliceHeight(), 1); }, "slice height 0" },
        { { { "SettingsSpec", "SpectroSliceHeight", "25" } }, [=] (CGraph& g) { EXPECT_EQ (plotOf (g, "Spectrograph2").getSliceHeight(), 20); }, "slice height 25" },
        { { { "SettingsSpec", "SpectroHistory", "100" } }, [=] (CGraph& g) { EXPECT_EQ (plotOf (g, "Spectrograph1").getHistoryDepth(), 400); }, "history 100" },
        { { { "SettingsSpec", "SpectroHistory", "2500" } }, [=] (CGraph& g) { EXPECT_EQ (plotOf (g, "Spectrograph1").getHistoryDepth(), 2000); }, "history 2500" },
        { { { "SettingsSpec", "SpectroMin", "-80" }, { "SettingsSpec", "SpectroMax", "-20" } },
          [=] (CGraph& g) { EXPECT_EQ (plotOf (g, "Spectrograph1").getSpectroMin(), -80.0f); EXPECT_EQ (plotOf (g, "Spectrograph1").getSpectroMax(), -20.0f);
                            // The slider is read through Spectrum2 although the limits above are
                            // read from the spectrograph: the stored minimum has to reach the
                            // shared slider as well as the plot.
                            EXPECT_EQ (plotOf (g, "Spectrum2").getWidgetInSlot (CGraphPlot::spectroMinRole)->getValueY(), -80.0); }, "spectrograph limits" },
        { { { "SettingsSpec", "RTAMin", "-50" }, { "SettingsSpec", "RTAMax", "-60" } },
          [=] (CGraph& g) { expectRange (yRange (g, "Spectrum1"), -100.0f, 0.0f); }, "RTA -50/-60" },
        { { { "SettingsSpec", "RTAMin", "-300" }, { "SettingsSpec", "RTAMax", "-20" } },
          [=] (CGraph& g) { expectRange (yRange (g, "Spectrum2"), -200.0f, -20.0f); }, "RTA -300 clamped" },
        { { { "SettingsResp", "MagMin", "250" } },
          [=] (CGraph& g) { expectRange (yRange (g, "Magnitude1"), -18.0f, 18.0f); }, "MagMin 250" },
        { { { "SettingsResp", "MagMin", "-6" }, { "SettingsResp", "MagMax", "12" } },
          [=] (CGraph& g) { expectRange (yRange (g, "Magnitude2"), -6.0f, 12.0f); }, "MagMin/MagMax" },
        { { { "SettingsSpec", "FreqScale", "7" } }, [=] (CGraph& g) { EXPECT_EQ (plotOf (g, "Spectrum1").getFrequencyScale(), 3); }, "FreqScale 7" },
        { { { "SettingsSpec", "FreqScale", "2" } }, [=] (CGraph& g) { EXPECT_EQ (plotOf (g, "Spectrograph1").getFrequencyScale(), 0); }, "FreqScale 2" },
        { { { "SettingsResp", "FreqScale", "1" } }, [=] (CGraph& g) { EXPECT_EQ (plotOf (g, "Phase1").getFrequencyScale(), 1); }, "response FreqScale 1" },
        { { { "Global", "NoteID", "1" }, { "Global", "Wavelength", "1" } },
          [=] (CGraph& g) { EXPECT_FALSE (live (g).isNoteReadout()); EXPECT_FALSE (live (g).isWavelengthReadout()); }, "NoteID and Wavelength" },
        { { { "Global", "NoteID", "1" }, { "Global", "Distance", "1" } },
          [=] (CGraph& g) { EXPECT_TRUE (live (g).isNoteReadout()); EXPECT_TRUE (live (g).isDistanceReadout()); }, "NoteID and Distance" },
        { { { "SettingsResp", "LIRFFT", "8192" }, { "Global", "SampleRate", "0" } },
          [=] (CGraph& g) { for (const auto* name : { "LIRLIN", "LIRLOG", "LIRETC" }) EXPECT_NEAR (plotOf (g, name).getTimeSpan(), 170.67f, 0.005f) << name; },
          "LIRFFT 8192 at rate 0" },
        { { { "SettingsResp", "LIRFFT", "16384" }, { "Global", "SampleRate", "96000" } },
          [=] (CGraph& g) { EXPECT_NEAR (plotOf (g, "LIRETC").getTimeSpan(), 170.67f, 0.005f); }, "LIRFFT 16384 at 96 kHz" },
        { { { "Global", "FreeCursor", "1" }, { "Global", "FreeLocked", "0" } },
          [=] (CGraph& g) { EXPECT_FALSE (plotOf (g, "Phase2").isFollowingTrace()); EXPECT_TRUE (plotOf (g, "Phase2").isSnapYFromTrace()); }, "free cursor" },
        { { { "SettingsResp", "RespPlotProperties", "256" } },   // bit 8: unwrapped phase
          [=] (CGraph& g) { EXPECT_TRUE (plotOf (g, "Phase1").isUnwrappedPhase()); expectRange (yRange (g, "Phase1"), -360.0f, 360.0f); },
          "unwrapped phase" },
        { { { "SettingsResp", "RespPlotProperties", "512" } },   // bit 9: group delay
          [=] (CGraph& g) { EXPECT_TRUE (plotOf (g, "Phase2").isGroupDelay()); expectRange (yRange (g, "Phase2"), -30.0f, 30.0f); },
          "group delay" },
        { { { "SettingsResp", "RespPlotProperties", "65536" } },   // bit 16: tall live impulse plots
          [=] (CGraph& g) { EXPECT_FLOAT_EQ (plotOf (g, "LIRLOG").getHeightShare(), 0.5f); }, "tall live impulse" },
        { { { "SettingsSpec", "dBInterval", "0" }, { "SettingsResp", "dBInterval", "6" } },
          [=] (CGraph& g) { EXPECT_EQ (plotOf (g, "Spectrum1").getLevelGridStep(), 12); EXPECT_EQ (plotOf (g, "Magnitude1").getLevelGridStep(), 6); },
          "grid steps" },
    };
    for (const auto& c : cases)
    {
        // The store is dropped before the case's home is set up, so that the next use creates one
        // that starts from that empty home and not from the previous case's values.
        ConfigStore::deleteInstance();
        vantor::test::ScopedFreshHome caseHome;
        for (const auto& [section, key, text] : c.stored)
            store (section, key, text);
        // A graph for this case alone. Building into the fixture's graph would rebuild an existing
        // view, which keeps what it showed, and one case could then colour the next.
        CGraph caseGraph ("GraphLive");
        buildLiveGraphView (&caseGraph, nullptr, nullptr);
        // The checks sit in lambdas shared by many cases, so a failure's own line does not always
        // tell which settings led to it; the trace adds the case's name.
        SCOPED_TRACE (c.what);
        c.check (caseGraph);
        ConfigStore::deleteInstance();
    }
}

// Puts several bad values into one build, since each concerns a different plot. A spectrograph
// minimum of -250 is not raised to -200 as the live view does with RTAMin: the pair falls back to
// its defaults, and the valid maximum of -40 is lost with it.
TEST_F (ViewBuilders, ImpulseSettingsWithTheirDefaultsAndMendedValues)
{
    store ("IRAnalysis", "IRMasterType", "3");
    store ("IRAnalysis", "FreqMin", "20");
    store ("IRAnalysis", "SpectroMin", "-250");
    store ("IRAnalysis", "SpectroMax", "-40");
    store ("IRAnalysis", "T60Markers", "1");
    auto& view = buildImpulse();
    EXPECT_EQ (view.findPlot ("IRMaster")->getMasterScale(), 0) << "type 3 counts as 0";
    float low = 0.0f, high = 0.0f;
    view.findPlot ("IRFreq2")->getVisibleYValues (low, high);
    EXPECT_EQ (juce::Range<float> (low, high), juce::Range<float> (-36.0f, 18.0f)) << "FreqMin 20 not below FreqMax 18";
    EXPECT_EQ (view.findPlot ("IRSpectrograph1")->getSpectroMin(), -66.0f) << "a minimum below -200: both defaults";
    EXPECT_EQ (view.findPlot ("IRSpectrograph1")->getSpectroMax(), -30.0f);
    for (const auto* name : { "IRLog1", "IRLog2", "IRETC1", "IRETC2" })
    {
        EXPECT_TRUE (view.findPlot (name)->isDecayOverlay()) << name;
        EXPECT_FALSE (view.findPlot (name)->isDecayOnly()) << name;
    }

    store ("IRAnalysis", "IRMasterType", "2");
    // Builds a second time into the same graph, which shows that the master type is read again on
    // a rebuild and that 2, unlike 3, is accepted as it stands.
    buildImpulseGraphView (graph.get());
    EXPECT_EQ (graph->findView ("ViewImpulse")->findPlot ("IRMaster")->getMasterScale(), 2);
}

// Changes what the view shows by hand, changes a setting, and builds again: the shown plots must
// survive while the setting takes effect. The second view is there to show that the rebuild leaves
// the order of the graph's views alone.
TEST_F (ViewBuilders, ARebuiltViewShowsWhatItShowedAndKeepsItsTraces)
{
    auto& view = buildLive();
    EXPECT_TRUE (graph->addView (std::make_unique<CGraphView> ("Other"))) << "the view stays the graph's only live view";
    view.setNumPlots (2);
    view.setPlotKindAt (CGraphPlot::magnitudeKind, 0);
    view.setPlotKindAt (CGraphPlot::phaseKind, 1);
    view.setLiveIRVisible (true);
    // The live impulse plot comes first although it was switched on last; the two chosen kinds
    // follow in the order of their slots.
    ASSERT_EQ (shownNames (view), juce::StringArray ({ "LIRLIN", "Magnitude1", "Phase1" }));

    store ("SettingsResp", "MagMin", "-30");
    buildLiveGraphView (graph.get(), nullptr, nullptr);
    // Compares addresses, so a new view under the same name would fail. The checks below go on
    // using the reference taken before the rebuild and depend on this.
    ASSERT_EQ (graph->findView ("ViewLive"), &view) << "rebuilt in place";
    EXPECT_EQ (graph->getViewNames(), juce::StringArray ({ "ViewLive", "Other" }));
    EXPECT_EQ (shownNames (view), juce::StringArray ({ "LIRLIN", "Magnitude1", "Phase1" }));
    float low = 0.0f, high = 0.0f;
    view.findPlot ("Magnitude1")->getVisibleYValues (low, high);
    EXPECT_EQ (low, -30.0f) << "the settings read again";
    // The same count as after a first build: the plots must not be added a second time.
    EXPECT_EQ (view.getPlotCount(), 11);
}

// Asks for three spectra and expects six plots, a spectrum and a spectrograph for each, of which
// the three spectra are shown. The names are generated, so the test finds the view and its plots
// through the lists and tells them apart by kind.
TEST_F (ViewBuilders, MultiSpectrumViewShowsEachSpectrumInAnEqualShare)
{
    buildMultiSpectrumView (graph.get(), 3, nullptr);
    const auto names = graph->getViewNames();
    ASSERT_EQ (names.size(), 1);
    auto& view = *graph->findView (names[0]);
    EXPECT_FALSE (juce::Uuid (names[0]).isNull()) << "named by a Uuid";
    EXPECT_EQ (view.getMode(), 2);
    ASSERT_EQ (view.getPlotCount(), 6);
    const auto shown = view.getShownPlots();
    ASSERT_EQ (shown.size(), 3u);
    juce::String lastSpectrograph;
    for (const auto& name : view.getPlotNames())
    {
        auto* plot = view.findPlot (name);
        EXPECT_FALSE (juce::Uuid (name).isNull());
        // The hidden spectrographs have the same third as the spectra, so the share follows the
        // number of spectra and not the number of plots.
        EXPECT_FLOAT_EQ (plot->getHeightShare(), 1.0f / 3.0f);
        EXPECT_EQ (view.isPlotShown (name), plot->getKind() == CGraphPlot::spectrumKind) << "spectra shown, spectrographs kept";
        if (plot->getKind() == CGraphPlot::spectrographKind)
            lastSpectrograph = name;
    }
    auto slider = view.findPlot (lastSpectrograph)->getWidgetInSlot (CGraphPlot::spectroMinRole);
    ASSERT_NE (slider, nullptr);
    EXPECT_EQ (slider->getOwnerName(), lastSpectrograph) << "the sliders refer to the last spectrograph";
    EXPECT_EQ (shown[0]->getWidgetInSlot (CGraphPlot::spectroMinRole), nullptr) << "the spectra have no limit sliders";
}

// Passes if the three calls return without crashing. There is no result to look at, and SUCCEED
// merely marks that the end was reached.
TEST_F (ViewBuilders, BuildersDoNothingWithoutAGraph)
{
    buildLiveGraphView (nullptr, nullptr, nullptr);
    buildImpulseGraphView (nullptr);
    buildMultiSpectrumView (nullptr, 2, nullptr);
    SUCCEED();
}
