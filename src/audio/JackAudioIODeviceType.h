#pragma once

#include "audio/JackSession.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

/** The "JACK" device type: one device per client that owns physical ports ("system"), all
    served by the program's one JACK client (JackSession).

    A device's channels are its client's physical ports; opening it delivers the requested
    channels, connected or not, and changes no connection. When the server goes away the type
    lists no device any more and tells its listeners (the device manager drops the device as
    if it were unplugged); it then looks for a server once a second and lists the devices
    again when one is there. */
class JackAudioIODeviceType : public juce::AudioIODeviceType,
                              private juce::Timer
{
public:
    JackAudioIODeviceType();
    ~JackAudioIODeviceType() override;

    void scanForDevices() override;
    juce::StringArray getDeviceNames (bool wantInputNames) const override;
    int getDefaultDeviceIndex (bool forInput) const override;
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName) override;

    /** The session its devices share (tests look at its ports). */
    JackSession& getSession() noexcept { return *session; }

private:
    void serverLost();
    void timerCallback() override;

    std::shared_ptr<JackSession> session;
    // Scanned under the device manager's lock, cleared on the message thread.
    juce::CriticalSection namesLock;
    juce::StringArray inputNames, outputNames;

    JUCE_DECLARE_NON_COPYABLE (JackAudioIODeviceType)
};

/** One JACK device: a view of the session's ports for one client's physical channels. Open
    and close only change what the session delivers; the ports and their wiring stay. */
class JackAudioIODevice : public juce::AudioIODevice
{
public:
    JackAudioIODevice (const juce::String& deviceName, std::shared_ptr<JackSession> session);
    ~JackAudioIODevice() override;

    juce::StringArray getOutputChannelNames() override;
    juce::StringArray getInputChannelNames() override;
    juce::Array<double> getAvailableSampleRates() override;
    juce::Array<int> getAvailableBufferSizes() override;
    int getDefaultBufferSize() override;

    juce::String open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                       double sampleRate, int bufferSizeSamples) override;
    void close() override;
    bool isOpen() override { return deviceIsOpen; }
    void start (juce::AudioIODeviceCallback* callback) override;
    void stop() override;
    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return lastError; }

    int getCurrentBufferSizeSamples() override;
    double getCurrentSampleRate() override;
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    std::shared_ptr<JackSession> session;
    bool deviceIsOpen = false;
    juce::String lastError;
    juce::AudioIODeviceCallback* callback = nullptr;
    juce::BigInteger activeInputs, activeOutputs;

    JUCE_DECLARE_NON_COPYABLE (JackAudioIODevice)
};
