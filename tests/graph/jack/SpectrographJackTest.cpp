// The live spectrograph fed by the generator's 1 kHz sine through the loopback: its rows in
// the colour map's colours, rising from the bottom by the slice height.

#include "LiveGraphFixture.h"
#include "TestSupport.h"

#include <cmath>

using vantor::test::GraphTestWindow;
using vantor::test::PlotCanvas;

class SpectrographJack : public LiveGraphFixture
{
protected:
    static int columnOf (const CGraphPlot& plot, float hz)
    {
        const auto visible = plot.getVisibleX();
        return juce::roundToInt (plot.innerLeft() + (plot.toNormalX (hz) - visible.getStart()) / visible.getLength() * plot.innerWidth());
    }
};

TEST_F (SpectrographJack, SineColumnIsWhiteAndAQuietColumnBlackRowsRisingBySliceHeight)
{
    namespace Keys = ConfigKeys::SignalGenerator;
    vantor::test::storeGeneratorSettings ({ { Keys::type, "2" }, { Keys::level, "0" }, { Keys::level1, "-10" }, { Keys::freq1, "1000" } });
    engine->loadFromSettings();
    manager().setBandingScale (1, nullptr);
    const auto id = createLoopbackMeasurement (0, 16384, "Sine");
    ASSERT_FALSE (id.isEmpty());
    ASSERT_TRUE (engine->turnOn());
    auto trace = startLiveTrace (id, 0, "Live", juce::Colours::white);
    ASSERT_NE (trace, nullptr);
    const int k1k = (int) std::lround (1000.0 * 16384 / 48000.0);
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&]
    {
        trace->update();
        int count = 0;
        const auto* levels = trace->getPlotData (ITrace::levelData, count, true);
        return levels != nullptr && count > k1k && levels[k1k] > -30.0;
    }, 20000)) << "no sine reached the trace";

    window = std::make_unique<GraphTestWindow> ("Spectrograph", std::make_unique<PlotCanvas>());
    auto& canvas = static_cast<PlotCanvas&> (window->getContent());
    CGraphPlot plot ("Spectrograph1");
    plot.setPlotKind (CGraphPlot::spectrographKind);
    addStrips (plot);
    ASSERT_TRUE (plot.setSliceHeight (4));
    canvas.addPlot (plot, { trace });

    // Rows come with new data: wait until a dozen are held.
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&]
    {
        trace->update();
        canvas.renderFrame();
        return plot.getHistorySize() >= 12;
    }, 30000));
    const auto image = canvas.capture();
    ASSERT_TRUE (image.isValid());
    vantor::test::saveArtefact (image, "graph_jack", "spectrograph-sine");
    EXPECT_TRUE (plot.hasSpectrographRows());

    const int bottom = canvas.getHeight() - (int) plot.innerBottom() - 2;
    // The sine's bins shade into their neighbours' colours: its column is white within a few pixels.
    // The 100 Hz grid line is drawn over its column: black beside it.
    const auto colourNear = [&] (int x, int row, juce::Colour colour)
    {
        for (int dx = -3; dx <= 3; ++dx)
            if (vantor::test::isColour (image.getPixelAt (x + dx, row), colour, 30))
                return true;
        return false;
    };
    const auto whiteNear = [&] (int x, int row) { return colourNear (x, row, juce::Colours::white); };
    const int sine = columnOf (plot, 1000.0f), quiet = columnOf (plot, 100.0f);
    for (int row = bottom; row > bottom - 8 * 4; row -= 4)
    {
        EXPECT_TRUE (whiteNear (sine, row)) << "row " << row << " at 1 kHz";
        EXPECT_TRUE (colourNear (quiet, row, juce::Colours::black)) << "row " << row << " at 100 Hz";
        EXPECT_FALSE (colourNear (quiet, row, juce::Colours::white)) << "row " << row << " at 100 Hz";
    }
    const int held = plot.getHistorySize();
    const int topOfRows = bottom - held * 4;
    EXPECT_TRUE (whiteNear (sine, bottom - (held - 1) * 4))
        << "the oldest row drawn " << (held - 1) * 4 << " pixels up";
    EXPECT_FALSE (whiteNear (sine, topOfRows - 6))
        << "nothing above the rows held";

    manager().stopMeasurementById (id);
    engine->turnOff();
}
