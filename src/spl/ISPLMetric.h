#pragma once

#include <juce_core/juce_core.h>

/** The SPL metrics, each named by one bit so that sets of them are bit masks. The Leq family
    (256 .. 8192) is the mask leqMetrics. */
namespace SPLMetricId
{
enum : int
{
    none = 0,
    fsPeak = 1,        // sample peak in dB full scale, no calibration offset
    peakC = 2,
    splFast = 4,
    splAFast = 8,
    splCFast = 16,
    splSlow = 32,
    splASlow = 64,
    splCSlow = 128,
    leq1 = 256,
    laeq1 = 512,
    lceq1 = 1024,
    leqT = 2048,       // over the user's Leq time
    laeqT = 4096,
    lceqT = 8192,
    last = lceqT,
    leqMetrics = 0x3f00
};
}

/** The level that stands for "no value" in assessments and metric records. */
constexpr float noSPLValue = -999.9f;

/** The display name of a metric id ("SPL A Fast", "LAeq T"); "Unknown" for any other id. */
juce::String getSPLMetricName (int metricId);

/** The metric whose name the text is or begins with ("SPL A Fast Max" gives 8, "LAeq 15"
    gives 4096); 0 when none. A name without "T" is a prefix only when no digit follows it, so
    that "LAeq 10" is the Leq T metric and not "LAeq 1"; a name with "T" matches by its part
    before the "T" ("LAeq "). */
int getSPLMetricIdFromName (const juce::String& text);

/** One metric's values for one channel as a display asks for them: the engine makes the
    record (which fixes the Leq minutes its name uses) and the level store fills it. Every
    value has a presence flag that its setter sets. */
class ISPLMetric
{
public:
    /** Walks the metric ids 1, 2, 4 .. 8192. */
    class IIterator
    {
    public:
        virtual ~IIterator() = default;
        /** Moves to the next id; false once past the last. */
        virtual bool next() = 0;
        virtual int getId() const = 0;
        virtual juce::String getName() const = 0;
    };

    virtual ~ISPLMetric() = default;

    virtual int getId() const = 0;
    /** The metric's name with every "T" replaced by the record's Leq minutes ("LAeq 15"). */
    virtual juce::String getName() const = 0;
    /** Ids 256 .. 8192. */
    virtual bool isLeq() const = 0;

    virtual void setValue (float dB) = 0;
    virtual bool hasValue() const = 0;
    virtual float getValue() const = 0;

    virtual void setMaximum (float dB) = 0;
    virtual bool hasMaximum() const = 0;
    virtual float getMaximum() const = 0;

    /** How full the Leq window is, in percent. */
    virtual bool hasFill() const = 0;
    virtual void setFill (int percent) = 0;
    /** A value is present and the fill is exactly 100. */
    virtual bool isBufferFull() const = 0;
    virtual int getFill() const = 0;

    /** 1 for the one-minute Leqs, the record's Leq minutes for the Leq T family, else 0. */
    virtual int getLeqMinutes() const = 0;

    /** Time (ms since 1970) of the channel's newest clip; 0 for none. */
    virtual bool hasClipTime() const = 0;
    virtual juce::int64 getClipTime() const = 0;
    virtual void setClipTime (juce::int64 ms) = 0;

    /** The unweighted level of the newest block alone. */
    virtual bool hasInstant() const = 0;
    virtual float getInstant() const = 0;
    virtual void setInstant (float dB) = 0;
};
