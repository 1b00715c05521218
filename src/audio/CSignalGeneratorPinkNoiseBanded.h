#pragma once

#include "audio/PeriodicPinkNoise.h"

/** Periodic pink noise limited to a band: magnitude 1/sqrt(f) for start <= f <= stop, 0
    elsewhere, scaled by sqrt(128 N) after the transform, clipped to [-1, 1]. The period must be
    a power of two. */
class CSignalGeneratorPinkNoiseBanded final : public PeriodicPinkNoise
{
public:
    CSignalGeneratorPinkNoiseBanded() : PeriodicPinkNoise (Transform::powerOfTwo, false) {}
    ~CSignalGeneratorPinkNoiseBanded() override { stopRebuilds(); }

    /** Gain = level clamped to [0, 1]; band edges in Hz. False (silent) when the rate is not
        positive, cycles is not a power of two, start is negative or stop is not above start. */
    bool init (float level, float sampleRate, int cycles, float startHz, float stopHz)
    {
        return initPeriodic (level, sampleRate, cycles, startHz, stopHz);
    }

private:
    bool isBandValid (float startHz, float stopHz) const override { return startHz >= 0.0f && stopHz > startHz; }
    double magnitudeAt (double f, float startHz, float stopHz) const override
    {
        return f >= startHz && f <= stopHz ? 1.0 / std::sqrt (f) : 0.0;
    }
    bool scalePeriod (double* samples, int n) const override
    {
        vantor::kit::multiplyByConstant (std::sqrt (128.0 * n), samples, n);
        return true;
    }
};
