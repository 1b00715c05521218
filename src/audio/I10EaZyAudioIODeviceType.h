#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

/** The 10EaZy meter device type as the device manager sees it: a framework device type. */
class I10EaZyAudioIODeviceType : public juce::AudioIODeviceType
{
public:
    using juce::AudioIODeviceType::AudioIODeviceType;
    ~I10EaZyAudioIODeviceType() override = default;
};
