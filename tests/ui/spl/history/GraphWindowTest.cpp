// A history graph in a real top-level window, drawing a stored log's LAeq 1 as a user sees it
// (screenshots of the display), hovered and clicked with real X input, and a week-long log
// arriving on a data thread.
#include "GraphTestWindow.h"
#include "TestSupport.h"
#include "XDriver.h"

#include "spl/ISPLMetric.h"
#include "spl/LogInterpreter.h"
#include "ui/spl/SPLHistoryColourMap.h"
#include "ui/spl/SPLHistoryGraphComponent.h"

#include <atomic>
#include <random>
#include <thread>

using namespace SPLHistory;
using namespace vantor::test;

namespace
{
const juce::File artefacts { juce::File (VANTOR_ARTEFACTS_DIR).getChildFile ("spl_ui") };
const juce::Colour background { 0xff0a0a0a }, crosshairColour { 0xff7f7f7f };

struct GraphEvents : IGraphComponent::Listener
{
    void hoverIndexChanged (int index) override { hover = index; }
    void legendRequested (IGraphComponent*, juce::Point<int> point) override { legendPoint = point; ++legends; }
    int hover = -2, legends = 0;
    juce::Point<int> legendPoint;
};

/** The log's LAeq 1 column as the history window fills a source: rows with a level that is
    not negative, overloads and Leq resets as markers. */
void fillFromLog (DataSource& source, const juce::File& log)
{
    auto parser = LogInterpreter::openFile (log.getFullPathName());
    ASSERT_NE (parser, nullptr);
    ColourMap colours;
    source.setMetricId (SPLMetricId::laeq1);
    source.setName ("LAeq 1");
    source.setColour (colours.getColour (SPLMetricId::laeq1));
    source.setInterval (parser->getInterval());
    auto* rows = parser->createMetricIterator (SPLMetricId::laeq1);
    ASSERT_NE (rows, nullptr);
    while (rows->next())
    {
        if (rows->isOverload())
            source.addOverload (rows->getTime(), false);
        if (rows->isLeqReset())
            source.addLeqReset (rows->getTime(), false);
        if (rows->getValue() >= 0.0f)
            source.addPoint (rows->getTime(), rows->getValue(), false);
    }
    parser->releaseMetricIterator (rows);
}

bool isSourcePixel (juce::Colour pixel, juce::Colour colour)
{
    return coverageOf (pixel, colour, background) >= 0.5f;
}
}

TEST (GraphWindow, DrawsALogsLevelsWhereTheyBelongAndFollowsTheMouse)
{
    if (! canDriveDisplay())
        GTEST_SKIP() << "needs the test command's display and xdotool";

    DataSource source;
    fillFromLog (source, testDataFile (VANTOR_TEST_DATA_DIR, "history_log.txt"));
    ASSERT_EQ (source.getNumPoints(), 120);
    ASSERT_EQ (source.getNumOverloads(), 1);
    const auto colour = source.getColour();
    EXPECT_EQ (colour, juce::Colour (0xff961987));

    // Laid out before it shows (the window stays where it opens): a top border with room for
    // the marker bubble, which points down at the plot's top edge from above.
    auto content = std::make_unique<GraphComponent>();
    content->setBorder ({ 80, 60, 40, 20 });
    GraphTestWindow host ("SPL history graph", std::move (content), 1000, 560);
    auto& graph = static_cast<GraphComponent&> (host.getContent());
    GraphEvents events;
    graph.setListener (&events);
    graph.addSource (&source);
    // Half a second of margin either side, 40 to 80 dB.
    const TimeRange view { source.getEarliestTime() - 500, source.getLatestTime() + 500 };
    const LevelRange levels { 40.0f, 80.0f };
    graph.setView (view, levels);

    auto& plot = graph.getPlot();
    const auto plotArea = plot.getBoundsInParent();   // in the window: the graph fills it
    auto pixelOf = [&] (int index)
    {
        const double x = (double) (source.getTime (index) - view.start) / (double) (view.end - view.start);
        const double y = ((double) source.getValue (index) - levels.minimum) / (levels.maximum - levels.minimum);
        return juce::Point<int> (plotArea.getX() + (int) (x * plotArea.getWidth()),
                                 plotArea.getY() + (int) ((1.0 - y) * plotArea.getHeight()));
    };

    XDriver driver (host.getWindow());
    juce::Image shot;
    auto showsPoint = [&] (int index)
    {
        const auto p = pixelOf (index);
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (isSourcePixel (shot.getPixelAt (p.x + dx, p.y + dy), colour))
                    return true;
        return false;
    };
    ASSERT_TRUE (runMessageLoopUntil ([&]
    {
        shot = driver.screenshot (artefacts, "graph-laeq");
        return shot.isValid() && showsPoint (20);
    }, 30000)) << (shot.isValid() ? saveArtefact (shot, "spl_ui", "graph-laeq-never-shown").getFullPathName() : juce::String())
                << " the line never showed: screenshot " << (shot.isValid() ? "taken" : "failed") << ", pixel "
                << (shot.isValid() ? shot.getPixelAt (pixelOf (20).x, pixelOf (20).y).toDisplayString (false) : juce::String())
                << ", context " << (plot.hasContext() ? "made" : "missing");

    // Every point's pixel (give or take the line's width) shows the source's colour, except
    // where the markers' lines cross it or the drop-down button covers it.
    for (int i = 0; i < source.getNumPoints(); ++i)
    {
        if (source.hasOverloadAt (source.getTime (i)) || source.hasLeqResetAt (source.getTime (i)))
            continue;
        EXPECT_TRUE (showsPoint (i)) << "point " << i << " at " << pixelOf (i).x << ", " << pixelOf (i).y;
    }
    // Nothing of the source's colour far from its line: the column of point 10 holds it only
    // near the point's row.
    const auto tenth = pixelOf (10);
    for (int y = plotArea.getY() + 30; y < plotArea.getBottom(); ++y)
    {
        if (std::abs (y - tenth.y) > 6)
        {
            EXPECT_FALSE (isSourcePixel (shot.getPixelAt (tenth.x, y), colour)) << "row " << y;
        }
    }

    // The level labels: 40 to 80 dB over 440 pixels is a 5 dB step, the first line at 45 dB.
    const auto labels = graph.getAxisLabels();
    ASSERT_FALSE (labels.isEmpty());
    EXPECT_EQ (labels[0]->getText(), "45");

    // Hover over point 37 with the real pointer: its index, and the crosshair in its column.
    const auto windowId = driver.getWindowId();
    const int hovered = 37;
    const auto target = pixelOf (hovered);
    ASSERT_TRUE (XDriver::xdotool ({ "mousemove", "--window", windowId, juce::String (target.x), juce::String (plotArea.getCentreY()) }));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return events.hover == hovered; }, 10000)) << "hover " << events.hover;
    ASSERT_TRUE (runMessageLoopUntil ([&]
    {
        shot = driver.screenshot (artefacts, "graph-crosshair");
        int crosshairPixels = 0;
        for (int y = plotArea.getY() + 40; y < plotArea.getBottom() - 5; ++y)
            for (int dx = -1; dx <= 1; ++dx)
                if (isColour (shot.getPixelAt (target.x + dx, y), crosshairColour, 24))
                {
                    ++crosshairPixels;
                    break;
                }
        return crosshairPixels > (plotArea.getHeight() - 45) * 8 / 10;
    }, 15000)) << "no crosshair in column " << target.x;

    // Near the top edge at the overload (12:00:05): the bubble says when it was.
    const int overloadIndex = source.findIndex (source.getOverloadTime (0));
    const auto marker = pixelOf (overloadIndex);
    ASSERT_TRUE (XDriver::xdotool ({ "mousemove", "--window", windowId, juce::String (marker.x), juce::String (plotArea.getY() + 3) }));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return plot.getBubbleText().isNotEmpty(); }, 10000));
    EXPECT_EQ (plot.getBubbleText(), "Overload: 12:00:05");
    runMessageLoopFor (300);
    const auto screen = captureScreen();
    ASSERT_TRUE (screen.isValid());
    saveArtefact (screen, "spl_ui", "graph-overload-bubble");
    // The bubble lies above the plot's top edge at the marker.
    const auto plotOnScreen = plot.getScreenBounds();
    int bubblePixels = 0;
    for (int y = plotOnScreen.getY() - 60; y < plotOnScreen.getY(); ++y)
        for (int x = plotOnScreen.getX() + marker.x - plotArea.getX() - 20; x < plotOnScreen.getX() + marker.x - plotArea.getX() + 20; ++x)
            if (y >= 0 && screen.getPixelAt (x, y).getBrightness() > 0.5f)
                ++bubblePixels;
    EXPECT_GT (bubblePixels, 100);

    // The drop-down button: a real click asks for the legend below its left edge.
    const juce::Point<int> button (plotArea.getRight() - 60, plotArea.getY() + 17);
    ASSERT_TRUE (driver.click (button));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return events.legends == 1; }, 10000));
    EXPECT_EQ (events.legendPoint, juce::Point<int> (plotArea.getRight() - 110, plotArea.getY() + 25));

    graph.removeSource (&source);
}

TEST (GraphWindow, AWeekOfRowsArrivingOnADataThreadShowsAsABandInEveryColumn)
{
    if (! canDriveDisplay())
        GTEST_SKIP() << "needs the test command's display and xdotool";

    // A week at one row a second (a Fast maximum spreading 1.5 dB from row to row around a
    // slow walk), appended on a data thread in batches of 1,000 rows under the owner's lock,
    // while the plot draws and the message thread changes the line widths.
    constexpr int rows = 604800, batch = 1000;
    constexpr juce::int64 start = 1796000000000;
    std::vector<float> levels ((size_t) rows);
    std::mt19937 random (17);
    std::normal_distribution<float> step (0.0f, 0.05f), spread (0.0f, 1.5f);
    float walk = 60.0f;
    for (auto& level : levels)
    {
        walk = juce::jlimit (45.0f, 75.0f, walk + step (random));
        level = walk + spread (random);
    }

    DataSource source;
    source.setName ("LAFmax 1");
    source.setColour (juce::Colour (0xff00dc00));
    source.setInterval (1);
    auto content = std::make_unique<GraphComponent>();
    content->setBorder ({ 20, 60, 40, 20 });
    GraphTestWindow host ("SPL history week", std::move (content), 1000, 560);
    auto& graph = static_cast<GraphComponent&> (host.getContent());
    const TimeRange view { start, start + (juce::int64) rows * 1000 };
    graph.setView (view, { 30.0f, 100.0f });
    graph.addSource (&source);
    auto& plot = graph.getPlot();
    plot.setContinuousRepainting (true);
    // The pointer may rest over the plot: its crosshair reads the source while rows arrive.
    juce::CriticalSection ownerLock;
    plot.setSourceLock (ownerLock);
    std::atomic<bool> done { false };
    std::thread data ([&]
    {
        for (int i = 0; i < rows; i += batch)
        {
            const juce::ScopedLock sl (ownerLock);
            const int end = std::min (rows, i + batch);
            for (int r = i; r < end; ++r)
                source.addPoint (start + (juce::int64) r * 1000, levels[(size_t) r], r == end - 1);
        }
        done = true;
    });
    bool thick = false;
    EXPECT_TRUE (runMessageLoopUntil ([&]
    {
        plot.setLineWidths ((thick = ! thick) ? 3.0f : 2.0f, 1.0f);
        return done.load();
    }, 60000));
    data.join();
    plot.setLineWidths (2.0f, 1.0f);
    plot.setContinuousRepainting (false);

    // One span a column (the first column's single start aside).
    EXPECT_GE (plot.getNumLineVertices (0), 2 * plot.getNumColumns() - 2);
    EXPECT_LE (plot.getNumLineVertices (0), 2 * plot.getNumColumns() + 2);

    // Every column of the plot shows the source's colour over the span of its rows. The pointer
    // goes to the border first: a crosshair would cover columns (a new display's pointer starts
    // in its centre, over the plot).
    XDriver driver (host.getWindow());
    const auto plotArea = plot.getBoundsInParent();
    ASSERT_TRUE (driver.focus());
    ASSERT_TRUE (XDriver::xdotool ({ "mousemove", "--window", driver.getWindowId(), "300", "300" }));
    ASSERT_TRUE (XDriver::xdotool ({ "mousemove", "--window", driver.getWindowId(), "5", "5" }));
    juce::Image shot;
    int columnsShown = 0, spanRows = 0;
    ASSERT_TRUE (runMessageLoopUntil ([&]
    {
        shot = driver.screenshot (artefacts, "graph-week-band");
        if (! shot.isValid())
            return false;
        columnsShown = spanRows = 0;
        for (int x = plotArea.getX(); x < plotArea.getRight(); ++x)
        {
            int lit = 0;
            for (int y = plotArea.getY(); y < plotArea.getBottom(); ++y)
                lit += isSourcePixel (shot.getPixelAt (x, y), source.getColour()) ? 1 : 0;
            columnsShown += lit > 0 ? 1 : 0;
            spanRows += lit;
        }
        return columnsShown >= plotArea.getWidth() - 1;
    }, 30000)) << columnsShown << " of " << plotArea.getWidth() << " columns show the source";
    // About 650 rows a column spread over about 9 dB: tens of pixels a column, not a thin line.
    EXPECT_GT (spanRows / plotArea.getWidth(), 40);
    graph.removeSource (&source);
}
