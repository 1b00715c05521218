#pragma once

#include "spl/ILogRowParser.h"

#include <memory>
#include <vector>

/** The current log layout: one row per line, tab-separated, named by the column row (the
    column table maps the names of every version: "SPL A Fast Max" and "dBAmax(F)" are both
    SPL A Fast; "Clips" is Overloads). Cells read as numbers with "." or "," as decimal mark. */
class LogRowParser : public ILogRowParser
{
public:
    explicit LogRowParser (int version);

    /** Names the columns from the column row. */
    void setColumns (const juce::String& columnRow);
    int getVersion() const noexcept { return version; }

    void prepareRows (LogRows& rows) const override;
    bool parseRow (const juce::String& line, LogRows& rows) override;
    int getNumColumns() const override { return (int) ids.size(); }
    juce::String getColumnName (int index) const override { return names[index]; }
    int getColumnId (int index) const override;
    ISPLLogger::ILogParser::ILogMetricIterator* createMetricIterator (int metricId, const LogRows& rows,
                                                                      const juce::CriticalSection* lock) override;
    void releaseMetricIterator (ISPLLogger::ILogParser::ILogMetricIterator* iterator) override;

private:
    int version;
    juce::StringArray names;
    std::vector<int> ids;
    std::vector<int> valueSlots;   // per column: its value column in the rows, -1 for time and marks
    int valueCount = 0;
    std::vector<std::unique_ptr<ISPLLogger::ILogParser::ILogMetricIterator>> iterators;
    std::vector<float> scratch;
};

/** The old layout: every line one value "time \t value \t metric name" (five cells allowed). */
class LogRowParserOld : public ILogRowParser
{
public:
    void prepareRows (LogRows& rows) const override;
    bool parseRow (const juce::String& line, LogRows& rows) override;
    int getNumColumns() const override { return (int) ids.size(); }
    juce::String getColumnName (int index) const override { return names[index]; }
    int getColumnId (int index) const override;
    ISPLLogger::ILogParser::ILogMetricIterator* createMetricIterator (int metricId, const LogRows& rows,
                                                                      const juce::CriticalSection* lock) override;
    void releaseMetricIterator (ISPLLogger::ILogParser::ILogMetricIterator* iterator) override;

    /** The name used for an old metric name ("dBA LEQ 15" gives "LAeq 15"); unknown names stay. */
    static juce::String translateName (const juce::String& oldName);

private:
    juce::StringArray names;
    std::vector<int> ids;
    std::vector<std::unique_ptr<ISPLLogger::ILogParser::ILogMetricIterator>> iterators;
};

/** True when the line is a valid old-format line. */
bool isOldLogLine (const juce::String& line);
