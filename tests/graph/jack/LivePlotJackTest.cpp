// Live traces of the data manager drawn in real plots: the generator's sine through the
// loopback as a spectrum, and the loopback's transfer function with its coherence.

#include "LiveGraphFixture.h"
#include "TestSupport.h"

#include <cmath>

using vantor::test::GraphTestWindow;
using vantor::test::PlotCanvas;

namespace
{
const juce::Colour traceColour { 40, 255, 120 };   // used by nothing else on screen

}

// Both tests wait for a settled trace, draw it once into a window and compare the captured pixels
// with rows and columns worked out from the plot's geometry. The window must be opened before
// rowOf is called, which reads the window's content.
class LivePlotJack : public LiveGraphFixture
{
protected:
    // The fixture owns the window, so the returned reference holds until TearDown or a further
    // call replaces it.
    PlotCanvas& open (const juce::String& title)
    {
        window = std::make_unique<GraphTestWindow> (title, std::make_unique<PlotCanvas>());
        return static_cast<PlotCanvas&> (window->getContent());
    }

    // Undoes the scroll and zoom before scaling to pixels: with 0.25 to 0.75 visible, a value at
    // normal 0.5 lands in the middle of the inner width.
    static int columnOf (const CGraphPlot& plot, float value)
    {
        const auto visible = plot.getVisibleX();
        return juce::roundToInt (plot.innerLeft() + (plot.toNormalX (value) - visible.getStart()) / visible.getLength() * plot.innerWidth());
    }

    // Rows come in ascending order, so front() is the highest pixel on screen and back() the
    // lowest; the list is empty when the column lacks the colour.
    static std::vector<int> rowsOfColour (const juce::Image& image, int column, juce::Colour colour)
    {
        std::vector<int> rows;
        for (int row = 0; row < image.getHeight(); ++row)
            if (vantor::test::isTracePixel (image.getPixelAt (column, row), colour))
                rows.push_back (row);
        return rows;
    }

    /** Screen row (y down) of a level in the plot drawn over the whole window. */
    int rowOf (const CGraphPlot& plot, float value) const { return LiveGraphFixture::rowOf (window->getContent(), plot, value); }

    // Hides the base class's function of the same name, hence the qualified call below. The
    // measurement is made before the engine runs and started after it; null when any step fails.
    std::shared_ptr<ITrace> startLiveTrace (int kind, int fftSize, const juce::String& name)
    {
        const auto id = createLoopbackMeasurement (kind, fftSize, name);
        if (id.isEmpty() || ! engine->turnOn())
            return nullptr;
        return LiveGraphFixture::startLiveTrace (id, kind, "Live", traceColour);
    }
};

TEST_F (LivePlotJack, SineThroughTheLoopbackPeaksAtOneKilohertzOnItsOwnLevel)
{
    namespace Keys = ConfigKeys::SignalGenerator;
    // Stored first, then loaded: the engine takes its values from the settings in
    // loadFromSettings.
    vantor::test::storeGeneratorSettings ({ { Keys::type, "2" }, { Keys::level, "0" }, { Keys::level1, "-10" }, { Keys::freq1, "1000" } });
    engine->loadFromSettings();
    // Full resolution: the narrow-band line, not fractional-octave bars.
    manager().setBandingScale (1, nullptr);
    auto trace = startLiveTrace (0, 16384, "Sine");
    ASSERT_NE (trace, nullptr);

    // Bins are 48000 / 16384 = 2.93 Hz apart, so 1 kHz falls at 341.33 and rounds to bin 341,
    // centred on 999.02 Hz.
    const int k1k = (int) std::lround (1000.0 * 16384 / 48000.0);
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&]
    {
        trace->update();
        int count = 0;
        const auto* levels = trace->getPlotData (ITrace::levelData, count, false);
        return levels != nullptr && count > k1k && levels[k1k] > -40.0;
    }, 20000)) << "no sine reached the trace";

    auto& canvas = open ("Live spectrum");
    CGraphPlot plot ("Spectrum1");
    plot.setPlotKind (CGraphPlot::spectrumKind);
    addStrips (plot);
    canvas.addPlot (plot, { trace });
    // The data drawn are the data judged: no update between the frame and the check.
    const auto image = canvas.capture();
    ASSERT_TRUE (image.isValid());
    vantor::test::saveArtefact (image, "graph_jack", "sine-spectrum");

    int count = 0;
    const auto* levels = trace->getPlotData (ITrace::levelData, count, false);
    ASSERT_NE (levels, nullptr);
    // Starts at bin 1, leaving out 0 Hz. The wait above has shown that count exceeds 341, so the
    // range is not empty.
    const double highest = *std::max_element (levels + 1, levels + count);

    // On a logarithmic axis from 20 Hz to 20 kHz, 1 kHz stands at log10 (50) / log10 (1000) =
    // 1.699 / 3 = 0.5663. Written out rather than taken from columnOf, it also checks the plot's
    // own scaling.
    const int column = juce::roundToInt (plot.innerLeft() + 0.5663f * plot.innerWidth());
    const int peakRow = rowOf (plot, (float) highest);
    // Starts one row below the image, so the first coloured pixel replaces it; with none found,
    // the column stays -1 and fails the check. Among equally high columns the leftmost wins.
    int topRow = image.getHeight(), topColumn = -1;
    for (int x = (int) plot.innerLeft(); x < (int) (plot.innerLeft() + plot.innerWidth()); ++x)
        if (const auto rows = rowsOfColour (image, x, traceColour); ! rows.empty() && rows.front() < topRow)
        {
            topRow = rows.front();
            topColumn = x;
        }
    EXPECT_NEAR (topColumn, column, 2) << "the peak stands in the 1 kHz column";
    EXPECT_NEAR (topRow, peakRow, 2) << "on the row of the trace's highest level, " << highest << " dB, and nothing above it";

    const auto peak = plot.getPeakRecord();
    ASSERT_TRUE (peak.isSet());
    EXPECT_NEAR (peak.yValue, highest, 0.01);
    // The tolerance admits bin 341 (999.02 Hz) and bin 342 (1001.95 Hz), but not bin 340 (996.09
    // Hz).
    EXPECT_NEAR (peak.xValue, 1000.0, 3.0);
    EXPECT_LE (plot.getMaxVerticesPerTrace(), 2 * ((int) plot.innerWidth() + 2)) << "two vertices per column at most";

    manager().stopMeasurementById (manager().findGroup ("Tab")->findMeasurementByName ("Sine")->getId());
    engine->turnOff();
}

TEST_F (LivePlotJack, LoopbackTransferFunctionLiesOnTheZeroDecibelRowWithFullCoherence)
{
    auto trace = startLiveTrace (1, 16384, "Loop");
    ASSERT_NE (trace, nullptr);
    const int k1k = (int) std::lround (1000.0 * 16384 / 48000.0);
    // A buffer of zeros would pass the magnitude test alone, so the coherence must be high as
    // well. Each array is checked against its own count before it is indexed.
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&]
    {
        trace->update();
        int count = 0;
        const auto* magnitude = trace->getPlotData (ITrace::magnitudeData, count, false);
        int cohCount = 0;
        const auto* coherence = trace->getPlotData (ITrace::coherenceData, cohCount, false);
        return magnitude != nullptr && count > k1k && std::abs (magnitude[k1k]) < 1e-3
            && coherence != nullptr && cohCount > k1k && coherence[k1k] > 0.999;
    }, 20000)) << "no settled transfer function reached the trace";

    auto& canvas = open ("Live transfer function");
    CGraphPlot plot ("Magnitude1");
    plot.setPlotKind (CGraphPlot::magnitudeKind);
    addStrips (plot);
    canvas.addPlot (plot, { trace });
    const auto image = canvas.capture();
    ASSERT_TRUE (image.isValid());
    vantor::test::saveArtefact (image, "graph_jack", "loopback-magnitude");

    const int zeroRow = rowOf (plot, 0.0f);
    // The plot measures y upwards and the image downwards: with a height of 800, a bottom of 24
    // and an inner height of 700, the top row is 76.
    const int bandTop = juce::roundToInt ((float) image.getHeight() - (plot.innerBottom() + plot.innerHeight()));
    int columns = 0, onRow = 0, redAtTop = 0;
    for (int x = columnOf (plot, 20.0f); x <= columnOf (plot, 20000.0f); ++x)
    {
        ++columns;
        const auto rows = rowsOfColour (image, x, traceColour);
        // Averaging the first and last row allows for the line's thickness: rows 100 to 102 centre
        // on 101.
        if (! rows.empty() && std::abs ((rows.front() + rows.back()) / 2.0 - zeroRow) <= 1.0)
            ++onRow;
        // Four rows allow for rounding and line width; the break counts a column once however many
        // of them are red.
        for (int row = bandTop - 1; row <= bandTop + 2; ++row)
            if (vantor::test::isTracePixel (image.getPixelAt (x, row), juce::Colours::red))
            {
                ++redAtTop;
                break;
            }
    }
    EXPECT_GE (onRow, columns * 95 / 100) << onRow << " of " << columns << " columns on the 0 dB row";
    EXPECT_GE (redAtTop, columns * 95 / 100) << "coherence 1 at the top of its band";

    manager().stopMeasurementById (manager().findGroup ("Tab")->findMeasurementByName ("Loop")->getId());
    engine->turnOff();
}
