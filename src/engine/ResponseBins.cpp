#include "engine/ResponseBins.h"

#include "dsp/DspKit.h"
#include "dsp/NumericHelpers.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

// The four-lane loops are built for AVX2 and for plain x86-64; their vectors never cross a call.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace vantor::responseBins
{
namespace
{
using kit::detail::Double4;
using kit::detail::Mask4;

__attribute__ ((always_inline)) inline Double4 load (const double* p) noexcept
{
    Double4 v;
    std::memcpy (&v, p, sizeof (v));
    return v;
}

__attribute__ ((always_inline)) inline void store (double* p, Double4 v) noexcept
{
    std::memcpy (p, &v, sizeof (v));
}

__attribute__ ((always_inline)) inline void storeFlags (uint8_t* p, Mask4 m) noexcept
{
    // Lanes are all ones or zero: the low byte of each, masked to 1, gathered into the first four.
    typedef uint8_t Byte32 __attribute__ ((vector_size (32)));
    const Byte32 bytes = (Byte32) (m & 1);
    const Byte32 picked = __builtin_shufflevector (bytes, bytes, 0, 8, 16, 24, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    std::memcpy (p, &picked, 4);
}

__attribute__ ((always_inline)) inline bool anyLane (Mask4 m) noexcept
{
    return (m[0] | m[1] | m[2] | m[3]) != 0;
}

// The lanes' square roots as vector instructions: std::sqrt lane by lane stays four scalar
// roots, each with a test for a negative argument (which would set errno). The halves are split
// and joined in registers: joined through memory, the two 16-byte stores and the 32-byte load
// after them miss the store forwarding and stall every group.
__attribute__ ((always_inline)) inline Double4 squareRoots (Double4 v) noexcept
{
#if defined(__SSE2__)
    typedef double Double2 __attribute__ ((vector_size (16)));
    const Double2 low = (Double2) _mm_sqrt_pd ((__m128d) __builtin_shufflevector (v, v, 0, 1));
    const Double2 high = (Double2) _mm_sqrt_pd ((__m128d) __builtin_shufflevector (v, v, 2, 3));
    return __builtin_shufflevector (low, high, 0, 1, 2, 3);
#else
    return Double4 { std::sqrt (v[0]), std::sqrt (v[1]), std::sqrt (v[2]), std::sqrt (v[3]) };
#endif
}

// Positive and finite (NaN fails both compares).
__attribute__ ((always_inline)) inline Mask4 usableLanes (Double4 g) noexcept
{
    return (g > 0.0) & (g <= 1.7976931348623157e308);
}

__attribute__ ((always_inline)) inline bool usable (double g) noexcept
{
    return g > 0.0 && std::isfinite (g);
}

// The scalar form of one bin, for the bins after the last group of four.
void frameBin (const FramePass& p, int k) noexcept
{
    const double rr = p.reference[2 * k], ri = p.reference[2 * k + 1], mr = p.measurement[2 * k], mi = p.measurement[2 * k + 1];
    p.referenceRe[k] = rr;
    p.referenceIm[k] = ri;
    p.measurementRe[k] = mr;
    p.measurementIm[k] = mi;
    const double g = rr * rr + ri * ri;
    const double cRe = rr * mr + ri * mi, cIm = rr * mi - ri * mr, gy = mr * mr + mi * mi;
    const bool isUsable = usable (g);
    const bool passes = p.threshold[k] <= g;
    const bool kept = passes && isUsable;
    p.thresholdMask[k] = passes ? 1 : 0;
    p.gxyRe[k] = kept ? cRe : noValueMarker;
    p.gxyIm[k] = kept ? cIm : noValueMarker;
    p.gxx[k] = kept ? g : noValueMarker;
    p.gyy[k] = kept ? gy : noValueMarker;
    const double inverse = isUsable ? 1.0 / g : 0.0;
    const double re = cRe * inverse, im = cIm * inverse;
    p.hRe[k] = isUsable ? re : noValueMarker;
    p.hIm[k] = isUsable ? im : noValueMarker;
    const double db = isUsable ? kit::quickScaledLog10 (re * re + im * im, 10.0, p.zeroDecibels) : noValueMarker;
    p.magnitude[k] = db;
    if (p.keptMagnitude != nullptr)
        p.keptMagnitude[k] = kept ? db : noValueMarker;
}

double coherenceOf (double cross, double product) noexcept
{
    const double gamma = product != 0.0 ? std::sqrt (cross / product) : 0.0;
    return gamma >= 0.0 && gamma <= 1.0 ? gamma : (gamma > 1.0 && std::isfinite (gamma) ? 1.0 : 0.0);
}

void averagedBin (const AveragedPass& p, int k) noexcept
{
    const bool has = p.gxyRe[k] != noValueMarker;
    const bool ratio = has && usable (p.gxx[k]);
    const double inverse = ratio ? 1.0 / p.gxx[k] : 0.0;
    const double re = p.gxyRe[k] * inverse, im = p.gxyIm[k] * inverse;
    p.averagedMask[k] = has ? 1 : 0;
    p.hRe[k] = ratio ? re : noValueMarker;
    p.hIm[k] = ratio ? im : noValueMarker;
    if (p.magnitude != nullptr)
        p.magnitude[k] = p.averagedDb != nullptr ? p.averagedDb[k]
                                                 : (ratio ? kit::scaledLog10 (re * re + im * im, 10.0, p.zeroDecibels) : noValueMarker);
    const double cross = p.gxyRe[k] * p.gxyRe[k] + p.gxyIm[k] * p.gxyIm[k];
    p.coherence[k] = coherenceOf (cross, has ? p.gxx[k] * p.gyy[k] : 0.0);
}
}

VANTOR_KIT_CLONES
void frame (const FramePass& pass, int bins) noexcept
{
    using kit::detail::quickScaledLog10Lanes;
    // A local copy: the stores below cannot then alias the pointers, which stay in registers.
    const FramePass p = pass;
    const Double4 marker = Double4 {} + noValueMarker, one = Double4 {} + 1.0;
    int k = 1;
    for (; k + 4 <= bins; k += 4)
    {
        const Double4 r0 = load (p.reference + 2 * k), r1 = load (p.reference + 2 * k + 4);
        const Double4 m0 = load (p.measurement + 2 * k), m1 = load (p.measurement + 2 * k + 4);
        const Double4 rr = __builtin_shufflevector (r0, r1, 0, 2, 4, 6), ri = __builtin_shufflevector (r0, r1, 1, 3, 5, 7);
        const Double4 mr = __builtin_shufflevector (m0, m1, 0, 2, 4, 6), mi = __builtin_shufflevector (m0, m1, 1, 3, 5, 7);
        store (p.referenceRe + k, rr);
        store (p.referenceIm + k, ri);
        store (p.measurementRe + k, mr);
        store (p.measurementIm + k, mi);
        const Double4 g = rr * rr + ri * ri;
        const Double4 cRe = rr * mr + ri * mi, cIm = rr * mi - ri * mr, gy = mr * mr + mi * mi;
        const Mask4 isUsable = usableLanes (g);
        const Mask4 passes = load (p.threshold + k) <= g;
        const Mask4 kept = passes & isUsable;
        storeFlags (p.thresholdMask + k, passes);
        store (p.gxyRe + k, kept ? cRe : marker);
        store (p.gxyIm + k, kept ? cIm : marker);
        store (p.gxx + k, kept ? g : marker);
        store (p.gyy + k, kept ? gy : marker);
        const Double4 inverse = isUsable ? one / (isUsable ? g : one) : Double4 {};
        const Double4 re = cRe * inverse, im = cIm * inverse;
        store (p.hRe + k, isUsable ? re : marker);
        store (p.hIm + k, isUsable ? im : marker);
        const Double4 db = isUsable ? quickScaledLog10Lanes (re * re + im * im, 10.0, p.zeroDecibels) : marker;
        store (p.magnitude + k, db);
        if (p.keptMagnitude != nullptr)
            store (p.keptMagnitude + k, kept ? db : marker);
    }
    for (; k < bins; ++k)
        frameBin (p, k);
}

VANTOR_KIT_CLONES
void averaged (const AveragedPass& pass, int bins) noexcept
{
    // A local copy, as in frame: the pointers stay in registers.
    const AveragedPass p = pass;
    using kit::detail::scaledLog10Lanes;
    const Double4 marker = Double4 {} + noValueMarker, one = Double4 {} + 1.0, zero {};
    int k = 1;
    for (; k + 4 <= bins; k += 4)
    {
        const Double4 sRe = load (p.gxyRe + k), sIm = load (p.gxyIm + k), sXx = load (p.gxx + k), sYy = load (p.gyy + k);
        const Mask4 has = sRe != marker;
        const Mask4 ratio = has & usableLanes (sXx);
        const Double4 cross = sRe * sRe + sIm * sIm;
        // One division for both ratios where the product of the powers is a normal number (as
        // it is for any signal): 1 / Gxx = Gyy / (Gxx Gyy), a few units in the last place from
        // the quotient. Other bins with averages take the two divisions.
        const Double4 powers = sXx * sYy;
        const Mask4 shared = ratio & (powers >= 2.2250738585072014e-308) & (powers <= 1.7976931348623157e308);
        Double4 inverse, quotient;
        if (anyLane (has & ~shared))
        {
            inverse = ratio ? one / (ratio ? sXx : one) : zero;
            const Double4 product = has ? powers : zero;
            const Mask4 defined = product != zero;
            quotient = defined ? cross / (defined ? product : one) : zero;
        }
        else
        {
            const Double4 reciprocal = one / (shared ? powers : one);
            inverse = shared ? sYy * reciprocal : zero;
            quotient = shared ? cross * reciprocal : zero;
        }
        const Double4 re = sRe * inverse, im = sIm * inverse;
        storeFlags (p.averagedMask + k, has);
        store (p.hRe + k, ratio ? re : marker);
        store (p.hIm + k, ratio ? im : marker);
        if (p.averagedDb != nullptr)
            store (p.magnitude + k, load (p.averagedDb + k));
        else if (p.magnitude != nullptr)
            store (p.magnitude + k, ratio ? scaledLog10Lanes (ratio ? re * re + im * im : one, 10.0, p.zeroDecibels) : marker);
        const Double4 gamma = squareRoots (quotient);
        const Mask4 inRange = (gamma >= zero) & (gamma <= one);
        const Mask4 above = (gamma > one) & (gamma <= 1.7976931348623157e308);
        store (p.coherence + k, inRange ? gamma : (above ? one : zero));
    }
    for (; k < bins; ++k)
        averagedBin (p, k);
}
}
