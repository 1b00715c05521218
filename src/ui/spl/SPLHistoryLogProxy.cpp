/*
 * Opens a live or finished log through the engine's logger and keeps one source per requested
 * metric, in an order whose first entry is the front. Opening goes through adopt, which closes the
 * log held before. getSourceFor builds a source on first request from the rows present; for a live
 * log, rowsAdded later appends new rows through the kept iterator on the parser's thread. The lock
 * guards the entries, and the proxy calls its own listener outside its locked blocks.
 */
#include "ui/spl/SPLHistoryLogProxy.h"

#include <algorithm>
#include <limits>

namespace SPLHistory
{
LogProxy::LogProxy (ISPLEngine& e) : engine (e) {}

LogProxy::~LogProxy()
{
    closeLog();
}

bool LogProxy::openLiveLog (int deviceId, int channel)
{
    return adopt (engine.getLogger().getLiveParser (deviceId, channel));
}

bool LogProxy::openLogFile (const juce::String& path)
{
    return adopt (engine.getLogger().openLogParser (path));
}

bool LogProxy::adopt (ISPLLogger::ILogParser* newParser)
{
    // The old log is closed even when the new parser is null, so a failed open leaves no log open.
    closeLog();
    if (newParser == nullptr)
        return false;
    parser = newParser;
    parser->addListener (this);
    return true;
}

void LogProxy::closeLog()
{
    if (parser == nullptr)
        return;
    // The parser's thread tells its listeners under its listener lock and then takes this
    // lock: stop listening before taking it, and hand the parser back (which may wait for
    // that thread) after releasing it.
    parser->removeListener (this);
    {
        const juce::ScopedLock sl (lock);
        // Runs from the back, so that each erase leaves the remaining indices valid and moves no
        // entries.
        for (auto i = entries.size(); i-- > 0;)
            releaseEntry (i);
    }
    // The pointer is cleared only now because releaseEntry needs the parser to give the iterators
    // back.
    auto* released = parser;
    parser = nullptr;
    engine.getLogger().releaseLogParser (released);
}

void LogProxy::releaseEntry (size_t index)
{
    auto& entry = entries[index];
    // The caller holds the lock. The iterator is already null for a finished file, whose rows were
    // read in one go.
    if (entry.iterator != nullptr && parser != nullptr)
        parser->releaseMetricIterator (entry.iterator);
    entries.erase (entries.begin() + (std::ptrdiff_t) index);
}

int LogProxy::indexOf (int metricId) const
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].metricId == metricId)
            return (int) i;
    return -1;
}

void LogProxy::readRows (ISPLLogger::ILogParser::ILogMetricIterator& rows, DataSource& source)
{
    // Every row reaches the source's listeners once; a negative level (no value) only shows
    // as its marker.
    while (rows.next())
    {
        const auto time = rows.getTime();
        const float value = rows.getValue();
        if (rows.isLeqReset())
        {
            // The point goes in silently because the reset marker after it notifies for the whole
            // row.
            if (value >= 0.0f)
                source.addPoint (time, value, false);
            source.addLeqReset (time, true);
            continue;
        }
        // The marker notifies only when no point follows: an overload row at 85 dB is announced by
        // its point, one at -1 by the marker.
        if (rows.isOverload())
            source.addOverload (time, value < 0.0f);
        if (value >= 0.0f)
            source.addPoint (time, value, true);
    }
}

// Returns the source already held for the metric, or builds it; null without an open log or when
// the log lacks the metric. The entry owns the source, so the pointer holds until removeMetric or
// closeLog drops it.
DataSource* LogProxy::getSourceFor (int metricId)
{
    {
        const juce::ScopedLock sl (lock);
        if (const int index = indexOf (metricId); index >= 0)
            return entries[(size_t) index].source.get();
    }
    if (parser == nullptr)
        return nullptr;

    // The parser's names are looked up by position, not by id, so the position is searched for
    // first.
    int metricIndex = -1;
    for (int i = 0; i < parser->getNumMetrics() && metricIndex < 0; ++i)
        if (parser->getMetricId (i) == metricId)
            metricIndex = i;
    if (metricIndex < 0)
        return nullptr;

    // Held from the first read until the entry is stored. Without it, rowsAdded could run in
    // between, miss this entry and leave its new rows unread until the next call.
    const juce::ScopedLock sl (lock);
    Entry entry;
    entry.metricId = metricId;
    // Allocated on its own, so its address stays the same when the entries vector grows or is
    // reordered.
    entry.source = std::make_unique<DataSource>();
    entry.iterator = parser->createMetricIterator (metricId);
    if (entry.iterator != nullptr)
    {
        entry.source->setMetricId (metricId);
        entry.source->setInterval (parser->getInterval());
        readRows (*entry.iterator, *entry.source);
        if (! parser->isLive())
        {
            // A finished file is read completely once.
            parser->releaseMetricIterator (entry.iterator);
            entry.iterator = nullptr;
        }
    }
    entry.source->setName (parser->getMetricName (metricIndex));
    entry.source->setColour (colours.getColour (metricId));
    for (int i = 0; i < parser->getNumAlarms(); ++i)
        if (parser->getAlarmMetricId (i) == metricId)
            entry.source->addAlarmLevel ((float) parser->getAlarmLevel (i));
    // A new metric joins at the back and leaves the current front in place.
    entries.push_back (std::move (entry));
    return entries.back().source.get();
}

DataSource* LogProxy::getSourceAt (int index) const
{
    const juce::ScopedLock sl (lock);
    return juce::isPositiveAndBelow (index, (int) entries.size()) ? entries[(size_t) index].source.get() : nullptr;
}

int LogProxy::getNumSources() const
{
    const juce::ScopedLock sl (lock);
    return (int) entries.size();
}

bool LogProxy::holdsMetric (int metricId) const
{
    const juce::ScopedLock sl (lock);
    return indexOf (metricId) >= 0;
}

void LogProxy::bringToFront (int metricId)
{
    // Told before the order changes, and for any id, including one already in front or not held.
    if (listener != nullptr)
        listener->frontChanging (metricId);
    const juce::ScopedLock sl (lock);
    // Moves one entry to the front and keeps the order of the others: with index 2, A, B, C, D
    // becomes C, A, B, D. The test also leaves out -1, not found.
    if (const int index = indexOf (metricId); index > 0)
        std::rotate (entries.begin(), entries.begin() + index, entries.begin() + index + 1);
}

void LogProxy::removeMetric (int metricId)
{
    int index = -1, second = 0;
    {
        const juce::ScopedLock sl (lock);
        index = indexOf (metricId);
        if (index < 0)
            return;
        // Only removing the front entry while another follows brings a new front, so only then is
        // a metric noted for the listener.
        if (index == 0 && entries.size() > 1)
            second = entries[1].metricId;
    }
    if (second != 0 && listener != nullptr)
        listener->frontChanging (second);
    const juce::ScopedLock sl (lock);
    // The lock was released for the callback, so the first index may be out of date and is looked
    // up again.
    if ((index = indexOf (metricId)) >= 0)
        releaseEntry ((size_t) index);
}

void LogProxy::rotate()
{
    const juce::ScopedLock sl (lock);
    if (entries.size() > 1)
        std::rotate (entries.begin(), entries.begin() + 1, entries.end());
}

TimeRange LogProxy::getTimeSpan() const
{
    const juce::ScopedLock sl (lock);
    constexpr auto none = std::numeric_limits<juce::int64>::max();
    if (entries.empty())
        return { none, none };
    // Both start at the opposite extreme, so a source without points, which still reports those
    // same extremes, does not affect the result.
    auto start = none;
    auto end = std::numeric_limits<juce::int64>::min();
    for (auto& entry : entries)
    {
        start = std::min (start, entry.source->getEarliestTime());
        end = std::max (end, entry.source->getLatestTime());
    }
    // If no source has a point, end is still the smallest int64; raising it to start gives { none,
    // none }, the same answer as with no sources, rather than a reversed range.
    return { start, std::max (start, end) };
}

LevelRange LogProxy::getLevelSpan() const
{
    const juce::ScopedLock sl (lock);
    constexpr auto none = std::numeric_limits<float>::max();
    if (entries.empty())
        return { none, none };
    float minimum = none, maximum = std::numeric_limits<float>::lowest();
    for (auto& entry : entries)
    {
        minimum = std::min (minimum, entry.source->getMinValue());
        maximum = std::max (maximum, entry.source->getMaxValue());
    }
    // As in getTimeSpan, sources without any points give { none, none } and not a maximum below
    // the minimum.
    return { minimum, std::max (minimum, maximum) };
}

juce::String LogProxy::getLogFilePath() const
{
    return parser != nullptr ? parser->getFileName() : juce::String();
}

void LogProxy::rowsAdded()
{
    // Parser thread.
    if (parser == nullptr || ! parser->isLive())
        return;
    {
        const juce::ScopedLock sl (lock);
        // Each iterator goes on from where its last read stopped, so a row is added to a source
        // once.
        for (auto& entry : entries)
            if (entry.iterator != nullptr)
                readRows (*entry.iterator, *entry.source);
    }
    // Called once per batch, after the lock is released and still on the parser's thread, so a
    // listener has to pass any component work to the message thread.
    if (listener != nullptr)
        listener->logDataAppended();
}

void LogProxy::parserFinished()
{
    // Parser thread.
    if (listener != nullptr)
        listener->logClosed();
}
}
