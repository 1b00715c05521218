#include "graph/PlotLine.h"

#include <juce_opengl/juce_opengl.h>

#include <algorithm>
#include <cmath>

using namespace juce::gl;

void PlotLine::begin (float pixelWidth, float pixelHeight)
{
    vertices.clear();
    stripStarts.clear();
    stripOpen = false;
    pixel = pixelWidth;
    anyEmitted = false;
    pending = false;
    const bool simplify = pixelWidth > 0.0f && pixelHeight > 0.0f;
    toPixelsX = simplify ? 1.0f / pixelWidth : 0.0f;
    toPixelsY = simplify ? 1.0f / pixelHeight : 0.0f;
    anchored = held = false;
}

void PlotLine::findColumnEnds (const float* x, int count, float pixelWidth, std::vector<int>& ends)
{
    // The limits ascend with x, so one sweep finds every column's end.
    ends.resize ((size_t) std::max (0, count));
    for (int i = 0, end = 0; i < count; ++i)
    {
        const float limit = x[i] + pixelWidth;
        end = std::max (end, i + 1);
        while (end < count && ! (limit < x[end]))
            ++end;
        ends[(size_t) i] = end;
    }
}

bool PlotLine::flush (Point& emitted)
{
    const bool emittedAny = pending && emit (emitted);
    settle();
    return emittedAny;
}

bool PlotLine::emit (Point& emitted)
{
    if (minY == maxY)
    {
        put (pendingX, maxY);
    }
    else if (firstY == minY && lastY == maxY)
    {
        put (firstX, minY);   // rising through the column
        put (pendingX, maxY);
    }
    else if (firstY == maxY && lastY == minY)
    {
        put (firstX, maxY);   // falling through it
        put (pendingX, minY);
    }
    else
    {
        put (pendingX, maxY);
        put (pendingX, minY);
    }
    emitted = { maxIndex, pendingX, maxY };
    lastEmittedX = pendingX;
    anyEmitted = true;
    pending = false;
    return true;
}

void PlotLine::breakStrip()
{
    // The next strip starts afresh: its x may begin left of this one's end.
    settle();
    stripOpen = false;
    anyEmitted = false;
    anchored = false;
}

void PlotLine::addVertex (float x, float y)
{
    put (x, y);
    settle();
}

void PlotLine::put (float x, float y)
{
    if (! stripOpen)
    {
        stripStarts.push_back ((int) vertices.size() / 2);
        stripOpen = true;
    }
    if (toPixelsX == 0.0f)
    {
        write (x, y);
        return;
    }
    if (! anchored)
    {
        write (x, y);
        anchored = true;
        anchorX = x;
        anchorY = y;
        sleeve = {};
        return;
    }
    if (held)
    {
        // The held vertex may go when the line from the anchor to this one passes within the
        // tolerance of it and of every vertex left out before it.
        // Only rightwards: a curve that steps back keeps its vertices.
        const bool rightwards = heldX >= anchorX && x >= anchorX;
        const auto narrower = rightwards ? narrowed (sleeve, (heldX - anchorX) * toPixelsX, (heldY - anchorY) * toPixelsY) : sleeve;
        if (rightwards && allows (narrower, (x - anchorX) * toPixelsX, (y - anchorY) * toPixelsY))
            sleeve = narrower;
        else
            settle();
    }
    held = true;
    heldX = x;
    heldY = y;
}

void PlotLine::settle()
{
    if (! held)
        return;
    write (heldX, heldY);
    held = false;
    anchorX = heldX;
    anchorY = heldY;
    sleeve = {};
}

void PlotLine::write (float x, float y)
{
    vertices.push_back (x);
    vertices.push_back (y);
}

namespace
{
/** A number that grows with a direction's angle from -180 to 180 degrees (-2 to 2; 0 along
    +x): ordering directions without a trigonometric call. */
float pseudoAngle (float dx, float dy)
{
    const float sum = std::abs (dx) + std::abs (dy);
    if (sum == 0.0f)
        return 0.0f;
    const float t = dy / sum;
    if (dx >= 0.0f)
        return t;
    return dy >= 0.0f ? 2.0f - t : -2.0f - t;
}
}

PlotLine::Sleeve PlotLine::narrowed (Sleeve sleeve, float dx, float dy)
{
    // A vertex within the tolerance of the anchor lies on every line from it.
    const float distanceSquared = dx * dx + dy * dy;
    if (distanceSquared <= lineTolerance * lineTolerance)
        return sleeve;
    // The directions within an angle of asin (tolerance / distance) of the vertex pass close
    // enough; near the anchor the angle is held to 30 degrees (stricter). The vertices lie
    // right of the anchor, so the bounds stay within 120 degrees of +x and never wrap. The
    // bounds are the vertex's direction turned by that angle either way: (dx, dy) turned, and
    // scaled by k = max (distance, 2 x tolerance), which leaves a direction's pseudo-angle as
    // it is: sine x k is the tolerance, cosine x k the root of k squared less its square.
    const float kSquared = juce::jmax (distanceSquared, 4.0f * lineTolerance * lineTolerance);
    const float cosineK = std::sqrt (kSquared - lineTolerance * lineTolerance), sineK = lineTolerance;
    const float low = pseudoAngle (dx * cosineK + dy * sineK, dy * cosineK - dx * sineK);
    const float high = pseudoAngle (dx * cosineK - dy * sineK, dy * cosineK + dx * sineK);
    sleeve.low = sleeve.open ? low : juce::jmax (sleeve.low, low);
    sleeve.high = sleeve.open ? high : juce::jmin (sleeve.high, high);
    sleeve.open = false;
    sleeve.reachSquared = juce::jmax (sleeve.reachSquared, distanceSquared);
    return sleeve;
}

bool PlotLine::allows (const Sleeve& sleeve, float dx, float dy)
{
    if (sleeve.open)
        return true;
    const float angle = pseudoAngle (dx, dy);
    return angle >= sleeve.low && angle <= sleeve.high
        && dx * dx + dy * dy >= sleeve.reachSquared;   // as far as every left-out vertex
}

std::pair<int, int> PlotLine::drawnSpan (size_t strip, float low, float high) const
{
    const int total = (int) vertices.size() / 2;
    int first = stripStarts[strip];
    int end = strip + 1 < stripStarts.size() ? stripStarts[strip + 1] : total;
    // -1 left of low, 1 right of high, 0 between.
    const auto side = [&] (int i)
    {
        const float x = vertices[(size_t) i * 2];
        return x < low ? -1 : x > high ? 1 : 0;
    };
    while (first + 1 < end && side (first) != 0 && side (first) == side (first + 1))
        ++first;
    while (end - 2 > first && side (end - 1) != 0 && side (end - 1) == side (end - 2))
        --end;
    if (end - first == 1 && side (first) != 0)
        return { first, first };
    return { first, end };
}

int PlotLine::draw (unsigned int mode, float low, float high) const
{
    jassert (! held);   // a curve ends with flush()
    if (vertices.empty())
        return 0;
    glEnableClientState (GL_VERTEX_ARRAY);
    glVertexPointer (2, GL_FLOAT, 0, vertices.data());
    int drawn = 0;
    for (size_t s = 0; s < stripStarts.size(); ++s)
    {
        const auto [first, end] = drawnSpan (s, low, high);
        if (end > first)
            glDrawArrays (mode, first, end - first);
        drawn += end - first;
    }
    glDisableClientState (GL_VERTEX_ARRAY);
    return drawn;
}
