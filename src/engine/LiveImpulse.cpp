#include "engine/LiveImpulse.h"

#include "dsp/CFFT.h"
#include "dsp/NumericHelpers.h"

#include <cmath>

namespace
{
double valueOrZero (double v) noexcept { return v == noValueMarker || ! std::isfinite (v) ? 0.0 : v; }
}

int liveImpulseLength (int fftSize, int setting) noexcept
{
    return isPowerOfTwo (setting) && setting <= fftSize ? setting : fftSize;
}

bool computeLiveImpulse (const double* hRe, const double* hIm, int fftSize, int impulseLength, CFFT& fft,
                         double* re, double* im) noexcept
{
    const int m = impulseLength;
    if (hRe == nullptr || hIm == nullptr || re == nullptr || im == nullptr || ! isPowerOfTwo (fftSize) || ! isPowerOfTwo (m)
        || m < 2 || m > fftSize)
        return false;
    const int stride = fftSize / m, half = m / 2;
    for (int k = 0; k < m; ++k)
        re[k] = im[k] = 0.0;
    // Only the positive bins are filled: the inverse's real part, scaled by 2 / m, is then the
    // real impulse. DC and Nyquist carry no phase and, windowed, no usable transfer: left at 0.
    for (int k = 1; k < half; ++k)
    {
        re[k] = valueOrZero (hRe[k * stride]);
        im[k] = valueOrZero (hIm[k * stride]);
    }
    return fft.inverseAnySize (re, im, m, true);
}
