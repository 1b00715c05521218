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
struct ScriptedTypeSpec
{
    juce::String typeName;
    std::vector<ScriptedDeviceSpec> devices;
};

/** Six inputs, four outputs, 48000 and 96000 Hz, buffer sizes 64 to 4096. */
inline ScriptedDeviceSpec quadSpec (const juce::String& name = "Quad")
{
    ScriptedDeviceSpec deviceSpec;
    deviceSpec.name = name;
    deviceSpec.inputChannelNames = { "In 1", "In 2", "In 3", "In 4", "In 5", "In 6" };
    deviceSpec.outputChannelNames = { "Out 1", "Out 2", "Out 3", "Out 4" };
    deviceSpec.sampleRates = { 48000.0, 96000.0 };
    deviceSpec.bufferSizes = { 64, 128, 256, 4096 };
    deviceSpec.defaultBufferSize = 256;
    return deviceSpec;
}

/** A device with two inputs only. */
inline ScriptedDeviceSpec inputSpec (const juce::String& name)
{
    ScriptedDeviceSpec deviceSpec;
    deviceSpec.name = name;
    deviceSpec.inputChannelNames = { "In 1", "In 2" };
    return deviceSpec;
}

/** A device with two outputs only. */
inline ScriptedDeviceSpec outputSpec (const juce::String& name)
{
    ScriptedDeviceSpec deviceSpec;
    deviceSpec.name = name;
    deviceSpec.outputChannelNames = { "Out 1", "Out 2" };
    return deviceSpec;
}

/** A one-channel 16-bit meter that reports calibration levels and a noise floor (dB). */
inline ScriptedDeviceSpec meterSpec (const juce::String& name, float calibration, float factoryCalibration, float noiseFloor)
{
    ScriptedDeviceSpec deviceSpec;
    deviceSpec.name = name;
    deviceSpec.inputChannelNames = { "Mic" };
    deviceSpec.bitDepth = 16;
    deviceSpec.calibrated = true;
    deviceSpec.calibrationLevel = calibration;
    deviceSpec.factoryCalibrationLevel = factoryCalibration;
    deviceSpec.noiseFloor = noiseFloor;
    return deviceSpec;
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
    void install (std::vector<ScriptedTypeSpec> typeSpecs)
    {
        CDAMgr::setDeviceTypeFactory ([this, typeSpecs] (juce::OwnedArray<juce::AudioIODeviceType>& list)
        {
            for (const auto& deviceSpec : typeSpecs)
            {
                auto* type = new ScriptedDeviceType (deviceSpec.typeName, deviceSpec.devices);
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
