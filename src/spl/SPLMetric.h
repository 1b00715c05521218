/*
 * Holds one metric's id and readings as plain data. Each optional reading has a flag that its
 * setter raises and nothing lowers, so a reader asks the "has" method first: an unset reading
 * returns 0, which is also a possible level. Subclasses can move the id, and the readings and
 * flags then stay as they were.
 */
#pragma once

#include "spl/ISPLMetric.h"

/** The plain metric record: an id, the Leq minutes its name uses, and the optional values. */
class SPLMetric : public ISPLMetric
{
public:
    SPLMetric (int metricId, int leqMinutes) : id (metricId), minutes (leqMinutes) {}

    int getId() const override { return id; }
    juce::String getName() const override;
    bool isLeq() const override;

    void setValue (float dB) override { value = dB; valuePresent = true; }
    bool hasValue() const override { return valuePresent; }
    float getValue() const override { return value; }

    void setMaximum (float dB) override { maximum = dB; maximumPresent = true; }
    bool hasMaximum() const override { return maximumPresent; }
    float getMaximum() const override { return maximum; }

    bool hasFill() const override { return fillPresent; }
    void setFill (int percent) override { fill = percent; fillPresent = true; }
    /* Full needs a value and exactly 100 percent; the fill alone isn't enough. */
    bool isBufferFull() const override { return valuePresent && fill == 100; }
    int getFill() const override { return fill; }

    int getLeqMinutes() const override;

    bool hasClipTime() const override { return clipTimePresent; }
    juce::int64 getClipTime() const override { return clipTime; }
    void setClipTime (juce::int64 ms) override { clipTime = ms; clipTimePresent = true; }

    bool hasInstant() const override { return instantPresent; }
    float getInstant() const override { return instant; }
    void setInstant (float dB) override { instant = dB; instantPresent = true; }

protected:
    /** Iterators move the record along the ids. */
    void setId (int metricId) { id = metricId; }

private:
    int id;
    /* Fixed at construction and used for the Leq T metrics only; the Leq 1 metrics answer 1. */
    int minutes;
    float value = 0.0f, maximum = 0.0f, instant = 0.0f;
    int fill = 0;
    juce::int64 clipTime = 0;
    bool valuePresent = false, maximumPresent = false, fillPresent = false;
    bool clipTimePresent = false, instantPresent = false;
};
