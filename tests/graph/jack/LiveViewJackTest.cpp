// The live view as its builder makes it, in a window like the live mode's, fed by the data
// manager's transfer function of the generator through the loopback: its layout, what the
// plots draw, the linked plots under the keys, and the stored target curves.

#include "GraphJackFixture.h"

#include "app/ConfigStore.h"
#include "dsp/IBanding.h"
#include "engine/CMathModuleResponse.h"
#include "graph/GraphViewBuilders.h"
#include "graph/GraphViewController.h"
#include "traces/TargetCurveLibrary.h"

#include <set>

using vantor::test::GraphTestWindow;
using namespace graph_jack;

namespace
{
/** The live mode's way of holding its graph: a component that is its graph's controller. */
class LiveViewHost : public juce::Component, public GraphViewController
{
public:
    LiveViewHost() : GraphViewController ("GraphLive") { addAndMakeVisible (*getGraph()); }
    void resized() override { getGraph()->setBounds (getLocalBounds()); }
};

int columnOf (const CGraphPlot& plot, float value)
{
    const auto visible = plot.getVisibleX();
    return juce::roundToInt (plot.innerLeft() + (plot.toNormalX (value) - visible.getStart()) / visible.getLength() * plot.innerWidth());
}

/** Rows (y down) of the screen between top and bottom where the column shows the trace colour. */
std::vector<int> rowsOfColour (const juce::Image& image, int column, int top, int bottom, juce::Colour colour)
{
    std::vector<int> rows;
    for (int row = top; row < bottom; ++row)
        if (vantor::test::isTracePixel (image.getPixelAt (column, row), colour))
            rows.push_back (row);
    return rows;
}

int topRowOf (const juce::Component& graph, const CGraphPlot& plot)
{
    return graph.getHeight() - juce::roundToInt (plot.innerBottom() + plot.innerHeight());
}

int bottomRowOf (const juce::Component& graph, const CGraphPlot& plot)
{
    return graph.getHeight() - juce::roundToInt (plot.innerBottom());
}

/** Share of the plot's columns (20 Hz .. 20 kHz) whose trace pixels centre on the row (+-1). */
float shareOnRow (const juce::Image& image, const juce::Component& graph, const CGraphPlot& plot, int row, juce::Colour colour)
{
    int columns = 0, onRow = 0;
    for (int x = columnOf (plot, 20.0f); x <= columnOf (plot, 20000.0f); ++x)
    {
        ++columns;
        const auto rows = rowsOfColour (image, x, topRowOf (graph, plot), bottomRowOf (graph, plot), colour);
        if (! rows.empty() && std::abs ((rows.front() + rows.back()) / 2.0 - row) <= 1.0)
            ++onRow;
    }
    return columns > 0 ? (float) onRow / (float) columns : 0.0f;
}

/** Columns of the grid colour along a screen row inside the plot. */
std::set<int> gridColumns (const juce::Image& image, const CGraphPlot& plot, int row, juce::Colour grid)
{
    std::set<int> columns;
    for (int x = (int) plot.innerLeft() + 2; x < (int) (plot.innerLeft() + plot.innerWidth()) - 2; ++x)
        if (vantor::test::isColour (image.getPixelAt (x, row), grid, 12))
            columns.insert (x);
    return columns;
}
}

class LiveViewJack : public GraphJack
{
protected:
    void TearDown() override
    {
        GraphJack::TearDown();
        TargetCurveLibrary::setInstance (nullptr);
    }

    LiveViewHost& open (const juce::String& title)
    {
        window = std::make_unique<GraphTestWindow> (title, std::make_unique<LiveViewHost>());
        return static_cast<LiveViewHost&> (window->getContent());
    }

    /** Two frames, so that the last one drawn is on the screen, then the screen. */
    juce::Image shot (CGraph& graph, const juce::String& name)
    {
        if (! frame (graph) || ! frame (graph))
            return {};
        auto image = vantor::test::captureScreen();
        if (image.isValid())
            vantor::test::saveArtefact (image, "graph_jack", name);
        return image;
    }
};

TEST_F (LiveViewJack, TransferFunctionWithLiveImpulseAboveItAndLinkedPlotsUnderTheKeys)
{
    ASSERT_TRUE (engine->turnOn());
    juce::String id;
    auto response = start (1, "Loop", responseColour, id);
    ASSERT_NE (response, nullptr);

    auto& host = open ("Live view");
    auto& graph = *host.getGraph();
    buildLiveGraphView (&graph, nullptr, nullptr);
    host.setNumPlots (2);
    host.setPlotKindAt (CGraphPlot::magnitudeKind, 0);
    host.setPlotKindAt (CGraphPlot::phaseKind, 1);
    host.setLiveIRVisible (true, CGraphPlot::liveImpulseLinearKind);
    ASSERT_TRUE (graph.addTrace ("ViewLive", response));
    auto& view = *graph.findView ("ViewLive");
    auto& magnitude = *view.findPlot ("Magnitude1");
    auto& phase = *view.findPlot ("Phase1");
    auto& impulse = *view.findPlot ("LIRLIN");

    auto* module = dynamic_cast<CMathModuleResponse*> (
        dynamic_cast<CMeasurementLive*> (manager().findGroup ("Tab")->findMeasurementById (id))->getMathModule());
    ASSERT_NE (module, nullptr);
    EXPECT_TRUE (module->isLiveIREnabled()) << "the data manager computes the live impulse the view shows";

    // The trace settled: 0 dB at 1 kHz.
    const int k1k = (int) std::lround (1000.0 * 16384 / 48000.0);
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&]
    {
        // Nothing repaints the graph here: the trace takes the module's data when asked.
        const juce::ScopedLock sl (graph.getLock());
        response->update();
        int count = 0;
        const auto* levels = response->getPlotData (ITrace::magnitudeData, count, false);
        return levels != nullptr && count > k1k && std::abs (levels[k1k]) < 1e-3;
    }, 30000)) << "no settled transfer function reached the trace";

    // Layout (made by a frame): the live impulse on top at 0.2, magnitude and phase at 0.4 each.
    ASSERT_TRUE (frame (graph));
    const auto shown = view.getShownPlots();
    ASSERT_EQ (shown.size(), 3u);
    EXPECT_EQ (shown[0], &impulse);
    EXPECT_EQ (shown[1], &magnitude);
    EXPECT_EQ (shown[2], &phase);
    const float viewHeight = (float) (graph.getHeight() - CGraph::readoutHeight);
    EXPECT_NEAR (impulse.getHeight(), 0.2f * viewHeight, 1.0f);
    EXPECT_NEAR (magnitude.getHeight(), 0.4f * viewHeight, 1.0f);
    EXPECT_NEAR (phase.getHeight(), 0.4f * viewHeight, 1.0f);
    EXPECT_GT (impulse.getY(), magnitude.getY());
    EXPECT_GT (magnitude.getY(), phase.getY());

    auto image = shot (graph, "live-view");
    ASSERT_TRUE (image.isValid());
    EXPECT_GE (shareOnRow (image, graph, magnitude, LiveGraphFixture::rowOf (graph, magnitude, 0.0f), responseColour), 0.9f)
        << "the magnitude on the 0 dB row";
    EXPECT_GE (shareOnRow (image, graph, phase, LiveGraphFixture::rowOf (graph, phase, 0.0f), responseColour), 0.9f)
        << "the phase on the 0 degree row";

    // The live impulse plot's centre line (time zero, where the delay puts the impulse): a
    // line from the top to the bottom of the data area, with the background either side.
    const int centre = juce::roundToInt (impulse.innerLeft() + (impulse.toNormalX (impulse.getTimeSpan() / 2.0f) - impulse.getVisibleX().getStart())
                                                                 / impulse.getVisibleX().getLength() * impulse.innerWidth());
    const auto background = lookAndFeel.findColour (CGraphPlot::backgroundColourId);
    int lineRows = 0, rows = 0;
    for (int y = topRowOf (graph, impulse) + 2; y < bottomRowOf (graph, impulse) - 2; ++y, ++rows)
    {
        bool line = false;
        for (int x = centre - 1; x <= centre + 1; ++x)
            line = line || ! vantor::test::isColour (image.getPixelAt (x, y), background, 30);
        const bool clearBeside = vantor::test::isColour (image.getPixelAt (centre - 4, y), background, 30)
                              && vantor::test::isColour (image.getPixelAt (centre + 4, y), background, 30);
        lineRows += line && clearBeside ? 1 : 0;
    }
    EXPECT_GE (lineRows, rows * 9 / 10) << "the centre line at x " << centre;

    // The loopback's live impulse response is one sample of 1 at time zero: the trace stands on
    // the centre line up to 1 (or the plot's top when 1 lies above it) and lies on the zero row
    // everywhere else.
    const int top = topRowOf (graph, impulse), bottom = bottomRowOf (graph, impulse);
    const int peakRow = std::max (top, LiveGraphFixture::rowOf (graph, impulse, 1.0f));
    const int zeroRow = LiveGraphFixture::rowOf (graph, impulse, 0.0f);
    int highest = bottom;
    for (int x = centre - 2; x <= centre + 2; ++x)
        if (const auto traceRows = rowsOfColour (image, x, top, bottom, responseColour); ! traceRows.empty())
            highest = std::min (highest, traceRows.front());
    EXPECT_NEAR (highest, peakRow, 2) << "the impulse's peak at the centre (zero row " << zeroRow << ")";
    int columns = 0, onZero = 0;
    for (int x = (int) impulse.innerLeft() + 3; x < (int) (impulse.innerLeft() + impulse.innerWidth()) - 3; ++x)
    {
        if (std::abs (x - centre) <= 6)
            continue;
        ++columns;
        const auto traceRows = rowsOfColour (image, x, top, bottom, responseColour);
        if (! traceRows.empty() && std::abs ((traceRows.front() + traceRows.back()) / 2.0 - zeroRow) <= 1.0)
            ++onZero;
    }
    EXPECT_GE (onZero, columns * 9 / 10) << "the impulse response away from time zero on the zero row";

    // Keys on "Magnitude1": Right scrolls "Phase1" alike, Up leaves it as it was.
    vantor::test::XDriver driver (window->getWindow());
    ASSERT_TRUE (driver.focus());
    const int clickX = (int) (magnitude.innerLeft() + magnitude.innerWidth() / 3);
    const int clickY = graph.getHeight() - (int) (magnitude.innerBottom() + magnitude.innerHeight() * 0.4f);
    ASSERT_TRUE (driver.click ({ clickX, clickY }));
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { return magnitude.isActive() && ! magnitude.isMouseDown(); }, 10000));
    ASSERT_TRUE (frame (graph));

    // Rows below each plot's centre line and above its coherence band: only grid lines there.
    const auto gridRowOf = [&] (const CGraphPlot& plot) { return graph.getHeight() - (int) (plot.innerBottom() + plot.innerHeight() * 0.3f); };
    const auto grid = lookAndFeel.findColour (CGraphPlot::gridColourId);
    const auto magnitudeBefore = magnitude.getVisibleX();
    const auto phaseBefore = phase.getVisibleX();
    const auto gridBefore = gridColumns (image, phase, gridRowOf (phase), grid);
    EXPECT_EQ (magnitudeBefore, phaseBefore);

    ASSERT_TRUE (driver.key ("Right"));
    // Keys are applied by the next frame.
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { graph.repaintGraph(); return magnitude.getVisibleX() != magnitudeBefore; }, 10000));
    image = shot (graph, "live-view-scrolled");
    ASSERT_TRUE (image.isValid());
    const float shift = magnitude.getVisibleX().getStart() - magnitudeBefore.getStart();
    EXPECT_GT (shift, 0.0f);
    EXPECT_NEAR (phase.getVisibleX().getStart() - phaseBefore.getStart(), shift, 1e-6f) << "the phase plot scrolled by the same x amount";
    const auto magnitudeGrid = gridColumns (image, magnitude, gridRowOf (magnitude), grid);
    const auto phaseGrid = gridColumns (image, phase, gridRowOf (phase), grid);
    EXPECT_FALSE (phaseGrid.empty());
    EXPECT_EQ (magnitudeGrid, phaseGrid) << "the grid columns of both plots moved alike";
    EXPECT_NE (phaseGrid, gridBefore) << "and they moved";

    float phaseLow, phaseHigh, magnitudeLow, magnitudeHigh;
    phase.getVisibleYValues (phaseLow, phaseHigh);
    magnitude.getVisibleYValues (magnitudeLow, magnitudeHigh);
    const auto phaseX = phase.getVisibleX();
    ASSERT_TRUE (driver.key ("Up"));
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&]
    {
        graph.repaintGraph();
        float low, high;
        magnitude.getVisibleYValues (low, high);
        return low != magnitudeLow;
    }, 10000));
    ASSERT_TRUE (frame (graph));
    float low, high;
    phase.getVisibleYValues (low, high);
    EXPECT_EQ (low, phaseLow) << "no y link from the magnitude to the phase";
    EXPECT_EQ (high, phaseHigh);
    EXPECT_EQ (phase.getVisibleX(), phaseX);

    manager().stopMeasurementById (id);
    engine->turnOff();
}

TEST_F (LiveViewJack, StoredTargetCurvesAreDrawnOnTheSpectrumAtTheirBandOffset)
{
    const auto folder = home.getHome().getChildFile ("Curves");
    folder.getChildFile ("Factory").createDirectory();
    ASSERT_TRUE (folder.getChildFile ("Flat.crv").replaceWithText ("Band:1\nColor:0xffff00ff\nLine:3\n20\t-40\n20000\t-40\n"));
    TargetCurveLibrary::setInstance (new TargetCurveLibrary (folder, folder.getChildFile ("Factory")));
    ConfigStore::getInstance()->setValue ({ "Global" }, "TargetCurves", "1");
    manager().setBandingScale (4, createBanding (4));   // 1/3 octave

    auto& host = open ("Live view target curves");
    auto& graph = *host.getGraph();
    buildLiveGraphView (&graph, nullptr, nullptr);
    auto& spectrum = *graph.findView ("ViewLive")->findPlot ("Spectrum1");
    ASSERT_TRUE (graph.findView ("ViewLive")->areTargetCurvesShown());

    const auto image = shot (graph, "live-view-target-curve");
    ASSERT_TRUE (image.isValid());
    // An octave curve shown in third-octave bands lies 10 log10 (1/3) dB below its levels.
    const int expectedRow = LiveGraphFixture::rowOf (graph, spectrum, -40.0f + 10.0f * std::log10 (1.0f / 3.0f));
    int checked = 0;
    for (const float hz : { 50.0f, 500.0f, 5000.0f })
    {
        const auto rows = rowsOfColour (image, columnOf (spectrum, hz), topRowOf (graph, spectrum), bottomRowOf (graph, spectrum),
                                        juce::Colour (0xffff00ff));
        ASSERT_FALSE (rows.empty()) << hz << " Hz";
        EXPECT_NEAR ((rows.front() + rows.back()) / 2.0, expectedRow, 2.0) << hz << " Hz";
        ++checked;
    }
    EXPECT_EQ (checked, 3);
}
