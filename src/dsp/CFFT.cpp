#include "dsp/CFFT.h"

#include "dsp/NumericHelpers.h"

#include <cstring>
#include <new>

using namespace vantor;


// The four-lane helpers are always inlined, so the vector-ABI note about AVX arguments never
// applies to a real call.
#pragma GCC diagnostic ignored "-Wpsabi"
namespace
{
constexpr double degreesPerRadian = 57.29577951308232;

// The phase convention of the whole engine: an exactly zero imaginary part reads as a tiny
// negative one, so that a negative real bin has the phase -180 (not +180).
inline double phaseDegrees (double re, double im) noexcept
{
    return kit::fastAtan2 (im == 0.0 ? zeroReplacementDouble : im, re) * degreesPerRadian;
}

// Power and phase four bins at a time; each block is read before it is written, so the
// outputs may be the inputs. Either output may be null.
// The same from interleaved (re, im) pairs multiplied by factor, as the real-input transform
// leaves them: one pass instead of unpacking first.
VANTOR_KIT_CLONES
void powerAndPhaseInterleaved (const double* pairs, double factor, double* power, double* phaseDeg, int n) noexcept
{
    using kit::detail::Double4;
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        Double4 a, b;
        std::memcpy (&a, pairs + 2 * i, sizeof (a));
        std::memcpy (&b, pairs + 2 * i + 4, sizeof (b));
        const Double4 r = __builtin_shufflevector (a, b, 0, 2, 4, 6) * factor;
        const Double4 m = __builtin_shufflevector (a, b, 1, 3, 5, 7) * factor;
        const Double4 p = r * r + m * m;
        const Double4 y = m == 0.0 ? Double4 {} + zeroReplacementDouble : m;
        const Double4 degrees = kit::detail::atan2Lanes (y, r) * degreesPerRadian;
        std::memcpy (power + i, &p, sizeof (p));
        std::memcpy (phaseDeg + i, &degrees, sizeof (degrees));
    }
    for (; i < n; ++i)
    {
        const double r = pairs[2 * i] * factor, m = pairs[2 * i + 1] * factor;
        power[i] = r * r + m * m;
        phaseDeg[i] = phaseDegrees (r, m);
    }
}

VANTOR_KIT_CLONES
void powerAndPhaseLanes (const double* re, const double* im, double* power, double* phaseDeg, int n) noexcept
{
    using kit::detail::Double4;
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        Double4 r, m;
        std::memcpy (&r, re + i, sizeof (r));
        std::memcpy (&m, im + i, sizeof (m));
        const Double4 p = r * r + m * m;
        const Double4 y = m == 0.0 ? Double4 {} + zeroReplacementDouble : m;
        const Double4 degrees = kit::detail::atan2Lanes (y, r) * degreesPerRadian;
        if (power != nullptr)
            std::memcpy (power + i, &p, sizeof (p));
        if (phaseDeg != nullptr)
            std::memcpy (phaseDeg + i, &degrees, sizeof (degrees));
    }
    for (; i < n; ++i)
    {
        const double r = re[i], m = im[i];
        if (power != nullptr)
            power[i] = r * r + m * m;
        if (phaseDeg != nullptr)
            phaseDeg[i] = phaseDegrees (r, m);
    }
}
}

CFFT::CFFT() noexcept = default;   // FFTW runs single-threaded unless told otherwise
CFFT::~CFFT() = default;

bool CFFT::growBuffers (int n) noexcept
{
    if (n <= capacity)
        return true;
    bool ok = true;
    for (auto& w : work)
        ok = w.reset (n) && ok;
    if (! ok)
    {
        freeBuffers();
        return false;
    }
    capacity = n;
    return true;
}

bool CFFT::ensureBuffers (int n) noexcept
{
    if (! growBuffers (n))
        return false;
    for (auto& w : work)
        kit::zero (w.get(), capacity);
    return true;
}

void CFFT::freeBuffers() noexcept
{
    for (auto& w : work)
        w.release();
    capacity = 0;
}

double* CFFT::workOrZeros (int index, int n) noexcept
{
    kit::zero (work[index].get(), n);
    return work[index].get();
}

bool CFFT::initIppSpec (int n, bool forward) noexcept
{
    if (! isPowerOfTwo (n))
        return false;
    Direction& d = powerOfTwo[forward ? 1 : 0];
    d.fft.reset();
    if (forward)
        realForward.reset();
    d.scale = 2.0f / (float) n;
    d.fft.reset (new (std::nothrow) kit::ComplexFft (n, forward));
    if (forward)
        realForward.reset (new (std::nothrow) kit::RealFft (n));

    const bool ok = d.fft != nullptr && d.fft->isValid()
                 && (! forward || (realForward != nullptr && realForward->isValid()))
                 && growBuffers (n);
    if (! ok)
    {
        d.fft.reset();
        realForward.reset();
    }
    return ok;
}

bool CFFT::initDftiDescriptor (int n, bool forward) noexcept
{
    Direction& d = anySize[forward ? 1 : 0];
    d.fft.reset();
    if (n <= 0)
        return false;
    d.fft.reset (new (std::nothrow) kit::ComplexFft (n, forward));
    const bool ok = d.fft != nullptr && d.fft->isValid() && growBuffers (n);
    if (! ok)
        d.fft.reset();
    else
        d.scale = 2.0f / (float) n;
    return ok;
}

bool CFFT::transformInPlace (bool forward, double* re, double* im, int n, bool scale, bool powerPhase) noexcept
{
    const Direction& d = powerOfTwo[forward ? 1 : 0];
    // A length other than the planned one would run past the caller's arrays.
    if (! isPowerOfTwo (n) || d.fft == nullptr || d.fft->getLength() != n || ! growBuffers (n))
        return false;
    if (re == nullptr)
        re = workOrZeros (0, n);
    if (im == nullptr)
        im = workOrZeros (1, n);
    if (! d.fft->execute (re, im, re, im, scale ? (double) d.scale : 1.0))
        return false;
    if (forward && powerPhase)
        powerAndPhase (re, im, re, im, n);
    return true;
}

bool CFFT::forward (const double* input, double* outRe, double* outIm, int n, bool scale, bool powerPhase) noexcept
{
    if (! isPowerOfTwo (n) || realForward == nullptr || realForward->getLength() != n || ! growBuffers (n))
        return false;
    if (input == nullptr)
        input = workOrZeros (0, n);
    if (outRe == nullptr)
        outRe = work[1].get();
    if (outIm == nullptr)
        outIm = work[3].get();
    if (! realForward->forward (input))
        return false;
    finishForward (realForward->getSpectrum(), outRe, outIm, n, scale ? (double) powerOfTwo[1].scale : 1.0, powerPhase);
    return true;
}

// Spreads the n/2 + 1 bins of the real-input transform over n: bin n - k is the conjugate
// of bin k, so its power is the same and its phase the negative (except where the imaginary
// part is exactly zero, whose phase rule has no sign).
void CFFT::finishForward (const double* half, double* outRe, double* outIm, int n, double factor, bool powerPhase) noexcept
{
    const int h = n / 2;
    if (powerPhase)
    {
        powerAndPhaseInterleaved (half, factor, outRe, outIm, h + 1);
        for (int k = h + 1; k < n; ++k)
        {
            outRe[k] = outRe[n - k];
            outIm[k] = half[2 * (n - k) + 1] == 0.0 ? outIm[n - k] : -outIm[n - k];
        }
    }
    else
    {
        for (int k = 0; k <= h; ++k)
        {
            outRe[k] = half[2 * k] * factor;
            outIm[k] = half[2 * k + 1] * factor;
        }
        for (int k = h + 1; k < n; ++k)
        {
            outRe[k] = outRe[n - k];
            outIm[k] = -outIm[n - k];
        }
    }
}

bool CFFT::transformAnySize (bool forward, const double* inRe, const double* inIm,
                             double* outRe, double* outIm, int n, bool scale, bool powerPhase) noexcept
{
    const Direction& d = anySize[forward ? 1 : 0];
    if (n <= 0 || (inRe == nullptr && inIm == nullptr) || d.fft == nullptr || d.fft->getLength() != n || ! growBuffers (n))
        return false;
    if (outRe == nullptr)
        outRe = work[0].get();
    if (outIm == nullptr)
        outIm = work[1].get();
    if (! d.fft->execute (inRe, inIm, outRe, outIm, scale ? (double) d.scale : 1.0))
        return false;
    if (forward && powerPhase)
        powerAndPhase (outRe, outIm, outRe, outIm, n);
    return true;
}

bool CFFT::inverseAnySize (double* re, double* im, int n, bool scale) noexcept
{
    return transformAnySize (false, re, im, re, im, n, scale, false);
}

int log2OfPowerOfTwo (int n) noexcept
{
    if (! isPowerOfTwo (n))
        return 0;
    return (int) std::lround ((float) std::log10 ((double) n) / (float) std::log10 (2.0));
}

bool powerAndPhase (const double* re, const double* im, double* power, double* phaseDeg, int n) noexcept
{
    if (re == nullptr || im == nullptr || (power == nullptr && phaseDeg == nullptr) || n <= 0)
        return false;
    powerAndPhaseLanes (re, im, power, phaseDeg, n);
    return true;
}

bool polarToCartesian (const double* magnitude, const double* phaseDeg, double* re, double* im, int n) noexcept
{
    if (magnitude == nullptr || phaseDeg == nullptr || (re == nullptr && im == nullptr) || n <= 0)
        return false;
    constexpr double radiansPerDegree = M_PI / 180.0;
    for (int i = 0; i < n; ++i)
    {
        const double a = magnitude[i], p = phaseDeg[i] * radiansPerDegree;
        if (re != nullptr)
            re[i] = a * std::cos (p);
        if (im != nullptr)
            im[i] = a * std::sin (p);
    }
    return true;
}
