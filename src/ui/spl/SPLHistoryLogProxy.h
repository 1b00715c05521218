#pragma once

#include "spl/ISPLEngine.h"
#include "spl/ISPLLogger.h"
#include "ui/spl/SPLHistoryColourMap.h"
#include "ui/spl/SPLHistoryDataSource.h"
#include "ui/spl/SPLHistoryPlotComponent.h"

#include <memory>
#include <vector>

namespace SPLHistory
{
/** The shown log, read through a log parser of the engine's logger: one data source per metric
    the window shows (index 0 the front), filled with the log's rows as they arrive. A file's
    sources are read completely once; a live log's grow on the parser's thread.

    The proxy's lock guards the entry list and every source: take it (getLock) to read a
    source. Lock order: the content's lock, this lock, then a plot's locks. The parser's
    listener lock comes before this lock (rows arrive under it), so the parser is never
    stopped or released while this lock is held. */
class LogProxy : private ISPLLogger::ILogParser::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** Parser thread, with the proxy's lock released: rows joined the sources. */
        virtual void logDataAppended() {}
        /** Parser thread: the live log ended (the file is complete). */
        virtual void logClosed() {}
        /** The entry of this metric is about to become the front. */
        virtual void frontChanging (int) {}
        /** The entries were rotated (told by the caller of rotate). */
        virtual void frontRotated() {}
    };

    explicit LogProxy (ISPLEngine& engine);
    ~LogProxy() override;

    void setListener (Listener* newListener) { listener = newListener; }

    /** The live log of a logged channel; false when it has none. */
    bool openLiveLog (int deviceId, int channel);
    /** A log file (or an open log by its data side file); false when no parser accepts it. */
    bool openLogFile (const juce::String& path);
    /** Drops every source and hands the parser back. Not under the proxy's lock. */
    void closeLog();

    /** The open parser, or null. */
    ISPLLogger::ILogParser* getParser() const { return parser; }
    /** The source of a metric, made and filled on first asking; null when the log lacks it. */
    DataSource* getSourceFor (int metricId);
    /** Null out of range. */
    DataSource* getSourceAt (int index) const;
    int getNumSources() const;
    bool holdsMetric (int metricId) const;
    /** Tells frontChanging, then moves the metric's entry to the front. */
    void bringToFront (int metricId);
    /** A front entry removed while another exists makes the second the front (told first). */
    void removeMetric (int metricId);
    /** The front entry goes to the back. */
    void rotate();

    /** Earliest to latest time of all sources; both the largest int64 without any. */
    TimeRange getTimeSpan() const;
    /** Lowest to highest level of all sources; both the largest float without any. */
    LevelRange getLevelSpan() const;
    juce::String getLogFilePath() const;

    juce::CriticalSection& getLock() { return lock; }
    ColourMap& getColourMap() { return colours; }

private:
    struct Entry
    {
        int metricId = 0;
        ISPLLogger::ILogParser::ILogMetricIterator* iterator = nullptr;
        std::unique_ptr<DataSource> source;
    };

    bool adopt (ISPLLogger::ILogParser* newParser);
    /** Under the lock. */
    int indexOf (int metricId) const;
    void releaseEntry (size_t index);
    static void readRows (ISPLLogger::ILogParser::ILogMetricIterator& rows, DataSource& source);

    void rowsAdded() override;
    void parserFinished() override;

    ISPLEngine& engine;
    ISPLLogger::ILogParser* parser = nullptr;
    Listener* listener = nullptr;
    ColourMap colours;
    mutable juce::CriticalSection lock;
    std::vector<Entry> entries;
};
}
