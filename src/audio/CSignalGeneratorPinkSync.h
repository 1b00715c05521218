#pragma once

#include "audio/PeriodicPinkNoise.h"

/** Periodic pink noise for synchronous measurements: magnitude 1/sqrt(f) in every bin of a
    period of any length, scaled so that the period's rms is 0.25 (about -12 dB) before the
    gain, clipped to [-1, 1]. The impulse-response view compares getCycles() and
    getSampleRate() with its own FFT length and rate before it re-initialises the kind. */
class CSignalGeneratorPinkSync final : public PeriodicPinkNoise
{
public:
    CSignalGeneratorPinkSync() : PeriodicPinkNoise (Transform::anyLength, true) {}
    ~CSignalGeneratorPinkSync() override { stopRebuilds(); }

    /** Gain = level clamped to [0, 1]; cycles is the period in samples. False (silent) when
        the rate or the period is not positive or the period has no energy (fewer than four
        samples). */
    bool init (float level, float sampleRate, int cycles) { return initPeriodic (level, sampleRate, cycles, 0.0f, 0.0f); }

private:
    double magnitudeAt (double f, float, float) const override { return 1.0 / std::sqrt (f); }
    bool scalePeriod (double* samples, int n) const override;
};
