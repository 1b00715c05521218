#pragma once

#include "engine/CImpulseAnalysisDataSet.h"
#include "engine/CSpeechTransmissionIndex.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace vantor::test
{
/** exp (-6.9 t / T): the impulse of an ideal exponential decay of reverberation time T (its
    energy falls by 60 dB in T), sampled at rate from sample 0. */
inline std::vector<double> exponentialDecay (double reverberationTime, int n, double rate = 48000.0)
{
    std::vector<double> x ((size_t) n);
    for (int i = 0; i < n; ++i)
        x[(size_t) i] = std::exp (-6.907755278982137 * i / (rate * reverberationTime));
    return x;
}

/** The lead-in followed by scale times an ideal decay of n samples (its peak right after the
    lead-in). */
inline std::vector<double> leadInThenDecay (std::vector<double> leadIn, double reverberationTime, int n, double scale = 1.0)
{
    for (const double v : exponentialDecay (reverberationTime, n))
        leadIn.push_back (scale * v);
    return leadIn;
}

/** A fixed, evenly spread sequence in [-1, 1) from a linear congruential recurrence: noise
    whose every sample is known in advance. */
inline std::vector<double> deterministicNoise (int n, double amplitude = 1.0)
{
    std::vector<double> x ((size_t) n);
    std::uint32_t state = 12345u;
    for (auto& v : x)
    {
        state = state * 1664525u + 1013904223u;
        v = amplitude * ((double) state / 2147483648.0 - 1.0);
    }
    return x;
}

/** A data set holding a copy of the samples as its impulse. */
inline void loadImpulse (CImpulseAnalysisDataSet& set, const std::vector<double>& samples)
{
    if (double* impulse = set.ensureImpulse ((int) samples.size()))
        std::copy (samples.begin(), samples.end(), impulse);
}

/** True when no number the analysis wrote into the set is infinite or NaN. */
inline bool allFinite (const CImpulseAnalysisDataSet& set)
{
    bool finite = std::isfinite (set.startLevel) && std::isfinite (set.noiseLevel) && std::isfinite (set.minus10Level)
                  && std::isfinite (set.minus5Level) && std::isfinite (set.endLevel) && std::isfinite (set.rt60)
                  && std::isfinite (set.rt60Slope) && std::isfinite (set.directToReverberant) && std::isfinite (set.edt)
                  && std::isfinite (set.peakLevel);
    for (const auto& c : set.clarity)
        finite = finite && std::isfinite (c.value);
    for (int i = 0; i < set.getDecayCurveLength(); ++i)
        finite = finite && std::isfinite (set.getDecayCurve()[i]);
    return finite;
}

/** The STI modulation frequencies (Hz) and the male weights of IEC 60268-16. */
inline const float modulationFrequencies[] = { 0.63f, 0.8f, 1.0f, 1.25f, 1.6f, 2.0f, 2.5f, 3.15f, 4.0f, 5.0f, 6.3f, 8.0f, 10.0f, 12.5f };
inline const double male[] = { 0.085, 0.127, 0.230, 0.233, 0.309, 0.224, 0.173 };
inline const double redundancy[] = { 0.085, 0.078, 0.065, 0.011, 0.047, 0.095 };

/** m (F) of a pure exponential decay of reverberation time T. */
inline double closedFormModulation (double frequency, double reverberationTime)
{
    return 1.0 / std::sqrt (1.0 + std::pow (2.0 * M_PI * frequency * reverberationTime / 13.815510557964274, 2.0));
}

inline double transmissionIndex (double m)
{
    return (std::clamp (10.0 * std::log10 (m / (1.0 - m)), -15.0, 15.0) + 15.0) / 30.0;
}

/** The index of IEC 60268-16 (male weighting) from each band's modulation transfer values. */
inline double indexOf (const std::vector<std::vector<double>>& bandModulations)
{
    std::vector<double> mti;
    for (const auto& values : bandModulations)
    {
        double sum = 0.0;
        for (const double m : values)
            sum += transmissionIndex (m);
        mti.push_back (sum / (double) values.size());
    }
    double index = 0.0;
    for (size_t k = 0; k < 7; ++k)
        index += male[k] * mti[k];
    for (size_t k = 0; k < 6; ++k)
        index -= redundancy[k] * std::sqrt (mti[k] * mti[k + 1]);
    return std::clamp (index, 0.0, 1.0);
}

/** An impulse whose every octave band decays exponentially with reverberation time T: a tone at
    each STI band centre under the envelope exp (-6.9 t / T), starting onsetSeconds in (0.1 s
    leaves the zero-phase band filters room before it). Its largest sample is the first. */
inline std::vector<double> reverberantImpulse (double reverberationTime, int n, double rate, double onsetSeconds = 0.1)
{
    std::vector<double> x ((size_t) n, 0.0);
    const int onset = (int) std::lround (onsetSeconds * rate);
    for (int i = onset; i < n; ++i)
    {
        const double t = (i - onset) / rate;
        double sum = 0.0;
        for (const float centre : CSpeechTransmissionIndex::stiBandCentres())
            sum += std::cos (2.0 * M_PI * centre * t);
        x[(size_t) i] = sum * std::exp (-6.907755278982137 * t / reverberationTime);
    }
    return x;
}

/** onset samples of silence (room for the zero-phase band filters), then a 2 kHz tone under
    exp (-6.9 t / T): the 2 kHz octave, on which %ALcons is computed, decays ideally with
    reverberation time T. */
inline std::vector<double> decayingTone2k (double reverberationTime, int n, int onset, double rate = 48000.0, double peak = 0.9)
{
    std::vector<double> x ((size_t) n, 0.0);
    for (int i = onset; i < n; ++i)
    {
        const double t = (i - onset) / rate;
        x[(size_t) i] = peak * std::sin (2.0 * M_PI * 2000.0 * t) * std::exp (-6.907755278982137 * t / reverberationTime);
    }
    return x;
}

/** %ALcons (S) and (L) in closed form for a noiseless energy decay exp (-k t), k = 6 ln 10 / T,
    with a direct window of w seconds: D / R = e^(k w) - 1 and the noise term C at its limit 1. */
inline std::pair<double, double> closedFormAlcons (double reverberationTime, double windowSeconds)
{
    const double k = 6.0 * std::log (10.0) / reverberationTime;
    const double dr = std::exp (k * windowSeconds) - 1.0;
    const double a = std::min (1.0, 0.32 * std::log10 (10.0 * dr + 1.0));
    const double b = -0.5 * std::log10 (reverberationTime / 12.0);
    const double c = 1.0;
    const double s = 100.0 * (std::pow (10.0, -2.0 * (a + b * c - a * b * c)) + 0.015);
    const double q1 = -std::log10 (0.9 / std::sqrt (10.0 * dr + 1.0) + 0.1);
    const double q2 = -std::log10 (0.9 / std::sqrt (50.0 / (reverberationTime * reverberationTime) + 1.0) + 0.1);
    return { s, 100.0 * std::pow (10.0, -1.7 * (q1 + q2 - q1 * q2)) };
}
}
