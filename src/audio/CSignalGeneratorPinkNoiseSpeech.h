#pragma once

#include "audio/PeriodicPinkNoise.h"

/** Periodic noise with a speech-shaped spectrum: magnitude (1 + (f / 500)^6)^(-1/4), flat
    below 500 Hz and falling 9 dB per octave in power above, scaled by sqrt(2 N) after the
    transform, clipped to [-1, 1]. The period must be a power of two. */
class CSignalGeneratorPinkNoiseSpeech final : public PeriodicPinkNoise
{
public:
    CSignalGeneratorPinkNoiseSpeech() : PeriodicPinkNoise (Transform::powerOfTwo, true) {}
    ~CSignalGeneratorPinkNoiseSpeech() override { stopRebuilds(); }

    /** Gain = level clamped to [0, 1]. False (silent) when the rate is not positive or cycles
        is not a power of two. */
    bool init (float level, float sampleRate, int cycles) { return initPeriodic (level, sampleRate, cycles, 0.0f, 0.0f); }

private:
    double magnitudeAt (double f, float, float) const override { return std::pow (1.0 + std::pow (f / 500.0, 6.0), -0.25); }
    bool scalePeriod (double* samples, int n) const override
    {
        vantor::kit::multiplyByConstant (std::sqrt (2.0 * n), samples, n);
        return true;
    }
};
