// The impulse view as the view builder makes it, in a real graph on the test display, showing
// an impulse trace over the analysis of a known system: a 10 ms delay and an exponential tail
// of T = 0.8 s. The decay metrics are read as the user reads them, in the text the plot writes,
// and checked against the closed forms of ISO 3382 for an ideal exponential decay (EDT = RT60 =
// T, a decay of -60 / T dB/s, and nine tenths of the energy before the -10 dB point of the
// Schroeder curve, D/R = 10 log10 9 dB); positions are checked on the screen.

#include "GraphWindowFixture.h"
#include "ImpulseTestSupport.h"

#include "app/ConfigStore.h"
#include "app/Numbers.h"
#include "data/CDataMgr.h"
#include "engine/CImpulseAnalysis.h"
#include "graph/CColorMap.h"
#include "graph/CWidgetCbo.h"
#include "graph/CWidgetSlider.h"
#include "graph/GraphViewBuilders.h"
#include "traces/CTraceImpulse.h"

#include <cmath>

using vantor::test::GraphTestWindow;
using vantor::test::XDriver;
using vantor::Numbers::formatFixed;

namespace
{
constexpr double reverberationTime = 0.8;
constexpr float rate = 48000.0f;
constexpr int length = 96000;
constexpr double scale = 0.1;   // the peak (seven tones in phase) at 0.7, -3.1 dB
const juce::Colour traceColour { 40, 255, 120 };
const juce::Colour markerColours[] { { 255, 60, 200 }, { 60, 160, 255 }, { 255, 230, 0 }, { 255, 120, 0 }, { 0, 230, 230 } };

struct AnalysisSetup
{
    bool decay = true;
    bool bands = false;
    bool noise = false;   // a steady noise instead of the decaying system: no usable decay
    const std::vector<double>* samples = nullptr;   // another impulse instead
};

std::unique_ptr<CImpulseAnalysis> analyse (const AnalysisSetup& setup)
{
    auto analysis = std::make_unique<CImpulseAnalysis>();
    analysis->setComputeDecay (setup.decay);
    analysis->setComputeBands (setup.bands);
    analysis->setComputeEnergyTimeCurve (true);
    analysis->setComputeFrequencyResponse (true);
    auto x = vantor::test::reverberantImpulse (reverberationTime, length, rate, 480 / (double) rate);
    juce::Random random (39);
    for (auto& v : x)
        v = setup.noise ? 0.1 * (random.nextDouble() - 0.5) : v * scale;
    if (setup.samples != nullptr)
        x = *setup.samples;
    EXPECT_TRUE (analysis->loadImpulse (rate, x.data(), (int) x.size(), 24));
    EXPECT_TRUE (analysis->computeFrequencyResponse (0, (int) x.size()));
    return analysis;
}

double numberIn (const juce::String& text) { return text.upToFirstOccurrenceOf (" ", false, false).getDoubleValue(); }
}

class ImpulseView : public GraphWindowFixture
{
protected:
    void TearDown() override
    {
        GraphWindowFixture::TearDown();
        CDataMgr::deleteInstance();
        ConfigStore::deleteInstance();
    }

    /** The impulse view with one impulse trace over the analysis. */
    void open (const juce::String& title, const AnalysisSetup& setup = {})
    {
        analysis = analyse (setup);
        window = std::make_unique<GraphTestWindow> (title, std::make_unique<CGraph> ("GraphIRAnalysis"));
        buildImpulseGraphView (&graph());
        view = graph().findView ("ViewImpulse");
        ASSERT_NE (view, nullptr);
        trace = std::make_shared<CTraceImpulse> (analysis.get(), "16:ImpulseTrace", "Room");
        CColorF colour;
        colour.setFromColour (traceColour);
        trace->setColour (colour);
        ASSERT_TRUE (view->addTrace (trace));
        driver = std::make_unique<XDriver> (window->getWindow());
        EXPECT_TRUE (driver->focus());
        ASSERT_TRUE (frame() && frame());
    }

    CGraphPlot& plot (const juce::String& name) { return *view->findPlot (name); }

    double analysisRt60()
    {
        std::unique_ptr<CImpulseAnalysisDataSet> set;
        return analysis->copyCurrentDataSet (set) ? set->rt60 : 0.0;
    }

    /** Window row (y down) of a value on the plot's y axis, and column of one on its x axis. */
    int rowOf (const CGraphPlot& p, float value)
    {
        const auto visible = p.getVisibleY();
        const float y = p.innerBottom() + (p.toNormalY (value) - visible.getStart()) / visible.getLength() * p.innerHeight();
        return graph().getHeight() - juce::roundToInt (y);
    }

    static int columnOf (const CGraphPlot& p, float value)
    {
        const auto visible = p.getVisibleX();
        return juce::roundToInt (p.innerLeft() + (p.toNormalX (value) - visible.getStart()) / visible.getLength() * p.innerWidth());
    }

    /** The graph as the screen shows it, once a new frame has reached it. */
    juce::Image screen (const juce::String& artefact)
    {
        EXPECT_TRUE (frame() && frame());
        auto shot = vantor::test::captureScreen().getClippedImage (graph().getScreenBounds());
        vantor::test::saveArtefact (shot, "graph", artefact);
        return shot;
    }

    static std::vector<int> rowsOfColour (const juce::Image& image, int column, juce::Colour colour, int top, int bottom)
    {
        std::vector<int> rows;
        for (int row = juce::jmax (0, top); row <= juce::jmin (bottom, image.getHeight() - 1); ++row)
            if (vantor::test::isColour (image.getPixelAt (column, row), colour, 60))
                rows.push_back (row);
        return rows;
    }

    /** Whether a pixel of the colour lies within tolerance rows of the row in that column. */
    static bool colourNear (const juce::Image& image, int column, int row, juce::Colour colour, int tolerance)
    {
        return ! rowsOfColour (image, column, colour, row - tolerance, row + tolerance).empty();
    }

    int plotTop (const CGraphPlot& p) { return graph().getHeight() - juce::roundToInt (p.innerBottom() + p.innerHeight()); }
    int plotBottom (const CGraphPlot& p) { return graph().getHeight() - juce::roundToInt (p.innerBottom()); }

    std::unique_ptr<CImpulseAnalysis> analysis;
    CGraphView* view = nullptr;
    std::shared_ptr<CTraceImpulse> trace;
};

TEST_F (ImpulseView, TheMasterAboveTheLogPlotAndThePeakAtTenMilliseconds)
{
    open ("Impulse view peak");
    EXPECT_EQ (view->getShownIndex ("IRMaster"), 0);
    EXPECT_EQ (view->getShownIndex ("IRLog1"), 1);

    auto& log = plot ("IRLog1");
    const auto peak = log.getPeakRecord();
    ASSERT_TRUE (peak.isSet());
    EXPECT_EQ (peak.index, 480);
    EXPECT_EQ (formatFixed (peak.xValue, 2), "10.00");
    EXPECT_NEAR (peak.yValue, 20.0 * std::log10 (7.0 * scale), 0.01);
    float low = 0.0f, high = 0.0f;
    log.getVisibleXValues (low, high);
    EXPECT_FLOAT_EQ (high, 2000.0f) << "the time axis spans the impulse";

    // On screen: the peak's level at 10 ms, nothing of the trace before the direct sound.
    const auto shot = screen ("impulse-view-peak");
    EXPECT_TRUE (colourNear (shot, columnOf (log, 10.0f), rowOf (log, (float) peak.yValue), traceColour, 3));
    auto& master = plot ("IRMaster");
    EXPECT_TRUE (colourNear (shot, columnOf (master, 10.0f), rowOf (master, (float) (7.0 * scale)), traceColour, 3));
}

TEST_F (ImpulseView, TheMasterTypeRebuildsItsAxisAndItsCurve)
{
    open ("Impulse view master type");
    auto& master = plot ("IRMaster");
    auto shot = screen ("impulse-master-linear");
    const int column = columnOf (master, 10.0f);
    EXPECT_TRUE (colourNear (shot, column, rowOf (master, 0.7f), traceColour, 3));

    master.setMasterScale (1);
    float low = 0.0f, high = 0.0f;
    master.getVisibleYValues (low, high);
    EXPECT_EQ (low, -100.0f);
    EXPECT_EQ (high, 0.0f);
    EXPECT_EQ (master.getYLabels().size(), master.getYTicks().size());
    shot = screen ("impulse-master-log");
    const int levelRow = rowOf (master, (float) (20.0 * std::log10 (0.7)));
    EXPECT_TRUE (colourNear (shot, column, levelRow, traceColour, 3));
    EXPECT_GT (std::abs (levelRow - rowOf (master, 0.7f)), 0) << "the rows differ";
}

TEST_F (ImpulseView, TheDecayOverlayWritesTheClosedFormMetrics)
{
    open ("Impulse view metrics");
    auto& log = plot ("IRLog1");
    EXPECT_TRUE (log.getOverlayLines().isEmpty()) << "overlay off: no text block";

    ASSERT_TRUE (log.setDecayOverlay (true));
    ASSERT_TRUE (frame() && frame());
    const auto lines = log.getOverlayLines();
    ASSERT_EQ (lines.size(), 3) << lines.joinIntoString ("|");
    const auto columns = [&] (int i) { return juce::StringArray::fromTokens (lines[i], "\t", ""); };
    EXPECT_EQ (columns (0)[0], "D/R:");
    EXPECT_NEAR (numberIn (columns (0)[1]), 10.0 * std::log10 (9.0), 0.05);
    EXPECT_TRUE (columns (0)[1].endsWith (" dB"));
    EXPECT_EQ (columns (1)[0], "EDT:");
    EXPECT_NEAR (numberIn (columns (1)[1]), reverberationTime, 0.01 * reverberationTime);
    EXPECT_TRUE (columns (1)[1].endsWith (" sec"));
    ASSERT_EQ (columns (2).size(), 3);
    EXPECT_EQ (columns (2)[0], "RT60:");
    EXPECT_EQ (columns (2)[1], formatFixed (analysisRt60(), 3) + " sec") << "the analysis's RT60 as %.3f";
    EXPECT_NEAR (numberIn (columns (2)[1]), reverberationTime, 0.01 * reverberationTime);
    EXPECT_NEAR (numberIn (columns (2)[2]), -60.0 / reverberationTime, 0.01 * 60.0 / reverberationTime);
    EXPECT_TRUE (columns (2)[2].endsWith (" dB/sec"));
    screen ("impulse-decay-metrics");

    // Each text ends clear of the next one on its line, whatever their widths: a short room
    // decays at more than 100 dB/sec, a rate wider than the space the value leaves it.
    std::vector<double> shortRoom = vantor::test::reverberantImpulse (0.35, length, rate, 480 / (double) rate);
    for (auto& v : shortRoom)
        v *= scale;
    for (const bool isShortRoom : { false, true })
    {
        if (isShortRoom)
        {
            window.reset();
            open ("Impulse view metrics of a short room", { true, false, false, &shortRoom });
            ASSERT_TRUE (plot ("IRLog1").setDecayOverlay (true));
            ASSERT_TRUE (frame() && frame());
            screen ("impulse-decay-metrics-short-room");
        }
        auto& shown = plot ("IRLog1");
        const auto written = shown.getOverlayLines();
        const auto extents = shown.getOverlayColumnExtents();
        ASSERT_EQ (extents.size(), (size_t) written.size());
        for (size_t line = 0; line < extents.size(); ++line)
            for (size_t c = 1; c < extents[line].size(); ++c)
                EXPECT_GE (extents[line][c].getStart() - extents[line][c - 1].getEnd(), 6.0f)
                    << written[(int) line] << ": column " << c << " runs into the one before";
    }
}

TEST_F (ImpulseView, WithoutADecayTheOverlayShowsNoMetricsOrNotAvailable)
{
    struct Case
    {
        const char* name;
        AnalysisSetup setup;
        juce::StringArray lines;
    };
    const Case cases[] {
        { "no decay analysed", { false, false, false }, {} },
        { "no usable decay", { true, false, true }, { "D/R:\t0.00 dB", "EDT:\tNA", "RT60:\tNA" } },
    };
    for (const auto& c : cases)
    {
        open (juce::String ("Impulse view ") + c.name, c.setup);
        auto& log = plot ("IRLog1");
        ASSERT_TRUE (log.setDecayOverlay (true));
        ASSERT_TRUE (frame() && frame());
        EXPECT_EQ (log.getOverlayLines(), c.lines) << c.name << ": " << log.getOverlayLines().joinIntoString ("|");
        window.reset();
    }
}

TEST_F (ImpulseView, TheMarkersLineAndTheirDifferences)
{
    open ("Impulse view markers");
    auto& log = plot ("IRLog1");
    std::shared_ptr<CWidgetSlider> markers[5];
    const char* names[] { "Ld", "Ln", "Le", "Lr1", "Lr2" };
    // Where a user left them (ms, dB): in the empty upper right, so that their lines stand alone.
    const std::pair<double, double> places[] { { 600.0, -6.0 }, { 1800.0, -95.0 }, { 1400.0, -20.0 }, { 1500.0, -60.0 }, { 1900.0, -70.0 } };
    for (int i = 0; i < 5; ++i)
    {
        markers[i] = std::make_shared<CWidgetSlider> (names[i], "IRLog1");
        markers[i]->setPositionedByValue (true, true);
        markers[i]->setValueX (places[i].first, false);
        markers[i]->setValueY (places[i].second, false);
        CColorF colour;
        colour.setFromColour (markerColours[i]);
        markers[i]->setColour (colour);
        markers[i]->setShown (false);
        log.addWidget (markers[i], CGraphPlot::decayMarkerLdRole + i);
    }
    ASSERT_TRUE (frame());
    EXPECT_FALSE (markers[0]->isShown()) << "the overlay is off";

    ASSERT_TRUE (log.setDecayOverlay (true));
    const auto shot = screen ("impulse-decay-markers");
    for (const auto& marker : markers)
        EXPECT_TRUE (marker->isShown());

    // The Ld-Le line in Ld's colour and the Lr1-Lr2 line in Lr1's, each between its markers.
    const auto background = log.getColour (CGraphPlot::backgroundColourId).toPixelARGB();
    const auto grid = log.getColour (CGraphPlot::gridColourId).toPixelARGB();
    const auto expectLine = [&] (const IWidget& from, const IWidget& to, juce::Colour colour)
    {
        const int x0 = columnOf (log, (float) from.getValueX()), x1 = columnOf (log, (float) to.getValueX());
        const int y0 = rowOf (log, (float) from.getValueY()), y1 = rowOf (log, (float) to.getValueY());
        int looked = 0, found = 0;
        for (int column = x0 + 12; column < x1 - 12; column += 5, ++looked)
        {
            // A smoothed line one pixel wide: half or more of its colour in one of the rows.
            const int row = y0 + juce::roundToInt ((float) (y1 - y0) * (float) (column - x0) / (float) (x1 - x0));
            float coverage = 0.0f;
            for (int r = row - 2; r <= row + 2; ++r)
                for (const auto under : { background, grid })
                    coverage = juce::jmax (coverage, vantor::test::coverageOf (shot.getPixelAt (column, r), colour, under));
            found += coverage >= 0.5f ? 1 : 0;
        }
        EXPECT_GT (looked, 20);
        EXPECT_GE (found, looked * 9 / 10) << from.getName() << " to " << to.getName();
    };
    const auto& ld = *markers[0];
    const auto& le = *markers[2];
    expectLine (ld, le, markerColours[0]);
    expectLine (*markers[3], *markers[4], markerColours[3]);

    const auto lines = log.getOverlayLines();
    ASSERT_EQ (lines.size(), 6) << lines.joinIntoString ("|");
    const auto differenceLine = [] (const char* label, const IWidget& from, const IWidget& to)
    {
        return juce::String (label) + "\t" + formatFixed (to.getValueX() - from.getValueX(), 1) + " ms\t"
             + formatFixed (to.getValueY() - from.getValueY(), 2) + " dB";
    };
    EXPECT_EQ (lines[3], differenceLine ("Ld-Le:", ld, le));
    EXPECT_EQ (lines[4], differenceLine ("Ld-Ln:", ld, *markers[1]));
    EXPECT_EQ (lines[5], differenceLine ("Lr1-Lr2:", *markers[3], *markers[4]));

    EXPECT_EQ (log.markerDeltaText (le), "(Ld: " + formatFixed (le.getValueY() - ld.getValueY(), 2) + " dB)");
    EXPECT_EQ (log.markerDeltaText (*markers[3]), "(Ld: " + formatFixed (markers[3]->getValueY() - ld.getValueY(), 2) + " dB)");
    EXPECT_EQ (log.markerDeltaText (*markers[4]), "(Lr1: " + formatFixed (markers[4]->getValueY() - markers[3]->getValueY(), 2) + " dB)");
    EXPECT_TRUE (log.markerDeltaText (ld).isEmpty());
    EXPECT_TRUE (log.markerDeltaText (*markers[1]).isEmpty());

    ASSERT_TRUE (log.setDecayOverlay (false));
    ASSERT_TRUE (frame());
    EXPECT_FALSE (markers[0]->isShown());
    EXPECT_TRUE (log.getOverlayLines().isEmpty());
}

TEST_F (ImpulseView, ChoosingThirdOctaveC50WithTheMouseShowsItsBars)
{
    open ("Impulse view histogram", { true, true, false });
    ASSERT_TRUE (view->setPlotKindAt (CGraphPlot::impulseHistogramKind, 1));
    auto& histogram = plot ("IRHistogram1");
    ASSERT_TRUE (frame() && frame());
    auto selector = histogram.getHistogramSelector();
    ASSERT_NE (selector, nullptr);
    EXPECT_EQ (histogram.getHistogramMetric(), 1);

    // The selector's menu, opened and chosen from with the mouse.
    const auto bounds = histogram.getWidgetBounds (*selector);
    const juce::Point<int> centre { juce::roundToInt (bounds.getCentreX()), graph().getHeight() - juce::roundToInt (bounds.getCentreY()) };
    const auto moveTo = [&] (juce::Point<int> p)
    {
        return XDriver::xdotool ({ "mousemove", "--window", driver->getWindowId(), juce::String (p.x), juce::String (p.y) });
    };
    bool opened = false;
    for (int attempt = 0; attempt < 3 && ! opened; ++attempt)
        opened = moveTo (centre.translated (1, 1)) && moveTo (centre)
              && vantor::test::runMessageLoopUntil ([&] { frame(); return histogram.getHoveredWidget() == selector; }, 10000)
              && XDriver::xdotool ({ "click", "1" })
              && vantor::test::runMessageLoopUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }, 3000);
    ASSERT_TRUE (opened);
    const auto items = vantor::test::openMenuItems();
    ASSERT_EQ (items.size(), 14);
    auto* c50 = items[12];   // "Oct " RT60 .. C80, then "1/3 " RT60, EDT, D/R, C10, C35, C50
    const auto p = c50->getScreenBounds().getCentre();
    ASSERT_TRUE (XDriver::xdotool ({ "mousemove", juce::String (p.x), juce::String (p.y) }));
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { return c50->isMouseOver (true); }, 5000));
    bool closed = false;
    for (int attempt = 0; attempt < 5 && ! closed; ++attempt)
        closed = XDriver::xdotool ({ "click", "1" })
              && vantor::test::runMessageLoopUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }, 2000);
    ASSERT_TRUE (closed);
    EXPECT_EQ (selector->getSelectedText(), "1/3 C50");
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { frame(); return histogram.getHistogramMetric() == 0; }, 10000));
    float low = 0.0f, high = 0.0f;
    histogram.getVisibleYValues (low, high);
    EXPECT_EQ (low, -6.0f);
    EXPECT_EQ (high, 18.0f);
    XDriver::xdotool ({ "mousemove", "--window", driver->getWindowId(), "5", "5" });   // the cursor off the bars

    const auto shot = screen ("impulse-histogram-c50");
    // One bar per valid third-octave band, its top at its C50; nothing where no such band is.
    std::vector<std::pair<int, int>> covered;
    int bars = 0;
    trace->visitBands ([&] (const std::vector<CImpulseAnalysisDataSet>& bands)
    {
        for (const auto& band : bands)
        {
            if (band.tag != 3 || ! band.hasDecay() || band.centre < 25.0f || band.centre > 16000.0f)
                continue;
            const int left = columnOf (histogram, band.lower), right = columnOf (histogram, band.upper);
            covered.emplace_back (left, right);
            const float value = (float) band.getClarity (50.0f);
            if (right - left < 5 || value < -5.5f || value > 17.5f)
                continue;
            ++bars;
            // Beside the centre, where the grid draws its line over the bar.
            const int column = (left + right) / 2 + 4;
            const auto rows = rowsOfColour (shot, column, traceColour, plotTop (histogram), plotBottom (histogram));
            EXPECT_FALSE (rows.empty()) << band.centre;
            if (rows.empty())
                continue;
            EXPECT_NEAR (rows.front(), rowOf (histogram, value), 2) << band.centre << " Hz";
            EXPECT_NEAR (rows.back(), plotBottom (histogram), 2) << band.centre << " Hz";
            if (band.centre == 1000.0f)
            {
                // ISO 3382's closed form for an exponential decay of T: 10 log10 (e^(13.8 x 0.05 / T) - 1).
                const double closedForm = 10.0 * std::log10 (std::exp (13.815510557964274 * 0.05 / reverberationTime) - 1.0);
                EXPECT_NEAR (value, closedForm, 0.3);
            }
        }
    });
    EXPECT_GE (bars, 20);
    for (int column = columnOf (histogram, 25.0f); column < columnOf (histogram, 16000.0f); column += 3)
    {
        const bool inBand = std::any_of (covered.begin(), covered.end(), [column] (auto range) { return column >= range.first - 2 && column <= range.second + 2; });
        if (! inBand)
        {
            EXPECT_TRUE (rowsOfColour (shot, column, traceColour, plotTop (histogram), plotBottom (histogram)).empty()) << "column " << column;
        }
    }
}

TEST_F (ImpulseView, TheSpectrographColoursItsCellsRelativeToTheStrongest)
{
    // Clicks 1024 samples apart, each 10 dB below the one before, at the centres of the even
    // spectrogram frames (1024 points, half overlapping, Hann): frame 2m is flat at -10 m dB
    // relative to the first click, the odd frames hold nothing.
    std::vector<double> clicks (16384, 0.0);
    for (int m = 0; 512 + 1024 * m < (int) clicks.size(); ++m)
        clicks[(size_t) (512 + 1024 * m)] = std::pow (10.0, -0.5 * m);
    AnalysisSetup setup;
    setup.samples = &clicks;
    open ("Impulse spectrograph", setup);
    ASSERT_TRUE (analysis->computeSpectrogram (1024, 0.5f, 6));
    ASSERT_TRUE (view->setPlotKindAt (CGraphPlot::impulseSpectrographKind, 1));
    auto& spectrograph = plot ("IRSpectrograph1");
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { frame(); return spectrograph.hasSpectrographRows(); }, 10000));
    EXPECT_EQ (spectrograph.getHistorySize(), 31);
    float low = 0.0f, high = 0.0f;
    spectrograph.getVisibleYValues (low, high);
    EXPECT_NEAR (low, 20.0f, 0.01f);
    EXPECT_NEAR (high, 20000.0f, 1.0f);
    spectrograph.getVisibleXValues (low, high);
    EXPECT_FLOAT_EQ (high, 16384.0f / 48.0f) << "the time axis spans the impulse";

    XDriver::xdotool ({ "mousemove", "--window", driver->getWindowId(), "5", "5" });
    const auto shot = screen ("impulse-spectrograph");
    const float sliceMs = 16384.0f / 48.0f / 31.0f;
    const auto pixelOfSlice = [&] (int k) { return shot.getPixelAt (columnOf (spectrograph, ((float) k + 0.5f) * sliceMs), rowOf (spectrograph, 1000.0f)); };
    CColorMap map;
    map.buildLookupTable();
    const auto mapColour = [&] (double level) { return map.colourAt (level, -66.0, -30.0).toPixelARGB(); };
    struct Case { int slice; juce::Colour expected; };
    // Above the upper limit white, below the lower black; at the upper limit the map's top colour.
    const Case cases[] { { 0, juce::Colours::white }, { 4, juce::Colours::white }, { 6, mapColour (-30.0) },
                         { 8, mapColour (-40.0) }, { 10, mapColour (-50.0) }, { 12, mapColour (-60.0) },
                         { 14, juce::Colours::black }, { 1, juce::Colours::black } };
    for (const auto& c : cases)
        EXPECT_TRUE (vantor::test::isColour (pixelOfSlice (c.slice), c.expected, 6))
            << "slice " << c.slice << ": " << pixelOfSlice (c.slice).toDisplayString (false) << " not " << c.expected.toDisplayString (false);

    // The cell under the mouse feeds the readout: its time, frequency and level as drawn.
    const int x = columnOf (spectrograph, 10.5f * sliceMs), y = rowOf (spectrograph, 1000.0f);
    ASSERT_TRUE (XDriver::xdotool ({ "mousemove", "--window", driver->getWindowId(), juce::String (x), juce::String (y) }));
    CursorRecord cell;
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { frame(); cell = spectrograph.getCursorRecord(); return cell.isSet(); }, 10000));
    EXPECT_EQ (cell.plotKind, CGraphPlot::impulseSpectrographKind);
    EXPECT_NEAR (cell.yValue, -50.0f, 0.01f);
    EXPECT_NEAR (cell.xValue, 10.5f * sliceMs, sliceMs * 0.5f);
    EXPECT_NEAR (std::log10 (cell.cellFrequency), 3.0f, 0.02f);
}
