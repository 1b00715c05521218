#pragma once

#include "audio/BufferedSignalGenerator.h"
#include "dsp/DspKit.h"

#include <memory>

/** The periodic noises ("Pink Noise"): one period of N samples ("Cycles") synthesised in the
    frequency domain and played in a loop, so that an FFT of length N sees an exactly periodic
    signal with the kind's magnitude in every bin.

    Synthesis: bin k (1 <= k < M, M = N/2 + 1) gets the kind's magnitude at k * rate / N and a
    phase from a shuffled list of M evenly spaced phases (a new shuffle at every build, from a
    generator seeded with the time); one inverse transform (scaled by 2/N) gives the period,
    which the kind scales, clips to [-1, 1] and stores as floats. A build costs one transform of
    length N (524288 samples by default: some tens of milliseconds) and 16 N bytes of work
    memory; it runs on the caller's thread in init() and on the worker after a rate change.
    Playing is a copy with the gain. Subclasses give the magnitude, the transform and the
    scaling; they call stopRebuilds() first in their destructors. */
class PeriodicPinkNoise : public BufferedSignalGenerator
{
public:
    /** Audio thread. Each channel keeps its own read position in the period. */
    void render (float* out, int numSamples, int channel, int sampleRate) override;

    juce::String getName() const override { return "Pink Noise"; }

    /** The period in samples. */
    int getCycles() const;

protected:
    /** How the period is made from its bins: the general-length transform takes any N, the
        power-of-two one refuses other lengths. */
    enum class Transform
    {
        anyLength,
        powerOfTwo
    };

    PeriodicPinkNoise (Transform transformToUse, bool clearImaginaryEnds);

    /** Gain = level clamped to [0, 1]; stores the period and the band (Hz), then builds. */
    bool initPeriodic (float level, float sampleRate, int cycles, float startHz, float stopHz);

    /** Whether the band allows a build (only the banded kind has a band). */
    virtual bool isBandValid (float startHz, float stopHz) const { return true; }
    /** The magnitude of the bin at f Hz. */
    virtual double magnitudeAt (double f, float startHz, float stopHz) const = 0;
    /** Scales the n samples of the period in place; false when they cannot be scaled. */
    virtual bool scalePeriod (double* samples, int n) const = 0;

private:
    bool build (int sampleRate, Samples& out) override;

    const Transform transform;
    const bool clearsImaginaryEnds;
    int cycles = 0;
    float startHz = 0.0f, stopHz = 0.0f;
    std::unique_ptr<juce::Random> random;   // made at the first build, kept for the object's life
};
