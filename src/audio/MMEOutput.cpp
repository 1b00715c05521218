/*
 * Fills each completed wave buffer with a fresh block from the device callback and queues it
 * again, on the stream thread.
 */
#include "audio/MMEOutput.h"

#include "audio/WaveSamples.h"

#include <cstring>

MMEOutput::MMEOutput (const juce::String& name, int rate, int depth, int frames, const juce::BigInteger& channels)
    : MMEDevice (WaveDirection::output, name, rate, depth, frames, channels)
{
}

MMEOutput::~MMEOutput()
{
    // Ends the thread before the part of the object that overrides handleCompletedBuffer goes
    // away.
    close();
}

// Audio thread.
bool MMEOutput::handleCompletedBuffer (WaveHeader& header)
{
    float* left = nullptr;
    float* right = nullptr;

    header.flags &= ~WaveHeader::done;

    if (chooseChannels (left, right) == 0)
        return false;

    std::memset (header.data, 0, header.bufferLength);
    // A channel that the callback leaves untouched then plays silence, not the previous block.
    channelBuffers.clear();

    // A buffer the wave device refuses to take goes out silent.
    if (wave.prepareHeader (header) == 0)
    {
        {
            const juce::ScopedLock sl (*deviceLock);
            callback->audioDeviceIOCallbackWithContext (nullptr, 0, channelBuffers.getArrayOfWritePointers(),
                                                        channelBuffers.getNumChannels(), bufferSize, {});
        }

        // Converted after the device lock is released, which is held only for the callback.
        WaveSamples::writeFrames (left, right, bitDepth, bufferSize, reinterpret_cast<unsigned char*> (header.data));
    }

    wave.write (header);
    return true;
}
