/*
 * Draws white noise in chunks as playback asks for it, turns each sample pink with the filter and
 * writes it with the gain, while init() replaces the gain and the chunk under the lock that
 * render() holds.
 */
#include "audio/CSignalGeneratorPinkNoise.h"

CSignalGeneratorPinkNoise::CSignalGeneratorPinkNoise()
    : stream (juce::Time::getMillisecondCounter())
{
}

bool CSignalGeneratorPinkNoise::init (float level, float, int blockLength)
{
    // Allocated before the lock is taken and, after the swap, holding the old chunk until the lock
    // is released, so render() waits only for the assignments.
    vantor::kit::AlignedArray<double> chunk;
    if (blockLength > 0)
        chunk.reset (blockLength);

    {
        const juce::ScopedLock sl (lock);
        clearReadPositions();
        gain = juce::jlimit (0.0f, 1.0f, level);
        std::swap (white, chunk);
    }
    return white.getSize() > 0;
}

// Audio thread.
void CSignalGeneratorPinkNoise::render (float* out, int numSamples, int, int)
{
    if (out == nullptr || numSamples <= 0)
        return;

    const juce::ScopedLock sl (lock);
    const int chunkLength = white.getSize();
    if (chunkLength <= 0)
        return;

    for (int done = 0; done < numSamples;)
    {
        const int run = juce::jmin (chunkLength, numSamples - done);
        auto* w = white.get();
        stream.fill (w, run, -1.0, 1.0);
        for (int i = 0; i < run; ++i)
        {
            const double y = filter.process (juce::jlimit (-1.0, 1.0, w[i]));
            out[done + i] = (float) juce::jlimit (-1.0, 1.0, y) * gain;
        }
        done += run;
    }
}
