#pragma once

#include "spl/ISPLAlarm.h"
#include "spl/ISPLLogger.h"
#include "spl/ISPLMetric.h"
#include "spl/SPLWeighting.h"

#include <memory>

/** The front of the broadband level side: decides which (device id, channel) pairs are
    assessed (while a meter shows them, or while they are logged and logging is on), gives out
    metric records and their values, relays clip, alarm and reset events, and keeps the settings
    of a calibrated meter ("splEngine"). Every operation is for the message thread. */
class ISPLEngine
{
public:
    /** Empty by default. clipOccurred, alarmTriggered and the leqReset after a clip come on the
        level monitor's thread; the others on the message thread. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void leqTimeChanged() {}
        virtual void maximumReset (int deviceId, int channel, int metricId) {}
        virtual void clipOccurred (int deviceId, int channel) {}
        virtual void alarmTriggered (ISPLAlarm* alarm) {}
        virtual void leqReset (int deviceId, int channel) {}
    };

    virtual ~ISPLEngine() = default;
    /** Each listener at most once. */
    virtual void addListener (Listener* listener) = 0;
    /** Returns once no call to the listener is in progress on another thread. */
    virtual void removeListener (Listener* listener) = 0;
    /** Once per channel a meter display shows. */
    virtual void startMetering (int deviceId, int channel) = 0;
    virtual void stopMetering (int deviceId, int channel) = 0;
    virtual void setUserLeqTime (int minutes) = 0;
    virtual int getUserLeqTime() const = 0;
    virtual void removeDevice (int deviceId) = 0;
    virtual void setCalibratedDeviceWeighting (SPLWeighting weighting) = 0;
    virtual SPLWeighting getCalibratedDeviceWeighting() const = 0;
    virtual void setCalibratedDeviceLeqTime (int minutes) = 0;
    virtual int getCalibratedDeviceLeqTime() const = 0;
    virtual void setCalibratedDeviceLimit (float dB) = 0;
    virtual float getCalibratedDeviceLimit() const = 0;
    /** A record of that metric id named with the current user Leq time. */
    virtual std::unique_ptr<ISPLMetric> createMetric (int metricId) const = 0;
    virtual std::unique_ptr<ISPLMetric::IIterator> createMetricIterator() const = 0;
    /** False for a null record, a channel without data or before its first assessment. */
    virtual bool getValue (int deviceId, int channel, ISPLMetric* metric) const = 0;
    virtual void resetMaximum (int deviceId, int channel, ISPLMetric* metric) = 0;
    /** Restarts the channel's Leq windows and held Leq maxima. */
    virtual void resetLeq (int deviceId, int channel) = 0;
    virtual ISPLAlarm* getAlarm (int index) const = 0;
    virtual ISPLLogger& getLogger() = 0;
    virtual std::unique_ptr<juce::XmlElement> createXml() const = 0;
    /** Null or another tag gives the defaults. */
    virtual void restoreFromXml (const juce::XmlElement* element) = 0;
    virtual juce::String getXmlTag() const = 0;
};
