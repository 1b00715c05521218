#pragma once

#include "audio/CAudioDeviceCallback.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

/** The device manager's record of one usable device, kept from the probe (or a hot-plug
    notice) until the device goes away. Other parts read its fields while holding the device
    manager's lock (CDAMgr::getLock).

    The record owns its callback from the start and its device object only while the device
    is in use; destroying the record stops, closes and deletes the device before the callback. */
struct DeviceRecord
{
    /** The callback is created here, named after the full name. */
    DeviceRecord (const juce::String& typeName, const juce::String& deviceName, const juce::String& fullName);
    ~DeviceRecord();

    /** True when the name equals the full name or the device name; empty names never match. */
    bool answersTo (const juce::String& name) const;

    /** Stops, closes and deletes the device object, if there is one. */
    void deleteDevice();

    juce::String typeName;     // "JACK", "ALSA", "Wave", "USB", "Loopback"
    juce::String deviceName;   // as the type lists it
    juce::String fullName;     // typeName + ": " + deviceName; "Generator" for the loopback
    juce::StringArray inputChannelNames;
    juce::StringArray outputChannelNames;
    juce::Array<int> sampleRates;   // Hz
    int bitDepth = 0;               // when probed
    int sampleRate = 0;             // Hz, used for the probe
    float calibrationLevel = 0.0f;  // dB
    float noiseFloor = 0.0f;        // dB
    std::unique_ptr<juce::AudioIODevice> device;
    std::unique_ptr<CAudioDeviceCallback> callback;
    bool isCalibrated = false;
    float factoryCalibrationLevel = 0.0f;   // dB

    JUCE_DECLARE_NON_COPYABLE (DeviceRecord)
};
