#pragma once

#include "spl/ILogInterpreter.h"
#include "spl/ILogRowParser.h"

#include <deque>
#include <memory>
#include <vector>

/** Reads an SPL log into compact rows (LogRows) and offers its metric columns.

    A finished file is read completely by openFile. A live parser (openLive) starts from the
    column row and the rows written so far and then parses each row the logger hands over on its
    own thread ("SPL log reader"), telling its listeners rowsAdded; setLive (false) ends the
    thread (parserFinished).

    Threads: addRow on the logger's thread, parsing on the parser's thread, iterators and the
    metric list on the reader's threads. The lock guards the pending lines and the rows;
    listeners are called without it. */
class LogInterpreter : public ILogInterpreter,
                       private juce::Thread
{
public:
    /** The parser of a finished log; null when the file is missing or has no rows. */
    static std::unique_ptr<LogInterpreter> openFile (const juce::String& path);
    /** A live parser from the column row (lines[0], as written) and the rows so far; null when
        rows were given and none could be read. */
    static std::unique_ptr<LogInterpreter> openLive (const juce::StringArray& lines);

    ~LogInterpreter() override;

    int getNumMetrics() const override;
    int getMetricId (int index) const override;
    juce::String getMetricName (int index) const override;
    ILogMetricIterator* createMetricIterator (int metricId) override;
    void releaseMetricIterator (ILogMetricIterator* iterator) override;
    bool isLive() const override { return live.load(); }
    int getInterval() const override { return interval.load(); }
    int getNumAlarms() const override { return (int) alarms.size(); }
    int getAlarmLevel (int index) const override;
    int getAlarmMetricId (int index) const override;
    int getDeviceId() const override { return deviceId.load(); }
    int getChannelIndex() const override { return channelIndex.load(); }
    void addListener (ISPLLogger::ILogParser::Listener* listener) override;
    void removeListener (ISPLLogger::ILogParser::Listener* listener) override;
    juce::String getFileName() const override;

    void setDeviceId (int id) override { deviceId = id; }
    void setChannelIndex (int channel) override { channelIndex = channel; }
    void setInterval (int seconds) override { interval = seconds; }
    void setLive (bool isLive) override;
    void addRow (const juce::String& line) override;
    void setFileName (const juce::String& name) override;
    void addAlarmDefinition (const juce::String& line) override;

    /** The number of rows read so far. */
    int getNumRows() const;

private:
    LogInterpreter (const juce::String& fileName, bool live);

    void run() override;
    void setRowParser (std::unique_ptr<ILogRowParser> parser);
    void estimateInterval();

    mutable juce::CriticalSection lock;
    juce::String fileName;
    std::atomic<bool> live;
    std::atomic<int> interval { 0 }, deviceId { 0 }, channelIndex { -1 };
    std::unique_ptr<ILogRowParser> rowParser;
    LogRows rows;
    std::deque<juce::String> pending;
    juce::CriticalSection listenerLock;
    juce::Array<ISPLLogger::ILogParser::Listener*> listeners;
    std::vector<std::pair<int, int>> alarms;   // metric id, level
};
