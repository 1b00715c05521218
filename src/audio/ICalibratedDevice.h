#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

/** A framework audio device that also reports and accepts calibration levels.

    The device manager recognises it on a device object by a run-time type test and copies
    both levels into its device record at the probe. Levels are in dB; 0 means "not known". */
class ICalibratedDevice : public juce::AudioIODevice
{
public:
    using juce::AudioIODevice::AudioIODevice;

    /** The user's calibration level in dB. */
    virtual float getCalibrationLevel() = 0;

    /** The level the maker calibrated, in dB. */
    virtual float getFactoryCalibrationLevel() = 0;

    /** Stores a new calibration level (dB) in the device. */
    virtual void setCalibrationLevel (float levelDb) = 0;
};
