#include "audio/MMEDevice.h"

#include "app/ThreadNames.h"
#include "audio/WaveDeviceNames.h"

#include <limits>

MMEDevice::MMEDevice (WaveDirection streamDirection, const juce::String& name, int rate,
                      int depth, int frames, const juce::BigInteger& channels)
    : juce::Thread (ThreadNames::fitted ((streamDirection == WaveDirection::input ? "wave in " : "wave out ") + name)),
      direction (streamDirection),
      waveDeviceName (name),
      sampleRate (rate),
      bitDepth (depth),
      bufferSize (frames)
{
    setActiveChannels (channels);
}

MMEDevice::~MMEDevice()
{
    close();
}

void MMEDevice::setActiveChannels (const juce::BigInteger& channels)
{
    activeChannels = channels;
    activeMask = channels.getBitRangeAsInt (0, 2);
}

juce::String MMEDevice::open()
{
    close();
    error.clear();

    const bool isInput = direction == WaveDirection::input;

    if (! isInput && activeChannels.isZero())
        return error = "No active channels specified";

    WaveCaps device;

    if (! WaveDeviceNames::find (direction, waveDeviceName, device))
        return error = isInput ? "Failed to find device [" + waveDeviceName + "]"
                               : "Failed to find the specified device " + waveDeviceName;

    const juce::String api (isInput ? "waveIn" : "waveOut");

    if (const int result = wave.open (direction, device, { 2, sampleRate, bitDepth }, bufferSize, bufferCount); result != 0)
        return error = api + "Open failed " + juce::String (result);

    error = allocateBuffers();

    // Every buffer is tried; the last failure is the one reported.
    for (auto& header : headers)
    {
        if (header.data == nullptr)
            break;

        if (const int result = wave.prepareHeader (header); result != 0)
            error = api + "PrepareHeader failed " + juce::String (result);
        else if (! isInput)
            header.flags |= WaveHeader::done;
        else if (const int queued = wave.addBuffer (header); queued != 0)
            error = "waveInAddBuffer failed " + juce::String (queued);
    }

    if (error.isNotEmpty())
    {
        releaseWaveDevice();
        return error;
    }

    lastHandled = bufferCount - 1;
    openFlag = true;
    return {};
}

juce::String MMEDevice::allocateBuffers()
{
    const auto bytesPerBuffer = (size_t) bufferSize * (size_t) (2 * bitDepth / 8);
    const juce::String failure ("Failed to allocate memory");

    // A buffer's length is a 32-bit count in the wave layer.
    if (bufferSize <= 0 || bytesPerBuffer == 0 || bytesPerBuffer > std::numeric_limits<uint32_t>::max())
        return failure;

    bufferMemory.calloc (bytesPerBuffer * (size_t) bufferCount);

    if (bufferMemory == nullptr)
        return failure;

    for (size_t i = 0; i < headers.size(); ++i)
    {
        headers[i] = {};
        headers[i].data = bufferMemory.get() + i * bytesPerBuffer;
        headers[i].bufferLength = (uint32_t) bytesPerBuffer;
    }

    const int channelCount = direction == WaveDirection::input ? 2 : activeChannels.countNumberOfSetBits();

    try
    {
        channelBuffers.setSize (channelCount, bufferSize);
        channelBuffers.clear();
    }
    catch (const std::bad_alloc&)
    {
        return failure;
    }

    return {};
}

void MMEDevice::close()
{
    stopStreamThread();
    releaseWaveDevice();
}

void MMEDevice::releaseWaveDevice()
{
    // Buffers come back from the device before they are released, so that it never holds
    // memory that is about to be freed.
    if (wave.isOpen())
        wave.reset();

    for (auto& header : headers)
    {
        wave.unprepareHeader (header);
        header = {};
    }

    bufferMemory.free();
    wave.close();
    channelBuffers = juce::AudioBuffer<float>();
    callback = nullptr;
    deviceLock = nullptr;
    openFlag = false;
}

void MMEDevice::start (juce::AudioIODeviceCallback* newCallback, juce::CriticalSection* newDeviceLock)
{
    if (! openFlag || newCallback == nullptr || newDeviceLock == nullptr || ! wave.isOpen())
        return;

    if (isThreadRunning())
    {
        const juce::ScopedLock sl (*newDeviceLock);
        callback = newCallback;
        return;
    }

    callback = newCallback;
    deviceLock = newDeviceLock;

    if (direction == WaveDirection::input)
    {
        if (const int result = wave.start(); result != 0)
        {
            error = "waveInStart failed " + juce::String (result);
            return;
        }
    }

    // Real-time priority 9 of the framework's 0 … 10: a late thread means lost samples.
    // Without the right to real-time scheduling, the highest ordinary priority.
    juce::Thread::RealtimeOptions realtime;
    realtime.priority = 9;

    if (! startRealtimeThread (realtime))
        startThread (juce::Thread::Priority::highest);
}

void MMEDevice::stop()
{
    stopStreamThread();

    if (wave.isOpen())
    {
        wave.reset();

        // The returned input buffers hold samples from before the stop; queued again empty,
        // in the order the thread expects them, they never reach the next start's callback.
        if (direction == WaveDirection::input)
            for (int step = 1; step <= bufferCount; ++step)
                requeue (headers[(size_t) ((lastHandled + step) % bufferCount)]);
    }

    callback = nullptr;
    deviceLock = nullptr;
}

void MMEDevice::requeue (WaveHeader& header)
{
    header.flags &= ~WaveHeader::done;
    wave.addBuffer (header);
}

void MMEDevice::stopStreamThread()
{
    // The thread sees the request within one wait; it is never killed, since it may be inside
    // the wave layer or hold the device lock.
    signalThreadShouldExit();
    waitForThreadToExit (-1);
}

int MMEDevice::chooseChannels (float*& left, float*& right) noexcept
{
    const int mask = activeMask.load();
    const bool leftActive = (mask & 1) != 0;
    const bool rightActive = (mask & 2) != 0;

    left = leftActive ? channelBuffers.getWritePointer (0) : nullptr;
    right = rightActive ? channelBuffers.getWritePointer (leftActive ? 1 : 0) : nullptr;
    return (leftActive ? 1 : 0) + (rightActive ? 1 : 0);
}

// Audio thread.
void MMEDevice::run()
{
    if (! canRun())
    {
        releaseWaveDevice();
        return;
    }

    // Output buffers left in the device by an earlier run are taken back and filled anew.
    if (direction == WaveDirection::output)
        wave.reset();

    while (! threadShouldExit())
    {
        if (! wave.waitForCompletion (waitTimeoutMs))
            continue;

        while (! threadShouldExit())
        {
            auto* header = takeNextCompletedHeader();

            if (header == nullptr)
                break;

            if (! handleCompletedBuffer (*header))
            {
                releaseWaveDevice();
                return;
            }
        }
    }
}

bool MMEDevice::canRun() const noexcept
{
    return callback != nullptr && deviceLock != nullptr && wave.isOpen() && channelBuffers.getNumChannels() > 0;
}

int MMEDevice::nextCompletedHeader (const WaveHeader* headerArray, int count, int lastHandledIndex) noexcept
{
    for (int step = 1; step <= count; ++step)
    {
        const int index = (lastHandledIndex + step) % count;

        if ((headerArray[index].flags & WaveHeader::done) != 0)
            return index;
    }

    return -1;
}

WaveHeader* MMEDevice::takeNextCompletedHeader() noexcept
{
    const int index = nextCompletedHeader (headers.data(), bufferCount, lastHandled);

    if (index < 0)
        return nullptr;

    lastHandled = index;
    return &headers[(size_t) index];
}
