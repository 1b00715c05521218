/*
 * Turns output blocks from another device into input blocks for this device's callback, with no
 * hardware behind it. A block is delivered only between open() and close() and while playing, so
 * open() prepares the buffers, start() attaches the callback, and receiveOutput() then copies and
 * forwards each block on its caller's thread. One re-entrant lock guards all changing state and
 * stays held during the callback's own calls.
 */
#include "audio/CLoopbackAudioDevice.h"

namespace
{
const juce::String loopbackTypeName { "Loopback" };
}

// numInputChannels is declared before both vectors, so it is already set when they are sized.
CLoopbackAudioDevice::CLoopbackAudioDevice (const juce::String& deviceName)
    : juce::AudioIODevice (deviceName, loopbackTypeName),
      channelBuffers ((size_t) numInputChannels),
      channelPointers ((size_t) numInputChannels, nullptr)
{
    for (int i = 0; i < numInputChannels; ++i)
        inputChannelNames.add (deviceName);
}

CLoopbackAudioDevice::~CLoopbackAudioDevice()
{
    close();
}

juce::StringArray CLoopbackAudioDevice::getInputChannelNames()
{
    return inputChannelNames;
}

juce::Array<double> CLoopbackAudioDevice::getAvailableSampleRates()
{
    return { 4000.0, 8000.0, 9600.0, 11025.0, 12000.0, 16000.0, 22050.0, 24000.0,
             32000.0, 44100.0, 48000.0, 88200.0, 96000.0 };
}

juce::Array<int> CLoopbackAudioDevice::getAvailableBufferSizes()
{
    // Offering only the current size makes a caller that picks from this list keep it, even after
    // a longer block has raised it.
    return { getCurrentBufferSizeSamples() };
}

int CLoopbackAudioDevice::getDefaultBufferSize()
{
    return getCurrentBufferSizeSamples();
}

int CLoopbackAudioDevice::getCurrentBufferSizeSamples()
{
    const juce::ScopedLock sl (lock);
    return bufferSize;
}

juce::String CLoopbackAudioDevice::open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                                         double, int bufferSizeSamples)
{
    const juce::ScopedLock sl (lock);

    if (inputChannels.isZero())
        return "No input/output channels specified";
    if (! outputChannels.isZero())
        return "This device does not support output";
    // getHighestBit() is an index: with one input, a mask holding bit 1 gives 1 >= 1 and is
    // refused. All checks precede the assignments, so a refused open leaves the earlier state
    // intact.
    if (inputChannels.getHighestBit() >= numInputChannels)
        return "Invalid channel index";

    opened = true;
    activeInputs = inputChannels;
    bufferSize = bufferSizeSamples;
    rebuildChannelBuffers();
    return {};
}

void CLoopbackAudioDevice::close()
{
    // Must come before the buffers are freed, because the last silent block still needs them.
    stop();

    const juce::ScopedLock sl (lock);
    opened = false;
    for (auto& buffer : channelBuffers)
        buffer.free();
    std::fill (channelPointers.begin(), channelPointers.end(), nullptr);
}

bool CLoopbackAudioDevice::isOpen()
{
    const juce::ScopedLock sl (lock);
    return opened;
}

void CLoopbackAudioDevice::start (juce::AudioIODeviceCallback* newCallback)
{
    if (newCallback == nullptr)
        return;

    const juce::ScopedLock sl (lock);
    callback = newCallback;
    // The lock keeps blocks from other threads out until the callback has finished preparing.
    callback->audioDeviceAboutToStart (this);
    playing = true;
}

void CLoopbackAudioDevice::stop()
{
    const juce::ScopedLock sl (lock);
    if (! playing)
        return;

    // playing must still be true here, or receiveOutput() would drop this block. The null outputs
    // make it silent.
    receiveOutput (getName(), nullptr, 1, bufferSize, (float) kSampleRate);
    if (callback != nullptr)
        callback->audioDeviceStopped();
    playing = false;
}

bool CLoopbackAudioDevice::isPlaying()
{
    const juce::ScopedLock sl (lock);
    return playing;
}

juce::BigInteger CLoopbackAudioDevice::getActiveInputChannels() const
{
    const juce::ScopedLock sl (lock);
    return activeInputs;
}

// Driver thread of the generator's output device (and the control thread, from stop()).
void CLoopbackAudioDevice::receiveOutput (const juce::String&, float* const* outputs, int numChannels,
                                          int numSamples, float)
{
    const juce::ScopedLock sl (lock);
    if (! (playing && opened) || callback == nullptr || numSamples <= 0)
        return;

    if (numSamples > bufferSize)
    {
        // Grows only: after an open with 512, a block of 1024 reallocates, and a later one of 480
        // just fills the front.
        bufferSize = numSamples;
        rebuildChannelBuffers();
    }

    const float* source = nullptr;
    for (int i = 0; outputs != nullptr && i < numChannels && source == nullptr; ++i)
        source = outputs[i];

    for (auto& buffer : channelBuffers)
    {
        if (buffer == nullptr)
            continue;
        if (source != nullptr)
            juce::FloatVectorOperations::copy (buffer.get(), source, numSamples);
        else
            juce::FloatVectorOperations::clear (buffer.get(), numSamples);
    }

    callback->audioDeviceIOCallbackWithContext (channelPointers.data(), numInputChannels, nullptr, 0, numSamples, {});
}

// Lock held.
void CLoopbackAudioDevice::rebuildChannelBuffers()
{
    for (int i = 0; i < numInputChannels; ++i)
    {
        auto& buffer = channelBuffers[(size_t) i];
        buffer.free();
        if (activeInputs[i] && bufferSize > 0)
            buffer.calloc ((size_t) bufferSize);
        // Refreshed with every reallocation, since the callback reads through these pointers; an
        // inactive channel gets null.
        channelPointers[(size_t) i] = buffer.get();
    }
}
