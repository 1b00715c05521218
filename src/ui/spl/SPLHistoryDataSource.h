#pragma once

#include <juce_graphics/juce_graphics.h>

#include <limits>
#include <vector>

namespace SPLHistory
{
/** One metric's levels over time as a log holds them: points in log order (ascending time),
    overload and Leq-reset markers, and the alarm levels of the metric.

    A source has no lock: it is filled on the log parser's thread and read on the message and
    render threads, always under its owner's lock (or the plot's, while the plot converts new
    points). */
class IDataSource
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void dataSourceChanged (IDataSource* source) = 0;
    };

    virtual ~IDataSource() = default;

    virtual int getMetricId() const = 0;
    virtual void setMetricId (int id) = 0;
    virtual juce::String getName() const = 0;
    virtual void setName (const juce::String& name) = 0;
    virtual juce::Colour getColour() const = 0;
    virtual void setColour (juce::Colour colour) = 0;

    virtual int getNumPoints() const = 0;
    /** ms since 1970 (UTC); -1 out of range. */
    virtual juce::int64 getTime (int index) const = 0;
    /** dB; -1 out of range. */
    virtual float getValue (int index) const = 0;
    /** The largest time added; the smallest int64 before any. */
    virtual juce::int64 getLatestTime() const = 0;
    /** The smallest time added; the largest int64 before any. */
    virtual juce::int64 getEarliestTime() const = 0;
    /** The largest value added; the smallest positive normal float before any. */
    virtual float getMaxValue() const = 0;
    /** The smallest value added; the largest float before any. */
    virtual float getMinValue() const = 0;
    /** The log's row interval in seconds (0 when unknown). */
    virtual int getInterval() const = 0;
    virtual void setInterval (int seconds) = 0;
    /** 0 without points; the point count when the last point is not later than the time;
        otherwise the index of a point of exactly that time, else of the first later one. */
    virtual int findIndex (juce::int64 time) const = 0;

    virtual int getNumOverloads() const = 0;
    /** 0 out of range. */
    virtual juce::int64 getOverloadTime (int index) const = 0;
    virtual bool hasOverloadAt (juce::int64 time) const = 0;
    virtual int getNumLeqResets() const = 0;
    /** 0 out of range. */
    virtual juce::int64 getLeqResetTime (int index) const = 0;
    virtual bool hasLeqResetAt (juce::int64 time) const = 0;

    /** Appends a point; with notify the listeners hear of it. */
    virtual void addPoint (juce::int64 time, float value, bool notify) = 0;
    virtual void addOverload (juce::int64 time, bool notify) = 0;
    virtual void addLeqReset (juce::int64 time, bool notify) = 0;
    /** Drops the points, the extremes, the metric id and the name; markers, alarm levels,
        colour and listeners stay. */
    virtual void clear() = 0;

    virtual void addAlarmLevel (float dB) = 0;
    virtual void clearAlarmLevels() = 0;
    virtual int getNumAlarmLevels() const = 0;
    /** 0 out of range. */
    virtual float getAlarmLevel (int index) const = 0;

    /** Each listener once; told in the order added. */
    virtual void addListener (Listener* listener) = 0;
    virtual void removeListener (Listener* listener) = 0;
};

/** The points are two flat arrays (times and values): a week of one-second rows is 604,800
    points of 12 bytes, and appending a row costs no allocation of its own. */
class DataSource : public IDataSource
{
public:
    int getMetricId() const override { return metricId; }
    void setMetricId (int id) override { metricId = id; }
    juce::String getName() const override { return name; }
    void setName (const juce::String& newName) override { name = newName; }
    juce::Colour getColour() const override { return colour; }
    void setColour (juce::Colour newColour) override { colour = newColour; }

    int getNumPoints() const override { return (int) times.size(); }
    juce::int64 getTime (int index) const override;
    float getValue (int index) const override;
    juce::int64 getLatestTime() const override { return latestTime; }
    juce::int64 getEarliestTime() const override { return earliestTime; }
    float getMaxValue() const override { return maxValue; }
    float getMinValue() const override { return minValue; }
    int getInterval() const override { return interval; }
    void setInterval (int seconds) override { interval = seconds; }
    int findIndex (juce::int64 time) const override;

    int getNumOverloads() const override { return (int) overloads.size(); }
    juce::int64 getOverloadTime (int index) const override;
    bool hasOverloadAt (juce::int64 time) const override;
    int getNumLeqResets() const override { return (int) leqResets.size(); }
    juce::int64 getLeqResetTime (int index) const override;
    bool hasLeqResetAt (juce::int64 time) const override;

    void addPoint (juce::int64 time, float value, bool notify) override;
    void addOverload (juce::int64 time, bool notify) override;
    void addLeqReset (juce::int64 time, bool notify) override;
    void clear() override;

    void addAlarmLevel (float dB) override { alarmLevels.push_back (dB); }
    void clearAlarmLevels() override { alarmLevels.clear(); }
    int getNumAlarmLevels() const override { return (int) alarmLevels.size(); }
    float getAlarmLevel (int index) const override;

    void addListener (Listener* listener) override;
    void removeListener (Listener* listener) override;

    /** The arrays themselves, for readers that walk many points under the owner's lock. */
    const juce::int64* getTimes() const { return times.data(); }
    const float* getValues() const { return values.data(); }

private:
    void notifyListeners();

    int metricId = 0;
    juce::String name;
    juce::Colour colour;
    int interval = 0;
    std::vector<juce::int64> times;
    std::vector<float> values;
    juce::int64 latestTime = std::numeric_limits<juce::int64>::min();
    juce::int64 earliestTime = std::numeric_limits<juce::int64>::max();
    float maxValue = std::numeric_limits<float>::min();
    float minValue = std::numeric_limits<float>::max();
    std::vector<juce::int64> overloads, leqResets;
    std::vector<float> alarmLevels;
    std::vector<Listener*> listeners;
};
}
