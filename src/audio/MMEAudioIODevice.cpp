/*
 * Joins up to one input and one output wave stream into a single JUCE audio device. open decides
 * for each direction whether the present stream can stay or must be made anew, start hands the
 * streams the callback and the shared deviceLock, and stop ends their threads before the callback
 * is told. The stream objects do the audio work on their own threads; this class holds the
 * settings and the open and playing flags. stop leaves the streams open for another start, while
 * close destroys them.
 */
#include "audio/MMEAudioIODevice.h"

namespace
{
constexpr int streamBitDepth = 24;   // every open runs 24-bit, whatever was asked

juce::StringArray stereoNamesIf (bool present)
{
    return present ? juce::StringArray { "Left", "Right" } : juce::StringArray();
}
}

// Only stores names and rates; no wave device is touched until open.
MMEAudioIODevice::MMEAudioIODevice (const juce::String& deviceName, const juce::String& inputName,
                                    const juce::String& outputName, const juce::Array<int>& rates,
                                    bool closeOnChange)
    : juce::AudioIODevice (deviceName, "Wave"),
      inputChannelNames (stereoNamesIf (inputName.isNotEmpty())),
      outputChannelNames (stereoNamesIf (outputName.isNotEmpty())),
      sampleRates (rates),
      inputDeviceName (inputName),
      outputDeviceName (outputName),
      closeDeviceOnChange (closeOnChange)
{
}

// close may still call audioDeviceStopped, so a callback that was not stopped before has to be
// alive here.
MMEAudioIODevice::~MMEAudioIODevice()
{
    close();
}

juce::StringArray MMEAudioIODevice::getOutputChannelNames() { return outputChannelNames; }
juce::StringArray MMEAudioIODevice::getInputChannelNames() { return inputChannelNames; }

juce::Array<double> MMEAudioIODevice::getAvailableSampleRates()
{
    juce::Array<double> rates;

    for (const int rate : sampleRates)
        rates.add ((double) rate);

    return rates;
}

// Offers just the current size, which changes when open is given another one.
juce::Array<int> MMEAudioIODevice::getAvailableBufferSizes() { return { bufferSize }; }
int MMEAudioIODevice::getDefaultBufferSize() { return bufferSize; }

// Compares the stream with the members, so open must store the new rate, depth and buffer size
// before asking.
bool MMEAudioIODevice::canKeep (const MMEDevice* stream) const
{
    // A stream whose last open failed is made again rather than kept as if it ran.
    return stream != nullptr && stream->isOpen() && ! closeDeviceOnChange
            && stream->getSampleRate() == (int) sampleRate && stream->getBitDepth() == bitDepth
            && stream->getBufferSize() == bufferSize;
}

juce::String MMEAudioIODevice::open (const juce::BigInteger& inputs, const juce::BigInteger& outputs,
                                     double rate, int bufferSizeSamples)
{
    sampleRate = rate;
    bitDepth = streamBitDepth;

    if (bufferSizeSamples > 0)
        bufferSize = bufferSizeSamples;

    bool newInput = false, newOutput = false;

    if (inputDeviceName.isNotEmpty() && ! inputs.isZero())
    {
        if (canKeep (inputStream.get()))
        {
            // An input stream has buffers for both channels whatever is active, so its selection
            // can change while it runs. An output stream has one buffer per active channel, so a
            // different selection below needs a new stream.
            inputStream->setActiveChannels (inputs);
        }
        else
        {
            // Destroying the old stream first ends its thread and closes its wave device before
            // the replacement is made.
            inputStream.reset();
            inputStream = std::make_unique<MMEInput> (inputDeviceName, (int) rate, bitDepth, bufferSize, inputs);
            newInput = true;
        }
    }

    if (outputDeviceName.isNotEmpty() && ! outputs.isZero()
         && ! (canKeep (outputStream.get()) && outputStream->getActiveChannels() == outputs))
    {
        outputStream.reset();
        outputStream = std::make_unique<MMEOutput> (outputDeviceName, (int) rate, bitDepth, bufferSize, outputs);
        newOutput = true;
    }

    juce::String error;

    if (newOutput)
        if (const auto streamError = outputStream->open(); streamError.isNotEmpty())
            error = "Error opening output device " + outputDeviceName + ": \"" + streamError + "\"";

    // After an output failure the new input stream is left unopened; canKeep then refuses it, and
    // the next open that wants input makes it again.
    if (newInput && error.isEmpty())
        if (const auto streamError = inputStream->open(); streamError.isNotEmpty())
            error = "Error opening input device " + inputDeviceName + ": \"" + streamError + "\"";

    // A failed re-open leaves playing and callback set, so a later successful open starts its new
    // streams without another call to start.
    openFlag = error.isEmpty();

    // A playing device is not started again by its owner, so a stream made anew runs at once.
    if (openFlag && playing && callback != nullptr)
    {
        if (newInput)
            inputStream->start (callback, &deviceLock);

        if (newOutput)
            outputStream->start (callback, &deviceLock);
    }

    return error;
}

void MMEAudioIODevice::close()
{
    // Must come first: the stream threads have to end, and the callback has to hear of it, while
    // the streams still exist.
    stop();
    openFlag = false;
    playing = false;
    inputStream.reset();
    outputStream.reset();
}

bool MMEAudioIODevice::isOpen() { return openFlag; }

void MMEAudioIODevice::start (juce::AudioIODeviceCallback* newCallback)
{
    if (newCallback == nullptr)
        return;

    callback = newCallback;

    {
        // The callback is prepared before either stream starts, so it knows the device's settings
        // when the first block arrives.
        const juce::ScopedLock sl (deviceLock);
        callback->audioDeviceAboutToStart (this);
    }

    if (inputStream != nullptr)
    {
        inputStream->start (callback, &deviceLock);
        playing = true;
    }

    if (outputStream != nullptr)
    {
        outputStream->start (callback, &deviceLock);
        playing = true;
    }
}

void MMEAudioIODevice::stop()
{
    // deviceLock is not held here, because a stream thread may need it to finish its block and
    // waiting for that thread would then deadlock. Once both have stopped, no block can follow
    // audioDeviceStopped.
    if (inputStream != nullptr)
        inputStream->stop();

    if (outputStream != nullptr)
        outputStream->stop();

    if (callback != nullptr)
    {
        const juce::ScopedLock sl (deviceLock);
        callback->audioDeviceStopped();
    }

    // With the callback cleared, a second stop, such as the one in close, does not notify it
    // again.
    callback = nullptr;
    playing = false;
}

// Both flags are needed, since playing stays set when a re-open fails.
bool MMEAudioIODevice::isPlaying() { return playing && openFlag; }

// start returns nothing, so a failed waveInStart shows up only here.
juce::String MMEAudioIODevice::getLastError()
{
    juce::StringArray errors;

    if (inputStream != nullptr && inputStream->getError().isNotEmpty())
        errors.add ("Input: " + inputStream->getError());

    if (outputStream != nullptr && outputStream->getError().isNotEmpty())
        errors.add ("Output: " + outputStream->getError());

    return errors.joinIntoString (" : ");
}

// These three give what the last open asked for, even if it failed; before any open they are 2048,
// 0.0 and 0.
int MMEAudioIODevice::getCurrentBufferSizeSamples() { return bufferSize; }
double MMEAudioIODevice::getCurrentSampleRate() { return sampleRate; }
int MMEAudioIODevice::getCurrentBitDepth() { return bitDepth; }

juce::BigInteger MMEAudioIODevice::getActiveOutputChannels() const
{
    return outputStream != nullptr ? outputStream->getActiveChannels() : juce::BigInteger();
}

juce::BigInteger MMEAudioIODevice::getActiveInputChannels() const
{
    return inputStream != nullptr ? inputStream->getActiveChannels() : juce::BigInteger();
}

// 2048 frames give 3072; a fraction is cut off, so 441 frames give 661.
int MMEAudioIODevice::getOutputLatencyInSamples() { return (int) (1.5 * bufferSize); }
int MMEAudioIODevice::getInputLatencyInSamples() { return (int) (1.5 * bufferSize); }
bool MMEAudioIODevice::hasControlPanel() const { return false; }
