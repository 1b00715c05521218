#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

/** The room the tests' JACK client applies: 10 ms of silence, then noise decaying by 60 dB in
    0.8 s (a fixed seed), 1.2 s long in all, peak about 0.5. */
inline std::vector<double> roomImpulse (double sampleRate)
{
    const int delay = (int) std::lround (0.010 * sampleRate);
    const int length = (int) std::lround (1.2 * sampleRate);
    std::vector<double> h ((size_t) length, 0.0);
    std::uint32_t state = 1234567u;
    for (int i = delay; i < length; ++i)
    {
        state = state * 1664525u + 1013904223u;
        const double noise = (double) state / 4294967296.0 * 2.0 - 1.0;
        const double t = (double) (i - delay) / sampleRate;
        h[(size_t) i] = 0.5 * noise * std::pow (10.0, -3.0 * t / 0.8);
    }
    return h;
}
