#pragma once

#include "audio/MMEInput.h"
#include "audio/MMEOutput.h"

#include <memory>

/** A device of the "Wave" type (see WaveAudioIODeviceType): the input, the output, or both
    of one wave device, each with the channels "Left" and "Right", always running 24-bit
    samples through twelve buffers of the buffer size (2048 frames unless open names
    another) per direction.

    Each direction has its own thread (MMEInput, MMEOutput); both call the callback under
    one device lock, so an input block and an output block are never processed at the same
    time. The callback gets input blocks with no outputs and output blocks with no inputs.

    Re-opening keeps a running stream whose device, rate and buffer size stay the same
    (an input stream then only takes the new active channels) unless the type's
    close-device-on-change flag was set when this device was made; a stream that has to be
    re-made while the device plays is started again at once. Control functions come from
    one control thread at a time (the device manager holds its lock). */
class MMEAudioIODevice : public juce::AudioIODevice
{
public:
    static constexpr int defaultBufferSize = 2048;

    /** A device named deviceName on the given wave devices (either name may be empty, the
        direction is then absent); the rates are those the wave device accepted. */
    MMEAudioIODevice (const juce::String& deviceName, const juce::String& inputDeviceName,
                      const juce::String& outputDeviceName, const juce::Array<int>& sampleRates,
                      bool closeDeviceOnChange);
    ~MMEAudioIODevice() override;

    juce::StringArray getOutputChannelNames() override;
    juce::StringArray getInputChannelNames() override;
    juce::Array<double> getAvailableSampleRates() override;
    juce::Array<int> getAvailableBufferSizes() override;
    int getDefaultBufferSize() override;

    /** Returns the error text, empty when the device is open. */
    juce::String open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                       double sampleRate, int bufferSizeSamples) override;
    void close() override;
    bool isOpen() override;
    void start (juce::AudioIODeviceCallback* callback) override;
    void stop() override;
    bool isPlaying() override;
    /** The streams' errors: "Input: " and "Output: " each followed by the text, joined by " : ". */
    juce::String getLastError() override;

    int getCurrentBufferSizeSamples() override;
    double getCurrentSampleRate() override;
    int getCurrentBitDepth() override;
    juce::BigInteger getActiveOutputChannels() const override;
    juce::BigInteger getActiveInputChannels() const override;
    /** 1.5 buffers. */
    int getOutputLatencyInSamples() override;
    int getInputLatencyInSamples() override;
    bool hasControlPanel() const override;

    const juce::String& getInputDeviceName() const noexcept { return inputDeviceName; }
    const juce::String& getOutputDeviceName() const noexcept { return outputDeviceName; }

private:
    bool canKeep (const MMEDevice* stream) const;

    juce::StringArray inputChannelNames, outputChannelNames;
    juce::Array<int> sampleRates;
    juce::String inputDeviceName, outputDeviceName;
    std::unique_ptr<MMEInput> inputStream;
    std::unique_ptr<MMEOutput> outputStream;
    juce::CriticalSection deviceLock;
    juce::AudioIODeviceCallback* callback = nullptr;
    int bufferSize = defaultBufferSize;
    int bitDepth = 0;
    double sampleRate = 0.0;
    bool openFlag = false, playing = false;
    const bool closeDeviceOnChange;

    JUCE_DECLARE_NON_COPYABLE (MMEAudioIODevice)
};
