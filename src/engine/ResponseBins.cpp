#include "engine/ResponseBins.h"

#include "dsp/AverageLanes.h"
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

// A bin's products and dB magnitude as the frame pass forms them, before the marker goes in.
struct BinValues
{
    double cRe, cIm, g, gy, db;
    bool kept;
};

// The scalar form of one bin, for the bins after the last group of four: the set's arrays
// stored, the products handed back.
BinValues frameBinValues (const FramePass& p, int k) noexcept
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
    const double inverse = isUsable ? 1.0 / g : 0.0;
    const double re = cRe * inverse, im = cIm * inverse;
    p.hRe[k] = isUsable ? re : noValueMarker;
    p.hIm[k] = isUsable ? im : noValueMarker;
    const double db = isUsable ? kit::quickScaledLog10 (re * re + im * im, 10.0, p.zeroDecibels) : noValueMarker;
    p.magnitude[k] = db;
    return { cRe, cIm, g, gy, db, kept };
}

void frameBin (const FramePass& p, int k) noexcept
{
    const BinValues v = frameBinValues (p, k);
    p.gxyRe[k] = v.kept ? v.cRe : noValueMarker;
    p.gxyIm[k] = v.kept ? v.cIm : noValueMarker;
    p.gxx[k] = v.kept ? v.g : noValueMarker;
    p.gyy[k] = v.kept ? v.gy : noValueMarker;
    if (p.keptMagnitude != nullptr)
        p.keptMagnitude[k] = v.kept ? v.db : noValueMarker;
}

double coherenceOf (double cross, double product) noexcept
{
    const double gamma = product != 0.0 ? std::sqrt (cross / product) : 0.0;
    return gamma >= 0.0 && gamma <= 1.0 ? gamma : (gamma > 1.0 && std::isfinite (gamma) ? 1.0 : 0.0);
}

// The averaged pass of one bin from its averaged spectra (meanDb: null, or its mean dB magnitude).
void averagedBinOf (const AveragedPass& p, int k, double sRe, double sIm, double sXx, double sYy, const double* meanDb) noexcept
{
    const bool has = sRe != noValueMarker;
    const bool ratio = has && usable (sXx);
    const double inverse = ratio ? 1.0 / sXx : 0.0;
    const double re = sRe * inverse, im = sIm * inverse;
    p.averagedMask[k] = has ? 1 : 0;
    p.hRe[k] = ratio ? re : noValueMarker;
    p.hIm[k] = ratio ? im : noValueMarker;
    if (p.magnitude != nullptr)
        p.magnitude[k] = meanDb != nullptr ? *meanDb : (ratio ? kit::scaledLog10 (re * re + im * im, 10.0, p.zeroDecibels) : noValueMarker);
    const double cross = sRe * sRe + sIm * sIm;
    p.coherence[k] = coherenceOf (cross, has ? sXx * sYy : 0.0);
}

void averagedBin (const AveragedPass& p, int k) noexcept
{
    averagedBinOf (p, k, p.gxyRe[k], p.gxyIm[k], p.gxx[k], p.gyy[k], p.averagedDb != nullptr ? p.averagedDb + k : nullptr);
}

// The four-lane frame pass of bins k .. k + 3: the set's arrays stored, the products handed
// back.
struct GroupValues
{
    Double4 cRe, cIm, g, gy, db;
    Mask4 kept;
};

__attribute__ ((always_inline)) inline GroupValues frameGroup (const FramePass& p, int k) noexcept
{
    using kit::detail::quickScaledLog10Lanes;
    const Double4 marker = Double4 {} + noValueMarker, one = Double4 {} + 1.0;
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
    const Double4 inverse = isUsable ? one / (isUsable ? g : one) : Double4 {};
    const Double4 re = cRe * inverse, im = cIm * inverse;
    store (p.hRe + k, isUsable ? re : marker);
    store (p.hIm + k, isUsable ? im : marker);
    const Double4 db = isUsable ? quickScaledLog10Lanes (re * re + im * im, 10.0, p.zeroDecibels) : marker;
    store (p.magnitude + k, db);
    return { cRe, cIm, g, gy, db, kept };
}

// The four-lane averaged pass of bins k .. k + 3 from their averaged spectra (meanDb: null, or
// their mean dB magnitudes).
__attribute__ ((always_inline)) inline void averagedGroup (const AveragedPass& p, int k, Double4 sRe, Double4 sIm, Double4 sXx, Double4 sYy,
                                                          const Double4* meanDb) noexcept
{
    using kit::detail::scaledLog10Lanes;
    const Double4 marker = Double4 {} + noValueMarker, one = Double4 {} + 1.0, zero {};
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
    if (meanDb != nullptr)
        store (p.magnitude + k, *meanDb);
    else if (p.magnitude != nullptr)
        store (p.magnitude + k, ratio ? scaledLog10Lanes (ratio ? re * re + im * im : one, 10.0, p.zeroDecibels) : marker);
    const Double4 gamma = squareRoots (quotient);
    const Mask4 inRange = (gamma >= zero) & (gamma <= one);
    const Mask4 above = (gamma > one) & (gamma <= 1.7976931348623157e308);
    store (p.coherence + k, inRange ? gamma : (above ? one : zero));
}
}

VANTOR_KIT_CLONES
void frame (const FramePass& pass, int bins) noexcept
{
    // A local copy: the stores below cannot then alias the pointers, which stay in registers.
    const FramePass p = pass;
    const Double4 marker = Double4 {} + noValueMarker;
    int k = 1;
    for (; k + 4 <= bins; k += 4)
    {
        const GroupValues v = frameGroup (p, k);
        store (p.gxyRe + k, v.kept ? v.cRe : marker);
        store (p.gxyIm + k, v.kept ? v.cIm : marker);
        store (p.gxx + k, v.kept ? v.g : marker);
        store (p.gyy + k, v.kept ? v.gy : marker);
        if (p.keptMagnitude != nullptr)
            store (p.keptMagnitude + k, v.kept ? v.db : marker);
    }
    for (; k < bins; ++k)
        frameBin (p, k);
}

VANTOR_KIT_CLONES
void averaged (const AveragedPass& pass, int bins) noexcept
{
    // A local copy, as in frame: the pointers stay in registers.
    const AveragedPass p = pass;
    int k = 1;
    for (; k + 4 <= bins; k += 4)
    {
        Double4 meanDb;
        if (p.averagedDb != nullptr)
            meanDb = load (p.averagedDb + k);
        averagedGroup (p, k, load (p.gxyRe + k), load (p.gxyIm + k), load (p.gxx + k), load (p.gyy + k),
                       p.averagedDb != nullptr ? &meanDb : nullptr);
    }
    for (; k < bins; ++k)
        averagedBin (p, k);
}

VANTOR_KIT_CLONES
void frameSmoothed (const FramePass& framePass, const Smoother* const smoothers, bool smoothsDb, const AveragedPass& averagedPass, int bins) noexcept
{
    using averageLanes::smoothTwoStage;
    // Local copies, as in frame: the pointers stay in registers.
    const FramePass p = framePass;
    const AveragedPass a = averagedPass;
    Smoother s[5];
    for (int i = 0; i < (smoothsDb ? 5 : 4); ++i)
        s[i] = smoothers[i];
    const Double4 marker = Double4 {} + noValueMarker;
    int k = 1;
    for (; k + 4 <= bins; k += 4)
    {
        const GroupValues v = frameGroup (p, k);
        const Double4 sRe = smoothTwoStage (v.kept ? v.cRe : marker, s[0].middle + k, s[0].smoothed + k, s[0].o, s[0].t);
        const Double4 sIm = smoothTwoStage (v.kept ? v.cIm : marker, s[1].middle + k, s[1].smoothed + k, s[1].o, s[1].t);
        const Double4 sXx = smoothTwoStage (v.kept ? v.g : marker, s[2].middle + k, s[2].smoothed + k, s[2].o, s[2].t);
        const Double4 sYy = smoothTwoStage (v.kept ? v.gy : marker, s[3].middle + k, s[3].smoothed + k, s[3].o, s[3].t);
        Double4 meanDb;
        if (smoothsDb)
            meanDb = smoothTwoStage (v.kept ? v.db : marker, s[4].middle + k, s[4].smoothed + k, s[4].o, s[4].t);
        averagedGroup (a, k, sRe, sIm, sXx, sYy, smoothsDb ? &meanDb : nullptr);
    }
    for (; k < bins; ++k)
    {
        const BinValues v = frameBinValues (p, k);
        const double values[5] = { v.cRe, v.cIm, v.g, v.gy, v.db };
        for (int i = 0; i < (smoothsDb ? 5 : 4); ++i)
            smoothTwoStage (v.kept ? values[i] : noValueMarker, s[i].middle[k], s[i].smoothed[k], s[i].o, s[i].t);
        averagedBinOf (a, k, s[0].smoothed[k], s[1].smoothed[k], s[2].smoothed[k], s[3].smoothed[k], smoothsDb ? s[4].smoothed + k : nullptr);
    }
}

bool keptAt (const FramePass& p, int k) noexcept
{
    const double rr = p.reference[2 * k], ri = p.reference[2 * k + 1];
    const double g = rr * rr + ri * ri;
    return usable (g) && p.threshold[k] <= g;
}
}
