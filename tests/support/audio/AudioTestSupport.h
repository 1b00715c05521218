/*
 * Gives audio tests both ends of a device callback: generators with predictable output, and a
 * listener that keeps what arrives for later comparison. RecordingListener copies blocks and
 * channel notices under its lock, and its getters return copies, so a test can inspect them while
 * callbacks continue. The free functions build input samples and channel sets and compare sample
 * vectors exactly, without a tolerance.
 */
#pragma once

#include "audio/IDeviceListener.h"
#include "audio/ISignalGenerator.h"

#include <juce_core/juce_core.h>

#include <cstring>
#include <functional>
#include <vector>

namespace vantor::test
{
/** One block as a listener received it. */
struct ReceivedBlock
{
    juce::String deviceName;
    std::vector<std::vector<float>> channels;
    float sampleRate = 0.0f;
    int bitDepth = 0;
};

/** A device listener that copies every block it receives and remembers the active-channel
    notices; onBlock (set before registering) runs inside the block callback. */
class RecordingListener : public IDeviceListener
{
public:
    explicit RecordingListener (juce::BigInteger channelsNeeded = {}, bool passive = false)
        : required (channelsNeeded), isPassive (passive) {}

    void audioBlockReceived (const juce::String& deviceName, const float* const* channels, int numChannels,
                             int numSamples, float sampleRate, int bitDepth) override
    {
        ReceivedBlock block { deviceName, {}, sampleRate, bitDepth };
        /* Deep copy, made before the lock is taken: the record does not depend on the caller's
           buffers afterwards. Each channel pointer must give numSamples readable floats. */
        for (int i = 0; i < numChannels; ++i)
            block.channels.emplace_back (channels[i], channels[i] + numSamples);
        {
            const juce::ScopedLock sl (lock);
            blocks.push_back (std::move (block));
        }
        /* Runs after the lock is released and the block is stored, so the callback can call
           getBlocks() and find this block in it. */
        if (onBlock)
            onBlock();
    }

    /* Adds its bits with OR, so channels already in the set stay. */
    void getRequiredChannels (juce::BigInteger& channels) override { channels |= required; }

    void activeChannelsChanged (const juce::String&, juce::BigInteger activeInputs) override
    {
        const juce::ScopedLock sl (lock);
        activeNotices.push_back (activeInputs);
    }

    bool isPassiveListener() override { return isPassive; }

    std::vector<ReceivedBlock> getBlocks() const
    {
        const juce::ScopedLock sl (lock);
        return blocks;
    }

    std::vector<juce::BigInteger> getActiveNotices() const
    {
        const juce::ScopedLock sl (lock);
        return activeNotices;
    }

    std::function<void()> onBlock;

private:
    juce::CriticalSection lock;
    juce::BigInteger required;
    bool isPassive;
    std::vector<ReceivedBlock> blocks;
    std::vector<juce::BigInteger> activeNotices;
};

/** Renders first, first + step, first + 2 step ... continuing across blocks; counts its calls. */
class RampGenerator : public ISignalGenerator
{
public:
    explicit RampGenerator (float firstValue = 0.25f, float stepValue = 0.001f) : next (firstValue), step (stepValue) {}

    void render (float* out, int numSamples, int channel, int sampleRate) override
    {
        ++renders;
        lastChannel = channel;
        lastSampleRate = sampleRate;
        /* next carries over to the following call and grows by repeated float addition. Expected
           values should be built the same way, since first + n * step can round differently. */
        for (int i = 0; i < numSamples; ++i, next += step)
            out[i] = next;
    }

    float next, step;
    int renders = 0, lastChannel = -1, lastSampleRate = 0;
};

/** A generator that has nothing to play: writes nothing. */
class SilentGenerator : public ISignalGenerator
{
public:
    /* The buffer keeps whatever the caller had in it. */
    void render (float*, int, int, int) override {}
};

/** Samples a, a+1, ... as floats, distinct per channel: channel c starts at 1000 c + 1. */
inline std::vector<std::vector<float>> makeInputBlock (int numChannels, int numSamples)
{
    std::vector<std::vector<float>> block ((size_t) numChannels);
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            block[(size_t) c].push_back ((float) (1000 * c + 1 + i) / 4096.0f);
    return block;
}

/* Flips the sign of zero too: 0.0f becomes -0.0f, which bitIdentical tells apart from 0.0f. */
inline std::vector<float> negated (const std::vector<float>& samples)
{
    std::vector<float> result;
    for (auto s : samples)
        result.push_back (-s);
    return result;
}

/** Equal to the bit. */
inline bool bitIdentical (const std::vector<float>& a, const std::vector<float>& b)
{
    /* The sizes are compared first, so memcmp never reads past the shorter vector. */
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}

/* Channels count from 0: { 0, 2 } sets bits 0 and 2. Duplicates change nothing, and an empty list
   gives an empty set. */
inline juce::BigInteger channelSet (std::initializer_list<int> channels)
{
    juce::BigInteger set;
    for (auto c : channels)
        set.setBit (c);
    return set;
}
}
