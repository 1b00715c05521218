// A real graph component in a top-level window showing the data manager's live traces of the
// generator through the loopback, driven by keys and clicks sent with xdotool.

#include "GraphJackFixture.h"

using vantor::test::GraphTestWindow;
using namespace graph_jack;

TEST_F (GraphJack, KeysZoomAndScrollTheActivePlotAndTheDataManagerReachesTheGraph)
{
    namespace Keys = ConfigKeys::SignalGenerator;
    vantor::test::storeGeneratorSettings ({ { Keys::type, "2" }, { Keys::level, "0" }, { Keys::level1, "-10" }, { Keys::freq1, "1000" } });
    engine->loadFromSettings();
    manager().setBandingScale (1, nullptr);
    ASSERT_TRUE (engine->turnOn());
    juce::String spectrumId, responseId;
    auto spectrum = start (0, "Sine", spectrumColour, spectrumId);
    auto response = start (1, "Loop", responseColour, responseId);
    ASSERT_NE (spectrum, nullptr);
    ASSERT_NE (response, nullptr);

    window = std::make_unique<GraphTestWindow> ("Graph keys", std::make_unique<CGraph> ("GraphLive"));
    auto& graph = static_cast<CGraph&> (window->getContent());
    auto view = std::make_unique<CGraphView> ("ViewLive");
    view->addPlot (plot ("Spectrum1", 0));
    view->addPlot (plot ("Magnitude1", 2));
    view->setPlotKindAt (0, 0);
    view->setPlotKindAt (2, 1);
    auto* viewPointer = view.get();
    ASSERT_TRUE (graph.addView (std::move (view)));
    ASSERT_TRUE (CGraphMgr::getInstance()->addGraph (&graph));
    Recorder recorder;
    ASSERT_TRUE (graph.addTrace ("ViewLive", spectrum));
    ASSERT_TRUE (graph.addTrace ("ViewLive", response));
    auto* spectrumPlot = viewPointer->findPlot ("Spectrum1");
    auto* magnitudePlot = viewPointer->findPlot ("Magnitude1");
    // The first spectrum of the loopback takes a while on a loaded machine: the graph draws
    // empty frames till then, and the shot below needs the sine's peak on the screen.
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { return frame (graph) && spectrumPlot->getPeakRecord().isSet(); }, 30000))
        << "no spectrum reached the graph";

    vantor::test::XDriver driver (window->getWindow());
    ASSERT_TRUE (driver.focus());

    // A click activates the plot under it.
    magnitudePlot->setActive (true);
    const int clickX = (int) (spectrumPlot->innerLeft() + spectrumPlot->innerWidth() / 3);
    const int clickY = graph.getHeight() - (int) (spectrumPlot->innerBottom() + spectrumPlot->innerHeight() / 2);
    ASSERT_TRUE (driver.click ({ clickX, clickY }));
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { return spectrumPlot->isActive(); }, 10000));
    // The release draws a frame of its own: it must come before the keys below.
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { return ! spectrumPlot->isMouseDown(); }, 10000));
    ASSERT_TRUE (frame (graph));

    // Two "+" before one frame: one zoom by the 3 dB step. The keys go without xdotool's pause
    // between them, and a frame the live traces ask for may apply them before they are seen
    // pending.
    float low, high;
    spectrumPlot->getVisibleYValues (low, high);
    const float lowBeforeKeys = low;
    ASSERT_TRUE (vantor::test::XDriver::xdotool ({ "key", "--delay", "0", "plus", "plus" }));
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&]
    {
        float now, unused;
        spectrumPlot->getVisibleYValues (now, unused);
        return graph.getPendingSteps()[1] > 0.15f || now != lowBeforeKeys;
    }, 10000));
    ASSERT_TRUE (frame (graph));
    spectrumPlot->getVisibleYValues (low, high);
    EXPECT_NEAR (low, -97.0f, 1e-3);
    EXPECT_NEAR (high, -3.0f, 1e-3);

    ASSERT_TRUE (frame (graph)) << "the next frame starts after the last one was swapped onto the screen";
    const auto shot = vantor::test::captureScreen();
    ASSERT_TRUE (shot.isValid());
    vantor::test::saveArtefact (shot, "graph_jack", "graph-zoomed");
    EXPECT_EQ (shot.getPixelAt (graph.getWidth() / 2, 17).withAlpha (1.0f),
               lookAndFeel.findColour (0x401).withAlpha (1.0f))
        << "the readout strip in the colour scheme's colour";
    const auto peak = spectrumPlot->getPeakRecord();
    ASSERT_TRUE (peak.isSet());
    int topRow = shot.getHeight();
    for (int x = (int) spectrumPlot->innerLeft(); x < (int) (spectrumPlot->innerLeft() + spectrumPlot->innerWidth()); ++x)
        for (int y = graph.getHeight() - (int) (spectrumPlot->innerBottom() + spectrumPlot->innerHeight()); y < topRow; ++y)
            if (vantor::test::isTracePixel (shot.getPixelAt (x, y), spectrumColour))
            {
                topRow = y;
                break;
            }
    EXPECT_NEAR (topRow, rowOf (graph, *spectrumPlot, peak.yValue), 2) << "the peak where the zoomed range puts it";

    // Across two frames two zooms.
    for (int i = 0; i < 2; ++i)
    {
        // A frame the window asks for itself may apply the step before it is seen pending.
        float before, unused;
        spectrumPlot->getVisibleYValues (before, unused);
        ASSERT_TRUE (driver.key ("plus"));
        ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&]
        {
            float now;
            spectrumPlot->getVisibleYValues (now, unused);
            return graph.getPendingSteps()[1] > 0.05f || now != before;
        }, 10000));
        ASSERT_TRUE (frame (graph));
    }
    spectrumPlot->getVisibleYValues (low, high);
    EXPECT_NEAR (low, -91.0f, 1e-3);
    EXPECT_NEAR (high, -9.0f, 1e-3);

    // Up scrolls by the 3 dB step (the frame the step asks for itself may apply it before it is
    // seen pending).
    const float lowBeforeScroll = low;
    ASSERT_TRUE (driver.key ("Up"));
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&]
    {
        float now, unused;
        spectrumPlot->getVisibleYValues (now, unused);
        return graph.getPendingSteps()[3] > 0.05f || now != lowBeforeScroll;
    }, 10000));
    ASSERT_TRUE (frame (graph));
    spectrumPlot->getVisibleYValues (low, high);
    EXPECT_NEAR (low, -88.0f, 1e-3);

    // Ctrl+Up raises the front trace by the dB step.
    ASSERT_TRUE (driver.key ("ctrl+Up"));
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { return spectrum->getDbOffset() == 1.0f; }, 10000));

    // The data manager's recolouring reaches the graph's trace.
    manager().setMeasurementColourById (spectrumId, juce::Colours::orange);
    EXPECT_EQ (graph.findTrace (spectrum->getId())->getColour().toPixelARGB(), juce::Colours::orange);
    EXPECT_TRUE (recorder.messages.contains ("Colour=" + spectrum->getId() + ";"));

    // "h" hides the live front trace.
    recorder.messages.clear();
    ASSERT_TRUE (driver.key ("h"));
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { return ! spectrum->isShown(); }, 10000));
    EXPECT_TRUE (recorder.messages.contains ("Visibility=" + spectrum->getId() + ";Showing=0;"));
    ASSERT_TRUE (frame (graph));
    ASSERT_TRUE (frame (graph)) << "the next frame starts after the last one was swapped onto the screen";
    const auto hidden = vantor::test::captureScreen();
    vantor::test::saveArtefact (hidden, "graph_jack", "graph-hidden");
    int spectrumPixels = 0;
    for (int x = (int) spectrumPlot->innerLeft(); x < (int) (spectrumPlot->innerLeft() + spectrumPlot->innerWidth()); x += 2)
        for (int y = 40; y < graph.getHeight() / 2; ++y)
            spectrumPixels += vantor::test::isTracePixel (hidden.getPixelAt (x, y), spectrumColour) ? 1 : 0;
    EXPECT_EQ (spectrumPixels, 0) << "the hidden trace is gone from the screen";

    // Stopping the measurement takes its trace out of the graph.
    recorder.messages.clear();
    manager().stopMeasurementById (responseId);
    EXPECT_FALSE (graph.getTraceNames().contains (response->getId()));
    EXPECT_TRUE (recorder.messages.contains ("ZOrder=;"));

    manager().stopMeasurementById (spectrumId);
    engine->turnOff();
}
