#include "spl/ui/SPLHistoryCoalescedPath.h"

namespace SPLHistory
{
CoalescedPath::CoalescedPath (Delegate& pathDelegate) : delegate (pathDelegate) {}

void CoalescedPath::reset()
{
    path.clear();
    converted = 0;
    hasAfter = false;
    columns.clear();
    lastColumnStart = 0;
}

void CoalescedPath::fill (const IDataSource& source, int numColumns)
{
    const int count = source.getNumPoints();
    for (; converted < count; ++converted)
        add (delegate.mapToPlot (source.getTime (converted), source.getValue (converted)), juce::jmax (1, numColumns));
}

void CoalescedPath::emit (juce::Point<float> point)
{
    if (path.getNumVertices() == 0)
        path.startNewSubPath (point.x, point.y);
    else
        path.lineTo (point.x, point.y);
}

void CoalescedPath::emitLastColumn()
{
    path.truncate (lastColumnStart);
    const auto& column = columns.back();
    if (column.count == 1)
        return emit (column.lowest);
    emit (column.lowestFirst ? column.lowest : column.highest);
    emit (column.lowestFirst ? column.highest : column.lowest);
}

void CoalescedPath::add (juce::Point<float> point, int numColumns)
{
    if (hasAfter)
        return;   // past the view's right edge: only the first such point is drawn

    if (point.x < 0.0f && columns.empty())
    {
        // Left of the view: only the line from the last such point into the view shows.
        path.truncate (0);
        path.startNewSubPath (point.x, point.y);
        return;
    }

    if (point.x >= 1.0f)
    {
        hasAfter = true;
        return emit (point);
    }

    // A point out of time order joins the last column rather than reopening an earlier one.
    const int index = juce::jlimit (0, numColumns - 1, (int) (point.x * (float) numColumns));
    if (columns.empty() || index > columns.back().index)
    {
        lastColumnStart = path.getNumVertices();
        columns.push_back ({ index, point, point, true, 1 });
        return emit (point);
    }

    auto& column = columns.back();
    if (column.count == 1)
    {
        // Two points: both are drawn, in their order.
        column.lowestFirst = point.y >= column.lowest.y;
        (column.lowestFirst ? column.highest : column.lowest) = point;
    }
    else if (point.y < column.lowest.y)
    {
        column.lowest = point;
        column.lowestFirst = false;
    }
    else if (point.y > column.highest.y)
    {
        column.highest = point;
        column.lowestFirst = true;
    }
    else
    {
        ++column.count;
        return;   // inside the column's span: nothing changes on screen
    }
    ++column.count;
    emitLastColumn();
}
}
