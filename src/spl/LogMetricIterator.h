#pragma once

#include "spl/ISPLLogger.h"
#include "spl/LogRows.h"

/** Walks one value column of the rows of a current-format log, with the row's overload and
    Leq-reset marks; reads under the parser's lock when it has one (a live log grows). */
class LogMetricIterator : public ISPLLogger::ILogParser::ILogMetricIterator
{
public:
    LogMetricIterator (const LogRows& rows, int valueColumn, bool hasOverloads, bool hasLeqReset,
                       const juce::CriticalSection* lock);

    bool next() override;
    juce::int64 getTime() const override;
    float getValue() const override;
    bool isOverload() const override;
    bool isLeqReset() const override;

private:
    const LogRows& rows;
    const int column;
    const bool overloads, leqResets;
    const juce::CriticalSection* lock;
    int row = -1;
};

/** Walks the rows of an old-format log that belong to one metric column. */
class LogMetricIteratorOld : public ISPLLogger::ILogParser::ILogMetricIterator
{
public:
    LogMetricIteratorOld (const LogRows& rows, int columnId, const juce::CriticalSection* lock);

    bool next() override;
    juce::int64 getTime() const override;
    float getValue() const override;
    bool isOverload() const override { return false; }
    bool isLeqReset() const override { return false; }

private:
    const LogRows& rows;
    const int columnId;
    const juce::CriticalSection* lock;
    int row = -1;
};
