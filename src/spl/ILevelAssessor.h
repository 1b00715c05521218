#pragma once

#include "spl/ISPLMetric.h"
#include "spl/SPLWeighting.h"

#include <memory>

/** Turns the live input of assessed (device id, channel) pairs into one Assessment per channel
    and input block, and hands each to its Listener. Device ids are the data manager's source
    ids; channels are device input channels. The SPL engine is its only client. */
class ILevelAssessor
{
public:
    /** The levels of one channel for one input block. Levels are in dB, calibrated (the
        channel's calibration offset added) except peak, which is dB full scale; noSPLValue
        stands for "no value". */
    class Assessment
    {
    public:
        Assessment() = default;
        Assessment (const Assessment&) = default;
        Assessment& operator= (const Assessment&) = default;
        virtual ~Assessment() = default;

        /** Clip false, every level noSPLValue, fills and time 0. */
        virtual void reset();
        /** ORs the other's clip flag and keeps, level by level, the larger value; fills and
            time stay. */
        virtual void mergeMaximum (const Assessment& other);
        /** Clip, levels, fills and time of the other. */
        virtual void copyFrom (const Assessment& other);
        virtual std::unique_ptr<Assessment> clone() const;

        /** The level of that metric id (a table id of ISPLMetric); noSPLValue for another id. */
        float getLevel (int metricId) const;
        /** Sets the level of that metric id; nothing for another id. */
        void setLevel (int metricId, float dB);

        bool clipped = false;   // three consecutive full-scale samples of one sign
        float peak = noSPLValue;     // dB full scale of the largest sample magnitude
        float instant = noSPLValue;  // the block's unweighted mean square
        float fastZ = noSPLValue, slowZ = noSPLValue, fastC = noSPLValue, slowC = noSPLValue,
              fastA = noSPLValue, slowA = noSPLValue;
        float leq1Z = noSPLValue, leq1C = noSPLValue, leq1A = noSPLValue,
              leqTZ = noSPLValue, leqTC = noSPLValue, leqTA = noSPLValue;
        float peakC = noSPLValue;
        int reserved = 0;
        int leq1Fill = 0;   // percent of the one-minute windows filled
        int leqTFill = 0;   // percent of the Leq T windows filled
        juce::int64 time = 0;   // ms since 1970 when the block was assessed; 0 = none

    protected:
        /** The fifteen levels in a fixed order, for loops. */
        static constexpr int numLevels = 15;
        float* levelAt (int index);
        const float* levelAt (int index) const;
    };

    /** The record of a calibrated meter (a 10EaZy): its own 10-second Leq and its long Leq in
        the device's selected weighting. */
    class CalibratedAssessment : public Assessment
    {
    public:
        void reset() override;
        void mergeMaximum (const Assessment& other) override;
        void copyFrom (const Assessment& other) override;
        std::unique_ptr<Assessment> clone() const override;

        float leq10s = noSPLValue;
        float leqLong = noSPLValue;
    };

    /** Receives the assessments. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** On a channel assessor thread, with a record that is reused at once: copy what you
            keep. Never call back into the assessor from here. */
        virtual void assessed (int deviceId, int channel, const Assessment& assessment) = 0;
        /** On the caller's thread, after resetChannel. */
        virtual void channelReset (int deviceId, int channel) = 0;
    };

    virtual ~ILevelAssessor() = default;

    virtual void setListener (Listener* listener) = 0;
    virtual void startAssessing (int deviceId, int channel) = 0;
    virtual void stopAssessing (int deviceId, int channel) = 0;
    /** Stops every channel of the device. */
    virtual void removeDevice (int deviceId) = 0;
    /** Minutes of the Leq T windows; 0 and the current value are ignored. */
    virtual void setUserLeqTime (int minutes) = 0;
    virtual int getUserLeqTime() const = 0;
    /** Clears the channel's Leq windows, then tells the listener channelReset (also when the
        channel is not assessed). */
    virtual void resetChannel (int deviceId, int channel) = 0;
    virtual void setCalibratedWeighting (const SPLWeighting& weighting) = 0;
    virtual void setCalibratedLeqTime (int minutes) = 0;

    virtual juce::String getXmlTag() const = 0;
    virtual std::unique_ptr<juce::XmlElement> createXml() const = 0;
    /** Back to the defaults (every device assessor deleted), then the element's values. */
    virtual void restoreFromXml (const juce::XmlElement* element) = 0;
};
