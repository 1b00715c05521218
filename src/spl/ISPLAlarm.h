#pragma once

/** A level alarm: it fires when one metric (an SPLMetricId) of one channel (device id and
    device input channel) reaches its level. Each setter does nothing for the current value;
    otherwise it stores it and tells the monitor's attribute listener (attribute numbers: 1
    active, 2 device id, 3 channel, 4 metric, 5 level; the duration is stored without a
    notice). Getters may be called from any thread. */
class ISPLAlarm
{
public:
    enum Attribute
    {
        activeAttribute = 1,
        deviceAttribute = 2,
        channelAttribute = 3,
        metricAttribute = 4,
        levelAttribute = 5
    };

    virtual ~ISPLAlarm() = default;

    virtual bool isActive() const = 0;
    virtual void setActive (bool active) = 0;
    virtual int getDeviceId() const = 0;
    virtual void setDeviceId (int deviceId) = 0;
    virtual int getChannelIndex() const = 0;
    virtual void setChannelIndex (int channel) = 0;
    virtual int getMetricId() const = 0;
    virtual void setMetricId (int metricId) = 0;
    /** dB; the alarm fires when the metric is at or above it. */
    virtual int getLevel() const = 0;
    virtual void setLevel (int dB) = 0;
    /** Seconds an alarm display keeps showing it; triggering does not use it. */
    virtual int getDuration() const = 0;
    virtual void setDuration (int seconds) = 0;
    /** 1 or 2 for the alarms the logs know; 0 for one read from an unknown element. */
    virtual int getNumber() const = 0;
};
