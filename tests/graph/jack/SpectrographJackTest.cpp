// The live spectrograph fed by the generator's 1 kHz sine through the loopback: its rows in
// the colour map's colours, rising from the bottom by the slice height; in a real graph under
// xdotool, "+" steps the slice height (stored), Up scrolls back to rows that stay still while
// new ones arrive, and switching the banding on starts the history again.

#include "GraphJackFixture.h"
#include "LiveGraphFixture.h"

#include "app/ConfigStore.h"
#include "TestSupport.h"

#include <cmath>

using vantor::test::GraphTestWindow;
using vantor::test::PlotCanvas;
using namespace graph_jack;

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

namespace
{
juce::String storedSliceHeight()
{
    juce::String value;
    ConfigStore::getInstance()->getValue ({ "SettingsSpec" }, "SpectroSliceHeight", value, "<none>");
    return value;
}
}

TEST_F (GraphJack, SpectrographKeysStepTheSliceScrollBackToStillRowsAndBandingClears)
{
    namespace Keys = ConfigKeys::SignalGenerator;
    vantor::test::storeGeneratorSettings ({ { Keys::type, "2" }, { Keys::level, "0" }, { Keys::level1, "-10" }, { Keys::freq1, "1000" } });
    engine->loadFromSettings();
    manager().setBandingScale (1, nullptr);
    ASSERT_TRUE (engine->turnOn());
    juce::String id;
    auto spectrum = start (0, "Sine", spectrumColour, id);
    ASSERT_NE (spectrum, nullptr);

    // A low window: a plot height of rows comes quickly.
    window = std::make_unique<GraphTestWindow> ("Spectrograph keys", std::make_unique<CGraph> ("GraphLive"), 1200, 300);
    auto& graph = static_cast<CGraph&> (window->getContent());
    auto view = std::make_unique<CGraphView> ("ViewLive");
    view->addPlot (plot ("Spectrograph1", CGraphPlot::spectrographKind));
    view->setPlotKindAt (CGraphPlot::spectrographKind, 0);
    auto* viewPointer = view.get();
    ASSERT_TRUE (graph.addView (std::move (view)));
    ASSERT_TRUE (CGraphMgr::getInstance()->addGraph (&graph));
    ASSERT_TRUE (graph.addTrace ("ViewLive", spectrum));
    auto* spectrograph = viewPointer->findPlot ("Spectrograph1");
    ASSERT_TRUE (viewPointer->setSpectrographSliceHeight (19));
    ASSERT_TRUE (frame (graph));
    vantor::test::XDriver driver (window->getWindow());
    ASSERT_TRUE (driver.focus());

    const auto rowsShown = [&] (int slice) { return (int) std::ceil (spectrograph->innerHeight() / (float) slice); };
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { frame (graph); return spectrograph->getHistorySize() > 2 * rowsShown (20) + 4; }, 60000))
        << "rows held: " << spectrograph->getHistorySize();

    // "+" over the plot: one pixel more a row, stored.
    const int clickX = (int) (spectrograph->innerLeft() + spectrograph->innerWidth() / 3);
    const int clickY = graph.getHeight() - (int) (spectrograph->innerBottom() + spectrograph->innerHeight() / 2);
    ASSERT_TRUE (driver.click ({ clickX, clickY }));
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { return spectrograph->isActive() && ! spectrograph->isMouseDown(); }, 10000));
    ASSERT_TRUE (frame (graph));
    ASSERT_TRUE (driver.key ("plus"));
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { frame (graph); return spectrograph->getSliceHeight() == 20; }, 10000));
    EXPECT_EQ (storedSliceHeight(), "20");

    // Up: a plot height of rows back; rows arriving meanwhile leave the picture as it was.
    ASSERT_TRUE (driver.key ("Up"));
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { frame (graph); return spectrograph->getScrollOffset() > 0; }, 10000));
    EXPECT_GE (spectrograph->getScrollOffset(), (int) (spectrograph->innerHeight() / 20.0f) - 1);
    const juce::Rectangle<int> area ((int) spectrograph->innerLeft() + 1,
                                     graph.getHeight() - (int) (spectrograph->innerBottom() + spectrograph->innerHeight()) + 1,
                                     (int) spectrograph->innerWidth() - 2, (int) spectrograph->innerHeight() - 2);
    const auto picture = [&]
    {
        frame (graph);
        frame (graph);   // the next frame starts after the last one reached the screen
        return vantor::test::captureScreen().getClippedImage (area);
    };
    const auto before = picture();
    const int heldBefore = spectrograph->getHistorySize();
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { frame (graph); return spectrograph->getHistorySize() >= heldBefore + 3; }, 30000));
    const auto after = picture();
    vantor::test::saveArtefact (after, "graph_jack", "spectrograph-scrolled-back");
    int different = 0;
    for (int y = 0; y < before.getHeight(); ++y)
        for (int x = 0; x < before.getWidth(); ++x)
            different += before.getPixelAt (x, y) != after.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (different, 0) << "rows pushed while scrolled back";

    // Banding on: the history starts again with rows of bands.
    const int held = spectrograph->getHistorySize();
    manager().setBandingScale (4, createBanding (4));   // 1/3 octave
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&]
    {
        frame (graph);
        const auto row = spectrograph->getHistoryRow (0);
        return ! row.empty() && row.size() < 100;
    }, 20000));
    EXPECT_LT (spectrograph->getHistorySize(), held);
    manager().stopMeasurementById (id);
    engine->turnOff();
}
