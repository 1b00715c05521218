#pragma once

#include "audio/IDeviceOutputListener.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <vector>

/** The software input device "Generator": returns the signal generator's output as an input,
    so that a measurement can take the generated signal as its reference without a cable.

    One input channel (named after the device), 48000 Hz, 32-bit float, no outputs. The device
    manager registers it as its loopback while it exists; every output block of the device the
    generator plays on then arrives in receiveOutput() on that device's driver thread and is
    delivered, first output channel only, as an input block to this device's callback.

    Costs one copy per block. The block buffers are made by open() and grow (on the driver
    thread) only when an output block is longer than any before.

    Lock order on the driver thread: the output device callback's output lock, the manager's
    loopback lock, this device's lock, then the "Generator" callback's input lock. */
class CLoopbackAudioDevice : public juce::AudioIODevice,
                             public IDeviceOutputListener
{
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kBitDepth = 32;
    static constexpr int kDefaultBufferSize = 2048;

    explicit CLoopbackAudioDevice (const juce::String& deviceName);
    ~CLoopbackAudioDevice() override;

    juce::StringArray getOutputChannelNames() override { return {}; }
    juce::StringArray getInputChannelNames() override;
    juce::Array<double> getAvailableSampleRates() override;
    juce::Array<int> getAvailableBufferSizes() override;
    int getDefaultBufferSize() override;

    /** Needs at least one input, no output, and only channel 0. The rate is not used: the
        device always runs at 48000 Hz. Returns the error text, empty on success. */
    juce::String open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                       double sampleRate, int bufferSizeSamples) override;
    void close() override;
    bool isOpen() override;
    void start (juce::AudioIODeviceCallback* callback) override;

    /** Delivers one silent block of the current buffer size, then tells the callback that
        the device stopped. */
    void stop() override;
    bool isPlaying() override;
    juce::String getLastError() override { return {}; }

    int getCurrentBufferSizeSamples() override;
    double getCurrentSampleRate() override { return kSampleRate; }
    int getCurrentBitDepth() override { return kBitDepth; }
    juce::BigInteger getActiveOutputChannels() const override { return {}; }
    juce::BigInteger getActiveInputChannels() const override;
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }
    bool hasControlPanel() const override { return false; }
    bool setAudioPreprocessingEnabled (bool) override { return false; }

    /** Driver thread of the generator's output device: delivers the first non-null output
        channel (silence when there is none) as this device's input block. */
    void receiveOutput (const juce::String& deviceName, float* const* outputs, int numChannels,
                        int numSamples, float sampleRate) override;

private:
    void rebuildChannelBuffers();

    juce::CriticalSection lock;
    const int numInputChannels = 1;
    juce::BigInteger activeInputs;
    bool opened = false;
    bool playing = false;
    int bufferSize = kDefaultBufferSize;
    juce::StringArray inputChannelNames;
    juce::AudioIODeviceCallback* callback = nullptr;
    std::vector<juce::HeapBlock<float>> channelBuffers;   // one per input channel, null when inactive
    std::vector<const float*> channelPointers;

    JUCE_DECLARE_NON_COPYABLE (CLoopbackAudioDevice)
};
