#include "audio/BufferedSignalGenerator.h"

#include <juce_audio_basics/juce_audio_basics.h>

BufferedSignalGenerator::BufferedSignalGenerator()
    : worker ([this] (int sampleRate) { rebuildOnWorker (sampleRate); })
{
}

BufferedSignalGenerator::~BufferedSignalGenerator()
{
    stopRebuilds();
}

void BufferedSignalGenerator::stopRebuilds()
{
    worker.stop();
}

float BufferedSignalGenerator::getSampleRate() const
{
    const juce::ScopedLock sl (lock);
    return (float) builtRate;
}

bool BufferedSignalGenerator::hasSamples() const
{
    const juce::ScopedLock sl (lock);
    return ! samples.channels.empty();
}

bool BufferedSignalGenerator::rebuild (int sampleRate, const std::function<void()>& storeSettings)
{
    Samples discarded;   // freed after the lock is released
    juce::uint32 buildGeneration;
    {
        const juce::ScopedLock sl (lock);
        if (storeSettings)
            storeSettings();
        buildGeneration = ++generation;
        clearReadPositions();
        std::swap (discarded, samples);
        // Set before the build, so that a render at this rate waits in silence for it rather
        // than asking the worker for the same samples.
        builtRate = sampleRate;
        samplesInstalled();
    }
    discarded = {};

    Samples fresh;
    const bool built = build (sampleRate, fresh);
    install (sampleRate, buildGeneration, built, fresh);
    return built;
}

// Worker thread.
void BufferedSignalGenerator::rebuildOnWorker (int sampleRate)
{
    juce::uint32 buildGeneration;
    {
        const juce::ScopedLock sl (lock);
        if (builtRate == sampleRate)
            return;
        buildGeneration = generation;
    }

    Samples fresh;
    const bool built = build (sampleRate, fresh);
    install (sampleRate, buildGeneration, built, fresh);
}

void BufferedSignalGenerator::install (int sampleRate, juce::uint32 buildGeneration, bool built, Samples& fresh)
{
    if (! built)
        fresh = {};

    {
        const juce::ScopedLock sl (lock);
        if (buildGeneration != generation)
            return;   // settings changed meanwhile; their own build installs its samples
        std::swap (samples, fresh);
        builtRate = sampleRate;
        clearReadPositions();
        samplesInstalled();
    }
    // fresh now holds the replaced samples, freed here, outside the lock.
}

// Audio thread, lock held.
bool BufferedSignalGenerator::isBuiltFor (int sampleRate, float* out, int numSamples) noexcept
{
    if (sampleRate == builtRate)
        return true;

    worker.request (sampleRate);
    juce::FloatVectorOperations::clear (out, numSamples);
    return false;
}

// Audio thread.
void BufferedSignalGenerator::renderLooped (float* out, int numSamples, int channel, int sampleRate) noexcept
{
    if (out == nullptr || numSamples <= 0 || ! isTrackedChannel (channel))
        return;

    const juce::ScopedLock sl (lock);
    if (! isBuiltFor (sampleRate, out, numSamples) || samples.channels.empty())
        return;

    const auto& data = samples.channels.front();
    if (data.empty())
        return;
    setReadPosition (channel, playLooped (data.data(), (int) data.size(), gain, out, numSamples, getReadPosition (channel)));
}
