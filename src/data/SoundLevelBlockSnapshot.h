#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The latest input block of a sound-level meter's device, kept for the meter's own thread:
    every channel of the block widened to double, with the device name, the rate (whole Hz),
    the sample count, the time it was copied (ms since 1970) and the block's last integer
    (the device listener's bit-depth argument, stored as it comes).

    Cost: prepare() allocates room for the largest block once, on a control thread; fill()
    and clear() then allocate and free nothing, so they may run on the driver thread. A block
    larger than the room cannot be kept whole: with more channels than prepared the record
    stays empty, with more samples every channel entry stays null; fill() answers false.

    Use: prepare (channels, samples) before the device starts; on the driver thread take
    getLock() around fill(); on the reader's thread take it around reading the channels and
    clear(). fill() and clear() themselves take no lock. */
class SoundLevelBlockSnapshot
{
public:
    SoundLevelBlockSnapshot() = default;

    /** Control thread: makes room for blocks of up to maxChannels x maxSamples and clears.
        Negative sizes count as 0. */
    void prepare (int maxChannels, int maxSamples);

    /** Driver thread: clears, then copies the block. Nothing more when channels is null. A
        null channel pointer leaves that channel's entry null. True when the whole block was
        kept. */
    bool fill (const float* const* channels, int numSamples, int numChannels,
               const juce::String& deviceName, double sampleRate, int blockInteger) noexcept;

    /** Every entry null, the counts, rate and block integer 0, no device name, time stamp 0. */
    void clear() noexcept;

    juce::CriticalSection& getLock() noexcept { return lock; }

    juce::int64 getTimeStamp() const noexcept { return timeStamp; }
    const juce::String& getDeviceName() const noexcept { return deviceName; }
    int getNumSamples() const noexcept { return numSamples; }
    int getNumChannels() const noexcept { return numChannels; }
    int getSampleRate() const noexcept { return sampleRate; }
    int getBlockInteger() const noexcept { return blockInteger; }
    /** The channel's samples, or null for a channel the block did not carry (or out of range). */
    const double* getChannel (int channel) const noexcept;

private:
    juce::CriticalSection lock;
    juce::int64 timeStamp = 0;
    juce::String deviceName;
    std::vector<double*> entries;    // one per prepared channel; the first numChannels are used
    std::vector<double> storage;     // maxChannels x maxSamples
    int maxSamples = 0;
    int numSamples = 0;
    int numChannels = 0;
    int sampleRate = 0;
    int blockInteger = 0;
};
