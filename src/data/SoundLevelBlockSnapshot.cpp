/*
 * Copies a device block into storage reserved beforehand, so another thread can read it later. The
 * samples lie in one flat buffer; a channel's entry points to its slice once filled and is null
 * otherwise, which is how getChannel tells a kept channel from a missing one.
 */
#include "data/SoundLevelBlockSnapshot.h"

void SoundLevelBlockSnapshot::prepare (int channels, int samples)
{
    channels = juce::jmax (0, channels);
    maxSamples = juce::jmax (0, samples);
    entries.assign ((size_t) channels, nullptr);
    // One flat buffer with maxSamples values per channel: with room for 512 samples, channel 2
    // starts at 1024.
    storage.assign ((size_t) channels * (size_t) maxSamples, 0.0);
    clear();
}

// Driver thread.
bool SoundLevelBlockSnapshot::fill (const float* const* channels, int samples, int channelCount,
                                    const juce::String& name, double rate, int integer) noexcept
{
    clear();
    if (channels == nullptr)
        return false;
    if (channelCount < 0 || (size_t) channelCount > entries.size())
        return false;   // no room for the channel list: the record stays empty

    timeStamp = juce::Time::currentTimeMillis();
    deviceName = name;   // shares the caller's text: nothing is allocated
    blockInteger = integer;
    sampleRate = (int) rate;
    // The counts are stored before the size test, so a block with too many samples still reports
    // its real size while its channels read as null.
    numSamples = samples;
    numChannels = channelCount;

    const bool fits = samples >= 0 && samples <= maxSamples;
    if (! fits)
        return false;   // no room for the samples: every entry stays null

    for (int channel = 0; channel < channelCount; ++channel)
    {
        if (channels[channel] == nullptr)
            continue;
        auto* slot = storage.data() + (size_t) channel * (size_t) maxSamples;
        for (int i = 0; i < samples; ++i)
            slot[i] = (double) channels[channel][i];
        // Set after the copy, so an entry that is not null has its samples in place.
        entries[(size_t) channel] = slot;
    }
    return true;
}

void SoundLevelBlockSnapshot::clear() noexcept
{
    // Entries from numChannels on are null already, as fill sets none beyond that count.
    for (int channel = 0; channel < numChannels; ++channel)
        entries[(size_t) channel] = nullptr;
    numSamples = 0;
    numChannels = 0;
    sampleRate = 0;
    blockInteger = 0;
    deviceName = juce::String();
    timeStamp = 0;
}

const double* SoundLevelBlockSnapshot::getChannel (int channel) const noexcept
{
    return juce::isPositiveAndBelow (channel, numChannels) ? entries[(size_t) channel] : nullptr;
}
