/*
 * Turns a log into rows, choosing from its header the row parser that then handles the lines. A
 * finished file is read to its end before openFile returns and its thread is never started; a live
 * log begins with the lines given and then goes through a queue that addRow fills and run empties.
 * The row parser must be set before the first line is parsed, because setRowParser also gives the
 * rows their width. One lock covers the queue and the rows, another the listener list, and run
 * never holds both at once.
 */
#include "spl/LogInterpreter.h"

#include "spl/ISPLMetric.h"
#include "spl/LogRowParser.h"
#include "spl/LogTimes.h"

LogInterpreter::LogInterpreter (const juce::String& name, bool isLive)
    : juce::Thread ("SPL log reader"), fileName (name), live (isLive)
{
}

// The thread uses the rows, the queue and the listeners, so it must end before they are destroyed;
// notify wakes it from the endless wait in run.
LogInterpreter::~LogInterpreter()
{
    signalThreadShouldExit();
    notify();
    waitForThreadToExit (-1);
}

void LogInterpreter::setRowParser (std::unique_ptr<ILogRowParser> parser)
{
    rowParser = std::move (parser);
    if (rowParser != nullptr)
        rowParser->prepareRows (rows);
}

std::unique_ptr<LogInterpreter> LogInterpreter::openFile (const juce::String& path)
{
    // Read line by line: a week of rows is never held as text.
    juce::FileInputStream file ((juce::File (path)));
    if (! file.openedOk() || file.isExhausted())
        return nullptr;
    juce::BufferedInputStream in (file, 1 << 16);
    std::unique_ptr<LogInterpreter> parser (new LogInterpreter (path, false));

    auto line = in.readNextLine();
    // A first line that already reads as an old-format row means there is no header, so it is
    // parsed as data too.
    if (isOldLogLine (line))
    {
        parser->setRowParser (createLogRowParser (-1, {}));
        parser->rowParser->parseRow (line, parser->rows);
    }
    else
    {
        int version = 0;
        // A version that isn't found stays 0, and createLogRowParser then looks at the column
        // names instead.
        for (; ! line.startsWith ("Time") && ! in.isExhausted(); line = in.readNextLine())
        {
            if (line.startsWith ("Log File Version:"))
            {
                const auto cells = splitLogCells (line);
                if (cells.size() == 2)
                    version = cells[1].getIntValue();
            }
            else if (line.startsWith ("Alarm"))
            {
                parser->addAlarmDefinition (line);
            }
        }
        // This table also starts with "Time", so without the skip its heading would be taken for
        // the column row.
        if (line.startsWith ("Time\tNote"))
            for (line = in.readNextLine(); ! line.startsWith ("Time") && ! in.isExhausted();)
                line = in.readNextLine();
        if (! line.startsWith ("Time"))
            return nullptr;
        parser->setRowParser (createLogRowParser (version, line));
    }
    if (parser->rowParser == nullptr)
        return nullptr;
    while (! in.isExhausted())
    {
        line = in.readNextLine();
        if (line.isNotEmpty())
            parser->rowParser->parseRow (line, parser->rows);
    }
    if (parser->rows.size() == 0)
        return nullptr;
    parser->rows.shrinkToFit();
    parser->estimateInterval();
    return parser;
}

std::unique_ptr<LogInterpreter> LogInterpreter::openLive (const juce::StringArray& lines)
{
    if (lines.isEmpty())
        return nullptr;
    std::unique_ptr<LogInterpreter> parser (new LogInterpreter ({}, true));
    parser->setRowParser (createLogRowParser (4, lines[0]));
    if (parser->rowParser == nullptr)
        return nullptr;
    for (int i = 1; i < lines.size(); ++i)
        if (lines[i].isNotEmpty())
            parser->rowParser->parseRow (lines[i], parser->rows);
    // Only a column row is a valid start with no rows yet; further lines that yield no row give
    // null.
    if (parser->rows.size() == 0 && lines.size() > 1)
        return nullptr;
    parser->startThread();
    return parser;
}

void LogInterpreter::estimateInterval()
{
    // Rows of one second, overload rows and Leq-reset rows were written out of turn: left out.
    juce::int64 sum = 0, count = 0, previous = 0;
    bool hasPrevious = false;
    for (int i = 0; i < rows.size(); ++i)
    {
        const auto time = rows.getTime (i);
        // A row is compared with the one right before it, even if that one was itself left out.
        // Times at 0, 5000, 5000 and 10000 ms skip the third row, leave gaps of 5 and 5, and give
        // an interval of 5 seconds.
        if ((i > 0 && time == rows.getTime (i - 1)) || rows.hasMark (i, LogRows::overload) || rows.hasMark (i, LogRows::leqReset))
            continue;
        if (hasPrevious)
        {
            sum += (time - previous) / 1000;
            ++count;
        }
        previous = time;
        hasPrevious = true;
    }
    // A zero sum, as with a single row, leaves the interval as it was and also avoids dividing by
    // a zero count. Fractions are cut off: gaps of 5 and 6 give 5.
    if (sum != 0)
        interval = (int) ((double) sum / (double) count);
}

int LogInterpreter::getNumRows() const
{
    const juce::ScopedLock sl (lock);
    return rows.size();
}

int LogInterpreter::getNumMetrics() const
{
    if (rowParser == nullptr)
        return 0;
    int count = 0;
    for (int i = 0; i < rowParser->getNumColumns(); ++i)
        count += ILogRowParser::isSpecialColumn (rowParser->getColumnId (i)) ? 0 : 1;
    return count;
}

int LogInterpreter::getMetricId (int index) const
{
    // The && counts index down at metric columns only, so special columns don't use up an index.
    // getMetricName counts the same way; the two must stay in step for an index to mean one
    // column.
    for (int i = 0; rowParser != nullptr && i < rowParser->getNumColumns(); ++i)
        if (! ILogRowParser::isSpecialColumn (rowParser->getColumnId (i)) && index-- == 0)
            return rowParser->getColumnId (i);
    return 0;
}

juce::String LogInterpreter::getMetricName (int index) const
{
    for (int i = 0; rowParser != nullptr && i < rowParser->getNumColumns(); ++i)
        if (! ILogRowParser::isSpecialColumn (rowParser->getColumnId (i)) && index-- == 0)
            return rowParser->getColumnName (i);
    return {};
}

ISPLLogger::ILogParser::ILogMetricIterator* LogInterpreter::createMetricIterator (int metricId)
{
    // The row parser keeps ownership until releaseMetricIterator. The iterator gets the address of
    // this lock because run may append rows while it reads.
    const juce::ScopedLock sl (lock);
    return rowParser != nullptr ? rowParser->createMetricIterator (metricId, rows, &lock) : nullptr;
}

void LogInterpreter::releaseMetricIterator (ILogMetricIterator* iterator)
{
    const juce::ScopedLock sl (lock);
    if (rowParser != nullptr)
        rowParser->releaseMetricIterator (iterator);
}

int LogInterpreter::getAlarmLevel (int index) const
{
    return juce::isPositiveAndBelow (index, (int) alarms.size()) ? alarms[(size_t) index].second : 0;
}

int LogInterpreter::getAlarmMetricId (int index) const
{
    return juce::isPositiveAndBelow (index, (int) alarms.size()) ? alarms[(size_t) index].first : 0;
}

void LogInterpreter::addListener (ISPLLogger::ILogParser::Listener* listener)
{
    const juce::ScopedLock sl (listenerLock);
    listeners.addIfNotAlreadyThere (listener);
}

void LogInterpreter::removeListener (ISPLLogger::ILogParser::Listener* listener)
{
    const juce::ScopedLock sl (listenerLock);
    listeners.removeAllInstancesOf (listener);
}

juce::String LogInterpreter::getFileName() const
{
    const juce::ScopedLock sl (lock);
    return fileName;
}

void LogInterpreter::setFileName (const juce::String& name)
{
    const juce::ScopedLock sl (lock);
    fileName = name;
}

void LogInterpreter::setLive (bool isLive)
{
    live = isLive;
    if (! isLive)
    {
        signalThreadShouldExit();
        notify();
    }
}

void LogInterpreter::addRow (const juce::String& line)
{
    if (! isThreadRunning())
        return;
    {
        const juce::ScopedLock sl (lock);
        pending.push_back (line);
    }
    notify();
}

// With the cells "Alarm 1" and "95 dB LAeq 10" the level is 95, and cutting up to the first space
// and then "dB " leaves the metric name "LAeq 10". Lines with another cell count, no level or an
// unknown metric are ignored, so alarm indexes count accepted lines only.
void LogInterpreter::addAlarmDefinition (const juce::String& line)
{
    const auto cells = splitLogCells (line);
    if (cells.size() != 2)
        return;
    const auto text = cells[1].trimStart();
    const int level = text.getIntValue();
    if (level == 0)
        return;
    auto metric = text.fromFirstOccurrenceOf (" ", false, false);
    if (metric.startsWith ("dB "))
        metric = metric.substring (3);
    const int metricId = getSPLMetricIdFromName (metric);
    if (metricId != 0)
        alarms.push_back ({ metricId, level });
}

void LogInterpreter::run()
{
    while (! threadShouldExit())
    {
        bool added = false;
        {
            const juce::ScopedLock sl (lock);
            const int before = rows.size();
            for (; ! pending.empty(); pending.pop_front())
                if (pending.front().isNotEmpty() && rowParser != nullptr)
                    rowParser->parseRow (pending.front(), rows);
            // Rejected lines add no row, so listeners hear only of real growth, once for a whole
            // batch.
            added = rows.size() > before;
        }
        if (added)
        {
            const juce::ScopedLock sl (listenerLock);
            for (auto* listener : listeners)
                listener->rowsAdded();
        }
        if (! threadShouldExit())
            wait (-1);
    }
    const juce::ScopedLock sl (listenerLock);
    for (auto* listener : listeners)
        listener->parserFinished();
}
