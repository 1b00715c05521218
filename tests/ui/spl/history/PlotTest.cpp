// The history plot's grid, hover and marker bubble, and the per-column reduction of its lines.
#include "TestSupport.h"

#include "ui/spl/SPLHistoryCoalescedPath.h"
#include "ui/spl/SPLHistoryPlotComponent.h"

#include <random>

using namespace SPLHistory;
using namespace vantor::test;

namespace
{
/** x = time / span, y = value / 100. */
struct LinearDelegate : CoalescedPath::Delegate
{
    explicit LinearDelegate (double timeSpan) : span (timeSpan) {}
    juce::Point<float> mapToPlot (juce::int64 time, float value) override { return { (float) ((double) time / span), value / 100.0f }; }
    double span;
};

struct PlotListener : PlotComponent::Listener
{
    void hoverIndexChanged (int index) override { hover = index; }
    int hover = -2;
};

/** A plot of that size, not on the screen (its grid and hover need no frame). Its sources must
    outlive it (declared before it): it takes them out of the plot when it goes. */
struct PlotFixture
{
    PlotFixture (int width, int height)
    {
        plot.setListener (&listener);
        plot.setBounds (0, 0, width, height);
    }
    ~PlotFixture()
    {
        while (sources.size() > 0)
            sources.remove (sources[0]);
    }

    void move (float x, float y)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const juce::MouseEvent event (source, { x, y }, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &plot, &plot,
                                      juce::Time::getCurrentTime(), { x, y }, juce::Time::getCurrentTime(), 0, false);
        plot.mouseMove (event);
    }

    DataSourceArray sources;
    PlotComponent plot { sources };
    PlotListener listener;
};

std::vector<int> levelsOf (const PlotComponent& plot)
{
    std::vector<int> levels;
    for (const auto& label : plot.getLevelLabels())
        levels.push_back (label.level);
    return levels;
}

juce::int64 localTime (int hours, int minutes, int seconds)
{
    return juce::Time (2026, 11, 12, hours, minutes, seconds, 0, true).toMilliseconds();
}
}

TEST (PlotGrid, LevelStepIsTheWholeDecibelsInSixtyPixelsOrMore)
{
    struct Case { int height; float minimum, maximum; std::vector<int> levels; };
    const Case cases[] {
        { 600, 50.0f, 60.0f, { 51, 52, 53, 54, 55, 56, 57, 58, 59 } },    // 60 e = 1: 1 dB
        { 1200, 50.0f, 60.0f, { 51, 52, 53, 54, 55, 56, 57, 58, 59 } },   // 60 e = 0.5 .. 120 e = 1: 1 dB
        { 240, 34.7f, 76.7f, { 40, 50, 60, 70 } },                        // 60 e = 10.5: 10 dB
        { 600, 20.0f, 140.0f, { 24, 36, 48, 60, 72, 84, 96, 108, 120, 132 } } // 60 e = 12: from 20 - 8 + 12
    };
    for (const auto& c : cases)
    {
        PlotFixture fixture (600, c.height);
        fixture.plot.setView ({ 0, 60000 }, { c.minimum, c.maximum });
        EXPECT_EQ (levelsOf (fixture.plot), c.levels) << c.height << " px, " << c.minimum << " .. " << c.maximum;
    }

    // The label's y: pixels from the top, the line's distance from the minimum truncated.
    PlotFixture fixture (600, 240);
    fixture.plot.setView ({ 0, 60000 }, { 34.7f, 76.7f });
    EXPECT_EQ (fixture.plot.getLevelLabels().front().y, 240 - 30);   // 5.3 dB at 0.175 dB a pixel
}

TEST (PlotGrid, TimeStepIsTheIntervalDoubledToSixtyPixelsFromTheLeftEdge)
{
    DataSource source;
    PlotFixture fixture (600, 300);
    source.setInterval (2);
    fixture.sources.add (&source);
    const auto start = localTime (12, 0, 0);
    fixture.plot.setView ({ start, start + 10 * 60 * 1000 }, { 40.0f, 100.0f });
    const auto labels = fixture.plot.getTimeLabels();
    ASSERT_GE (labels.size(), 2u);
    EXPECT_EQ (labels[0].time, start);
    EXPECT_EQ (labels[0].x, 0);
    EXPECT_EQ (labels[1].time - labels[0].time, 64000);   // 2 s is 2 pixels: doubled five times
    EXPECT_EQ (labels[1].x, 64);
    EXPECT_EQ (labels.size(), 10u);                       // 0 .. 576 s inside the 600 s view

    // Without an interval the step starts from 3 s: 3 pixels, doubled to 96.
    source.setInterval (0);
    fixture.plot.setView ({ start, start + 10 * 60 * 1000 + 1 }, { 40.0f, 100.0f });
    EXPECT_EQ (fixture.plot.getTimeLabels()[1].time - start, 96000);
}

TEST (PlotGrid, AnEmptyTimeOrLevelRangeDrawsNoGrid)
{
    struct Case { TimeRange time; LevelRange level; };
    const Case cases[] { { { 5000, 5000 }, { 40.0f, 100.0f } }, { { 0, 60000 }, { 70.0f, 70.0f } } };
    for (const auto& c : cases)
    {
        PlotFixture fixture (600, 300);
        fixture.plot.setView ({ 0, 60000 }, { 40.0f, 100.0f });
        ASSERT_FALSE (fixture.plot.getLevelLabels().empty());
        fixture.plot.setView (c.time, c.level);
        EXPECT_TRUE (fixture.plot.getLevelLabels().empty());
        EXPECT_TRUE (fixture.plot.getTimeLabels().empty());
    }
}

TEST (PlotHover, MidwayBetweenTwoPointsPicksTheLaterOne)
{
    DataSource source;
    PlotFixture fixture (200, 100);
    for (int i = 0; i <= 2; ++i)
        source.addPoint (i * 10000, 50.0f + (float) i, false);
    fixture.sources.add (&source);
    fixture.plot.setView ({ 0, 20000 }, { 0.0f, 100.0f });

    struct Case { float x; int index; };
    const Case cases[] { { 0.0f, 0 }, { 49.0f, 0 }, { 50.0f, 1 }, { 149.0f, 1 }, { 150.0f, 2 }, { 151.0f, 2 }, { 199.0f, 2 } };
    for (const auto& c : cases)
    {
        fixture.move (c.x, 50.0f);
        EXPECT_EQ (fixture.listener.hover, c.index) << "x " << c.x;
    }
}

TEST (PlotHover, TheMarkerBubbleShowsOnlyNearThePointAtTheTopEdge)
{
    // Points a second apart over a 10 s view 1000 pixels wide: point 5 (12:00:05, an overload)
    // sits at x 500, point 3 (a Leq reset) at x 300.
    struct Case { float x, y; const char* text; };
    const Case cases[] { { 500.0f, 0.0f, "Overload: 12:00:05" }, { 500.0f, 7.0f, "Overload: 12:00:05" },
                         { 500.0f, 8.0f, "" }, { 503.9f, 2.0f, "Overload: 12:00:05" }, { 504.0f, 2.0f, "" },
                         { 496.5f, 2.0f, "Overload: 12:00:05" }, { 300.0f, 2.0f, "Leq Reset: 12:00:03" },
                         { 400.0f, 2.0f, "" } };
    for (const auto& c : cases)
    {
        DataSource source;
        PlotFixture fixture (1000, 400);
        const auto start = localTime (12, 0, 0);
        for (int i = 0; i <= 10; ++i)
            source.addPoint (start + i * 1000, 60.0f, false);
        source.addLeqReset (start + 3000, false);
        source.addOverload (start + 5000, false);
        fixture.sources.add (&source);
        fixture.plot.setView ({ start, start + 10000 }, { 0.0f, 100.0f });
        fixture.move (c.x, c.y);
        EXPECT_EQ (fixture.plot.getBubbleText(), juce::String (c.text)) << c.x << ", " << c.y;
    }
}

TEST (PlotSources, RemovingTheLastSourceClearsGridLabelsAndLines)
{
    DataSource a, b;
    PlotFixture fixture (400, 300);
    for (int i = 0; i < 50; ++i)
    {
        a.addPoint (i * 1000, 50.0f, false);
        b.addPoint (i * 1000, 60.0f, false);
    }
    fixture.sources.add (&a);
    fixture.plot.setView ({ 0, 49000 }, { 40.0f, 100.0f });
    fixture.sources.add (&b);
    EXPECT_EQ (fixture.plot.getNumLineVertices (0), 50);   // b, the front
    EXPECT_EQ (fixture.plot.getNumLineVertices (1), 50);
    fixture.sources.remove (&b);
    EXPECT_FALSE (fixture.plot.getLevelLabels().empty());
    fixture.sources.remove (&a);
    EXPECT_TRUE (fixture.plot.getLevelLabels().empty());
    EXPECT_TRUE (fixture.plot.getTimeLabels().empty());
    EXPECT_EQ (fixture.plot.getNumLineVertices (0), 0);
}

TEST (PlotSources, NewRowsAreAppendedAndALongLogKeepsOneSpanAColumn)
{
    DataSource sparse, dense;
    PlotFixture fixture (500, 300);
    fixture.sources.add (&sparse);
    fixture.sources.add (&dense);
    fixture.plot.setView ({ 0, 100000 }, { 0.0f, 120.0f });
    std::mt19937 random (7);
    std::uniform_real_distribution<float> level (40.0f, 90.0f);

    // Row by row as a live log grows: one vertex a row while rows are pixels apart.
    for (int i = 0; i < 100; ++i)
        sparse.addPoint (i * 1000, level (random), true);
    EXPECT_EQ (fixture.plot.getNumLineVertices (1), 100);

    for (int i = 0; i <= 100000; ++i)
        dense.addPoint (i, level (random), i % 997 == 0);
    dense.addPoint (100000, 50.0f, true);
    // A row every millisecond is 200 rows a column: one span (2 vertices) a column.
    EXPECT_LE (fixture.plot.getNumLineVertices (0), 2 * fixture.plot.getNumColumns() + 2);
    EXPECT_GE (fixture.plot.getNumLineVertices (0), 2 * fixture.plot.getNumColumns());
}

TEST (CoalescedPath, FewPointsAreDrawnPointForPoint)
{
    LinearDelegate delegate (100.0);
    CoalescedPath path (delegate);
    DataSource source;
    for (int i = 0; i < 100; ++i)
        source.addPoint (i, (float) (i % 7) * 10.0f, false);
    path.fill (source, 100);
    const auto vertices = path.getPath().getVertices();
    ASSERT_EQ (vertices.size(), 100u);
    for (size_t i = 0; i < vertices.size(); ++i)
    {
        EXPECT_FLOAT_EQ (vertices[i].x, (float) i / 100.0f);
        EXPECT_FLOAT_EQ (vertices[i].y, (float) (i % 7) * 0.1f);
    }
}

TEST (CoalescedPath, ManyPointsDrawEachColumnsSpanAsOneLineAndAppendingEqualsRefilling)
{
    constexpr int columns = 1000, points = 600000;
    LinearDelegate delegate ((double) points);
    DataSource source;
    std::mt19937 random (3);
    std::normal_distribution<float> noise (60.0f, 8.0f);
    for (int i = 0; i < points; ++i)
        source.addPoint (i, noise (random), false);

    CoalescedPath whole (delegate);
    whole.fill (source, columns);
    EXPECT_EQ (whole.getPath().getNumVertices(), 0);   // no line between points
    const auto vertices = whole.getSpans().getVertices();
    EXPECT_EQ ((int) vertices.size(), 2 * columns);    // one span a column

    // Every column's span reaches its extremes and the previous column's last point.
    std::vector<float> lowest (columns, 1e9f), highest (columns, -1e9f);
    for (int i = 0; i < points; ++i)
    {
        const int column = (int) ((float) i / (float) points * (float) columns);
        const bool previousColumnsLast = column + 1 < columns && (int) ((float) (i + 1) / (float) points * (float) columns) > column;
        for (int c : { column, previousColumnsLast ? column + 1 : column })
        {
            lowest[(size_t) c] = std::min (lowest[(size_t) c], source.getValue (i) / 100.0f);
            highest[(size_t) c] = std::max (highest[(size_t) c], source.getValue (i) / 100.0f);
        }
    }
    std::vector<float> drawnLow (columns, 1e9f), drawnHigh (columns, -1e9f);
    for (const auto& v : vertices)
    {
        const auto column = (size_t) juce::jlimit (0, columns - 1, (int) (v.x * (float) columns));
        drawnLow[column] = std::min (drawnLow[column], v.y);
        drawnHigh[column] = std::max (drawnHigh[column], v.y);
    }
    EXPECT_EQ (drawnLow, lowest);
    EXPECT_EQ (drawnHigh, highest);

    // Rows arriving in uneven batches end as the same line.
    CoalescedPath growing (delegate);
    DataSource partial;
    std::uniform_int_distribution<int> batch (1, 5000);
    for (int i = 0; i < points;)
    {
        const int end = std::min (points, i + batch (random));
        for (; i < end; ++i)
            partial.addPoint (source.getTime (i), source.getValue (i), false);
        growing.fill (partial, columns);
    }
    const auto grown = growing.getSpans().getVertices();
    ASSERT_EQ (grown.size(), vertices.size());
    for (size_t i = 0; i < grown.size(); ++i)
        EXPECT_TRUE (grown[i].x == vertices[i].x && grown[i].y == vertices[i].y) << "vertex " << i;
}

TEST (CoalescedPath, AColumnBecomesASpanAtItsThirdPointAndLinesJoinWhatSpansDoNot)
{
    // x = time / 100 over 10 columns: a column is 10 ms; y = level / 100.
    LinearDelegate delegate (100.0);
    CoalescedPath path (delegate);
    path.setLineWidth (0.02f, 0.0f);
    DataSource source;
    const std::vector<std::pair<juce::int64, float>> points {
        { 0, 50.0f },                                // column 0: one point
        { 10, 40.0f }, { 12, 60.0f }, { 14, 50.0f }, // column 1: a span, joined by a line
        { 20, 55.0f }, { 25, 45.0f }, { 28, 52.0f }, // column 2: a span reaching column 1's last
        { 40, 70.0f },                               // column 4: after a gap, a line from column 2's last
    };
    for (auto [time, level] : points)
        source.addPoint (time, level, false);
    path.fill (source, 10);

    using Vertices = std::vector<std::pair<float, float>>;
    auto xy = [] (const std::vector<OpenGL::Vertex>& vertices)
    {
        Vertices result;
        for (const auto& v : vertices)
            result.emplace_back (std::round (v.x * 1000.0f) / 1000.0f, std::round (v.y * 1000.0f) / 1000.0f);
        return result;
    };
    EXPECT_EQ (xy (path.getPath().getVertices()), (Vertices { { 0.0f, 0.5f }, { 0.1f, 0.4f }, { 0.28f, 0.52f }, { 0.4f, 0.7f } }));
    EXPECT_EQ (xy (path.getSpans().getVertices()), (Vertices { { 0.15f, 0.39f }, { 0.15f, 0.61f }, { 0.25f, 0.44f }, { 0.25f, 0.56f } }));

    // A wider line widens the spans only.
    path.setLineWidth (0.04f, 0.0f);
    EXPECT_EQ (xy (path.getPath().getVertices()), (Vertices { { 0.0f, 0.5f }, { 0.1f, 0.4f }, { 0.28f, 0.52f }, { 0.4f, 0.7f } }));
    EXPECT_EQ (xy (path.getSpans().getVertices()), (Vertices { { 0.15f, 0.38f }, { 0.15f, 0.62f }, { 0.25f, 0.43f }, { 0.25f, 0.57f } }));

    // Column 4 grows: a second point is a line; the third turns the column into a span.
    source.addPoint (41, 80.0f, false);
    path.fill (source, 10);
    EXPECT_EQ (xy (path.getPath().getVertices()).back(), std::make_pair (0.41f, 0.8f));
    source.addPoint (42, 60.0f, false);
    path.fill (source, 10);
    EXPECT_EQ (xy (path.getPath().getVertices()), (Vertices { { 0.0f, 0.5f }, { 0.1f, 0.4f }, { 0.28f, 0.52f }, { 0.4f, 0.7f } }));
    EXPECT_EQ (xy (path.getSpans().getVertices()),
               (Vertices { { 0.15f, 0.38f }, { 0.15f, 0.62f }, { 0.25f, 0.43f }, { 0.25f, 0.57f }, { 0.45f, 0.58f }, { 0.45f, 0.82f } }));
}

TEST (CoalescedPath, OnlyTheLinesIntoAndOutOfTheViewAreKeptOfPointsOutsideIt)
{
    // x = time / 100: times -50 .. 149 put 50 points left of the view and 50 right of it.
    LinearDelegate delegate (100.0);
    CoalescedPath path (delegate);
    DataSource source;
    for (int time = -50; time < 150; ++time)
        source.addPoint (time, 50.0f, false);
    path.fill (source, 100);
    const auto vertices = path.getPath().getVertices();
    ASSERT_EQ (vertices.size(), 102u);
    EXPECT_FLOAT_EQ (vertices.front().x, -0.01f);    // the last point before the view
    EXPECT_FLOAT_EQ (vertices.back().x, 1.0f);       // the first point after it
    EXPECT_EQ (path.getNumPoints(), 200);
}

