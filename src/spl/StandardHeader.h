#pragma once

#include "spl/ILevelAssessor.h"
#include "spl/ISPLAlarm.h"

#include <array>

/** The summary block of one SPL log: the maximum of every level metric over the whole log (with
    a "*" once a Leq reset cleared it), the overload count and the alarm texts and counts. A
    metric that never had a value shows "0.00". Not thread-safe: its channel logger's owner
    guards it. */
class StandardHeader
{
public:
    explicit StandardHeader (int leqMinutes = 10);
    virtual ~StandardHeader() = default;

    /** Raises the kept maxima with the levels of an interval's maximum. */
    virtual void update (const ILevelAssessor::Assessment& intervalMaximum, juce::int64 now);
    /** The block's lines (each ending in "\n"), every "T" replaced by the Leq T minutes. */
    virtual juce::String getSummary (juce::int64 now) const;
    /** Clears the maxima of the metrics in flags and marks them reset (Peak C has no flag here). */
    void resetMaxima (int metricFlags);

    void setLeqMinutes (int minutes) noexcept { leqMinutes = minutes; }
    int getLeqMinutes() const noexcept { return leqMinutes; }
    /** Number 1 or 2; other numbers change nothing. */
    void setAlarmText (int number, const juce::String& text);
    juce::String getAlarmText (int number) const;
    void countAlarm (int number);
    void countOverload() noexcept { ++overloads; }

    /** "<level> [dB ]<metric name>", the "dB " for the Peak, Fast and Slow metrics. */
    static juce::String describeAlarm (const ISPLAlarm& alarm);

protected:
    struct Kept
    {
        int metricId;
        const char* label;
        float value = 0.0f;
        bool present = false, reset = false;
    };

    int leqMinutes;

private:
    std::array<Kept, 13> kept;
    juce::String alarmTexts[2] { "n/a", "n/a" };
    int alarmCounts[2] {};
    int overloads = 0;
};
