// A graph draws only when something it shows changed: every kind of change reaches the screen
// without anyone asking for a frame, and a graph left alone draws nothing. Judged by what the X
// server shows and by the graph's own count of frames, in a top-level window.

#include "FakeTrace.h"
#include "GraphWindowFixture.h"

#include "graph/ActiveGraphViewLock.h"

using vantor::test::FakeTrace;
using vantor::test::GraphTestWindow;
using vantor::test::XDriver;

namespace
{
const juce::Colour firstColour { 40, 255, 120 }, secondColour { 255, 60, 200 }, recolour { 80, 160, 255 };

CColorF colourF (juce::Colour colour)
{
    CColorF c;
    c.setFromColour (colour);
    return c;
}
}

class GraphRepaint : public GraphWindowFixture
{
protected:
    /** A graph with one magnitude plot showing a flat trace at -6 dB, drawn once; the mouse
        outside the window. */
    CGraphPlot& open (const juce::String& title)
    {
        XDriver::xdotool ({ "mousemove", "1700", "900" });
        window = std::make_unique<GraphTestWindow> (title, std::make_unique<CGraph> ("GraphRepaint"), 1200, 800);
        auto view = std::make_unique<CGraphView> ("ViewLive");
        auto plot = std::make_unique<CGraphPlot> ("Magnitude1");
        plot->setPlotKind (CGraphPlot::magnitudeKind);
        plot->setAxisLabel (std::make_unique<CGraphAxisLabel> (nullptr, CGraphAxisLabel::left, 35.0f));
        plot->setAxisLabel (std::make_unique<CGraphAxisLabel> (nullptr, CGraphAxisLabel::bottom, 24.0f));
        view->addPlot (std::move (plot));
        view->setPlotKindAt (CGraphPlot::magnitudeKind, 0);
        viewPointer = view.get();
        graph().addView (std::move (view));
        first = flatTrace ("T1", firstColour, -6.0);
        graph().addTrace ("ViewLive", first);
        driver = std::make_unique<XDriver> (window->getWindow());
        EXPECT_TRUE (driver->focus());
        EXPECT_TRUE (frame());
        return *viewPointer->findPlot ("Magnitude1");
    }

    static std::shared_ptr<FakeTrace> flatTrace (const juce::String& id, juce::Colour colour, double db)
    {
        std::vector<float> hz;
        for (float f = 20.0f; f < 20000.0f; f *= 1.02f)
            hz.push_back (f);
        auto trace = std::make_shared<FakeTrace> (id, ITrace::responseKind, colour);
        trace->setData (ITrace::magnitudeData, std::vector<double> (hz.size(), db));
        trace->setXValues (std::move (hz));
        return trace;
    }

    /** The first row of the middle column of the plot (y down) showing the colour; -1 for none. */
    int rowOf (const juce::Image& shot, juce::Colour colour)
    {
        const auto& plot = *viewPointer->findPlot ("Magnitude1");
        const int column = juce::roundToInt (plot.innerLeft() + 0.5f * plot.innerWidth()) + 3;
        for (int y = 40; y < graph().getHeight(); ++y)
            if (vantor::test::isTracePixel (shot.getPixelAt (column, y), colour))
                return y;
        return -1;
    }

    /** The row (y down) where the plot's layout now puts that level. */
    int rowOfLevel (float db)
    {
        const auto& plot = *viewPointer->findPlot ("Magnitude1");
        const auto visibleY = plot.getVisibleY();
        return graph().getHeight() - juce::roundToInt (plot.innerBottom() + (plot.toNormalY (db) - visibleY.getStart()) / visibleY.getLength() * plot.innerHeight());
    }

    /** Pixels of the colour in the plot's data area. */
    int pixelsOf (const juce::Image& shot, juce::Colour colour)
    {
        const auto& plot = *viewPointer->findPlot ("Magnitude1");
        const juce::Rectangle<int> area (juce::roundToInt (plot.innerLeft()) + 2, graph().getHeight() - juce::roundToInt (plot.innerBottom() + plot.innerHeight()) + 2,
                                         juce::roundToInt (plot.innerWidth()) - 4, juce::roundToInt (plot.innerHeight()) - 4);
        return vantor::test::countPixelsNear (shot, area, colour, 30);
    }

    /** Serves the message loop until the screen meets the condition; the last shot is kept. */
    bool screenShows (const std::function<bool (const juce::Image&)>& condition, const juce::String& artefact)
    {
        juce::Image shot;
        const bool met = vantor::test::runMessageLoopUntil ([&] { shot = vantor::test::captureScreen(); return condition (shot); }, 10000);
        vantor::test::saveArtefact (shot, "graph", artefact);
        return met;
    }

    /** Frames the graph draws while the message loop runs that long with nothing changing. */
    int framesIn (int milliseconds)
    {
        const int before = graph().getFrameCount();
        vantor::test::runMessageLoopFor (milliseconds);
        return graph().getFrameCount() - before;
    }

    CGraphView* viewPointer = nullptr;
    std::shared_ptr<FakeTrace> first;
};

TEST_F (GraphRepaint, EveryChangeShowsOnScreenWithoutAFrameAskedFor)
{
    auto& plot = open ("Graph repaint on change");
    // The frame is counted when drawn; the X server shows it a moment later.
    int startRow = -1;
    ASSERT_TRUE (screenShows ([&] (const juce::Image& shot) { return (startRow = rowOf (shot, firstColour)) >= 0; }, "graphRepaintFirstFrame"))
        << "the first frame shows the trace";
    auto second = flatTrace ("T2", secondColour, 6.0);

    struct Case
    {
        const char* name;
        std::function<void()> change;
        std::function<bool (const juce::Image&)> shown;
    };
    int rowBefore = startRow;
    const auto rowMoved = [&] (const juce::Image& shot) { const int row = rowOf (shot, firstColour); return row >= 0 && std::abs (row - rowBefore) > 5; };
    const Case cases[] {
        { "trace-added", [&] { graph().addTrace ("ViewLive", second); },
          [&] (const juce::Image& shot) { return pixelsOf (shot, secondColour) > 200; } },
        { "trace-hidden", [&] { graph().setTraceVisible (false, "T2"); },
          [&] (const juce::Image& shot) { return pixelsOf (shot, secondColour) == 0; } },
        { "zoom-key-command", [&]
          {
              juce::ApplicationCommandTarget::InvocationInfo info (CGraph::zoomInYCommand);
              graph().perform (info);
          }, rowMoved },
        { "range-set-through-a-lookup", [&]
          {
              const ActiveGraphViewLock view (graph());
              view->setPlotYRange ("Magnitude1", -40.0f, 0.0f);
          }, rowMoved },
        { "recoloured-with-its-change-message", [&]
          {
              first->setColour (colourF (recolour));
              CChangeMsg message (CChangeMsg::kindAppearance);
              message.setValue ("Colour", "T1");
              ChangeMessageHub::getInstance()->sendChangeMessage (message);
          }, [&] (const juce::Image& shot) { return pixelsOf (shot, recolour) > 200 && pixelsOf (shot, firstColour) == 0; } },
        { "new-live-data-the-owner-found", [&]
          {
              first->setColour (colourF (firstColour));
              first->setData (ITrace::magnitudeData, std::vector<double> ((size_t) first->getNumBins(), -20.0));
              // The live view asks on its tick, and draws only when there is something new.
              EXPECT_TRUE (graph().hasNewLiveData());
              graph().repaintGraph();
          }, rowMoved },
        { "window-resized", [&] { window->getWindow().setSize (1000, 700); },
          [&] (const juce::Image& shot) { return graph().getHeight() == 700 && std::abs (rowOf (shot, firstColour) - rowOfLevel (-20.0f)) <= 1; } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        rowBefore = rowOf (vantor::test::captureScreen(), firstColour);
        c.change();
        EXPECT_TRUE (screenShows (c.shown, juce::String ("repaint-") + c.name));
    }

    // The mouse over the plot: its cursor and crosshair follow it.
    const int column = juce::roundToInt (plot.innerLeft() + 0.3f * plot.innerWidth());
    ASSERT_TRUE (XDriver::xdotool ({ "mousemove", "--window", driver->getWindowId(), juce::String (column), "300" }));
    EXPECT_TRUE (vantor::test::runMessageLoopUntil ([&] { return plot.getCursorRecord().isSet(); }, 10000)) << "a mouse move draws a frame";
}

TEST_F (GraphRepaint, AGraphLeftAloneDrawsNothingAndHasNoNewLiveData)
{
    open ("Graph repaint idle");
    // The first frames of a new window: its context, its size.
    vantor::test::runMessageLoopFor (500);
    EXPECT_EQ (framesIn (1500), 0) << "nothing changed, nothing drawn";
    EXPECT_FALSE (graph().hasNewLiveData()) << "the trace holds what the last frame drew";

    // Drawn again after a change, then quiet again.
    graph().setTraceVisible (false, "T1");
    EXPECT_TRUE (vantor::test::runMessageLoopUntil ([&] { return graph().getFrameCount() > 0 && pixelsOf (vantor::test::captureScreen(), firstColour) == 0; }, 10000));
    vantor::test::runMessageLoopFor (200);
    EXPECT_EQ (framesIn (1500), 0);

    // The mouse resting over the plot draws nothing more either.
    ASSERT_TRUE (XDriver::xdotool ({ "mousemove", "--window", driver->getWindowId(), "400", "300" }));
    vantor::test::runMessageLoopFor (500);
    EXPECT_EQ (framesIn (1500), 0);
}
