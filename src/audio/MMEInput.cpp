/*
 * Feeds each recorded wave buffer, once converted to floats, to the device callback on the stream
 * thread.
 */
#include "audio/MMEInput.h"

#include "audio/WaveSamples.h"

MMEInput::MMEInput (const juce::String& name, int rate, int depth, int frames, const juce::BigInteger& channels)
    : MMEDevice (WaveDirection::input, name, rate, depth, frames, channels)
{
}

MMEInput::~MMEInput()
{
    // The thread calls this class's handleCompletedBuffer, so it must end here, while the object
    // is still an MMEInput.
    close();
}

// Audio thread.
bool MMEInput::handleCompletedBuffer (WaveHeader& header)
{
    float* left = nullptr;
    float* right = nullptr;
    const int channelCount = chooseChannels (left, right);

    if (channelCount == 0)
        return false;

    WaveSamples::readFrames (reinterpret_cast<const unsigned char*> (header.data), bitDepth, bufferSize, left, right);
    // The samples are already in channelBuffers, so recording may reuse the buffer during the
    // callback.
    requeue (header);

    const juce::ScopedLock sl (*deviceLock);
    callback->audioDeviceIOCallbackWithContext (channelBuffers.getArrayOfReadPointers(), channelCount,
                                                nullptr, 0, bufferSize, {});
    return true;
}
