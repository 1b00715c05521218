#pragma once

#include "audio/MMEDevice.h"

/** The playing direction of a "Wave" device: its thread asks the device callback for one
    block per completed buffer (no inputs, one float channel buffer per active channel),
    converts the left and right sources (see MMEDevice::chooseChannels) into the buffer and
    writes it to the wave device; a channel without source plays silence. */
class MMEOutput : public MMEDevice
{
public:
    MMEOutput (const juce::String& waveDeviceName, int sampleRate, int bitDepth, int bufferSize,
               const juce::BigInteger& activeChannels);
    ~MMEOutput() override;

private:
    bool handleCompletedBuffer (WaveHeader& header) override;
};
