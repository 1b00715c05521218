/*
 * Holds an alarm's settings as atomics and reports changed values to the attribute listener.
 * Setters swap the value in first and call the listener afterwards, so the listener already finds
 * the new value in the alarm. A firing alarm takes two steps on two threads: trigger() arms the
 * gate and wakes the monitor's thread, and dispatch() takes the notification there and calls the
 * alarm listener.
 */
#include "spl/LevelAlarm.h"

#include "app/XmlChildWriter.h"

LevelAlarm::LevelAlarm (int alarmNumber, juce::Thread& monitorThread, NotificationGate::Clock clock)
    : number (alarmNumber), thread (monitorThread), gate (std::move (clock))
{
}

void LevelAlarm::change (std::atomic<int>& field, int value, int attribute)
{
    // exchange() returns exactly the value this call replaced, even when two threads set the field
    // at once. Going from device 3 to 7 reports 3 and 7 while getDeviceId() already returns 7.
    const int old = field.exchange (value);
    if (old != value)
        if (auto* listener = attributeListener.load())
            listener->alarmAttributeChanged (this, attribute, old, value);
}

void LevelAlarm::setActive (bool on)
{
    const bool old = active.exchange (on);
    if (old != on)
        if (auto* listener = attributeListener.load())
            listener->alarmAttributeChanged (this, activeAttribute, old ? 1 : 0, on ? 1 : 0);
}

void LevelAlarm::setDeviceId (int id) { change (deviceId, id, deviceAttribute); }
void LevelAlarm::setChannelIndex (int channel) { change (channelIndex, channel, channelAttribute); }
void LevelAlarm::setMetricId (int id) { change (metricId, id, metricAttribute); }
void LevelAlarm::setLevel (int dB) { change (level, dB, levelAttribute); }

void LevelAlarm::trigger()
{
    // Once armed, the monitor may deliver this and a restore delete it before we return: no
    // member is touched after arm().
    auto& monitorThread = thread;
    if (alarmListener.load() != nullptr && gate.arm())
        monitorThread.notify();
}

void LevelAlarm::dispatch()
{
    // The gate is asked before the listener is looked up; with no listener set, nothing is
    // delivered.
    if (gate.take())
        if (auto* listener = alarmListener.load())
            listener->alarmTriggered (this);
}

void LevelAlarm::readXml (const juce::XmlElement& element)
{
    readXmlChildInt (&element, "number", number);
    bool on = active.load();
    readXmlChildFlag (&element, "active", on);
    active.store (on);
    for (auto [tag, field] : { std::pair<const char*, std::atomic<int>*> { "metricId", &metricId }, { "level", &level },
                               { "duration", &duration }, { "deviceId", &deviceId }, { "channelIndex", &channelIndex } })
    {
        // Starting from the current value makes a missing child store back what was there.
        int value = field->load();
        readXmlChildInt (&element, tag, value);
        field->store (value);
    }
}

std::unique_ptr<juce::XmlElement> LevelAlarm::createXml() const
{
    auto element = std::make_unique<juce::XmlElement> ("alarm");
    XmlChildWriter writer (*element);
    writer.addInt ("number", number);
    writer.addBool ("active", active.load());
    writer.addInt ("metricId", metricId.load());
    writer.addInt ("level", level.load());
    writer.addInt ("duration", duration.load());
    writer.addInt ("deviceId", deviceId.load());
    writer.addInt ("channelIndex", channelIndex.load());
    return element;
}
