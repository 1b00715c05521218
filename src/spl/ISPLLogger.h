#pragma once

#include "spl/ILogSettings.h"

#include <memory>

/** The program's logging interface (the level ledger): which channels are logged, the log
    settings, notes, and parsers that read logs back for the SPL history. Device ids are the
    data manager's source ids, channels device input channels. */
class ISPLLogger : public ILogSettings
{
public:
    /** Reads one SPL log: its metric columns, each walked over time by an iterator. */
    class ILogParser
    {
    public:
        /** Told on the parser's thread. */
        class Listener
        {
        public:
            virtual ~Listener() = default;
            virtual void rowsAdded() {}
            virtual void parserFinished() {}
        };

        /** One metric's rows in file order. */
        class ILogMetricIterator
        {
        public:
            virtual ~ILogMetricIterator() = default;
            /** Moves to the next row (rows added later are reached); false at the end. */
            virtual bool next() = 0;
            /** ms since 1970 of the current row; 0 without one. */
            virtual juce::int64 getTime() const = 0;
            /** 0 when the cell is not a number. */
            virtual float getValue() const = 0;
            virtual bool isOverload() const = 0;
            virtual bool isLeqReset() const = 0;
        };

        virtual ~ILogParser() = default;

        virtual int getNumMetrics() const = 0;
        /** 0 when out of range. */
        virtual int getMetricId (int index) const = 0;
        virtual juce::String getMetricName (int index) const = 0;
        /** Owned by the parser; null when the log has no such column. */
        virtual ILogMetricIterator* createMetricIterator (int metricId) = 0;
        virtual void releaseMetricIterator (ILogMetricIterator* iterator) = 0;
        virtual bool isLive() const = 0;
        /** Seconds between rows. */
        virtual int getInterval() const = 0;
        virtual int getNumAlarms() const = 0;
        virtual int getAlarmLevel (int index) const = 0;
        virtual int getAlarmMetricId (int index) const = 0;
        virtual int getDeviceId() const = 0;
        virtual int getChannelIndex() const = 0;
        virtual void addListener (Listener* listener) = 0;
        virtual void removeListener (Listener* listener) = 0;
        virtual juce::String getFileName() const = 0;
    };

    /** Told of logging changes: on the caller's thread; channelLoggingChanged with the ledger's
        device lock held. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void loggingChanged (bool on) {}
        virtual void channelLoggingChanged (int deviceId, int channel, bool on) {}
    };

    /** Walks the logged (device id, channel) pairs; holds the ledger's device lock while it lives. */
    class LoggingIterator
    {
    public:
        virtual ~LoggingIterator() = default;
        /** Moves to the next device; false past the last. */
        virtual bool nextDevice() = 0;
        virtual int getDeviceId() const = 0;
        /** Moves to the next logged channel of the current device; false when none is left. */
        virtual bool nextChannel() = 0;
        virtual int getChannel() const = 0;
    };

    virtual ~ISPLLogger() = default;
    virtual bool isLogging() const = 0;
    virtual void setLogging (bool on) = 0;
    virtual bool isChannelLogging (int deviceId, int channel) const = 0;
    virtual void setChannelLogging (int deviceId, int channel, bool on) = 0;
    /** Whether the channel was logged on a device that was not connected at the last restore. */
    virtual bool wasChannelLogging (int deviceId, int channel) const = 0;
    virtual std::unique_ptr<LoggingIterator> createLoggingIterator() = 0;
    virtual void addNote (int deviceId, int channel, juce::Time time, const juce::String& text) = 0;
    /** Each listener at most once. */
    virtual void addListener (Listener* listener) = 0;
    virtual void removeListener (Listener* listener) = 0;
    /** The live parser of the channel's open log; null when it has none. */
    virtual ILogParser* getLiveParser (int deviceId, int channel) = 0;
    /** A parser of a log file (or of an open log by its data side file); null when none. */
    virtual ILogParser* openLogParser (const juce::String& path) = 0;
    virtual void releaseLogParser (ILogParser* parser) = 0;
};
