#pragma once

#include "spl/ILevelAssessor.h"
#include "spl/ISPLAlarm.h"
#include "spl/ISPLLogger.h"

/** The hub between measuring and using levels: files every assessment into the level store of
    its device, keeps which (device id, channel) pairs are logged and which are metered, and is
    the program's logging interface. Every operation is for the message thread except the
    assessor's calls (assessed on the assessor threads). */
class ILevelLedger : public ISPLLogger,
                     public ILevelAssessor::Listener
{
public:
    /** Told on the level monitor's notification thread. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void clipOccurred (int deviceId, int channel) {}
        virtual void alarmTriggered (ISPLAlarm* alarm) {}
    };

    /** Counts meters: on adds one, off takes one away. */
    virtual void setChannelMetered (int deviceId, int channel, bool on) = 0;
    virtual bool isChannelMetered (int deviceId, int channel) const = 0;
    virtual int getMeterCount (int deviceId, int channel) const = 0;
    /** The device's open logs end with "Device Removed". */
    virtual void deviceRemoved (int deviceId) = 0;
    /** False when the channel has no data or no assessment yet. */
    virtual bool getValue (int deviceId, int channel, ISPLMetric& metric) const = 0;
    /** Clears the held maxima of the metric flags (nothing for 0) and marks a Leq reset in the log. */
    virtual void resetMaxima (int deviceId, int channel, int metricFlags) = 0;
    virtual void setCalibratedLimit (float dB) = 0;
    virtual void setCalibratedWeighting (const SPLWeighting& weighting) = 0;
    virtual void setCalibratedLeqTime (int minutes) = 0;
    /** Null for an index outside the monitor's alarms. */
    virtual ISPLAlarm* getAlarm (int index) const = 0;
    virtual void setListener (Listener* listener) = 0;
    virtual void setLeqTime (int minutes) = 0;
    virtual std::unique_ptr<juce::XmlElement> createXml() const = 0;
    virtual void restoreFromXml (const juce::XmlElement* element) = 0;
    virtual juce::String getXmlTag() const = 0;
};
