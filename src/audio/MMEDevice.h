#pragma once

#include "audio/WaveStream.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <array>
#include <atomic>

/** One direction of a "Wave" device: a wave device opened as a stream of twelve buffers,
    and the thread that converts between those buffers and float channel buffers and calls
    the device callback. MMEInput and MMEOutput are the two directions; MMEAudioIODevice
    owns one of each at most.

    Life: construct → open (error text; opens the wave device, allocates every buffer) →
    start (callback, device lock; starts the thread) → stop (ends the thread, the wave
    device stays open) → close. The thread handles completed buffers in the order in which
    they completed, starting after the last one it handled, so blocks reach the callback in
    time order even when several complete at once across the end of the buffer array.

    Costs: 12 × buffer size frames of wave buffers plus the float channel buffers, allocated
    at open; nothing is allocated while running. Control functions (open, close, start,
    stop) come from one control thread at a time. */
class MMEDevice : public juce::Thread
{
public:
    static constexpr int bufferCount = 12;
    static constexpr int waitTimeoutMs = 100;   // the longest a stop waits for the thread to notice

    ~MMEDevice() override;

    /** Opens the wave device: closes first, finds the device by its trimmed name, opens it
        with two channels at the rate and bit depth, prepares the buffers (input buffers are
        queued at once, output buffers start done so that the first pass fills them) and
        allocates the channel buffers. Returns the error text, empty when open. */
    juce::String open();

    /** Ends the thread and releases the wave device and every buffer. */
    void close();

    /** Starts the thread with this callback, called under the device lock; does nothing
        unless the stream is open and both are given. Input starts recording first; a
        failure there is recorded in the error text and the thread is not started. */
    void start (juce::AudioIODeviceCallback* callback, juce::CriticalSection* deviceLock);

    /** Ends the thread and takes every buffer back from the wave device, which stays open;
        input buffers are queued again empty, so that a later start records afresh. */
    void stop();

    bool isOpen() const noexcept { return openFlag; }
    const juce::String& getWaveDeviceName() const noexcept { return waveDeviceName; }
    int getSampleRate() const noexcept { return sampleRate; }
    int getBitDepth() const noexcept { return bitDepth; }
    int getBufferSize() const noexcept { return bufferSize; }
    const juce::String& getError() const noexcept { return error; }

    const juce::BigInteger& getActiveChannels() const noexcept { return activeChannels; }
    /** Takes effect from the next buffer the thread handles. */
    void setActiveChannels (const juce::BigInteger& channels);

    /** Of the headers that are done, the first one after lastHandled in cyclic index order,
        which is the one that completed next (buffers complete in the order they were queued,
        and they are queued in the order they were handled); -1 when none is done. */
    static int nextCompletedHeader (const WaveHeader* headers, int count, int lastHandled) noexcept;

protected:
    /** Stream thread: hands every completed buffer, in completion order, to
        handleCompletedBuffer. */
    void run() override;

    /** Audio thread: does what the direction does with a completed buffer; false when the
        stream cannot run (neither channel active), which ends the thread and releases the
        wave device. */
    virtual bool handleCompletedBuffer (WaveHeader& header) = 0;

    MMEDevice (WaveDirection direction, const juce::String& waveDeviceName, int sampleRate,
               int bitDepth, int bufferSize, const juce::BigInteger& activeChannels);

    /** Where the left and the right wave channel go (input) or come from (output): left is
        channel buffer 0 when channel 0 is active; right is channel buffer 1 when channels 0
        and 1 are active, channel buffer 0 when only channel 1 is. Returns how many of the
        two are in use; with none the stream cannot run. */
    int chooseChannels (float*& left, float*& right) noexcept;

    /** Like close, but callable from the thread itself (it does not wait for the thread). */
    void releaseWaveDevice();

    /** Input: hands a handled buffer back to the wave device to be recorded again. */
    void requeue (WaveHeader& header);

    const WaveDirection direction;
    const juce::String waveDeviceName;
    const int sampleRate, bitDepth, bufferSize;

    WaveStream wave;
    std::array<WaveHeader, bufferCount> headers {};
    juce::AudioBuffer<float> channelBuffers;
    juce::AudioIODeviceCallback* callback = nullptr;
    juce::CriticalSection* deviceLock = nullptr;

private:
    juce::String allocateBuffers();
    WaveHeader* takeNextCompletedHeader() noexcept;
    bool canRun() const noexcept;
    void stopStreamThread();

    juce::BigInteger activeChannels;
    std::atomic<int> activeMask { 0 };   // channels 0 and 1 of activeChannels, read by the thread
    juce::HeapBlock<char> bufferMemory;
    int lastHandled = bufferCount - 1;
    juce::String error;
    std::atomic<bool> openFlag { false };

    JUCE_DECLARE_NON_COPYABLE (MMEDevice)
};
