#pragma once

#include "audio/ICalibratedDevice.h"
#include "audio/INoiseFloor.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <map>
#include <memory>
#include <vector>

namespace vantor::test
{
/** One device of a ScriptedDeviceType. */
struct ScriptedDeviceDescription
{
    juce::String name;
    juce::StringArray inputChannelNames;
    juce::StringArray outputChannelNames;
    juce::Array<double> sampleRates { 48000.0 };
    juce::Array<int> bufferSizes { 512 };
    int defaultBufferSize = 512;
    int bitDepth = 24;
    juce::String openError;      // when not empty, open() fails with this text
    int refusedOpens = 0;        // with openError: only the first that many opens (since setDevices) fail; 0 every one
    bool creatable = true;       // false: createDevice() gives nothing
    bool calibrated = false;     // the device is an ICalibratedDevice and an INoiseFloor
    float calibrationLevel = 0.0f;
    float factoryCalibrationLevel = 0.0f;
    float noiseFloor = 0.0f;
};

/** What a scripted device was last opened with, and how often; kept by the type so that it
    outlives the device objects the manager deletes. */
struct ScriptedOpenLog
{
    int opens = 0;
    int creations = 0;
    juce::BigInteger inputs, outputs;
    double sampleRate = 0.0;
    int bufferSize = 0;
    float calibrationSetTo = 0.0f;
};

/** One block that a scripted device passed to its callback, and what came back. */
struct ScriptedBlockResult
{
    bool delivered = false;
    bool inputsUntouched = false;                 // the callback left the driver's input buffers alone
    std::vector<std::vector<float>> outputs;      // one per active output channel, ascending
};

class ScriptedDriver;

/** A device type for tests whose devices deliver exact, programmable blocks on their own
    thread, like a driver: inputs of the active channels in ascending order, outputs for the
    active output channels (filled with junk first, so that a callback that forgets to write
    them is caught). Its device list can be changed and announced like a hot-plug. */
class ScriptedDeviceType : public juce::AudioIODeviceType
{
public:
    ScriptedDeviceType (const juce::String& typeName, std::vector<ScriptedDeviceDescription> devices);
    ~ScriptedDeviceType() override;

    void scanForDevices() override { ++scans; }
    juce::StringArray getDeviceNames (bool wantInputNames) const override;
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String& inputName) override;

    /** Replaces the device list; announce() then tells the listeners, as a hot-plug would. */
    void setDevices (std::vector<ScriptedDeviceDescription> devices);
    void announce() { callDeviceChangeListeners(); }

    /** The driver of the live device object of that name, or null. */
    ScriptedDriver* findDevice (const juce::String& name) const;
    ScriptedOpenLog getOpenLog (const juce::String& name) const;

    // Called by the devices.
    void deviceCreated (ScriptedDriver& device);
    void deviceDeleted (ScriptedDriver& device);
    void deviceOpened (const juce::String& name, const juce::BigInteger& inputs, const juce::BigInteger& outputs,
                       double sampleRate, int bufferSize);
    void calibrationSet (const juce::String& name, float level);
    /** True when this open of the device is to fail with its openError. */
    bool refusesOpen (const ScriptedDeviceDescription& device);

    int scans = 0;

private:
    juce::CriticalSection lock;
    std::vector<ScriptedDeviceDescription> descriptions;
    std::vector<ScriptedDriver*> liveDevices;
    std::map<juce::String, ScriptedOpenLog> openLogs;
    std::map<juce::String, int> refusalsGiven;   // since the last setDevices
};

/** The driver side of one scripted device object: its state, its thread and deliver().
    The device objects forward the framework's device operations here. */
class ScriptedDriver
{
public:
    ScriptedDriver (juce::AudioIODevice& owner, ScriptedDeviceType& type, const ScriptedDeviceDescription& deviceDescription);
    ~ScriptedDriver();

    const ScriptedDeviceDescription& getDescription() const noexcept { return deviceDescription; }
    juce::String open (const juce::BigInteger& inputs, const juce::BigInteger& outputs, double rate, int bufferSize);
    void close();
    bool isOpen() const;
    void start (juce::AudioIODeviceCallback* callback);
    void stop();
    bool isPlaying() const;
    int getCurrentBufferSizeSamples() const;
    double getCurrentSampleRate() const;
    juce::BigInteger getActiveOutputChannels() const;
    juce::BigInteger getActiveInputChannels() const;
    void setCalibrationLevel (float level);

    /** Passes one block to the callback on the device's own thread and waits for it: inputs
        holds the samples of every input channel of the device (active or not), numSamples
        each. Nothing is delivered while the device does not play. */
    ScriptedBlockResult deliver (const std::vector<std::vector<float>>& inputs, int numSamples);

private:
    class DriverThread;

    juce::AudioIODevice& owner;
    ScriptedDeviceType& type;
    const ScriptedDeviceDescription deviceDescription;
    juce::CriticalSection lock;
    bool opened = false;
    juce::BigInteger activeInputs, activeOutputs;
    double sampleRate = 0.0;
    int bufferSize = 0;
    juce::AudioIODeviceCallback* callback = nullptr;
    std::shared_ptr<DriverThread> thread;   // a block being delivered keeps it alive through a stop
};

/** A plain scripted device, or (calibrated descriptions) one that also reports calibration levels
    and a noise floor. */
juce::AudioIODevice* makeScriptedDevice (ScriptedDeviceType& type, const ScriptedDeviceDescription& deviceDescription);
}
