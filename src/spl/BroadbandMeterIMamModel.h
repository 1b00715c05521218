#pragma once

#include "app/IDataModel.h"

namespace BroadbandMeter
{
/** The maximum-average model behind the SPL meter window's display of a calibrated meter: the
    equivalent level over a venue's averaging period, compared with the venue's limit. It has
    no properties and no section of its own (its tag is "mamModel"); the window sets it from
    the SPL engine's calibrated-device settings. Message thread only. */
class IMamModel : public IDataModel
{
public:
    /** Told on the message thread every 500 ms while the model measures; empty by default. */
    class LevelListener
    {
    public:
        virtual ~LevelListener() = default;
        /** The period's equivalent level in dB, truncated to a tenth. */
        virtual void levelChanged (float levelDb) {}
        /** Whole dB of room left under the limit at the short-term (10 s) level, -6 .. 6. */
        virtual void positionChanged (int squares) {}
        virtual void warning (bool shortTermAboveLimit) {}
        virtual void violation (bool shortTermAboveLimit) {}
        virtual void normal() {}
        /** The short-term level went below the lowest level the meter measures, and back. */
        virtual void underRange() {}
        virtual void inRange() {}
        /** Weighting, period or Leq reset changed: warnings wait again while the period fills. */
        virtual void settingsChanged() {}
        /** How much of the period the average holds, 0 .. 100. */
        virtual void fillChanged (int percent) {}
    };

    /** Each listener at most once. */
    virtual void addLevelListener (LevelListener* listener) = 0;
    /** Removing the last one stops the meters and releases the device. */
    virtual void removeLevelListener (LevelListener* listener) = 0;

    /** The device manager's name of the calibrated meter; measuring restarts on it. */
    virtual void setDeviceName (const juce::String& deviceName) = 0;
    virtual juce::String getDeviceName() const = 0;
    /** The id of the data manager's source of that device; 0 when there is none. */
    virtual int getDeviceId() const = 0;
    virtual void setVenue (const juce::String& venue) = 0;
    virtual juce::String getVenue() const = 0;
    /** "A", "C", or anything else for none. */
    virtual void setWeighting (const juce::String& weightingName) = 0;
    virtual juce::String getWeighting() const = 0;
    virtual void setPeriod (int minutes) = 0;
    virtual int getPeriod() const = 0;
    virtual void setLimit (float dB) = 0;
    virtual float getLimit() const = 0;
    /** Restarts the three averages. */
    virtual void resetLeq() = 0;

    juce::String getTypeName() const override { return "mamModel"; }
    int getProperty (const juce::var&, juce::var&) override { return notHandled; }
    int setProperty (const juce::var&, const juce::var&) override { return notHandled; }
};
}
