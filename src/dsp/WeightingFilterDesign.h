#pragma once

#include <cmath>

/** Design helpers shared by the streaming weighting filters (CFilterA, CFilterB, CFilterC). */
namespace weighting_design
{
// exp (-2 pi f / rate): the pole of a first-order section at f Hz mapped by z = e^(sT).
inline double realPole (double f, double sampleRate) { return std::exp (-2.0 * M_PI * f / sampleRate); }

// The gain of a first-order high-pass section at f Hz, with its correction for how close the
// rate's Nyquist frequency lies to the corner.
inline double firstOrderGain (double corner, double sampleRate, double gain)
{
    const double d = realPole (corner, sampleRate);
    const double e = std::exp (-(sampleRate / 2.0) / corner);
    return (0.9999989867210388 - 1.05 * e) * ((1.0 + d) / 2.0) * gain;
}

inline bool usable (double sampleRate, double* const* samples, int count)
{
    return sampleRate > 0.0 && samples != nullptr && samples[0] != nullptr && count > 0;
}

}
