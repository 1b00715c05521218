#pragma once

#include <complex>

/** One second-order section y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] - a1 y[n-1] - a2 y[n-2]
    (a0 = 1, not stored). */
struct BiquadCoefficients
{
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;

    /** The section's complex response at theta radians per sample. */
    std::complex<double> responseAt (double theta) const
    {
        const std::complex<double> z1 = std::polar (1.0, -theta);
        return (b0 + z1 * (b1 + z1 * b2)) / (1.0 + z1 * (a1 + z1 * a2));
    }
};
