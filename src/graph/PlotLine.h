#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

/** A curve of many points reduced to what a screen can show: within each pixel column only
    the highest and the lowest point are kept, so a frame draws at most two vertices per column
    whatever the number of points. Points are added in ascending x (normalised plot units);
    a point is emitted when its x lies more than one pixel beyond the last emitted x, or when
    the curve ends or breaks, as the column's maximum and (when it differs) minimum. A column
    whose lowest and highest points are its first and last (it only rises or only falls) is
    drawn as those two points where they lie; any other as its maximum and minimum at its
    last point's x.

    Given the height of a pixel too, a line strip also leaves out every vertex that lies within
    a quarter pixel of the line drawn without it (a smooth curve needs a vertex only where it
    bends): the vertices drawn then follow the curve's shape on screen, not its number of
    points. The kept ones stay where they were, so the picture moves by less than a quarter
    pixel anywhere.

    The vertices are kept in arrays reused from frame to frame and drawn as line strips (or
    points) in one call per strip. Render thread only. */
class PlotLine
{
public:
    /** The point of a column's maximum: what readouts and peaks are taken from. */
    struct Point
    {
        int index = -1;
        float x = 0.0f;
        float y = 0.0f;
    };

    /** A curve for addCurve: points first .. count - 1 of x and values. */
    struct Curve
    {
        const float* x = nullptr;
        const float* values = nullptr;
        int first = 0, count = 0;
        bool ascending = false;              // x never decreases (else point by point)
        const unsigned char* mask = nullptr; // a point whose entry is 0 is left out; null: none
        bool breakAtBlanked = true;          // a left-out point ends the strip (else the column goes on)
        bool falling = false;                // y falls as the value rises
        bool wantIndex = false;              // emitted points carry the index of their maximum (else of their last point)
        /** Optional, for ascending x: for each point the first one whose x lies more than
            the line's pixel width beyond its own (count when none), so that a column is
            looked up rather than searched. Null: searched. */
        const int* columnEnds = nullptr;
    };

    /** Distance in pixels within which a vertex counts as lying on the line drawn without it. */
    static constexpr float lineTolerance = 0.25f;

    /** Starts a new curve with the width of one pixel in x units; with the height of one in
        y units, vertices on the line between their neighbours are left out (line strips only:
        never for points). */
    void begin (float pixelWidth, float pixelHeight = 0.0f);
    /** Adds a point; true when a column was emitted, its maximum in emitted. */
    bool add (int index, float x, float y, Point& emitted);
    /** Adds a curve whose y = toY (value) is monotonic in the value, exactly as add() would
        point by point (with flush() and breakStrip() at every left-out point when
        breakAtBlanked), but a pixel column at a time: a galloping search in x finds where a
        column ends, and its highest and lowest y are those of its highest and lowest value. A
        column so costs a vectorised min/max and two conversions instead of a conversion and two
        comparisons per point; with wantIndex the first point of its maximum is looked up too
        (readouts need it). onEmitted (point, isLast) for every column emitted, isLast when it
        is the last point's column; what is pending at the end is flushed. */
    template <typename ToY, typename OnEmitted>
    void addCurve (const Curve& curve, ToY&& toY, OnEmitted&& onEmitted);
    /** addCurve for the points curve.first .. end - 1 of a curve given in parts, without its
        end: the column open at end stays pending and the next part goes on from it (flush()
        ends the curve). isLast as addCurve's: the column holds the point curve.count - 1. */
    template <typename ToY, typename OnEmitted>
    void addCurvePart (const Curve& curve, int end, ToY&& toY, OnEmitted&& onEmitted);
    /** Curve::columnEnds of count ascending x at that pixel width, into ends. */
    static void findColumnEnds (const float* x, int count, float pixelWidth, std::vector<int>& ends);
    /** Emits what is pending (true when something was) and writes every vertex still held. */
    bool flush (Point& emitted);
    /** Ends the current strip; the next point starts a new one. */
    void breakStrip();
    /** A vertex of its own (bars, reference lines): no reduction. */
    void addVertex (float x, float y);

    /** Draws every strip with the current colour and line width (GL_LINE_STRIP, GL_POINTS,
        ...), each as far as drawnSpan (low, high) keeps it; answers the vertices drawn. */
    int draw (unsigned int mode, float low, float high) const;
    /** The vertices of a strip that can draw anything between x = low and x = high: first and
        end. A vertex at either end of the strip that lies beyond the same side as its
        neighbour is left out (the segment they make lies wholly beyond), and so a strip wholly
        beyond one side draws nothing. A curve drawn at 64k points so puts as many vertices on
        the screen as at 16k, whatever its points left of the axis (the bins below 20 Hz). */
    std::pair<int, int> drawnSpan (size_t strip, float low, float high) const;

    int getVertexCount() const { return (int) vertices.size() / 2; }
    /** x, y pairs of every strip, and the first vertex of each strip. */
    const std::vector<float>& getVertices() const { return vertices; }
    const std::vector<int>& getStripStarts() const { return stripStarts; }
    bool isEmpty() const { return vertices.empty(); }

private:
    /** Directions from the last written vertex, in pixels, along which a line still passes
        within the tolerance of every vertex left out since; open while none constrains it. */
    struct Sleeve
    {
        bool open = true;
        float low = 0.0f, high = 0.0f;   // bounds as pseudo-angles (see PlotLine.cpp)
        float reachSquared = 0.0f;   // squared distance of the farthest constraining vertex: the line must get as far
    };

    bool emit (Point& emitted);
    /** Appends a vertex to the open strip (starting one when none is). */
    void put (float x, float y);
    /** Writes the vertex held back, if any, and draws from it on. */
    void settle();
    void write (float x, float y);
    /** The sleeve narrowed by a vertex dx, dy pixels from the anchor. */
    static Sleeve narrowed (Sleeve sleeve, float dx, float dy);
    static bool allows (const Sleeve& sleeve, float dx, float dy);
    /** First index in [from, end) whose x lies beyond limit; end when none. */
    static int firstBeyond (const float* x, int from, int end, float limit);
    /** The first of values[from .. last) whose y is columnMax, the y of `high`; last when none is. */
    template <typename ToY>
    static int firstReaching (const float* values, int from, int last, float high, float columnMax, bool falling, ToY& toY);
    /** addCurve for the points first .. end - 1, none left out; onEmitted (point, index of the
        column's last point); the column open at end stays pending. */
    template <typename ToY, typename OnEmitted>
    void addRun (const Curve& curve, int first, int end, ToY&& toY, OnEmitted&& onEmitted);

    std::vector<float> vertices;     // x, y pairs
    std::vector<int> stripStarts;    // first vertex of every strip
    bool stripOpen = false;
    float pixel = 0.0f;
    // Leaving out vertices on the line: x and y units to pixels (0: keep every vertex), the last
    // vertex written in the strip, the newest one held back until the next shows whether it
    // lies on the line, and the sleeve of those left out.
    float toPixelsX = 0.0f, toPixelsY = 0.0f;
    bool anchored = false, held = false;
    float anchorX = 0.0f, anchorY = 0.0f, heldX = 0.0f, heldY = 0.0f;
    Sleeve sleeve;
    float lastEmittedX = 0.0f;
    bool anyEmitted = false;
    bool pending = false;
    float pendingX = 0.0f, maxY = 0.0f, minY = 0.0f;
    float firstX = 0.0f, firstY = 0.0f, lastY = 0.0f;   // the pending column's first and last points
    int maxIndex = -1;
};

// Called for every point of a curve: inline.
inline bool PlotLine::add (int index, float x, float y, Point& emitted)
{
    if (! pending)
    {
        pending = true;
        maxY = minY = y;
        maxIndex = index;
        firstX = x;
        firstY = y;
    }
    else
    {
        if (y > maxY)
        {
            maxY = y;
            maxIndex = index;
        }
        if (y < minY)
            minY = y;
    }
    pendingX = x;
    lastY = y;
    if (anyEmitted && x <= lastEmittedX + pixel)
        return false;
    return emit (emitted);
}

namespace plotline_detail
{
#if defined (__GNUC__)
// Four floats in one vector register; the compiler's vector extension, so no intrinsic
// headers are needed.
using FloatQuad = float __attribute__ ((vector_size (16)));
using QuadMask = decltype (FloatQuad {} < FloatQuad {});
inline FloatQuad loadQuad (const float* p) { FloatQuad v; std::memcpy (&v, p, sizeof v); return v; }
inline FloatQuad splat (float v) { return FloatQuad { v, v, v, v }; }
inline FloatQuad lower (FloatQuad a, FloatQuad b) { return a < b ? a : b; }
inline FloatQuad higher (FloatQuad a, FloatQuad b) { return a > b ? a : b; }
inline bool anyOf (QuadMask m) { return (m[0] | m[1] | m[2] | m[3]) != 0; }
inline bool allOf (QuadMask m) { return (m[0] & m[1] & m[2] & m[3]) != 0; }
#endif
}

/** The lowest and the highest of n > 0 values. Inline, as a column is often a few values: four
    vector accumulators so that no compare waits on the one before it, then one for the last
    whole quads; the values (v < low ? v : low) as std::min takes them. */
inline std::pair<float, float> valueRange (const float* values, int n)
{
    float low = values[0], high = values[0];
    int i = 0;
   #if defined (__GNUC__)
    using namespace plotline_detail;
    if (n >= 4)
    {
        FloatQuad low0 = loadQuad (values), high0 = low0;
        i = 4;
        if (n >= 16)
        {
            FloatQuad low1 = loadQuad (values + 4), low2 = loadQuad (values + 8), low3 = loadQuad (values + 12);
            FloatQuad high1 = low1, high2 = low2, high3 = low3;
            for (i = 16; i + 16 <= n; i += 16)
            {
                const FloatQuad a = loadQuad (values + i), b = loadQuad (values + i + 4);
                const FloatQuad c = loadQuad (values + i + 8), d = loadQuad (values + i + 12);
                low0 = lower (low0, a); high0 = higher (high0, a);
                low1 = lower (low1, b); high1 = higher (high1, b);
                low2 = lower (low2, c); high2 = higher (high2, c);
                low3 = lower (low3, d); high3 = higher (high3, d);
            }
            low0 = lower (lower (low0, low1), lower (low2, low3));
            high0 = higher (higher (high0, high1), higher (high2, high3));
        }
        for (; i + 4 <= n; i += 4)
        {
            const FloatQuad a = loadQuad (values + i);
            low0 = lower (low0, a);
            high0 = higher (high0, a);
        }
        low = std::min (std::min (low0[0], low0[1]), std::min (low0[2], low0[3]));
        high = std::max (std::max (high0[0], high0[1]), std::max (high0[2], high0[3]));
    }
   #endif
    // Kept in registers: the compiler may otherwise keep low and high in memory across the loop.
    for (float lo = low, hi = high;; ++i)
    {
        if (i >= n)
            return { lo, hi };
        const float v = values[i];
        lo = v < lo ? v : lo;
        hi = hi < v ? v : hi;
    }
}

inline int PlotLine::firstBeyond (const float* x, int from, int end, float limit)
{
    // Galloping: a column mostly holds a few points, so probe 1, 2, 4, ... ahead, then search
    // the last gap. x[from .. low) lie within the limit, x[high] (when high < end) beyond it.
    int low = from, high = from, step = 1;
    while (high < end && ! (limit < x[high]))
    {
        low = high + 1;
        high = low + step;
        step *= 2;
    }
    high = std::min (high, end);
    return (int) (std::upper_bound (x + low, x + high, limit) - x);
}

template <typename ToY>
int PlotLine::firstReaching (const float* values, int from, int last, float high, float columnMax, bool falling, ToY& toY)
{
    // Values are compared as rising (negated when y falls as they rise). y is monotonic in the
    // value: the first value equal to high reaches columnMax, and one before it does only when
    // the highest of those before it does. Mostly it does not, and no value is converted.
    const float sign = falling ? -1.0f : 1.0f;
    const float top = sign * high;
    float highestBefore = -std::numeric_limits<float>::infinity();
    bool unordered = false;   // a NaN: it has no place in the order, so is tried on its own below
    int i = from;
   #if defined (__GNUC__)
    using namespace plotline_detail;
    if (i + 16 <= last)
    {
        const FloatQuad signs = splat (sign), tops = splat (top);
        FloatQuad highest0 = splat (highestBefore), highest1 = highest0;
        QuadMask nans = {};
        for (; i + 16 <= last; i += 16)
        {
            const FloatQuad a = signs * loadQuad (values + i), b = signs * loadQuad (values + i + 4);
            const FloatQuad c = signs * loadQuad (values + i + 8), d = signs * loadQuad (values + i + 12);
            if (anyOf ((a == tops) | (b == tops) | (c == tops) | (d == tops)))
                break;
            highest0 = higher (higher (highest0, a), c);
            highest1 = higher (higher (highest1, b), d);
            nans |= (a != a) | (b != b) | (c != c) | (d != d);
        }
        const FloatQuad highest = higher (highest0, highest1);
        highestBefore = std::max (std::max (highest[0], highest[1]), std::max (highest[2], highest[3]));
        unordered = anyOf (nans);
    }
   #endif
    for (; i < last && values[i] != high; ++i)
    {
        highestBefore = std::max (highestBefore, sign * values[i]);
        unordered = unordered || values[i] != values[i];
    }
    if (i == from || (! unordered && highestBefore < top && toY (sign * highestBefore) != columnMax))
        return i;

    // Some value before reaches columnMax too (clamped, or within a float's resolution of high):
    // each value is tried in turn, but once one falls short no value at or below it can reach,
    // so only values beyond the highest such one are converted. shortOf is NaN until one falls
    // short, so that every value is tried till then.
    float shortOf = std::numeric_limits<float>::quiet_NaN();
    for (i = from; i < last;)
    {
       #if defined (__GNUC__)
        // Blocks of sixteen whose values all lie at or below shortOf are passed over at once.
        const FloatQuad limit = splat (shortOf), signs = splat (sign);
        for (; i + 16 <= last; i += 16)
        {
            const auto within = (signs * loadQuad (values + i) <= limit) & (signs * loadQuad (values + i + 4) <= limit)
                              & (signs * loadQuad (values + i + 8) <= limit) & (signs * loadQuad (values + i + 12) <= limit);
            if (! allOf (within))
                break;
        }
       #endif
        for (const int blockEnd = std::min (last, i + 16); i < blockEnd; ++i)
        {
            const float v = sign * values[i];
            if (v <= shortOf)
                continue;
            if (toY (values[i]) == columnMax)
                return i;
            // Only a value below the column's top can bound the rest (a range taken over NaNs
            // need not hold every value).
            if (v < top)
                shortOf = v;
        }
    }
    return last;
}

template <typename ToY, typename OnEmitted>
void PlotLine::addCurve (const Curve& curve, ToY&& toY, OnEmitted&& onEmitted)
{
    addCurvePart (curve, curve.count, toY, onEmitted);
    Point point;
    if (flush (point))
        onEmitted (point, true);
}

template <typename ToY, typename OnEmitted>
void PlotLine::addCurvePart (const Curve& curve, int end, ToY&& toY, OnEmitted&& onEmitted)
{
    const int count = curve.count;
    const auto column = [&] (const Point& point, int last) { onEmitted (point, last == count - 1); };
    Point point;
    for (int i = curve.first; i < end;)
    {
        const auto* blanked = curve.mask != nullptr
                                ? static_cast<const unsigned char*> (std::memchr (curve.mask + i, 0, (size_t) (end - i)))
                                : nullptr;
        const int runEnd = blanked != nullptr ? (int) (blanked - curve.mask) : end;
        addRun (curve, i, runEnd, toY, column);
        if (runEnd < end && curve.breakAtBlanked)
        {
            if (flush (point))
                onEmitted (point, false);
            breakStrip();
        }
        i = runEnd + 1;
    }
}

template <typename ToY, typename OnEmitted>
void PlotLine::addRun (const Curve& curve, int first, int end, ToY&& toY, OnEmitted&& onEmitted)
{
    const float* x = curve.x;
    const float* values = curve.values;
    const bool falling = curve.falling;
    Point emitted;
    if (! curve.ascending)
    {
        for (int i = first; i < end; ++i)
            if (add (i, x[i], toY (values[i]), emitted))
                onEmitted (emitted, i);
        return;
    }

    for (int start = first; start < end;)
    {
        // The first point of a strip is a column of its own; later ones end at the first point
        // more than a pixel right of the last emitted one.
        const int beyond = ! anyEmitted ? start
                         : curve.columnEnds != nullptr && start > 0 && x[start - 1] == lastEmittedX ? std::min (curve.columnEnds[start - 1], end)
                         : firstBeyond (x, start, end, lastEmittedX + pixel);
        const int last = std::min (beyond, end - 1);
        const int n = last - start + 1;
        float low = values[start], high = low;
        if (n > 1)
        {
            const auto [lowest, highest] = valueRange (values + start, n);
            low = falling ? highest : lowest;
            high = falling ? lowest : highest;
        }
        const float columnMax = toY (high), columnMin = toY (low);
        const int columnMaxIndex = curve.wantIndex ? firstReaching (values, start, last, high, columnMax, falling, toY) : last;

        // Joins the points added before (pending), as add() does: an equal maximum keeps the
        // earlier index.
        if (! pending)
        {
            firstX = x[start];
            firstY = toY (values[start]);
        }
        lastY = toY (values[last]);
        if (! pending || columnMax > maxY)
        {
            maxY = columnMax;
            maxIndex = columnMaxIndex;
        }
        if (! pending || columnMin < minY)
            minY = columnMin;
        pending = true;
        pendingX = x[last];
        if (beyond == end)
            return;
        emit (emitted);
        onEmitted (emitted, last);
        start = last + 1;
    }
}
