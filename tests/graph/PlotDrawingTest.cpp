// Plots drawing exact curves in a real top-level window under the virtual display: where the
// pixels land, what is left out, and how the plots follow a window resized with xdotool.

#include "GraphTestWindow.h"
#include "TestSupport.h"
#include "FakeTrace.h"
#include "TraceTestSupport.h"
#include "XDriver.h"

#include "app/CLookAndFeel.h"
#include "app/ColorSchemeController.h"
#include "graph/CGraphPlot.h"
#include "dsp/IBanding.h"
#include "engine/CImpulseAnalysis.h"
#include "traces/CTraceImpulse.h"
#include "traces/CTraceResponse.h"
#include "traces/CTraceSpectrum.h"

#include <cmath>
#include <cstdlib>
#include <functional>

using vantor::test::FakeTrace;
using vantor::test::GraphTestWindow;
using vantor::test::PlotCanvas;

namespace
{
const juce::Colour traceColour { 40, 255, 120 };     // used by nothing else on screen
// A second colour, so that two traces in one plot can be told apart pixel by pixel in the same
// column.
const juce::Colour otherColour { 255, 200, 0 };
const juce::Colour outlineColour { 255, 0, 255 };   // colour 518 for these tests

}

/** The application's look-and-feel with its dark scheme, the bar outline made magenta. */
class PlotDrawing : public ::testing::Test
{
protected:
    // The skip returns from here before the look-and-feel is installed. GoogleTest still runs
    // TearDown after a skip, so that has to work with no window open.
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs the virtual display that scripts/test.sh starts";
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        // Set after the members are constructed, so that nothing the scheme controller's
        // constructor does to the look-and-feel can replace the magenta.
        lookAndFeel.setColour (CGraphPlot::barOutlineColourId, outlineColour);
    }

    void TearDown() override
    {
        // The window goes first, while its look-and-feel is still the default and alive. The
        // default is then cleared because lookAndFeel is a member and dies with the fixture.
        window.reset();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    // Opens a window on a new canvas and returns that canvas. The new window is built before the
    // assignment destroys an older one, so a test that opens several in a loop resets the window
    // at the end of each pass. The reference is valid only until then.
    PlotCanvas& open (const juce::String& title, int width = 1600, int height = 1000)
    {
        window = std::make_unique<GraphTestWindow> (title, std::make_unique<PlotCanvas>(), width, height);
        return canvas();
    }

    // Needs an open window. The cast holds because open() is the one place that creates the
    // window, and it always gives it a PlotCanvas.
    PlotCanvas& canvas() { return static_cast<PlotCanvas&> (window->getContent()); }

    static void addStrips (CGraphPlot& plot, bool right)
    {
        plot.setAxisLabel (std::make_unique<CGraphAxisLabel> (nullptr, CGraphAxisLabel::left, 35.0f));
        plot.setAxisLabel (std::make_unique<CGraphAxisLabel> (nullptr, CGraphAxisLabel::bottom, 24.0f));
        if (right)
            plot.setAxisLabel (std::make_unique<CGraphAxisLabel> (nullptr, CGraphAxisLabel::right, 24.0f));
    }

    /** Image row (y down) of a value on the plot's y axis. */
    int rowOf (const CGraphPlot& plot, float value) const
    {
        // The value's place within the visible part of the axis is scaled to the inner height and
        // then flipped, as the graph counts y upwards and the image downwards. With 0..1 visible,
        // a normal value of 0.5, an inner bottom of 24 and an inner height of 900, y is 474, which
        // in a content 1000 high is row 526.
        const auto visible = plot.getVisibleY();
        const float y = plot.innerBottom() + (plot.toNormalY (value) - visible.getStart()) / visible.getLength() * plot.innerHeight();
        return juce::roundToInt ((float) window->getContent().getHeight() - y);
    }

    /** Image column of a value on the plot's x axis. */
    static int columnOf (const CGraphPlot& plot, float value)
    {
        // The same mapping as rowOf() but without the flip, since both count x from the left. A
        // normal value of 0.25 with 0..1 visible, an inner left of 35 and an inner width of 1500
        // gives column 410.
        const auto visible = plot.getVisibleX();
        return juce::roundToInt (plot.innerLeft() + (plot.toNormalX (value) - visible.getStart()) / visible.getLength() * plot.innerWidth());
    }

    /** Rows of the pixels of that colour in a column, top first. */
    static std::vector<int> rowsOfColour (const juce::Image& image, int column, juce::Colour colour, int top = 0, int bottom = -1)
    {
        std::vector<int> rows;
        // A negative bottom stands for the last row, and that goes for a computed row above the
        // image as well as for the default. Other limits are clamped to the image, and a range
        // wholly outside it gives no rows.
        bottom = bottom < 0 ? image.getHeight() - 1 : bottom;
        for (int row = juce::jmax (0, top); row <= juce::jmin (bottom, image.getHeight() - 1); ++row)
            if (vantor::test::isTracePixel (image.getPixelAt (column, row), colour))
                rows.push_back (row);
        return rows;
    }

    CLookAndFeel lookAndFeel;
    ColorSchemeController schemes { lookAndFeel };
    std::unique_ptr<GraphTestWindow> window;
};

namespace
{

// A trace with the same value in every bin, so its curve is a horizontal line whose row can be
// worked out with rowOf(). The value is stored as level data for the spectrum family and as
// magnitude data for the others.
std::shared_ptr<FakeTrace> flatTrace (const juce::String& id, int kindFlag, juce::Colour colour, double value, int bins = 8193)
{
    auto trace = std::make_shared<FakeTrace> (id, kindFlag, colour);
    // The bin count is turned back into a transform length: 8193 bins come from (8193 - 1) * 2 =
    // 16384 points.
    const auto f = vantor::test::binFrequencies ((bins - 1) * 2);
    trace->setXValues (f);
    const int dataKind = ITrace::isSpectrumFamily (kindFlag) ? ITrace::levelData : ITrace::magnitudeData;
    trace->setData (dataKind, std::vector<double> (f.size(), value));
    return trace;
}
}

// Walks the columns from 1 to 20 kHz, counting the places where the curve leaves at the bottom and
// returns at the top, and measuring the longest unbroken vertical run between them. Both are
// needed: without the wrap count, an empty plot would pass.
TEST_F (PlotDrawing, PhaseWrapsAreNotJoinedByVerticalLines)
{
    auto& view = open ("Phase wraps");
    CGraphPlot plot ("Phase1");
    plot.setPlotKind (CGraphPlot::phaseKind);
    addStrips (plot, false);
    auto trace = std::make_shared<CTraceResponse> ("1:ResponseTrace", "Delay");
    // 12 samples at 48 kHz: 0.25 ms, a wrap every 4 kHz from 2 kHz up.
    trace->setDataSet (vantor::test::makeResponseSet (48000.0f, 16384, vantor::test::pureDelay (48000.0f, 16384, 12.0)));
    CColorF c;
    c.setFromColour (traceColour);
    trace->setColour (c);
    view.addPlot (plot, { trace });

    const auto image = view.capture();
    ASSERT_TRUE (image.isValid());
    vantor::test::saveArtefact (image, "graph", "phase-wraps");

    // The band stops 10 degrees short of both edges, so the curve's ends at a wrap fall outside
    // the run measurement. They are looked for separately, in the 12 rows beyond each limit.
    const int top = rowOf (plot, 170.0f), bottom = rowOf (plot, -170.0f);
    int longestRun = 0, wraps = 0;
    for (int column = columnOf (plot, 1000.0f); column < columnOf (plot, 20000.0f); ++column)
    {
        const auto rows = rowsOfColour (image, column, traceColour, top, bottom);
        int run = 0;
        for (size_t i = 0; i < rows.size(); ++i)
        {
            // Adjacent rows extend the run and a gap starts a new one: rows 10, 11, 12, 20 give
            // runs of 1, 2, 3, 1, so the longest is 3.
            run = i > 0 && rows[i] == rows[i - 1] + 1 ? run + 1 : 1;
            longestRun = juce::jmax (longestRun, run);
        }
        // A wrap: this column ends near -180 and the next begins near +180.
        if (! rowsOfColour (image, column, traceColour, bottom, bottom + 12).empty())
            for (int next = column + 1; next <= column + 3; ++next)
                if (! rowsOfColour (image, next, traceColour, top - 12, top).empty())
                {
                    // The return to the top may land up to three columns further on. Moving the
                    // outer loop to that column keeps the same wrap from being counted twice.
                    ++wraps;
                    column = next;
                    break;
                }
    }
    // The delay wraps at 2, 6, 10, 14 and 18 kHz in this range. Three are enough to show that the
    // search found real wraps.
    EXPECT_GE (wraps, 3) << "wraps at 2, 6, 10 kHz and above";
    // A line joining the two ends of a wrap would fill nearly the whole band, far more than a
    // quarter of it.
    EXPECT_LT (longestRun, (bottom - top) / 4) << "no vertical run between +170 and -170 degrees";
}

// Each step changes the trace or the plot and then checks three things in the next frame: the
// curve's row at one frequency, the number of vertices used, and that no line crosses the plot at
// a wrap.
TEST_F (PlotDrawing, DensePhaseIsDrawnByColumnsAndFollowsItsOffsetAndNewData)
{
    // 64k bins: at 10 kHz a pixel column holds about 20 bins, so wraps fall inside columns.
    auto& view = open ("Dense phase");
    CGraphPlot plot ("Phase1");
    plot.setPlotKind (CGraphPlot::phaseKind);
    addStrips (plot, false);
    auto trace = std::make_shared<FakeTrace> ("1:ResponseTrace", ITrace::responseKind, traceColour);
    const auto f = vantor::test::binFrequencies (131072);
    trace->setXValues (f);
    const auto delayPhase = [&f] (double ms, bool wrapped = true)
    {
        std::vector<double> phase (f.size());
        for (size_t k = 0; k < f.size(); ++k)
        {
            // A delay of ms milliseconds turns the phase by -360 f ms / 1000 degrees: 1100 Hz at
            // 0.25 ms gives -99. The remainder brings values into -180..180, so -279 at 3100 Hz
            // becomes 81. Left unwrapped, the same data must still be drawn at 81.
            const double degrees = -360.0 * (double) f[k] * ms / 1000.0;
            phase[k] = wrapped ? std::remainder (degrees, 360.0) : degrees;
        }
        return phase;
    };
    view.addPlot (plot, { trace });

    struct Step
    {
        const char* what;
        std::function<void()> change;
        double delayMs;
        float hz, phase;   // drawn there (off the grid lines), with the plot's offset
        double rows = 2.0;  // within so many rows: a steep curve's column spans several
    };
    // The steps build on each other, so their order matters. The scroll of the third step is not
    // undone: the last one expects -360 * 1100 * 0.125 / 1000 + 30 = -19.5 degrees.
    const Step steps[] = {
        { "0.25 ms delay", [&] { trace->setData (ITrace::phaseData, delayPhase (0.25)); }, 0.25, 1100.0f, -99.0f },
        { "values beyond half a turn", [&] { trace->setData (ITrace::phaseData, delayPhase (0.25, false)); }, 0.25, 3100.0f, 81.0f, 4.0 },
        { "offset +30", [&] { trace->setData (ITrace::phaseData, delayPhase (0.25)); plot.scrollY (0.1f); }, 0.25, 1100.0f, -69.0f },
        { "new data, 0.125 ms", [&] { trace->setData (ITrace::phaseData, delayPhase (0.125)); }, 0.125, 1100.0f, -19.5f },
    };
    for (const auto& step : steps)
    {
        // Changed between frames; a frame begun before the change is let pass.
        view.withLock ([&] (auto&) { step.change(); });
        ASSERT_TRUE (view.renderFrame()) << step.what;
        const auto image = view.capture();
        ASSERT_TRUE (image.isValid()) << step.what;
        // The pointer difference is the step's index, which keeps the images of the four steps
        // apart.
        vantor::test::saveArtefact (image, "graph", juce::String ("dense-phase-") + juce::String (&step - steps));
        const auto rows = rowsOfColour (image, columnOf (plot, step.hz), traceColour);
        ASSERT_FALSE (rows.empty()) << step.what;
        // The middle of the coloured rows is compared, so neither the line's thickness nor the
        // span of a steep curve within the column shifts the result to one side.
        EXPECT_NEAR ((rows.front() + rows.back()) / 2.0, rowOf (plot, step.phase), step.rows) << step.what;
        // At most two vertices a column, and a few more where a wrap starts a new strip.
        EXPECT_LE (plot.getMaxVerticesPerTrace(), 2 * ((int) plot.innerWidth() + 2) + 4 * 12) << step.what;

        // Around each wrap (where -360 f T + offset passes -180 - 360 k) the curve leaves at
        // one edge and comes back at the other: nothing in the middle band of the plot.
        const double turnHz = 1000.0 / step.delayMs, offset = plot.getPhaseOffset();
        // The first wrap is where the phase plus the offset reaches -180, and the others follow
        // one full turn apart. At 0.25 ms a turn is 4000 Hz, so the first is at 2000 Hz without an
        // offset and at about 2333 Hz with +30.
        for (double wrapHz = (offset + 180.0) / 360.0 * turnHz; wrapHz < 20000.0; wrapHz += turnHz)
        {
            const int column = columnOf (plot, (float) wrapHz);
            for (int c = column - 3; c <= column + 3; ++c)
                EXPECT_TRUE (rowsOfColour (image, c, traceColour, rowOf (plot, 120.0f), rowOf (plot, -120.0f)).empty())
                    << step.what << ": a line across the plot at " << wrapHz << " Hz (column " << c << ")";
        }
    }
}

// Counts the outline and bar pixels along a single row that cuts through the bars, once for each
// banding. The magenta set in SetUp() is what makes an edge line distinguishable from the fill.
TEST_F (PlotDrawing, ThirdOctaveBarsAreOutlinedTwentyFourthOctaveBarsAreNot)
{
    for (int bandingIndex : { 4, 7 })
    {
        auto& view = open ("Bars " + juce::String (bandingIndex));
        CGraphPlot plot ("Spectrum1");
        plot.setPlotKind (CGraphPlot::spectrumKind);
        addStrips (plot, false);
        auto trace = std::make_shared<CTraceSpectrum> ("1:SpectrumTrace", "Flat");
        trace->setDataSet (vantor::test::makeSpectrumSet (48000.0f, 16384, [] (int) { return 1.0e-4; }));
        trace->setBanding (createBanding (bandingIndex));
        CColorF c;
        c.setFromColour (traceColour);
        trace->setColour (c);
        view.addPlot (plot, { trace });

        const auto image = view.capture();
        ASSERT_TRUE (image.isValid());
        vantor::test::saveArtefact (image, "graph", "bars-" + juce::String (bandingIndex));

        // Half way up the bars, across 100 Hz .. 10 kHz.
        const int row = (rowOf (plot, -40.0f) + rowOf (plot, -100.0f)) / 2;
        int outlinePixels = 0, barPixels = 0;
        for (int column = columnOf (plot, 100.0f); column < columnOf (plot, 10000.0f); ++column)
        {
            const auto pixel = image.getPixelAt (column, row);
            outlinePixels += vantor::test::isColour (pixel, outlineColour, 60) ? 1 : 0;
            barPixels += vantor::test::isColour (pixel, traceColour) ? 1 : 0;
        }
        // There are ten third-octave bands to a decade, so 20 over these two decades. The check
        // allows two fewer for the edges at the ends of the range.
        const int bands = bandingIndex == 4 ? 20 : 160;   // 100 Hz .. 10 kHz
        if (bandingIndex == 4)
            EXPECT_GE (outlinePixels, bands - 2) << "an edge line between every two third-octave bars";
        else
            EXPECT_EQ (outlinePixels, 0) << "1/24-octave bars have no outlines";
        // Shows that the row really runs through bars. Without it, finding no outlines could
        // simply mean that nothing was drawn.
        EXPECT_GT (barPixels, 600);
        // Closes this window before the next pass opens its own, while the plot and trace it shows
        // are still in scope.
        window.reset();
    }
}

// Line thickness is read as the number of coloured rows in one column. The two traces lie 20 dB
// apart, so neither covers the other while they are counted.
TEST_F (PlotDrawing, HiddenFrontTraceLeavesTheForegroundWidthToTheNext)
{
    auto& view = open ("Widths");
    CGraphPlot plot ("Magnitude1");
    plot.setPlotKind (CGraphPlot::magnitudeKind);
    addStrips (plot, true);
    plot.setLineWidth (6, true);
    plot.setLineWidth (1, false);
    auto hiddenFront = flatTrace ("1:ResponseTrace", ITrace::responseKind, otherColour, 10.0);
    hiddenFront->setShown (false);
    auto visible = flatTrace ("2:ResponseTrace", ITrace::responseKind, traceColour, -10.0);
    // The first trace in the list is the front one. While it is hidden, the second must take over
    // the foreground width.
    view.addPlot (plot, { hiddenFront, visible });

    auto image = view.capture();
    ASSERT_TRUE (image.isValid());
    const int column = columnOf (plot, 1000.0f);
    EXPECT_TRUE (rowsOfColour (image, column, otherColour).empty()) << "the hidden trace is not drawn";
    EXPECT_GE (rowsOfColour (image, column, traceColour).size(), 5u) << "foreground width 6";

    hiddenFront->setShown (true);
    image = view.capture();
    // Up to three rows are accepted for a width of 1, which still tells it clearly from the
    // foreground's 6.
    EXPECT_LE (rowsOfColour (image, column, traceColour).size(), 3u) << "background width 1 behind a shown front trace";
    EXPECT_GE (rowsOfColour (image, column, otherColour).size(), 5u);
}

TEST_F (PlotDrawing, InvertedTraceWithOffsetSitsOnItsRow)
{
    auto& view = open ("Inverted");
    CGraphPlot plot ("Magnitude1");
    plot.setPlotKind (CGraphPlot::magnitudeKind);
    addStrips (plot, true);
    auto trace = flatTrace ("1:ResponseTrace", ITrace::responseKind, traceColour, 2.0);
    trace->setInverted (true);
    // The inversion applies to the data and not to the offset: 2 dB becomes -2 and then 4 with the
    // offset. Inverting the sum would give -8.
    trace->setDbOffset (6.0f);
    view.addPlot (plot, { trace });

    const auto image = view.capture();
    ASSERT_TRUE (image.isValid());
    vantor::test::saveArtefact (image, "graph", "inverted-offset");
    for (float f : { 55.0f, 1100.0f, 15500.0f })   // between grid lines
    {
        const auto rows = rowsOfColour (image, columnOf (plot, f), traceColour);
        ASSERT_FALSE (rows.empty()) << f;
        EXPECT_NEAR ((rows.front() + rows.back()) / 2.0, rowOf (plot, 4.0f), 1.5) << f << " Hz: 6 - 2 = 4 dB";
    }
}

TEST_F (PlotDrawing, AKeptCurveFollowsItsDataOffsetAndInversionAtTheNextFrame)
{
    // A trace's columns are kept from frame to frame while nothing they were made from
    // changes: each change shows in the next frame, and a frame drawn from the kept columns
    // still finds the peak. Spectra are never inverted.
    struct Step
    {
        const char* what;
        std::function<void (FakeTrace&)> change;
        float spectrumLevel, magnitudeLevel;
    };
    // The changes accumulate. The spectrum goes from -30 to -24 with the offset and stays there
    // when inverted; the magnitude goes from -5 to 1 with the offset and to 5 + 6 = 11 when
    // inverted. The second step changes nothing, which gives a frame in which the columns can be
    // reused.
    const Step steps[] {
        { "first frame", [] (FakeTrace&) {}, -20.0f, 2.0f },
        { "the same again", [] (FakeTrace&) {}, -20.0f, 2.0f },
        { "new data", [] (FakeTrace& t) { t.setData (ITrace::levelData, std::vector<double> (8193, -30.0));
                                          t.setData (ITrace::magnitudeData, std::vector<double> (8193, -5.0)); }, -30.0f, -5.0f },
        { "offset 6 dB", [] (FakeTrace& t) { t.setDbOffset (6.0f); }, -24.0f, 1.0f },
        { "inverted", [] (FakeTrace& t) { t.setInverted (true); }, -24.0f, 11.0f },
    };
    for (const bool magnitude : { false, true })
    {
        auto& view = open (magnitude ? "Kept magnitude" : "Kept spectrum");
        CGraphPlot plot (magnitude ? "Magnitude1" : "Spectrum1");
        plot.setPlotKind (magnitude ? CGraphPlot::magnitudeKind : CGraphPlot::spectrumKind);
        addStrips (plot, magnitude);
        auto trace = magnitude ? flatTrace ("1:ResponseTrace", ITrace::responseKind, traceColour, 2.0)
                               : flatTrace ("1:SpectrumTrace", ITrace::spectrumKind, traceColour, -20.0);
        view.addPlot (plot, { trace });
        for (const auto& step : steps)
        {
            // Made under the canvas lock, so that no frame is drawn from a half-changed trace.
            view.withLock ([&] (auto&) { step.change (*trace); });
            const auto image = view.capture();
            ASSERT_TRUE (image.isValid()) << step.what;
            const float level = magnitude ? step.magnitudeLevel : step.spectrumLevel;
            for (float f : { 55.0f, 1100.0f, 15500.0f })   // between grid lines
            {
                const auto rows = rowsOfColour (image, columnOf (plot, f), traceColour);
                ASSERT_FALSE (rows.empty()) << step.what << ", " << f << " Hz";
                EXPECT_NEAR ((rows.front() + rows.back()) / 2.0, rowOf (plot, level), 1.5) << step.what << ", " << f << " Hz";
            }
            // The peak is compared as a number, with a far tighter tolerance than the pixel rows
            // allow. It has to be right in the unchanged second frame too.
            EXPECT_NEAR (plot.getPeakRecord().yValue, level, 0.01) << step.what;
        }
        window.reset();
    }
}

TEST_F (PlotDrawing, TracesOfOneBinCountAtOtherRatesKeepTheirOwnPositions)
{
    // Traces whose bins lie at the same frequencies share their x positions; traces with as
    // many bins at another rate must not, and a trace whose frequencies change leaves the
    // positions it shared to the others. The peak (a spike at 1 kHz) is read off the front
    // trace where its column is drawn.
    auto& view = open ("Shared positions");
    CGraphPlot plot ("Magnitude1");
    plot.setPlotKind (CGraphPlot::magnitudeKind);
    addStrips (plot, true);
    const auto spiked = [] (const std::vector<float>& f)
    {
        std::vector<double> v (f.size(), -40.0);
        // The second frequency is the bin spacing, so this picks the bin nearest to 1 kHz: 1000 /
        // 2.93 gives bin 341 at 48 kHz, and 1000 / 2.69 gives bin 372 at 44.1 kHz.
        v[(size_t) juce::roundToInt (1000.0f / f[1])] = -10.0;
        return v;
    };
    auto front = std::make_shared<FakeTrace> ("1:ResponseTrace", ITrace::responseKind, traceColour);
    auto back = std::make_shared<FakeTrace> ("2:ResponseTrace", ITrace::responseKind, otherColour);
    const auto at48k = vantor::test::binFrequencies (16384), at44k = vantor::test::binFrequencies (16384, 44100.0f);
    const auto at96k = vantor::test::binFrequencies (16384, 96000.0f);
    view.addPlot (plot, { front, back });

    struct Step
    {
        const char* what;
        // References to the frequency lists above, which must therefore outlive the steps.
        const std::vector<float>& frontBins;
        const std::vector<float>& backBins;
    };
    // Each step starts from the sharing the one before it left behind: different rates, then equal
    // ones, then the back trace moving away, then the front one. Reordering them would test other
    // transitions.
    const Step steps[] = {
        { "as many bins at 44.1 kHz in front of 48 kHz", at44k, at48k },
        { "the same frequencies as the trace behind", at48k, at48k },
        { "the trace behind moves to 96 kHz", at48k, at96k },
        { "and the front one to 44.1 kHz", at44k, at96k },
    };
    for (const auto& step : steps)
    {
        // Frequencies and values of both traces change under one lock, so no frame can pair new
        // positions with old data.
        view.withLock ([&] (auto&)
        {
            front->setXValues (step.frontBins);
            front->setData (ITrace::magnitudeData, spiked (step.frontBins));
            back->setXValues (step.backBins);
            back->setData (ITrace::magnitudeData, spiked (step.backBins));
        });
        ASSERT_TRUE (view.renderFrame()) << step.what;
        const auto peak = plot.getPeakRecord();
        ASSERT_NEAR (peak.xValue, 1000.0f, step.frontBins[1]) << step.what;
        // The peak's frequency alone would not reveal wrongly shared positions, but its drawn x
        // does. Bin 372 lies at about 1001 Hz at 44.1 kHz, and would be drawn at about 1090 Hz
        // with the 48 kHz positions.
        EXPECT_NEAR (peak.x, plot.toNormalX (peak.xValue), 2.0f / plot.innerWidth()) << step.what << ": drawn within two pixels of its frequency";
    }
}

TEST_F (PlotDrawing, ArraysOfUnequalOrZeroLengthDrawNothing)
{
    auto& view = open ("Unequal");
    CGraphPlot plot ("Spectrum1");
    plot.setPlotKind (CGraphPlot::spectrumKind);
    auto unequal = flatTrace ("1:SpectrumTrace", ITrace::spectrumKind, traceColour, -20.0);
    auto xs = vantor::test::binFrequencies (16384);
    // Leaves one frequency fewer than there are values. The other trace is given neither
    // frequencies nor values.
    xs.pop_back();
    unequal->setXValues (xs);
    auto empty = std::make_shared<FakeTrace> ("2:SpectrumTrace", ITrace::spectrumKind, otherColour);
    view.addPlot (plot, { unequal, empty });

    const auto image = view.capture();
    ASSERT_TRUE (image.isValid());
    int tracePixels = 0;
    for (int column = 0; column < image.getWidth(); column += 3)
        tracePixels += (int) (rowsOfColour (image, column, traceColour).size() + rowsOfColour (image, column, otherColour).size());
    EXPECT_EQ (tracePixels, 0);
    // No vertices at all means the traces were skipped, and not merely drawn somewhere out of
    // view.
    EXPECT_EQ (plot.getMaxVerticesPerTrace(), 0);
}

TEST_F (PlotDrawing, ResizedWindowKeepsTracesOnTheirRowsAndLabelsApart)
{
    auto& view = open ("Graph resize");
    CGraphPlot magnitude ("Magnitude1"), phase ("Phase1");
    magnitude.setPlotKind (CGraphPlot::magnitudeKind);
    phase.setPlotKind (CGraphPlot::phaseKind);
    addStrips (magnitude, true);
    addStrips (phase, true);
    auto trace = flatTrace ("1:ResponseTrace", ITrace::responseKind, traceColour, 6.0);
    view.addPlot (magnitude, { trace });
    view.addPlot (phase, {});
    ASSERT_TRUE (view.renderFrame());

    // The window's own id: a search by title could find another window of that name.
    const auto id = vantor::test::XDriver (window->getWindow()).getWindowId();
    ASSERT_TRUE (id.isNotEmpty());
    // The window's own first placement can still reach the server after our request on a busy
    // machine: ask again each second until the size holds.
    juce::uint32 lastRequest = 0;
    // The condition also does the asking: it sends the first request at once, then another
    // whenever a second has passed without the size being reached, and gives up after 10 seconds.
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] {
        if (view.getWidth() == 800 && view.getHeight() == 500)
            return true;
        const auto now = juce::Time::getMillisecondCounter();
        // Zero means that no request has been sent yet. The unsigned difference stays correct when
        // the millisecond counter wraps round.
        if (lastRequest == 0 || now - lastRequest >= 1000)
        {
            vantor::test::xdotool ({ "windowsize", id, "800", "500" });
            lastRequest = now;
        }
        return false;
    }, 10000)) << view.getWidth() << " x " << view.getHeight();

    const auto image = view.capture();
    ASSERT_TRUE (image.isValid());
    vantor::test::saveArtefact (image, "graph", "resized-800x500");
    EXPECT_EQ (magnitude.getWidth(), 800.0f);
    // The two stacked plots must share out the new height completely, with no gap or overlap left
    // from the old size.
    EXPECT_EQ (magnitude.getHeight() + phase.getHeight(), 500.0f);
    const auto rows = rowsOfColour (image, columnOf (magnitude, 1100.0f), traceColour);
    ASSERT_FALSE (rows.empty());
    EXPECT_NEAR ((rows.front() + rows.back()) / 2.0, rowOf (magnitude, 6.0f), 1.5);

    for (auto* plot : { &magnitude, &phase })
    {
        const auto boxes = plot->getDrawnLabelBoxes();
        // Makes sure there are labels to compare, since the loops below would pass on an empty
        // list. They then take each pair once.
        EXPECT_GT (boxes.size(), 5u);
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j)
                EXPECT_FALSE (boxes[i].intersects (boxes[j])) << plot->getName() << ": " << boxes[i].toString() << " and " << boxes[j].toString();
    }
}

// The coherence scale's labels stay inside their plot: its top "100", on the plot's top edge,
// is moved down whole instead of half under the readout strip (a plot alone, at the top) or the
// plot above it.
TEST_F (PlotDrawing, TheCoherenceScalesTopLabelStandsWholeInsideItsPlot)
{
    for (const bool withPhaseAbove : { false, true })
    {
        SCOPED_TRACE (withPhaseAbove ? "under a phase plot" : "alone");
        auto& view = open (withPhaseAbove ? "Coherence under phase" : "Coherence alone");
        CGraphPlot magnitude ("Magnitude1"), phase ("Phase1");
        magnitude.setPlotKind (CGraphPlot::magnitudeKind);
        phase.setPlotKind (CGraphPlot::phaseKind);
        addStrips (magnitude, true);
        addStrips (phase, true);
        view.addPlot (magnitude, {});
        if (withPhaseAbove)
            view.addPlot (phase, {});
        ASSERT_TRUE (view.renderFrame());
        vantor::test::saveArtefact (view.capture(), "graph", withPhaseAbove ? "coherence-under-phase" : "coherence-alone");
        // The graph counts y upwards, so getY() is the plot's lower edge. The same holds for the
        // label boxes: a rectangle's getBottom() is its y plus its height, which is the label's
        // upper edge here.
        const float bottom = magnitude.getY(), top = magnitude.getY() + magnitude.getHeight();
        ASSERT_GT (top, bottom);
        const auto boxes = magnitude.getDrawnLabelBoxes();
        ASSERT_FALSE (boxes.empty());
        float highest = -1.0e9f;
        for (const auto& box : boxes)
        {
            EXPECT_GE (box.getY(), bottom - 0.5f) << box.toString();
            EXPECT_LE (box.getBottom(), top + 0.5f) << box.toString() << " crosses the top at " << top;
            highest = std::max (highest, box.getBottom());
        }
        // Leaving the top label out would satisfy the limits above as well. The highest box must
        // therefore still reach the plot's top edge.
        EXPECT_NEAR (highest, top, 1.0f) << "the top label is kept";
        window.reset();
    }
}

TEST_F (PlotDrawing, TheImpulseFrequencyResponseLineFollowsTheDisplayScale)
{
    // A click: its frequency response is flat at 0 dB.
    CImpulseAnalysis analysis;
    analysis.setComputeFrequencyResponse (true);
    std::vector<double> click (4096, 0.0);
    // A single unit sample at time zero has magnitude 1 at every frequency, which is 0 dB.
    click[0] = 1.0;
    ASSERT_TRUE (analysis.loadImpulse (48000.0f, click.data(), (int) click.size(), 24));
    ASSERT_TRUE (analysis.computeFrequencyResponse (0, (int) click.size()));
    auto trace = std::make_shared<CTraceImpulse> (&analysis, "16:ImpulseTrace", "Click");
    CColorF colour;
    colour.setFromColour (traceColour);
    trace->setColour (colour);
    trace->update();

    auto& view = open ("Impulse response width");
    CGraphPlot plot ("IRFreq1");
    plot.setPlotKind (CGraphPlot::impulseFrequencyKind);
    plot.setYRange (-5.0f, 60.0f);   // 0 dB low in the plot, where a doubled scale still shows it
    addStrips (plot, false);
    view.addPlot (plot, { trace });
    const auto thickness = [&] (float scale)
    {
        view.withLock ([&] (auto&) { plot.setDisplayScale (scale); });
        const auto image = view.capture();
        vantor::test::saveArtefact (image, "graph", "impulse-response-width-" + juce::String (scale, 0));
        // The line's width in pixels: the share of its colour summed down a column.
        const auto background = plot.getColour (CGraphPlot::backgroundColourId).toPixelARGB();
        // Adding up shares counts the smoothed edge rows in proportion: coverages of 0.5, 1, 1 and
        // 0.5 make a width of 3 pixels, where counting coloured rows would depend on a threshold.
        float width = 0.0f;
        for (int row = 0; row < image.getHeight(); ++row)
            width += vantor::test::coverageOf (image.getPixelAt (300, row), traceColour, background);
        return width;
    };
    const float normal = thickness (1.0f);
    // Stops the test if no line was found in the column, as the ratio below would mean nothing
    // with a width of zero.
    ASSERT_GT (normal, 1.0f);
    // Doubling the scale should double the width. The factor of 1.6 leaves room for smoothing and
    // still fails if the width ignores the scale.
    EXPECT_GT (thickness (2.0f), 1.6f * normal) << "the foreground width times the display scale";
}
