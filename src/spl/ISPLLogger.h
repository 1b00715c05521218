#pragma once

#include <juce_core/juce_core.h>

/** The program's logging interface (the level ledger): which channels are logged, the log
    settings, notes, and parsers that read logs back for the SPL history. Device ids are the
    data manager's source ids, channels device input channels. */
class ISPLLogger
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
};
