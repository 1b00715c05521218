#pragma once

#include "engine/CImpulseAnalysisDataSet.h"

#include <cmath>
#include <cstdint>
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
}
