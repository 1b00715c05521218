// The mouse in a real graph with exact traces: a zoom box too small to zoom, a press that
// finds no trace, the cursor walk between points and stepping the locked cursor, driven by
// xdotool in a top-level window.

#include "FakeTrace.h"
#include "GraphWindowFixture.h"

using vantor::test::FakeTrace;
using vantor::test::GraphTestWindow;
using vantor::test::XDriver;

namespace
{
// The tests find the trace in screenshots by this colour.
const juce::Colour traceColour { 40, 255, 120 };
}

class GraphMouse : public GraphWindowFixture
{
protected:
    /** A graph with one magnitude (or phase) plot showing the trace; the window at the
        screen's top left. */
    CGraphPlot& open (const juce::String& title, std::shared_ptr<ITrace> trace, int kind = CGraphPlot::magnitudeKind)
    {
        window = std::make_unique<GraphTestWindow> (title, std::make_unique<CGraph> ("GraphMouse"));
        auto view = std::make_unique<CGraphView> ("ViewLive");
        const juce::String plotName = kind == CGraphPlot::phaseKind ? "Phase1" : "Magnitude1";
        auto plot = std::make_unique<CGraphPlot> (plotName);
        plot->setPlotKind (kind);
        plot->setAxisLabel (std::make_unique<CGraphAxisLabel> (nullptr, CGraphAxisLabel::left, 35.0f));
        plot->setAxisLabel (std::make_unique<CGraphAxisLabel> (nullptr, CGraphAxisLabel::bottom, 24.0f));
        view->addPlot (std::move (plot));
        // Adding a plot does not place it; this puts it at the top of the shown plots.
        view->setPlotKindAt (kind, 0);
        // Kept before the view is moved into the graph, which owns it from then on.
        viewPointer = view.get();
        graph().addView (std::move (view));
        // The view is looked up by name, so it has to be in the graph already, and its plot has to
        // accept the trace's kind.
        graph().addTrace ("ViewLive", trace);
        driver = std::make_unique<XDriver> (window->getWindow());
        EXPECT_TRUE (driver->focus());
        // A frame is drawn before returning, because the tests work out pointer positions from the
        // plot's laid-out inner area.
        EXPECT_TRUE (frame());
        return *viewPointer->findPlot (plotName);
    }

    /** The first row of the column (y down) showing the trace colour; -1 for none. */
    int traceRow (int column)
    {
        // The window is at the screen's top left, so a column of the graph is also a column of the
        // screenshot.
        const auto shot = vantor::test::captureScreen();
        for (int y = 40; y < graph().getHeight(); ++y)
            if (vantor::test::isTracePixel (shot.getPixelAt (column, y), traceColour))
                return y;
        return -1;
    }


    /** Screen point (y down) of a normalised position in the plot's data area. */
    juce::Point<int> pointAt (const CGraphPlot& p, float normalX, float normalY)
    {
        // The visible range is spread over the inner area: with a range of 0 to 1, a left edge of
        // 35 and a width of 1000, 0.5 falls on column 535. The plot counts y from the bottom and
        // the screen from the top, hence the subtraction from the height.
        const auto vx = p.getVisibleX(), vy = p.getVisibleY();
        return { juce::roundToInt (p.innerLeft() + (normalX - vx.getStart()) / vx.getLength() * p.innerWidth()),
                 graph().getHeight() - juce::roundToInt (p.innerBottom() + (normalY - vy.getStart()) / vy.getLength() * p.innerHeight()) };
    }

    /** The normalised x the plot reads for a screen column. */
    static float normalAtColumn (const CGraphPlot& p, int column)
    {
        // The inverse of pointAt for x. A whole pixel column goes in, so the result is exactly
        // what the pointer can reach, with no rounding left over.
        const auto vx = p.getVisibleX();
        return vx.getStart() + ((float) column - p.innerLeft()) / p.innerWidth() * vx.getLength();
    }

    bool moveTo (juce::Point<int> p)
    {
        // Positions are relative to the test window.
        return XDriver::xdotool ({ "mousemove", "--window", driver->getWindowId(), juce::String (p.x), juce::String (p.y) });
    }

    static std::shared_ptr<FakeTrace> flatTrace (std::vector<float> hz, double db)
    {
        auto trace = std::make_shared<FakeTrace> ("T1", ITrace::responseKind, traceColour);
        // The levels are made first, because hz is empty once it has been moved into the trace.
        trace->setData (ITrace::magnitudeData, std::vector<double> (hz.size(), db));
        trace->setXValues (std::move (hz));
        return trace;
    }

    // Not owned: valid as long as the graph keeps the view.
    CGraphView* viewPointer = nullptr;
};

TEST_F (GraphMouse, ZoomBoxUnderAThousandthOfTheRangeIsRedAndDoesNotZoom)
{
    std::vector<float> hz;
    for (float f = 20.0f; f < 20000.0f; f *= 1.01f)
        hz.push_back (f);
    auto& plot = open ("Graph zoom box", flatTrace (hz, -30.0));
    // Ranges so narrow that a box over half of each spans less than 0.1 % of the bounds.
    viewPointer->setPlotXRange ("Magnitude1", 1000.0f, 1010.0f);
    // The trace lies at -30 dB, far outside this range, so it cannot colour the pixel that is
    // sampled inside the box.
    viewPointer->setPlotYRange ("Magnitude1", -0.3f, 0.3f);
    ASSERT_TRUE (frame());
    // Kept for the end, where both ranges must still be exactly these.
    const auto vx = plot.getVisibleX(), vy = plot.getVisibleY();
    const auto from = pointAt (plot, vx.getStart() + 0.25f * vx.getLength(), vy.getStart() + 0.25f * vy.getLength());
    const auto to = pointAt (plot, vx.getStart() + 0.75f * vx.getLength(), vy.getStart() + 0.75f * vy.getLength());
    const auto inside = (from + to) / 2;
    ASSERT_TRUE (moveTo (from));
    ASSERT_TRUE (frame());
    // The same pixel is read before and during the drag, so the difference is the box's fill
    // alone.
    const auto before = vantor::test::captureScreen().getPixelAt (inside.x + 20, inside.y);
    ASSERT_TRUE (XDriver::xdotool ({ "mousedown", "3" }));
    ASSERT_TRUE (moveTo (to));
    // The input arrives through the X server some time after xdotool returns, so the test draws
    // frames until the plot reports the drag, for at most 10 seconds.
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { frame(); return plot.isZoomDragging(); }, 10000));
    // The drag may be noticed by a frame that does not show the box yet; further frames bring it
    // to the screen before the capture.
    frame();
    frame();
    const auto shot = vantor::test::captureScreen();
    vantor::test::saveArtefact (shot, "graph", "zoom-box-too-small");
    const auto boxed = shot.getPixelAt (inside.x + 20, inside.y);
    EXPECT_GT ((int) boxed.getRed() - (int) before.getRed(), 40) << "the fill is red";
    // Red must rise while green stays close, which tells a red fill from one that only brightens.
    EXPECT_LT (std::abs ((int) boxed.getGreen() - (int) before.getGreen()), 60);
    ASSERT_TRUE (XDriver::xdotool ({ "mouseup", "3" }));
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { return ! plot.isZoomDragging(); }, 10000));
    EXPECT_EQ (plot.getVisibleX(), vx) << "not applied";
    EXPECT_EQ (plot.getVisibleY(), vy);
}

TEST_F (GraphMouse, PressOnEmptyAreaPicksNothingAndStaysArmedUntilReleased)
{
    auto& plot = open ("Graph pick", flatTrace ({ 20.0f, 200.0f, 2000.0f, 20000.0f }, 6.0));
    // The trace runs at 6 dB, so a point at 12 dB has nothing under it.
    const auto empty = pointAt (plot, plot.toNormalX (1000.0f), plot.toNormalY (12.0f));
    ASSERT_TRUE (moveTo (empty));
    ASSERT_TRUE (XDriver::xdotool ({ "mousedown", "1" }));
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { return plot.isMouseDown(); }, 10000));
    // Two frames give the plot time to look for a trace and find none; only then does an empty
    // pick mean anything.
    ASSERT_TRUE (frame());
    ASSERT_TRUE (frame());
    EXPECT_TRUE (plot.getPickedTrace().isEmpty());
    EXPECT_TRUE (plot.isPickingArmed());
    ASSERT_TRUE (XDriver::xdotool ({ "mouseup", "1" }));
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { return ! plot.isPickingArmed(); }, 10000));

    // On the trace's row the press picks it (found with the mouse away: no crosshair on it).
    ASSERT_TRUE (moveTo ({ 5, empty.y }));
    ASSERT_TRUE (frame());
    ASSERT_TRUE (frame());
    const int x = empty.x + 7;   // beside the 1 kHz grid line
    const int row = traceRow (x);
    ASSERT_GE (row, 0);
    // traceRow gives the topmost coloured row, so one row further down lies on the line and not at
    // its edge.
    ASSERT_TRUE (moveTo ({ x, row + 1 }));
    ASSERT_TRUE (XDriver::xdotool ({ "mousedown", "1" }));
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { frame(); return plot.getPickedTrace() == "T1"; }, 10000));
    ASSERT_TRUE (XDriver::xdotool ({ "mouseup", "1" }));
}

TEST_F (GraphMouse, CursorTakesThePointAtOrRightOfItAndTheLockedCursorStopsAtTheEnds)
{
    // Three points around a screen column, the cursor halfway between the first two; the
    // bin before them (DC) is never drawn.
    auto trace = flatTrace ({ 1.0f, 2.0f, 3.0f, 4.0f }, -6.0);
    auto& plot = open ("Graph cursor", trace);
    const int column = juce::roundToInt (plot.innerLeft() + plot.innerWidth() * 0.4f);
    const float n = normalAtColumn (plot, column);
    const float d = 0.05f;
    // With the cursor at n, the points at n - 0.05 and n + 0.05 are equally far away. Index 0
    // stays at 1 Hz as the DC bin.
    trace->setXValues ({ 1.0f, plot.fromNormalX (n - d), plot.fromNormalX (n + d), plot.fromNormalX (n + 3 * d) });
    const int row = pointAt (plot, n, plot.toNormalY (0.0f)).y;
    ASSERT_TRUE (moveTo ({ column, row }));
    // The result is kept and asserted only after the screenshot is saved, so a failed wait leaves
    // a picture too.
    const bool cursorSet = vantor::test::runMessageLoopUntil ([&] { frame(); return plot.getCursorRecord().isSet(); }, 10000);
    vantor::test::saveArtefact (vantor::test::captureScreen(), "graph", "cursor-halfway");
    ASSERT_TRUE (cursorSet);
    EXPECT_EQ (plot.getCursorRecord().index, 2) << "halfway takes the right-hand point";

    ASSERT_TRUE (moveTo ({ juce::roundToInt (plot.innerLeft()) + 2, row }));
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { frame(); return plot.getCursorRecord().index == 1; }, 10000))
        << "left of the first point takes the first";

    // Ctrl-click there locks the cursor on the first point; stepping stops at both ends.
    ASSERT_TRUE (XDriver::xdotool ({ "keydown", "ctrl", "click", "1", "keyup", "ctrl" }));
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { frame(); return plot.getSnappedRecord().index == 1; }, 10000));
    const auto stepTo = [&] (int n)
    {
        {
            // The step is made under the graph's lock, in a block of its own so that the lock is
            // released before frame() draws.
            const juce::ScopedLock sl (graph().getLock());
            viewPointer->stepSnappedPoint (n);
        }
        frame();
        return plot.getSnappedRecord().index;
    };
    // Index 1 is the lower end and not 0, because the DC bin is never drawn and so cannot be
    // locked.
    EXPECT_EQ (stepTo (-1), 1) << "nothing before the first point";
    EXPECT_EQ (stepTo (1), 2);
    EXPECT_EQ (stepTo (1), 3);
    EXPECT_EQ (stepTo (1), 3) << "nothing after the last point";
    const auto shot = vantor::test::captureScreen();
    vantor::test::saveArtefact (shot, "graph", "locked-cursor-stepped");
}

TEST_F (GraphMouse, PhaseDragMovesTheOffsetInWholeFiveDegreeSteps)
{
    auto trace = std::make_shared<FakeTrace> ("T1", ITrace::responseKind, traceColour);
    trace->setXValues ({ 20.0f, 200.0f, 2000.0f, 20000.0f });
    trace->setData (ITrace::phaseData, std::vector<double> (4, 0.0));
    auto& plot = open ("Graph phase drag", trace, CGraphPlot::phaseKind);
    // Ten pixels a degree: 70 pixels are 7 degrees.
    const float span = plot.innerHeight() / 10.0f;
    viewPointer->setPlotYRange ("Phase1", -span / 2.0f, span / 2.0f);
    // The pointer waits at the left edge, so that no crosshair covers the trace while its row is
    // searched.
    ASSERT_TRUE (moveTo ({ 5, 500 }));
    ASSERT_TRUE (frame());
    ASSERT_TRUE (frame());
    const int x = pointAt (plot, plot.toNormalX (1100.0f), 0.5f).x;
    const int row = traceRow (x);
    ASSERT_GE (row, 0);
    ASSERT_TRUE (moveTo ({ x, row + 1 }));
    ASSERT_TRUE (XDriver::xdotool ({ "mousedown", "1" }));
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { frame(); return plot.getPickedTrace() == "T1"; }, 10000));
    // Screen y runs down, so a smaller row drags upwards, which raises the offset.
    ASSERT_TRUE (moveTo ({ x, row + 1 - 70 }));
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { frame(); return plot.getPhaseOffset() != 0.0f; }, 10000));
    EXPECT_EQ (plot.getPhaseOffset(), 5.0f) << "7 degrees move 5";
    // This is 100 pixels from the press, or 10 degrees, but only 3 more than the last move. The
    // offset stays at 5, so neither the whole distance nor the 2 degrees left over from the first
    // step are counted again.
    ASSERT_TRUE (moveTo ({ x, row + 1 - 100 }));
    // Nothing is expected to change, so there is no condition to wait for; a few frames give a
    // wrong step the chance to appear.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE (frame());
    EXPECT_EQ (plot.getPhaseOffset(), 5.0f) << "3 degrees move nothing";
    ASSERT_TRUE (XDriver::xdotool ({ "mouseup", "1" }));
    EXPECT_EQ (trace->getDbOffset(), 0.0f) << "a phase drag leaves the level";
}
