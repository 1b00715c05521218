#pragma once

#include <cstdint>

/** The per-bin passes of a transfer-function frame, four bins at a time (the kit's four-lane
    vectors, built for AVX2 and for plain x86-64). Bin 0 (DC) is left to the caller; every array
    holds at least `bins` values and the passes run over bins 1 .. bins - 1.

    A bin's reference power Gxx is usable when it is positive and finite; a bin without it has
    no H (the no-value marker 1234.5678). */
namespace vantor::responseBins
{
/** One frame's spectra in, the frame's products and H out. */
struct FramePass
{
    const double *referenceRe, *referenceIm, *measurementRe, *measurementIm;
    const double* threshold;   // per bin, the least Gxx that enters the averages
    // Gxy = conj (R) M, Gxx = |R|^2, Gyy = |M|^2: the averagers' inputs, the marker where the
    // bin is below the threshold or its Gxx is not usable.
    double *gxyRe, *gxyIm, *gxx, *gyy;
    // H = Gxy / Gxx and |H|^2 (1 where the bin has no H; callers mark it after the dB).
    double *hRe, *hIm, *magnitudeSquared;
    uint8_t* thresholdMask;   // 1: Gxx reaches the threshold
    uint8_t* noValue;         // 1: Gxx not usable
};
void frame (const FramePass& pass, int bins) noexcept;

/** The averaged spectra in (the marker where a bin never had a value), the averaged H = <Gxy> /
    <Gxx> (H1) and the coherence sqrt (|<Gxy>|^2 / (<Gxx> <Gyy>)), limited to 0..1, out. */
struct AveragedPass
{
    const double *gxyRe, *gxyIm, *gxx, *gyy;
    double *hRe, *hIm, *magnitudeSquared;   // as in FramePass where the averaged H has no value
    double* coherence;                      // 0 where the bin has no average
    uint8_t* averagedMask;                  // 1: the bin has averages
    uint8_t* missing;                       // 1: no averaged H
};
void averaged (const AveragedPass& pass, int bins) noexcept;
}
