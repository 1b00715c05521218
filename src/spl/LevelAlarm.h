#pragma once

#include "spl/ILevelMonitor.h"
#include "spl/ITriggerableAlarm.h"
#include "spl/NotificationGate.h"

#include <atomic>

/** One level alarm of the level monitor (see ISPLAlarm). trigger() arms its notification and
    wakes the monitor's thread, which hands it to the alarm listener (see NotificationGate for
    the spacing). Fields are atomic: the message thread sets them while the filing thread
    reads them. */
class LevelAlarm : public ITriggerableAlarm
{
public:
    LevelAlarm (int number, juce::Thread& monitorThread, NotificationGate::Clock clock);

    bool isActive() const override { return active.load(); }
    void setActive (bool on) override;
    int getDeviceId() const override { return deviceId.load(); }
    void setDeviceId (int id) override;
    int getChannelIndex() const override { return channelIndex.load(); }
    void setChannelIndex (int channel) override;
    int getMetricId() const override { return metricId.load(); }
    void setMetricId (int id) override;
    int getLevel() const override { return level.load(); }
    void setLevel (int dB) override;
    int getDuration() const override { return duration.load(); }
    void setDuration (int seconds) override { duration.store (seconds); }
    int getNumber() const override { return number; }

    /** Filing thread: arms the notification when the alarm listener is set. */
    void trigger() override;
    /** Monitor thread: delivers an armed notification to the alarm listener. */
    void dispatch() override;

    void setAttributeListener (ILevelMonitor::AttributeListener* listener) { attributeListener = listener; }
    void setAlarmListener (ILevelMonitor::AlarmListener* listener) { alarmListener = listener; }

    /** Reads "number", "active", "metricId", "level", "duration", "deviceId", "channelIndex";
        a missing or empty child keeps the value, without notices. */
    void readXml (const juce::XmlElement& element);
    std::unique_ptr<juce::XmlElement> createXml() const;

private:
    void change (std::atomic<int>& field, int value, int attribute);

    int number;
    std::atomic<bool> active { false };
    std::atomic<int> deviceId { 0 }, channelIndex { -1 }, metricId { 0 }, level { 110 }, duration { 6 };
    std::atomic<ILevelMonitor::AttributeListener*> attributeListener { nullptr };
    std::atomic<ILevelMonitor::AlarmListener*> alarmListener { nullptr };
    juce::Thread& thread;
    NotificationGate gate;
};
