// The column reduction of a curve (PlotLine::addCurve) against the plain point-by-point path
// (add, flush and breakStrip per point): same vertices, same strips, same emitted readout
// points, for the curves plots draw.

#include "graph/PhaseReducer.h"
#include "graph/PlotLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace
{
struct Emitted
{
    int index;
    float x, y;
    bool isLast;
    bool operator== (const Emitted& o) const { return index == o.index && x == o.x && y == o.y && isLast == o.isLast; }
};

std::ostream& operator<< (std::ostream& out, const Emitted& e)
{
    return out << "{" << e.index << ", " << e.x << ", " << e.y << (e.isLast ? ", last}" : "}");
}

using ToY = std::function<float (float)>;

/** The reference: every point through add(); a blanked one flushes and breaks the strip (or
    is only skipped). */
std::vector<Emitted> pointByPoint (PlotLine& line, const PlotLine::Curve& c, const ToY& toY)
{
    std::vector<Emitted> out;
    PlotLine::Point p;
    for (int i = c.first; i < c.count; ++i)
    {
        if (c.mask != nullptr && c.mask[i] == 0)
        {
            if (c.breakAtBlanked)
            {
                if (line.flush (p))
                    out.push_back ({ p.index, p.x, p.y, false });
                line.breakStrip();
            }
            continue;
        }
        if (line.add (i, c.x[i], toY (c.values[i]), p))
            out.push_back ({ p.index, p.x, p.y, i == c.count - 1 });
    }
    if (line.flush (p))
        out.push_back ({ p.index, p.x, p.y, true });
    return out;
}

std::vector<Emitted> byColumns (PlotLine& line, const PlotLine::Curve& c, const ToY& toY)
{
    std::vector<Emitted> out;
    line.addCurve (c, toY, [&] (const PlotLine::Point& p, bool isLast) { out.push_back ({ p.index, p.x, p.y, isLast }); });
    return out;
}

bool isAscending (const std::vector<float>& x)
{
    return std::is_sorted (x.begin(), x.end());
}

/** Bins of a 16k FFT at 48 kHz on a 20 Hz .. 20 kHz log axis of 1540 pixels: the lowest and
    the highest bins all sit on the axis ends (clamped), as the plot's x positions do. */
std::vector<float> logAxisPositions (int count)
{
    std::vector<float> x ((size_t) count);
    for (int k = 0; k < count; ++k)
    {
        const double hz = juce::jlimit (20.0, 20000.0, juce::jmax (1.0, k * 48000.0 / ((count - 1) * 2.0)));
        x[(size_t) k] = (float) ((std::log10 (hz) - std::log10 (20.0)) / 3.0);
    }
    return x;
}

/** A falling spectrum with ripple and noise in dB; some values above 0 dB, some below -100. */
std::vector<float> noisySpectrum (int count)
{
    juce::Random random (12345);
    std::vector<float> v ((size_t) count);
    for (int k = 0; k < count; ++k)
    {
        const double hz = juce::jmax (1.0, k * 48000.0 / ((count - 1) * 2.0));
        v[(size_t) k] = 20.0 - 12.0 * std::log2 (hz / 20.0) + std::sin (std::log10 (hz) * 40.0) + 6.0 * random.nextDouble();
    }
    return v;
}

// The plot's level mapping: offset, then clamped to the -100 .. 0 dB axis (rising), and the
// inverted magnitude's (falling).
const ToY rising = [] (float v) { return (juce::jlimit (-100.0f, 0.0f, (float) v + 3.0f) + 100.0f) / 100.0f; };
const ToY falling = [] (float v) { return (juce::jlimit (-100.0f, 0.0f, 3.0f - (float) v) + 100.0f) / 100.0f; };
}

TEST (PlotLine, ColumnsDrawAndReportExactlyWhatPointByPointDid)
{
    constexpr int n = 8193;
    const auto x = logAxisPositions (n);
    const auto noisy = noisySpectrum (n);
    const std::vector<float> flat ((size_t) n, -50.0);
    // Within a column: values rising or falling in steps of about one float's resolution at
    // -50 dB, far below y's (many values share the maximum's y, the first of them is the
    // readout's), and silent bins.
    std::vector<float> fineSteps ((size_t) n), silent = noisy;
    for (int k = 0; k < n; ++k)
        fineSteps[(size_t) k] = -50.0 + ((k / 40) % 2 == 0 ? 1.0 : -1.0) * (k % 40) * 4.0e-6 + (k % 977 == 0 ? 0.5 : 0.0);
    for (int k = 1; k < n; k += 13)
        silent[(size_t) k] = -std::numeric_limits<float>::infinity();
    std::fill (silent.begin() + 6000, silent.begin() + 6500, -std::numeric_limits<float>::infinity());
    std::vector<float> inverted (noisy.size());
    for (size_t k = 0; k < noisy.size(); ++k)
        inverted[k] = 50.0 + noisy[k];

    // Blanked: scattered points, a run of 200, and the last point.
    std::vector<unsigned char> mask ((size_t) n, 1);
    juce::Random random (7);
    for (int k = 1; k < n; ++k)
        if (random.nextInt (50) == 0)
            mask[(size_t) k] = 0;
    std::fill (mask.begin() + 3000, mask.begin() + 3200, 0);
    mask[(size_t) n - 1] = 0;

    // x that steps back once (a trace file need not be sorted): point by point.
    auto unsorted = x;
    std::swap (unsorted[5000], unsorted[5001]);
    std::swap (unsorted[4000], unsorted[6000]);

    const float pixel = 1.0f / 1540.0f;
    struct Case
    {
        const char* name;
        const std::vector<float>& x;
        const std::vector<float>& values;
        float pixel;
        const unsigned char* mask;
        bool breakAtBlanked;
        bool falling;
        bool wantIndex;
    };
    const Case cases[] = {
        { "noisy spectrum, clamped levels and x", x, noisy, pixel, nullptr, true, false, true },
        { "inverted magnitude (y falls as the value rises)", x, inverted, pixel, nullptr, true, true, true },
        { "blanked points break the strip", x, noisy, pixel, mask.data(), true, false, true },
        { "blanked raw points are skipped", x, noisy, pixel, mask.data(), false, true, true },
        { "flat curve: one vertex a column", x, flat, pixel, nullptr, true, false, true },
        { "steps below y's resolution", x, fineSteps, pixel, nullptr, true, false, true },
        { "steps below y's resolution, falling", x, fineSteps, pixel, nullptr, true, true, true },
        { "silent bins (minus infinity)", x, silent, pixel, nullptr, true, false, true },
        { "silent bins, falling", x, silent, pixel, nullptr, true, true, true },
        { "x stepping back", unsorted, noisy, pixel, mask.data(), true, false, true },
        { "one column for the whole curve", x, noisy, 2.0f, nullptr, true, false, true },
        { "no pixel width: equal x share a column", x, noisy, 0.0f, nullptr, true, false, true },
        { "without indexes", x, noisy, pixel, mask.data(), true, false, false },
    };

    // Each case searched for its columns and, where x ascends, with its columns looked up.
    for (const auto& c : cases)
        for (bool lookedUp : { false, true })
        {
            if (lookedUp && ! isAscending (c.x))
                continue;
            SCOPED_TRACE (std::string (c.name) + (lookedUp ? ", columns looked up" : ""));
            PlotLine::Curve curve { c.x.data(), c.values.data(), 1, n, isAscending (c.x) };
            curve.mask = c.mask;
            curve.breakAtBlanked = c.breakAtBlanked;
            curve.falling = c.falling;
            curve.wantIndex = c.wantIndex;
            std::vector<int> columnEnds;
            if (lookedUp)
            {
                PlotLine::findColumnEnds (c.x.data(), n, c.pixel, columnEnds);
                curve.columnEnds = columnEnds.data();
            }
            const auto& toY = c.falling ? falling : rising;

            PlotLine reference, columns;
            reference.begin (c.pixel);
            columns.begin (c.pixel);
            auto expected = pointByPoint (reference, curve, toY);
            auto got = byColumns (columns, curve, toY);

            EXPECT_EQ (columns.getVertices(), reference.getVertices());
            EXPECT_EQ (columns.getStripStarts(), reference.getStripStarts());
            if (! c.wantIndex)
                for (auto* list : { &expected, &got })
                    for (auto& e : *list)
                        e.index = -1;
            EXPECT_EQ (got, expected);
            EXPECT_LE (columns.getVertexCount(), 2 * (int) expected.size());
        }
}

TEST (PlotLine, ColumnsJoinWhatWasAddedPointByPointBefore)
{
    // A column left pending by add() goes on in addCurve; an equal maximum keeps the earlier point.
    const std::vector<float> x { 0.0f, 0.1f, 0.2f, 0.25f, 0.3f, 0.6f, 0.65f, 0.9f };
    const std::vector<float> v { 5.0, 1.0, 9.0, 9.0, 2.0, 4.0, 8.0, 3.0 };
    const ToY same = [] (float value) { return (float) value; };

    PlotLine reference, columns;
    reference.begin (0.5f);
    columns.begin (0.5f);
    PlotLine::Point p;
    EXPECT_TRUE (reference.add (0, x[0], 5.0f, p));
    EXPECT_TRUE (columns.add (0, x[0], 5.0f, p));
    EXPECT_FALSE (reference.add (1, x[1], 1.0f, p));
    EXPECT_FALSE (columns.add (1, x[1], 1.0f, p));

    PlotLine::Curve curve { x.data(), v.data(), 2, (int) x.size(), true };
    curve.wantIndex = true;
    const auto expected = pointByPoint (reference, curve, same);
    const auto got = byColumns (columns, curve, same);
    EXPECT_EQ (columns.getVertices(), reference.getVertices());
    EXPECT_EQ (got, expected);
    ASSERT_FALSE (got.empty());
    EXPECT_EQ (got.front().index, 2);   // 9 at points 2 and 3: the first
}

namespace
{
/** Distance in pixels from p to the segment a..b (x, y scaled to pixels). */
float pixelDistance (const float* p, const float* a, const float* b, float toX, float toY)
{
    const float px = (p[0] - a[0]) * toX, py = (p[1] - a[1]) * toY;
    const float sx = (b[0] - a[0]) * toX, sy = (b[1] - a[1]) * toY;
    const float length = sx * sx + sy * sy;
    const float t = length > 0.0f ? juce::jlimit (0.0f, 1.0f, (px * sx + py * sy) / length) : 0.0f;
    return std::hypot (px - t * sx, py - t * sy);
}

/** Checks that every strip of thin keeps its strip of full's first and last vertices and a
    subsequence of the rest, and that every vertex left out lies within the tolerance of the
    segment drawn across it. */
void expectSameLineWithin (const PlotLine& full, const PlotLine& thin, float pixelWidth, float pixelHeight)
{
    ASSERT_EQ (thin.getStripStarts().size(), full.getStripStarts().size());
    const auto& fv = full.getVertices();
    const auto& tv = thin.getVertices();
    const auto strips = full.getStripStarts().size();
    float worst = 0.0f;
    for (size_t s = 0; s < strips; ++s)
    {
        const int fBegin = full.getStripStarts()[s], tBegin = thin.getStripStarts()[s];
        const int fEnd = s + 1 < strips ? full.getStripStarts()[s + 1] : full.getVertexCount();
        const int tEnd = s + 1 < strips ? thin.getStripStarts()[s + 1] : thin.getVertexCount();
        ASSERT_GT (tEnd, tBegin);
        ASSERT_EQ (fv[(size_t) fBegin * 2], tv[(size_t) tBegin * 2]);
        ASSERT_EQ (fv[(size_t) fBegin * 2 + 1], tv[(size_t) tBegin * 2 + 1]);
        ASSERT_EQ (fv[(size_t) fEnd * 2 - 2], tv[(size_t) tEnd * 2 - 2]);
        ASSERT_EQ (fv[(size_t) fEnd * 2 - 1], tv[(size_t) tEnd * 2 - 1]);
        int kept = tBegin;   // the last kept vertex passed
        for (int i = fBegin + 1; i < fEnd; ++i)
        {
            const float* p = &fv[(size_t) i * 2];
            const float* next = kept + 1 < tEnd ? &tv[(size_t) (kept + 1) * 2] : nullptr;
            ASSERT_NE (next, nullptr) << "vertex " << i << " of strip " << s << " after the last kept one";
            if (p[0] == next[0] && p[1] == next[1])
            {
                ++kept;
                continue;
            }
            worst = juce::jmax (worst, pixelDistance (p, &tv[(size_t) kept * 2], next, 1.0f / pixelWidth, 1.0f / pixelHeight));
        }
        EXPECT_EQ (kept, tEnd - 1) << "strip " << s << ": kept vertices that were not drawn before";
    }
    EXPECT_LE (worst, PlotLine::lineTolerance * 1.001f);
}

/** The benchmarks' curve: a falling slope with a +-1 dB ripple, at any resolution. */
std::vector<float> smoothSpectrum (int count)
{
    std::vector<float> v ((size_t) count);
    for (int k = 0; k < count; ++k)
    {
        const double hz = juce::jmax (1.0, k * 48000.0 / ((count - 1) * 2.0));
        v[(size_t) k] = -40.0 - 3.0 * std::log2 (hz / 1000.0) + std::sin (std::log10 (hz) * 40.0);
    }
    return v;
}
}

TEST (PlotLine, LeavesOutOnlyVerticesWithinAQuarterPixelOfTheLineDrawn)
{
    const float pixelWidth = 1.0f / 1540.0f, pixelHeight = 1.0f / 900.0f;
    constexpr int n = 8193;
    const auto x = logAxisPositions (n);
    const auto noisy = noisySpectrum (n);
    const auto smooth = smoothSpectrum (n);
    auto spiky = smooth;
    spiky[4000] += 30.0;   // one bin: a one-column spike that must stay
    std::vector<unsigned char> mask ((size_t) n, 1);
    std::fill (mask.begin() + 3000, mask.begin() + 3200, 0);
    auto unsorted = x;
    std::swap (unsorted[5000], unsorted[5001]);
    std::swap (unsorted[4000], unsorted[6000]);

    struct Case
    {
        const char* name;
        const std::vector<float>& x;
        const std::vector<float>& values;
        const unsigned char* mask;
        bool falling;
    };
    const Case cases[] = {
        { "noisy spectrum", x, noisy, nullptr, false },
        { "smooth spectrum", x, smooth, nullptr, false },
        { "smooth, inverted", x, smooth, nullptr, true },
        { "a spike", x, spiky, nullptr, false },
        { "blanked run breaks the strip", x, smooth, mask.data(), false },
        { "x stepping back", unsorted, smooth, nullptr, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PlotLine::Curve curve { c.x.data(), c.values.data(), 1, n, isAscending (c.x) };
        curve.mask = c.mask;
        curve.falling = c.falling;
        curve.wantIndex = true;
        const auto& toY = c.falling ? falling : rising;

        PlotLine full, thin;
        full.begin (pixelWidth);
        thin.begin (pixelWidth, pixelHeight);
        // The readouts come from the columns, not from the vertices drawn: unchanged.
        EXPECT_EQ (byColumns (thin, curve, toY), byColumns (full, curve, toY));
        expectSameLineWithin (full, thin, pixelWidth, pixelHeight);
        EXPECT_LE (thin.getVertexCount(), full.getVertexCount());
    }

    // The spike's top is drawn.
    PlotLine thin;
    thin.begin (pixelWidth, pixelHeight);
    PlotLine::Curve curve { x.data(), spiky.data(), 1, n, true };
    byColumns (thin, curve, rising);
    const float top = rising (spiky[4000]);
    bool found = false;
    for (int i = 0; i < thin.getVertexCount(); ++i)
        found = found || thin.getVertices()[(size_t) i * 2 + 1] == top;
    EXPECT_TRUE (found);

    // Points and bars keep every vertex: no pixel height, no leaving out.
    PlotLine points;
    points.begin (pixelWidth);
    for (int i = 0; i < 100; ++i)
        points.addVertex ((float) i * pixelWidth, 0.5f);
    EXPECT_EQ (points.getVertexCount(), 100);
}

TEST (PlotLine, ASmoothCurveDrawsTheVerticesItsShapeNeedsWhateverItsPointCount)
{
    // The same curve at 16k and 64k bins on a 1540-pixel axis: the columns hold more points at
    // 64k (and more columns hold one), the drawn line needs the same vertices.
    const float pixelWidth = 1.0f / 1540.0f, pixelHeight = 1.0f / 900.0f;
    int counts[2] = {};
    int columnVertices[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        const int n = i == 0 ? 16385 : 65537;
        const auto x = logAxisPositions (n);
        const auto values = smoothSpectrum (n);
        PlotLine::Curve curve { x.data(), values.data(), 1, n, true };
        PlotLine full, thin;
        full.begin (pixelWidth);
        thin.begin (pixelWidth, pixelHeight);
        byColumns (full, curve, rising);
        byColumns (thin, curve, rising);
        counts[i] = thin.getVertexCount();
        columnVertices[i] = full.getVertexCount();
    }
    EXPECT_GT (columnVertices[1], columnVertices[0] * 5 / 4);   // the columns alone scale with points
    EXPECT_LT (counts[0], 1540 / 2);
    EXPECT_NEAR ((double) counts[1] / (double) counts[0], 1.0, 0.1) << counts[0] << " and " << counts[1] << " vertices";

    // A straight line of any length: its two ends.
    std::vector<float> x (10000);
    std::vector<float> values (10000);
    for (size_t k = 0; k < x.size(); ++k)
    {
        x[k] = (float) k / 10000.0f;
        values[k] = -80.0 + 60.0 * (double) k / 10000.0;
    }
    PlotLine line;
    line.begin (pixelWidth, pixelHeight);
    byColumns (line, { x.data(), values.data(), 0, (int) x.size(), true }, rising);
    EXPECT_EQ (line.getVertexCount(), 2);
}

TEST (PlotLine, StripsAreDrawnOnlyAsFarAsTheyCanShow)
{
    // Each case is a strip; the range drawn is x 0 .. 1. A vertex at a strip's end goes when
    // it lies beyond the same side as its neighbour: the segment they make cannot show.
    struct Case
    {
        const char* what;
        std::vector<float> x;
        int first, count;
    };
    const Case cases[] {
        { "within the range", { 0.2f, 0.5f, 0.8f }, 0, 3 },
        { "a run left of it: the last one stays", { -0.5f, -0.3f, -0.1f, 0.4f, 0.9f }, 2, 3 },
        { "a run right of it: the first one stays", { 0.1f, 0.6f, 1.2f, 1.5f, 1.9f }, 0, 3 },
        { "runs on both sides", { -0.4f, -0.2f, 0.5f, 1.1f, 1.3f }, 1, 3 },
        { "one segment across the whole range", { -0.4f, 1.3f }, 0, 2 },
        { "from left to right of it without a vertex inside", { -0.4f, -0.2f, 1.1f, 1.3f }, 1, 2 },
        { "back out on the side it came from", { -0.2f, 0.5f, -0.3f, -0.4f }, 0, 3 },
        { "wholly left", { -0.4f, -0.2f, -0.1f }, 0, 0 },
        { "wholly right", { 1.4f, 1.6f }, 0, 0 },
        { "one vertex within", { 0.5f }, 0, 1 },
        { "one vertex beyond", { 1.5f }, 0, 0 },
    };
    PlotLine line;
    line.begin (0.001f);
    for (const auto& c : cases)
    {
        for (float x : c.x)
            line.addVertex (x, 0.5f);
        line.breakStrip();
    }
    ASSERT_EQ (line.getStripStarts().size(), std::size (cases));
    for (size_t s = 0; s < std::size (cases); ++s)
    {
        const auto [first, end] = line.drawnSpan (s, 0.0f, 1.0f);
        const int start = line.getStripStarts()[s];
        EXPECT_EQ (end - first, cases[s].count) << cases[s].what;
        if (cases[s].count > 0)
            EXPECT_EQ (first - start, cases[s].first) << cases[s].what;
    }
}

TEST (PlotLine, ACurveGivenInPartsDrawsWhatItDrawsWhole)
{
    // Parts may end inside a column, on a blanked point or next to one: the column goes on.
    constexpr int n = 8193;
    const auto x = logAxisPositions (n);
    const auto noisy = noisySpectrum (n);
    std::vector<unsigned char> mask ((size_t) n, 1);
    std::fill (mask.begin() + 3000, mask.begin() + 3200, 0);
    mask[7000] = 0;
    const std::vector<int> splits[] = {
        { 2, 4096, 8000 },                  // first point alone; inside the widest columns
        { 2999, 3000, 3001, 3200, 7000 },   // around and on blanked points
        { 7001, 8192 },                     // right after a blanked point; before the last point
    };
    for (const bool blanked : { false, true })
        for (const auto& at : splits)
        {
            SCOPED_TRACE (juce::String (blanked ? "blanked, " : "") + "split at " + juce::String (at.front()));
            PlotLine::Curve curve { x.data(), noisy.data(), 1, n, true };
            curve.mask = blanked ? mask.data() : nullptr;
            curve.wantIndex = true;
            PlotLine whole, parts;
            whole.begin (1.0f / 1540.0f);
            parts.begin (1.0f / 1540.0f);
            const auto expected = byColumns (whole, curve, rising);

            std::vector<Emitted> got;
            const auto onColumn = [&] (const PlotLine::Point& p, bool isLast) { got.push_back ({ p.index, p.x, p.y, isLast }); };
            auto part = curve;
            for (int end : at)
            {
                parts.addCurvePart (part, end, rising, onColumn);
                part.first = end;
            }
            parts.addCurvePart (part, n, rising, onColumn);
            PlotLine::Point p;
            if (parts.flush (p))
                onColumn (p, true);

            EXPECT_EQ (parts.getVertices(), whole.getVertices());
            EXPECT_EQ (parts.getStripStarts(), whole.getStripStarts());
            EXPECT_EQ (got, expected);
        }
}

namespace
{
/** The phase reference: point by point, every value wrapped as drawn, and a strip ended at
    each blanked bin and wherever two kept bins lie half a turn or more apart (as floats). */
std::vector<Emitted> phasePointByPoint (PlotLine& line, const PlotLine::Curve& c, bool wrapped, float offset, const ToY& toY)
{
    std::vector<Emitted> out;
    PlotLine::Point p;
    const auto endStrip = [&]
    {
        if (line.flush (p))
            out.push_back ({ p.index, p.x, p.y, false });
        line.breakStrip();
    };
    float previous = 0.0f;
    bool havePrevious = false;
    for (int i = c.first; i < c.count; ++i)
    {
        if (c.mask != nullptr && c.mask[i] == 0)
        {
            endStrip();
            havePrevious = false;
            continue;
        }
        const float v = wrapped ? wrappedDegrees ((float) c.values[i] + offset) : (float) c.values[i];
        if (havePrevious && std::abs (v - previous) >= 180.0f)
            endStrip();
        previous = v;
        havePrevious = true;
        if (line.add (i, c.x[i], toY (v), p))
            out.push_back ({ p.index, p.x, p.y, i == c.count - 1 });
    }
    if (line.flush (p))
        out.push_back ({ p.index, p.x, p.y, true });
    return out;
}
}

TEST (PlotLine, PhaseCurvesBreakAtTheirWrapsExactlyAsPointByPoint)
{
    // The reducer works through the curve in blocks of bins: wraps, blanked bins and values
    // that need wrapping at and around the blocks' edges (bins 2049, 4097 and 6145 here).
    constexpr int n = 8193;
    const auto x = logAxisPositions (n);
    const auto binHz = [] (int k) { return k * 48000.0 / ((n - 1) * 2.0); };
    std::vector<float> delay ((size_t) n), unwrapped ((size_t) n), edges ((size_t) n);
    for (int k = 0; k < n; ++k)
    {
        unwrapped[(size_t) k] = -360.0 * binHz (k) * 0.7e-3;   // 0.7 ms: a wrap every 1.43 kHz, within columns up high
        delay[(size_t) k] = std::remainder (unwrapped[(size_t) k], 360.0);
        edges[(size_t) k] = 170.0 - (double) (k % 2048) * 0.1;   // falls, and jumps back up at every block edge
    }
    for (int k : { 2048, 2050, 4096, 4104, 6144 })   // wraps on either side of the edges too
        edges[(size_t) k] = -175.0;
    std::vector<float> everyPlace ((size_t) n);   // a wrap every 37 bins: at every place within blocks of sixteen
    for (int k = 0; k < n; ++k)
        everyPlace[(size_t) k] = (float) std::remainder (k * 9.73, 360.0);
    auto steppedUnwrapped = unwrapped;   // a step of more than half a turn, as group delay may have
    for (int k = 5000; k < n; ++k)
        steppedUnwrapped[(size_t) k] += 400.0;
    auto beyondInOneBlock = delay;   // values beyond half a turn in the second block only
    for (int k = 2500; k < 2600; ++k)
        beyondInOneBlock[(size_t) k] += 360.0;
    auto halfTurns = edges;   // exactly half a turn apart (a wrap), inside blocks of sixteen
    halfTurns[3003] = 90.0f;
    halfTurns[3004] = -90.0f;
    halfTurns[5011] = -90.0f;
    halfTurns[5012] = 90.0f;
    std::vector<float> farFromZero ((size_t) n, 100000.0f);   // unwrapped, half a turn apart at a float's coarse steps
    std::fill (farFromZero.begin() + 3004, farFromZero.end(), 100180.0f);
    std::vector<unsigned char> mask ((size_t) n, 1);
    std::fill (mask.begin() + 2040, mask.begin() + 2060, 0);   // across an edge
    mask[4097] = 0;                                            // the first bin of a block
    mask[4105] = 0;                                            // right after a wrap
    juce::Random random (3);
    for (int k = 1; k < n; ++k)
        if (random.nextInt (100) == 0)
            mask[(size_t) k] = 0;

    const auto toY = [] (float value) { return (juce::jlimit (-180.0f, 180.0f, (float) value) + 180.0f) / 360.0f; };
    struct Case
    {
        const char* name;
        const std::vector<float>& values;
        const unsigned char* mask;
        bool wrapped;
        float offset;
        float pixel;
    };
    const float pixel = 1.0f / 1540.0f;
    const Case cases[] = {
        { "a delay: wraps inside columns", delay, nullptr, true, 0.0f, pixel },
        { "wraps at and next to the blocks' edges", edges, nullptr, true, 0.0f, pixel },
        { "wraps at every place within a block of sixteen", everyPlace, nullptr, true, 0.0f, pixel },
        { "wraps at every place, finer pixels", everyPlace, nullptr, true, 0.0f, pixel / 8.0f },
        { "values beyond half a turn in one block only", beyondInOneBlock, nullptr, true, 0.0f, pixel },
        { "the phase offset wraps every block", delay, nullptr, true, 30.0f, pixel },
        { "exactly half a turn apart", halfTurns, nullptr, true, 0.0f, pixel },
        { "exactly half a turn apart, far from zero", farFromZero, nullptr, false, 0.0f, pixel },
        { "blanked bins across an edge and after a wrap", edges, mask.data(), true, 0.0f, pixel },
        { "blanked, with an offset", delay, mask.data(), true, -45.0f, pixel },
        { "unwrapped phase: drawn as it is", steppedUnwrapped, nullptr, false, 30.0f, pixel },
        { "one column for the whole curve", delay, nullptr, true, 0.0f, 2.0f },
    };
    PhaseReducer reducer;
    for (const auto& c : cases)
        for (bool lookedUp : { false, true })
        {
            SCOPED_TRACE (std::string (c.name) + (lookedUp ? ", columns looked up" : ""));
            PlotLine::Curve curve { x.data(), c.values.data(), 1, n, true };
            curve.mask = c.mask;
            curve.wantIndex = true;
            std::vector<int> columnEnds;
            if (lookedUp)
            {
                PlotLine::findColumnEnds (x.data(), n, c.pixel, columnEnds);
                curve.columnEnds = columnEnds.data();
            }
            PlotLine reference, reduced;
            reference.begin (c.pixel);
            reduced.begin (c.pixel);
            const auto expected = phasePointByPoint (reference, curve, c.wrapped, c.offset, toY);
            std::vector<Emitted> got;
            reducer.reduce (reduced, curve, c.wrapped, c.offset, toY,
                            [&] (const PlotLine::Point& p, bool isLast) { got.push_back ({ p.index, p.x, p.y, isLast }); });

            EXPECT_EQ (reduced.getVertices(), reference.getVertices());
            EXPECT_EQ (reduced.getStripStarts(), reference.getStripStarts());
            EXPECT_EQ (got, expected);
            EXPECT_GE (reference.getStripStarts().size(), c.pixel < 1.0f ? 2u : 1u);
        }
}
