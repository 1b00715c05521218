#pragma once

#include <cstdint>

/** The per-bin passes of a transfer-function frame, four bins at a time (the kit's four-lane
    vectors, built for AVX2 and for plain x86-64). Bin 0 (DC) is left to the caller; every array
    holds at least `bins` values (the interleaved ones twice that) and the passes run over bins
    1 .. bins - 1. Each pass reads its inputs once and writes every result in the same loop, so
    that a frame streams through its arrays as few times as it can.

    A bin's reference power Gxx is usable when it is positive and finite; a bin without it has
    no H (the no-value marker 1234.5678). Magnitudes are in dB: 10 log10 |H|^2, zeroDecibels
    where |H| is 0 (as the kit's scaledLog10 gives them). */
namespace vantor::responseBins
{
/** One frame's spectra in, the frame's products and H out. */
struct FramePass
{
    const double *reference, *measurement;   // the transforms' bins, re and im interleaved
    const double* threshold;                 // per bin, the least Gxx that enters the averages
    double zeroDecibels;
    // The same bins split into real and imaginary parts, as the data set keeps them.
    double *referenceRe, *referenceIm, *measurementRe, *measurementIm;
    // Gxy = conj (R) M, Gxx = |R|^2, Gyy = |M|^2: the averagers' inputs, the marker where the
    // bin is below the threshold or its Gxx is not usable.
    double *gxyRe, *gxyIm, *gxx, *gyy;
    double *hRe, *hIm, *magnitude;   // H = Gxy / Gxx and its dB, the marker where it has no value
    double* keptMagnitude;           // null, or the dB magnitude where Gxx went in, the marker elsewhere
    uint8_t* thresholdMask;          // 1: Gxx reaches the threshold
};
void frame (const FramePass& pass, int bins) noexcept;

/** The averaged spectra in (the marker where a bin never had a value), the averaged H = <Gxy> /
    <Gxx> (H1) and the coherence sqrt (|<Gxy>|^2 / (<Gxx> <Gyy>)), limited to 0..1, out. */
struct AveragedPass
{
    const double *gxyRe, *gxyIm, *gxx, *gyy;
    double zeroDecibels;
    double *hRe, *hIm;       // the marker where the averaged H has no value
    double* magnitude;       // null, or the dB magnitude of the averaged H (the marker as in hRe)
    const double* averagedDb;  // null, or the mean dB magnitudes that magnitude takes instead
    double* coherence;       // 0 where the bin has no average
    uint8_t* averagedMask;   // 1: the bin has averages
};
void averaged (const AveragedPass& pass, int bins) noexcept;

/** The state of one two-stage smoothing average ("1 Sec" .. "10 Sec"), bins long. */
struct Smoother
{
    double *middle, *smoothed;
    double o, t;
};

/** frame, the smoothing of its products by four averagers (Gxy re and im, Gxx, Gyy; with
    smoothsDb a fifth for the kept dB magnitudes) and averaged on their results, in one pass:
    each bin's products go to the smoothers and their results to the averaged pass while in
    registers, so the products' arrays (and the frame's gxyRe .. gyy, keptMagnitude and the
    averaged pass's inputs) are neither written nor read. The same results as the three passes,
    for a frame in which every bin that gets a value is past its running mean. */
void frameSmoothed (const FramePass& frame, const Smoother* smoothers, bool smoothsDb, const AveragedPass& averaged, int bins) noexcept;

/** Whether bin k of the frame gets a value in the averagers' inputs (the frame pass's rule). */
bool keptAt (const FramePass& frame, int k) noexcept;
}
