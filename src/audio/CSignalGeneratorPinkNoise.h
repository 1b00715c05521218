#pragma once

#include "audio/ISignalGenerator.h"
#include "audio/PinkFilter.h"
#include "dsp/DspKit.h"

/** Random pink noise that never repeats ("Pink Noise"): white noise, uniform on [-1, 1] from
    a Mersenne Twister stream seeded with the millisecond counter, through the pink filter,
    clipped to [-1, 1], times the gain.

    The samples are made as they are played, in chunks of at most the block length given to
    init(), so a render costs only its own samples (a random draw and the filter each) and no
    callback carries the cost of a whole block. The filter does not depend on the sample rate:
    a new device rate changes nothing. Every render call gets fresh samples, whatever the
    channel. Silent until init() succeeds. */
class CSignalGeneratorPinkNoise : public ISignalGenerator
{
public:
    CSignalGeneratorPinkNoise();

    /** Gain = level clamped to [0, 1] (0 plays silence); blockLength is the chunk size in
        samples (the engine uses 262144). False, and silent, when blockLength is not positive.
        The rate is taken for symmetry with the other kinds: the noise does not depend on it. */
    bool init (float level, float sampleRate, int blockLength);

    /** Audio thread. */
    void render (float* out, int numSamples, int channel, int sampleRate) override;

    juce::String getName() const override { return "Pink Noise"; }

private:
    vantor::kit::AlignedArray<double> white;   // one chunk of the white stream
    PinkFilter<double> filter { PinkFilter<double>::randomNoiseGains };
    vantor::kit::UniformRandomStream stream;
};
