/*
 * Holds a time series as two parallel lists, times and values, next to separate lists of overload
 * and Leq reset times. Adding a point also updates the running extremes, and the add methods tell
 * the listeners only when asked to. Lookups by time use binary search, so times must be added in
 * ascending order.
 */
#include "ui/spl/SPLHistoryDataSource.h"

#include <algorithm>

namespace SPLHistory
{
namespace
{
// An index out of range gives 0 here, whereas getTime answers -1.
juce::int64 timeAt (const std::vector<juce::int64>& list, int index)
{
    return index >= 0 && index < (int) list.size() ? list[(size_t) index] : 0;
}

bool containsTime (const std::vector<juce::int64>& sorted, juce::int64 time)
{
    return std::binary_search (sorted.begin(), sorted.end(), time);
}
}

juce::int64 DataSource::getTime (int index) const
{
    return index >= 0 && index < (int) times.size() ? times[(size_t) index] : -1;
}

float DataSource::getValue (int index) const
{
    return index >= 0 && index < (int) values.size() ? values[(size_t) index] : -1.0f;
}

// Can return one past the last index. For the times 10, 20, 30, a search for 20 gives 1, 25 gives
// 2, and 30 or later gives 3.
int DataSource::findIndex (juce::int64 time) const
{
    if (times.empty())
        return 0;
    if (times.back() <= time)
        return (int) times.size();
    // The first point not earlier than the time: an exact match when there is one.
    return (int) (std::lower_bound (times.begin(), times.end(), time) - times.begin());
}

juce::int64 DataSource::getOverloadTime (int index) const { return timeAt (overloads, index); }
bool DataSource::hasOverloadAt (juce::int64 time) const { return containsTime (overloads, time); }
juce::int64 DataSource::getLeqResetTime (int index) const { return timeAt (leqResets, index); }
bool DataSource::hasLeqResetAt (juce::int64 time) const { return containsTime (leqResets, time); }

float DataSource::getAlarmLevel (int index) const
{
    return index >= 0 && index < (int) alarmLevels.size() ? alarmLevels[(size_t) index] : 0.0f;
}

void DataSource::addPoint (juce::int64 time, float value, bool notify)
{
    latestTime = std::max (latestTime, time);
    earliestTime = std::min (earliestTime, time);
    maxValue = std::max (maxValue, value);
    minValue = std::min (minValue, value);
    times.push_back (time);
    values.push_back (value);
    if (notify)
        notifyListeners();
}

void DataSource::addOverload (juce::int64 time, bool notify)
{
    overloads.push_back (time);
    if (notify)
        notifyListeners();
}

void DataSource::addLeqReset (juce::int64 time, bool notify)
{
    leqResets.push_back (time);
    if (notify)
        notifyListeners();
}

void DataSource::clear()
{
    times.clear();
    values.clear();
    // Opposite ends of the range, so the first point added sets both the latest and the earliest
    // time.
    latestTime = std::numeric_limits<juce::int64>::min();
    earliestTime = std::numeric_limits<juce::int64>::max();
    maxValue = std::numeric_limits<float>::min();
    minValue = std::numeric_limits<float>::max();
    metricId = 0;
    name = {};
}

// Null and duplicates are ignored, so a listener added twice is told once per change.
void DataSource::addListener (Listener* listener)
{
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void DataSource::removeListener (Listener* listener)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

// Because the loop runs over the copy, a listener that another one removes during the round is
// still told, and must live until the round ends.
void DataSource::notifyListeners()
{
    // A copy: a listener may remove itself while it is told.
    const auto current = listeners;
    for (auto* listener : current)
        listener->dataSourceChanged (this);
}
}
