#pragma once

#include "audio/MMEDevice.h"

/** The recording direction of a "Wave" device: its thread converts each recorded buffer
    into two float channel buffers, queues the buffer again and calls the device callback
    with the active channels (see MMEDevice::chooseChannels) and no outputs. */
class MMEInput : public MMEDevice
{
public:
    MMEInput (const juce::String& waveDeviceName, int sampleRate, int bitDepth, int bufferSize,
              const juce::BigInteger& activeChannels);
    ~MMEInput() override;

private:
    bool handleCompletedBuffer (WaveHeader& header) override;
};
