#pragma once

#include <vector>

/** The frequency axis of an FFT's bins: bin i at i * binWidth Hz, in single precision. */
inline std::vector<float> fftAxis (int bins, double binWidth)
{
    std::vector<float> f ((size_t) bins);
    for (int i = 0; i < bins; ++i)
        f[(size_t) i] = (float) (i * binWidth);
    return f;
}
