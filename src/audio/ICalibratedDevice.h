#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

/** An audio device that knows the acoustic level of its full scale: levels in dB SPL that a
    full-scale sine represents. The device manager copies both levels into the device's record
    when it probes the device and passes a user's new calibration level through
    setCalibrationLevel. */
class ICalibratedDevice : public juce::AudioIODevice
{
public:
    ICalibratedDevice (const juce::String& deviceName, const juce::String& typeName)
        : juce::AudioIODevice (deviceName, typeName) {}

    /** The level in use, in dB. */
    virtual float getCalibrationLevel() = 0;

    /** The level the maker stored, in dB. */
    virtual float getFactoryCalibrationLevel() = 0;

    /** Stores a new level in use, in dB. */
    virtual void setCalibrationLevel (float levelDb) = 0;
};
