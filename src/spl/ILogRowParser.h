#pragma once

#include "spl/ISPLLogger.h"
#include "spl/LogRows.h"

#include <memory>

/** Turns the lines of one SPL log layout into rows, names its columns and makes the metric
    iterators over the rows. Column ids: the SPLMetricId flags for metric columns, the ids below
    for the others, and unknownColumn, unknownColumn + 1 ... for names no rule knows. */
class ILogRowParser
{
public:
    enum ColumnId : int
    {
        timeColumn = (int) 0x80000001,
        calibratedColumn = (int) 0x80000002,   // "10EaZy L?eq *"
        leq1DifferenceColumn = (int) 0x80000003,
        leqTDifferenceColumn = (int) 0x80000004,
        fsPeakColumn = (int) 0x80000005,
        overloadsColumn = (int) 0x80000006,
        alarm1Column = (int) 0x80000007,
        alarm2Column = (int) 0x80000008,
        leqResetColumn = (int) 0x80000009,
        unknownColumn = (int) 0x8000000A
    };

    /** Ids of columns that are not offered as metrics. */
    static bool isSpecialColumn (int id) noexcept { return id >= timeColumn && id <= leqResetColumn; }

    virtual ~ILogRowParser() = default;

    /** Lays the rows out for this layout (before any row is parsed). */
    virtual void prepareRows (LogRows& rows) const = 0;
    /** Parses one line into a new row; false (nothing added) for a line of another shape. */
    virtual bool parseRow (const juce::String& line, LogRows& rows) = 0;
    virtual int getNumColumns() const = 0;
    virtual juce::String getColumnName (int index) const = 0;
    /** 0 when out of range. */
    virtual int getColumnId (int index) const = 0;
    /** An iterator over the rows for that metric, owned by this parser; null when none. The
        lock, when given, guards the rows while the iterator reads them. */
    virtual ISPLLogger::ILogParser::ILogMetricIterator* createMetricIterator (int metricId, const LogRows& rows,
                                                                              const juce::CriticalSection* lock) = 0;
    virtual void releaseMetricIterator (ISPLLogger::ILogParser::ILogMetricIterator* iterator) = 0;
};

/** The parser for a log of that version and column row: -1 the old one-value-per-line format;
    1 and 2 (or a "Clips" column row of version 0) only in their shapes of 20 to 22 columns;
    any other version a LogRowParser by column names. Null for a shape no rule reads. */
std::unique_ptr<ILogRowParser> createLogRowParser (int version, const juce::String& columnRow);

/** Splits a log line at tabs (a tab inside double or single quotes does not split), after
    dropping a trailing "\r\n" or "\r"; an empty line gives one empty cell. */
juce::StringArray splitLogCells (const juce::String& line);
