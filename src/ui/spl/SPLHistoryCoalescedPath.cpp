#include "ui/spl/SPLHistoryCoalescedPath.h"

#include <algorithm>

using namespace juce::gl;

namespace SPLHistory
{
CoalescedPath::CoalescedPath (Delegate& pathDelegate) : delegate (pathDelegate) {}

void CoalescedPath::setShader (OpenGL::IShader* shader)
{
    for (auto* part : { &path, &spans })
        part->setShader (shader);
}

void CoalescedPath::setColour (juce::Colour colour)
{
    for (auto* part : { &path, &spans })
        part->setColour (colour);
}

void CoalescedPath::releaseBuffers()
{
    for (auto* part : { &path, &spans })
        part->releaseBuffers();
}

void CoalescedPath::openGLContextClosing()
{
    for (auto* part : { &path, &spans })
        part->openGLContextClosing();
}

void CoalescedPath::renderOpenGL()
{
    // Render thread.
    path.renderOpenGL();
    if (spans.isEmpty())
        return;
    const bool smooth = glIsEnabled (GL_LINE_SMOOTH) == GL_TRUE;
    const bool blend = glIsEnabled (GL_BLEND) == GL_TRUE;
    glDisable (GL_LINE_SMOOTH);
    if (spans.getColour().isOpaque())
        glDisable (GL_BLEND);   // the same pixels, without reading the frame back
    spans.renderOpenGL();
    if (smooth)
        glEnable (GL_LINE_SMOOTH);
    if (blend)
        glEnable (GL_BLEND);
}

void CoalescedPath::reset()
{
    path.clear();
    spans.clear();
    converted = 0;
    hasBefore = hasAfter = false;
    columns.clear();
    lastColumnStart = lastColumnSpansStart = 0;
}

void CoalescedPath::setLineWidth (float width, float pixel)
{
    if (width == lineWidth && pixel == pixelHeight)
        return;
    lineWidth = width;
    pixelHeight = pixel;
    // Only spans carry the width in their vertices; lines take theirs when drawn.
    if (std::any_of (columns.begin(), columns.end(), [] (const Column& c) { return c.isBand(); }))
        rebuild();
}

void CoalescedPath::fill (const IDataSource& source, int newNumColumns)
{
    numColumns = juce::jmax (1, newNumColumns);
    const int count = source.getNumPoints();
    for (; converted < count; ++converted)
        add (delegate.mapToPlot (source.getTime (converted), source.getValue (converted)));
}

void CoalescedPath::joinTo (const Column* previous, juce::Point<float> point)
{
    // A line column ends on its last point's vertex; after a span, or from the point left
    // of the view, the line starts anew.
    if (previous != nullptr && ! previous->isBand())
        return path.lineTo (point.x, point.y);
    if (previous != nullptr || hasBefore)
    {
        const auto from = previous != nullptr ? previous->last : before;
        path.startNewSubPath (from.x, from.y);
        return path.lineTo (point.x, point.y);
    }
    path.startNewSubPath (point.x, point.y);
}

void CoalescedPath::emitColumn (const Column* previous, const Column& column)
{
    if (! column.isBand())
    {
        joinTo (previous, column.first);
        if (column.count == 2)
            path.lineTo (column.last.x, column.last.y);
        return;
    }

    float low = column.lowest.y, high = column.highest.y;
    if (previous != nullptr && previous->isBand() && previous->index == column.index - 1)
    {
        // Adjacent spans meet: this one reaches where the previous one's points end.
        low = juce::jmin (low, previous->last.y);
        high = juce::jmax (high, previous->last.y);
    }
    else if (previous != nullptr || hasBefore)
    {
        joinTo (previous, column.first);
    }
    const float centre = ((float) column.index + 0.5f) / (float) numColumns;
    // A plain line lights the pixels whose centres lie from half a pixel below its start to
    // half a pixel below its end (the diamond-exit rule): half a pixel up, the span lights
    // those within half the width of its points, as a line of that width swept along them.
    const float lift = pixelHeight / 2.0f;
    spans.startNewSubPath (centre, low - lineWidth / 2.0f + lift);
    spans.lineTo (centre, high + lineWidth / 2.0f + lift);
}

void CoalescedPath::rebuild()
{
    path.clear();
    spans.clear();
    for (size_t i = 0; i < columns.size(); ++i)
    {
        lastColumnStart = path.getNumVertices();
        lastColumnSpansStart = spans.getNumVertices();
        emitColumn (i > 0 ? &columns[i - 1] : nullptr, columns[i]);
    }
    if (hasAfter)
        joinTo (columns.empty() ? nullptr : &columns.back(), after);
}

void CoalescedPath::add (juce::Point<float> point)
{
    if (hasAfter)
        return;   // past the view's right edge: only the first such point is drawn

    if (point.x < 0.0f && columns.empty())
    {
        // Left of the view: only the line from the last such point into the view shows.
        before = point;
        hasBefore = true;
        return;
    }

    const Column* last = columns.empty() ? nullptr : &columns.back();
    if (point.x >= 1.0f)
    {
        after = point;
        hasAfter = true;
        return joinTo (last, point);
    }

    // A point out of time order joins the last column rather than reopening an earlier one.
    const int index = juce::jlimit (0, numColumns - 1, (int) (point.x * (float) numColumns));
    if (last == nullptr || index > last->index)
    {
        lastColumnStart = path.getNumVertices();
        lastColumnSpansStart = spans.getNumVertices();
        columns.push_back ({ index, point, point, point, point, 1 });
        return emitColumn (columns.size() > 1 ? &columns[columns.size() - 2] : nullptr, columns.back());
    }

    auto& column = columns.back();
    ++column.count;
    column.last = point;
    bool changed = column.count <= 3;   // one point, then a line, then a span
    if (point.y < column.lowest.y)
    {
        column.lowest = point;
        changed = true;
    }
    else if (point.y > column.highest.y)
    {
        column.highest = point;
        changed = true;
    }
    if (! changed)
        return;   // inside the column's span: nothing changes on screen
    path.truncate (lastColumnStart);
    spans.truncate (lastColumnSpansStart);
    emitColumn (columns.size() > 1 ? &columns[columns.size() - 2] : nullptr, column);
}
}
