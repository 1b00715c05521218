/*
 * Cursors over the rows of a log: one follows a value column through all rows, the other stops
 * only at rows with a given column id. Both start before the first row, so next has to be called
 * before the getters give anything but 0 or false. Each call takes the lock for itself, and the
 * position is kept as an index, which stays right while a live log grows.
 */
#include "spl/LogMetricIterator.h"

namespace
{
/** Holds the lock when there is one. */
struct MaybeLocked
{
    explicit MaybeLocked (const juce::CriticalSection* l) : lock (l) { if (lock != nullptr) lock->enter(); }
    ~MaybeLocked() { if (lock != nullptr) lock->exit(); }
    const juce::CriticalSection* lock;
};
}

LogMetricIterator::LogMetricIterator (const LogRows& r, int valueColumn, bool hasOverloads, bool hasLeqReset,
                                      const juce::CriticalSection* l)
    : rows (r), column (valueColumn), overloads (hasOverloads), leqResets (hasLeqReset), lock (l)
{
}

bool LogMetricIterator::next()
{
    const MaybeLocked held (lock);
    if (row + 1 >= rows.size())
        return false;
    ++row;
    return true;
}

juce::int64 LogMetricIterator::getTime() const
{
    const MaybeLocked held (lock);
    return row >= 0 ? rows.getTime (row) : 0;
}

float LogMetricIterator::getValue() const
{
    const MaybeLocked held (lock);
    return row >= 0 ? rows.getValue (row, column) : 0.0f;
}

bool LogMetricIterator::isOverload() const
{
    const MaybeLocked held (lock);
    return overloads && row >= 0 && rows.hasMark (row, LogRows::overload);
}

bool LogMetricIterator::isLeqReset() const
{
    const MaybeLocked held (lock);
    return leqResets && row >= 0 && rows.hasMark (row, LogRows::leqReset);
}

LogMetricIteratorOld::LogMetricIteratorOld (const LogRows& r, int id, const juce::CriticalSection* l)
    : rows (r), columnId (id), lock (l)
{
}

// On failure the row stays where it was, so a later call can find rows added since. With rows of
// column ids 5, 6, 5 and columnId 5, the calls stop at rows 0 and 2, then return false.
bool LogMetricIteratorOld::next()
{
    const MaybeLocked held (lock);
    for (int candidate = row + 1; candidate < rows.size(); ++candidate)
        if (rows.getColumnId (candidate) == columnId)
        {
            row = candidate;
            return true;
        }
    return false;
}

juce::int64 LogMetricIteratorOld::getTime() const
{
    const MaybeLocked held (lock);
    return row >= 0 ? rows.getTime (row) : 0;
}

float LogMetricIteratorOld::getValue() const
{
    const MaybeLocked held (lock);
    return row >= 0 ? rows.getValue (row, 0) : 0.0f;
}
