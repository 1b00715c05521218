#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

/** Watches one device type for devices that appear or disappear.

    Subscribes to the type while it lives. When the type reports a changed device list, the
    monitor compares the type's input and output device names with the lists it last saw and
    reports each name that disappeared, then each name that appeared. A name that stays but
    moves between the input and output lists is reported as removed and added again, so its
    record is rebuilt. Reports come on the thread the type notifies on, outside this monitor's
    lock. */
class DeviceTypeMonitor : public juce::AudioIODeviceType::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void deviceAdded (juce::AudioIODeviceType& type, const juce::String& deviceName) = 0;
        virtual void deviceRemoved (juce::AudioIODeviceType& type, const juce::String& deviceName) = 0;
    };

    /** Takes the type's current lists as the starting point: scan the type first. */
    DeviceTypeMonitor (juce::AudioIODeviceType& type, Listener& listener);
    ~DeviceTypeMonitor() override;

    void audioDeviceListChanged() override;

    juce::AudioIODeviceType& getType() const noexcept { return type; }

private:
    juce::AudioIODeviceType& type;
    Listener& listener;
    juce::CriticalSection lock;
    juce::StringArray inputNames;
    juce::StringArray outputNames;

    JUCE_DECLARE_NON_COPYABLE (DeviceTypeMonitor)
};
