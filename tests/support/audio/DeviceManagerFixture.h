#pragma once

#include "AudioTestSupport.h"
#include "ScriptedDeviceType.h"
#include "TestSupport.h"

#include "audio/CDAMgr.h"

#include <deque>
#include <utility>
#include <vector>

namespace vantor::test
{
/** A scripted device type's name and its devices. */
struct ScriptedTypeDescription
{
    juce::String typeName;
    std::vector<ScriptedDeviceDescription> devices;
};

/** Six inputs, four outputs, 48000 and 96000 Hz, buffer sizes 64 to 4096. */
inline ScriptedDeviceDescription quadDescription (const juce::String& name = "Quad")
{
    ScriptedDeviceDescription deviceDescription;
    deviceDescription.name = name;
    deviceDescription.inputChannelNames = { "In 1", "In 2", "In 3", "In 4", "In 5", "In 6" };
    deviceDescription.outputChannelNames = { "Out 1", "Out 2", "Out 3", "Out 4" };
    deviceDescription.sampleRates = { 48000.0, 96000.0 };
    deviceDescription.bufferSizes = { 64, 128, 256, 4096 };
    deviceDescription.defaultBufferSize = 256;
    return deviceDescription;
}

/** A device with two inputs only. */
inline ScriptedDeviceDescription inputDescription (const juce::String& name)
{
    ScriptedDeviceDescription deviceDescription;
    deviceDescription.name = name;
    deviceDescription.inputChannelNames = { "In 1", "In 2" };
    return deviceDescription;
}

/** A device with two outputs only. */
inline ScriptedDeviceDescription outputDescription (const juce::String& name)
{
    ScriptedDeviceDescription deviceDescription;
    deviceDescription.name = name;
    deviceDescription.outputChannelNames = { "Out 1", "Out 2" };
    return deviceDescription;
}

/** A one-channel 16-bit meter that reports calibration levels and a noise floor (dB). */
inline ScriptedDeviceDescription meterDescription (const juce::String& name, float calibration, float factoryCalibration, float noiseFloor)
{
    ScriptedDeviceDescription deviceDescription;
    deviceDescription.name = name;
    deviceDescription.inputChannelNames = { "Mic" };
    deviceDescription.bitDepth = 16;
    deviceDescription.calibrated = true;
    deviceDescription.calibrationLevel = calibration;
    deviceDescription.factoryCalibrationLevel = factoryCalibration;
    deviceDescription.noiseFloor = noiseFloor;
    return deviceDescription;
}

/** Expects the record of that name to carry these levels (dB). */
inline void expectCalibration (CDAMgr& manager, const juce::String& name, float calibration, float factoryCalibration, float noiseFloor)
{
    const juce::ScopedLock sl (manager.getLock());
    const auto* record = manager.findDeviceRecord (name);
    ASSERT_NE (record, nullptr);
    EXPECT_TRUE (record->isCalibrated);
    EXPECT_EQ (record->calibrationLevel, calibration);
    EXPECT_EQ (record->factoryCalibrationLevel, factoryCalibration);
    EXPECT_EQ (record->noiseFloor, noiseFloor);
}

/** A fresh data folder and a device manager over scripted device types; the manager is
    closed after each test. */
class DeviceManagerTest : public ::testing::Test
{
protected:
    /** Creates the manager over these types and scans them. */
    void install (std::vector<ScriptedTypeDescription> typeDescriptions)
    {
        CDAMgr::setDeviceTypeFactory ([this, typeDescriptions] (juce::OwnedArray<juce::AudioIODeviceType>& list)
        {
            for (const auto& deviceDescription : typeDescriptions)
            {
                auto* type = new ScriptedDeviceType (deviceDescription.typeName, deviceDescription.devices);
                types.push_back (type);
                list.add (type);
            }
        });
        CDAMgr::getInstance()->scanDevices();
    }

    CDAMgr& manager() { return *CDAMgr::getInstance(); }
    ScriptedDeviceType& type (size_t index = 0) { return *types.at (index); }

    /** Opens the device on exactly these inputs and outputs at 48000 Hz, 24 bits, and starts it. */
    void openAndStart (const juce::String& name, const juce::BigInteger& inputs, const juce::BigInteger& outputs = {})
    {
        ASSERT_TRUE (manager().openDevice (name, &inputs, &outputs, false, false, 48000, 24)) << manager().getLastError();
        ASSERT_TRUE (manager().startDevice (name)) << manager().getLastError();
    }

    /** A listener that outlives the manager, so that blocks delivered while the devices
        close (the loopback's last silent block) find it alive. */
    RecordingListener& makeListener (juce::BigInteger required = {}, bool passive = false)
    {
        return listeners.emplace_back (required, passive);
    }

    void TearDown() override
    {
        CDAMgr::closeAll();
        CDAMgr::setDeviceTypeFactory ({});
    }

    ScopedFreshHome home;
    std::deque<RecordingListener> listeners;
    std::vector<ScriptedDeviceType*> types;   // owned by the manager
};
}
