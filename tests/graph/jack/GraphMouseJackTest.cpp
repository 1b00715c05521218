// The mouse in a real graph: the live loopback transfer function and a captured copy in
// "Magnitude1" above "Phase1", zoomed with right drags, reset on the axis area, the cursor
// locked with Ctrl-click and the copy dragged to a new level, all through xdotool.

#include "GraphJackFixture.h"

#include <cmath>

using vantor::test::GraphTestWindow;
using vantor::test::XDriver;
using namespace graph_jack;

namespace
{
const juce::Colour copyColour { 80, 160, 255 };

/** Hears a plot's listener calls and where they arrive. */
struct PlotEvents : IPlotListener
{
    void plotChanged (CGraphPlot&, int) override { onMessageThread = onMessageThread && isMessageThread(); }
    void tracePicked (CGraphPlot&, const juce::String& traceId) override
    {
        onMessageThread = onMessageThread && isMessageThread();
        picked.add (traceId);
    }
    void traceOffsetDragged (CGraphPlot&, const juce::String& traceId, float offsetDb) override
    {
        onMessageThread = onMessageThread && isMessageThread();
        offsets.push_back ({ traceId, offsetDb });
    }
    static bool isMessageThread() { return juce::MessageManager::existsAndIsCurrentThread(); }

    juce::StringArray picked;
    std::vector<std::pair<juce::String, float>> offsets;
    bool onMessageThread = true;
};
}

class GraphMouseJack : public GraphJack
{
protected:
    /** Screen column (the window lies at the screen's top left) of a frequency in a plot. */
    static int columnOf (const CGraphPlot& p, float hz)
    {
        const auto visible = p.getVisibleX();
        return juce::roundToInt (p.innerLeft() + (p.toNormalX (hz) - visible.getStart()) / visible.getLength() * p.innerWidth());
    }

    static bool moveTo (const juce::String& windowId, juce::Point<int> p)
    {
        return XDriver::xdotool ({ "mousemove", "--window", windowId, juce::String (p.x), juce::String (p.y) });
    }

    /** Pixels of the readout strip (inside its border) that are not its background. */
    int readoutPixels (const juce::Image& shot, const CGraph& graph) const
    {
        const auto background = lookAndFeel.findColour (0x401);
        int count = 0;
        for (int y = 3; y < CGraph::readoutHeight - 3; ++y)
            for (int x = 3; x < graph.getWidth() - 3; ++x)
                count += vantor::test::isColour (shot.getPixelAt (x, y), background, 30) ? 0 : 1;
        return count;
    }

    /** Rows of a column (inside the plot's data area) showing the colour: a background trace
        is one smoothed pixel wide, and on the 0 dB row the grid line is drawn over it. */
    std::vector<int> rowsOf (const juce::Image& shot, const CGraph& graph, const CGraphPlot& p, int x, juce::Colour colour) const
    {
        std::vector<int> rows;
        const int top = graph.getHeight() - juce::roundToInt (p.innerBottom() + p.innerHeight());
        const int bottom = graph.getHeight() - juce::roundToInt (p.innerBottom());
        for (int y = top; y < bottom; ++y)
            if (vantor::test::coverageOf (shot.getPixelAt (x, y), colour, lookAndFeel.findColour (CGraphPlot::backgroundColourId)) >= 0.15f)
                rows.push_back (y);
        return rows;
    }

    juce::Image screen (CGraph& graph, const juce::String& name)
    {
        frame (graph);
        frame (graph);   // the next frame starts after the last one was on the screen
        auto shot = vantor::test::captureScreen();
        vantor::test::saveArtefact (shot, "graph_jack", name);
        return shot;
    }
};

TEST_F (GraphMouseJack, RightDragZoomsLinkedPlotsCtrlClickLocksAndADragMovesTheCopy)
{
    ASSERT_TRUE (engine->turnOn());
    juce::String responseId;
    auto live = start (1, "Loop", responseColour, responseId);
    ASSERT_NE (live, nullptr);
    const int k1k = (int) std::lround (1000.0 * 16384 / 48000.0);
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&]
    {
        live->update();
        int count = 0;
        const auto* magnitude = live->getPlotData (ITrace::magnitudeData, count, false);
        return magnitude != nullptr && count > k1k && std::abs (magnitude[k1k]) < 1e-3;
    }, 20000)) << "no settled transfer function reached the trace";
    std::shared_ptr<ITrace> copy = live->clone();
    copy->setId ("Capture 1");
    copy->setOrigin (ITrace::copied);
    copy->setDbOffset (-6.0f);
    CColorF c;
    c.setFromColour (copyColour);
    copy->setColour (c);

    window = std::make_unique<GraphTestWindow> ("Graph mouse", std::make_unique<CGraph> ("GraphLive"));
    auto& graph = static_cast<CGraph&> (window->getContent());
    auto view = std::make_unique<CGraphView> ("ViewLive");
    view->addPlot (plot ("Magnitude1", 2));
    view->addPlot (plot ("Phase1", 3));
    view->setPlotKindAt (2, 0);
    view->setPlotKindAt (3, 1);
    ASSERT_TRUE (view->linkPlots ("Magnitude1", "Phase1", false, true));
    ASSERT_TRUE (view->linkPlots ("Phase1", "Magnitude1", false, true));
    auto* viewPointer = view.get();
    ASSERT_TRUE (graph.addView (std::move (view)));
    ASSERT_TRUE (graph.addTrace ("ViewLive", live));
    ASSERT_TRUE (graph.addTrace ("ViewLive", copy));
    auto& magnitude = *viewPointer->findPlot ("Magnitude1");
    auto& phase = *viewPointer->findPlot ("Phase1");
    PlotEvents events;
    magnitude.addPlotListener (&events);
    ASSERT_TRUE (frame (graph));

    XDriver driver (window->getWindow());
    ASSERT_TRUE (driver.focus());
    const auto id = driver.getWindowId();
    const auto pointIn = [&] (const CGraphPlot& p, float hz, float value) { return juce::Point<int> { columnOf (p, hz), rowOf (graph, p, value) }; };

    // The readout shows items over the plot and none over its axis area.
    ASSERT_TRUE (moveTo (id, pointIn (magnitude, 3000.0f, 0.0f)));
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { frame (graph); return readoutPixels (screen (graph, "mouse-readout"), graph) > 50; }, 20000))
        << "no readout items with the mouse over the plot";
    ASSERT_TRUE (moveTo (id, { (int) magnitude.innerLeft() - 15, rowOf (graph, magnitude, 0.0f) }));
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { frame (graph); return readoutPixels (screen (graph, "mouse-readout-axis"), graph) == 0; }, 20000))
        << "readout items with the mouse over the axis area";

    float xLow0, xHigh0, yLow0, yHigh0;
    magnitude.getVisibleXValues (xLow0, xHigh0);
    magnitude.getVisibleYValues (yLow0, yHigh0);

    // Shift pressed during a right drag cancels it.
    const auto from = pointIn (magnitude, 100.0f, 12.0f), to = pointIn (magnitude, 1000.0f, -12.0f);
    ASSERT_TRUE (moveTo (id, from));
    ASSERT_TRUE (XDriver::xdotool ({ "mousedown", "3" }));
    ASSERT_TRUE (moveTo (id, to));
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { frame (graph); return magnitude.isZoomDragging(); }, 10000));
    ASSERT_TRUE (XDriver::xdotool ({ "keydown", "shift" }));
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { return ! magnitude.isZoomDragging(); }, 10000)) << "Shift ends the drag";
    ASSERT_TRUE (XDriver::xdotool ({ "mouseup", "3", "keyup", "shift" }));
    ASSERT_TRUE (frame (graph));
    float low, high;
    magnitude.getVisibleXValues (low, high);
    EXPECT_EQ (low, xLow0);
    EXPECT_EQ (high, xHigh0) << "the cancelled drag zooms nothing";

    // A right drag from (100 Hz, +12 dB) to (1 kHz, -12 dB) zooms to that box.
    ASSERT_TRUE (moveTo (id, from));
    ASSERT_TRUE (XDriver::xdotool ({ "mousedown", "3" }));
    ASSERT_TRUE (moveTo (id, to));
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { frame (graph); return magnitude.isZoomDragging(); }, 10000));
    frame (graph);
    const auto box = screen (graph, "mouse-zoom-box");
    ASSERT_TRUE (XDriver::xdotool ({ "mouseup", "3" }));
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { return ! magnitude.isZoomDragging(); }, 10000));
    EXPECT_TRUE (vantor::test::isColour (box.getPixelAt ((from.x + to.x) / 2, (from.y + to.y) / 2),
                                         lookAndFeel.findColour (CGraphPlot::zoomFillColourId).withAlpha (1.0f), 255))
        << "the box is drawn while dragging";
    // One pixel is 1/innerWidth of the axis: the box lands within a pixel of its corners.
    const float pixelRatio = std::pow (xHigh0 / xLow0, 1.5f / magnitude.innerWidth());
    magnitude.getVisibleXValues (low, high);
    EXPECT_NEAR (low / 100.0f, 1.0f, pixelRatio - 1.0f);
    EXPECT_NEAR (high / 1000.0f, 1.0f, pixelRatio - 1.0f);
    float yLow, yHigh;
    magnitude.getVisibleYValues (yLow, yHigh);
    const float dbPerPixel = (yHigh0 - yLow0) / magnitude.innerHeight();
    EXPECT_NEAR (yLow, -12.0f, 1.5f * dbPerPixel);
    EXPECT_NEAR (yHigh, 12.0f, 1.5f * dbPerPixel);
    float phaseLow, phaseHigh;
    phase.getVisibleXValues (phaseLow, phaseHigh);
    EXPECT_EQ (phaseLow, low) << "the linked phase plot follows in x";
    EXPECT_EQ (phaseHigh, high);
    phase.getVisibleYValues (yLow, yHigh);
    EXPECT_EQ (yLow, -180.0f) << "but not in y";

    const auto zoomed = screen (graph, "mouse-zoomed");
    for (float hz : { 170.0f, 440.0f, 830.0f })   // beside the grid lines
    {
        const int x = columnOf (magnitude, hz);
        const auto liveRows = rowsOf (zoomed, graph, magnitude, x, responseColour);
        const auto copyRows = rowsOf (zoomed, graph, magnitude, x, copyColour);
        ASSERT_FALSE (liveRows.empty()) << hz;
        ASSERT_FALSE (copyRows.empty()) << hz;
        EXPECT_NEAR ((liveRows.front() + liveRows.back()) / 2.0, rowOf (graph, magnitude, 0.0f), 2.0) << hz;
        EXPECT_NEAR ((copyRows.front() + copyRows.back()) / 2.0, rowOf (graph, magnitude, -6.0f), 2.0) << hz;
        EXPECT_FALSE (rowsOf (zoomed, graph, phase, x, copyColour).empty()) << "the phase trace in the zoomed phase plot";
    }
    // The grid's vertical lines where the new range puts the ticks.
    const auto gridColour = lookAndFeel.findColour (CGraphPlot::gridColourId);
    const int gridRow = rowOf (graph, magnitude, 9.0f);
    int ticksChecked = 0;
    for (float tick : magnitude.getXTicks())
        if (tick > 120.0f && tick < 900.0f)
        {
            const int x = columnOf (magnitude, tick);
            bool found = false;
            for (int dx = -2; dx <= 2 && ! found; ++dx)
                found = vantor::test::isColour (zoomed.getPixelAt (x + dx, gridRow), gridColour, 30);
            EXPECT_TRUE (found) << "grid line at " << tick << " Hz";
            ++ticksChecked;
        }
    EXPECT_GT (ticksChecked, 2);

    // A click on the magnitude plot's left axis area resets both plots.
    ASSERT_TRUE (driver.click ({ (int) magnitude.innerLeft() - 15, rowOf (graph, magnitude, 0.0f) }));
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&]
    {
        float l, h;
        phase.getVisibleXValues (l, h);
        return l == xLow0 && h == xHigh0;
    }, 10000)) << "the linked plot is reset too";
    magnitude.getVisibleXValues (low, high);
    EXPECT_EQ (low, xLow0);
    magnitude.getVisibleYValues (yLow, yHigh);
    EXPECT_EQ (yLow, yLow0);

    // Ctrl-click at 1 kHz locks crosshairs on the 1 kHz column of both plots.
    ASSERT_TRUE (moveTo (id, pointIn (magnitude, 1000.0f, 6.0f)));
    ASSERT_TRUE (XDriver::xdotool ({ "keydown", "ctrl", "click", "1", "keyup", "ctrl" }));
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { return magnitude.isSnapping() && phase.isSnapping(); }, 10000));
    ASSERT_TRUE (moveTo (id, { (int) magnitude.innerLeft() - 15, rowOf (graph, magnitude, 0.0f) }));
    const auto locked = screen (graph, "mouse-locked-cursor");
    const auto crosshair = lookAndFeel.findColour (409);
    for (auto* p : { &magnitude, &phase })
    {
        const int x = columnOf (*p, 1000.0f);
        int best = 0;
        for (int dx = -2; dx <= 2; ++dx)
            best = juce::jmax (best, (int) rowsOf (locked, graph, *p, x + dx, crosshair).size());
        EXPECT_GT (best, (int) (p->innerHeight() * 0.8f)) << p->getName() << ": a vertical crosshair on the 1 kHz column";
    }

    // A left drag on the copy moves its offset by whole decibels: 10 pixels a decibel here,
    // so 10 pixels up are exactly 1.0 dB and move it by 1.
    const float span = magnitude.innerHeight() / 10.0f;
    viewPointer->setPlotYRange ("Magnitude1", -span / 2.0f, span / 2.0f);
    const auto onCopy = screen (graph, "mouse-before-drag");
    const int dragX = columnOf (magnitude, 3000.0f);
    const auto copyRows = rowsOf (onCopy, graph, magnitude, dragX, copyColour);
    ASSERT_FALSE (copyRows.empty());
    const int pressRow = copyRows[copyRows.size() / 2];
    ASSERT_TRUE (moveTo (id, { dragX, pressRow }));
    ASSERT_TRUE (XDriver::xdotool ({ "mousedown", "1" }));
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { frame (graph); return events.picked.size() == 1; }, 10000))
        << "the press on the copy picks it";
    EXPECT_EQ (events.picked[0], "Capture 1");
    ASSERT_TRUE (moveTo (id, { dragX, pressRow - 10 }));
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { frame (graph); return ! events.offsets.empty(); }, 10000));
    ASSERT_TRUE (XDriver::xdotool ({ "mouseup", "1" }));
    frame (graph);
    EXPECT_EQ (copy->getDbOffset(), -5.0f) << "a drag of exactly 1.0 dB moves by 1";
    ASSERT_EQ (events.offsets.size(), 1u);
    EXPECT_EQ (events.offsets[0].first, "Capture 1");
    EXPECT_EQ (events.offsets[0].second, -5.0f);
    EXPECT_EQ (events.picked.size(), 1) << "one trace-picked call";
    EXPECT_TRUE (events.onMessageThread) << "listeners are called on the message thread";
    EXPECT_EQ (live->getDbOffset(), 0.0f);
    screen (graph, "mouse-dragged");

    // Shift-click aligns the visible transfer functions at 0 dB at the cursor frequency.
    ASSERT_TRUE (moveTo (id, pointIn (magnitude, 1000.0f, 10.0f)));
    frame (graph);
    ASSERT_TRUE (XDriver::xdotool ({ "keydown", "shift", "click", "1", "keyup", "shift" }));
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { return std::abs (copy->getDbOffset()) < 0.1f; }, 10000))
        << "the copy reads 0 dB at 1 kHz again: " << copy->getDbOffset();
    EXPECT_LT (std::abs (live->getDbOffset()), 0.1f);

    // Ctrl with the right button clears the locked cursors of both plots.
    ASSERT_TRUE (XDriver::xdotool ({ "keydown", "ctrl", "click", "3", "keyup", "ctrl" }));
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { return ! magnitude.isSnapping() && ! phase.isSnapping(); }, 10000));

    magnitude.removePlotListener (&events);
    manager().stopMeasurementById (responseId);
    engine->turnOff();
}
