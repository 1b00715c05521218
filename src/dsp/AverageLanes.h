#pragma once

#include "dsp/DspKit.h"
#include "dsp/NumericHelpers.h"

#include <cstring>

/** Four neighbouring bins of a per-bin average, for the averages' four-lane loops: the frame's
    values, the bins' means and their counts, and which bins hold the no-value marker (they keep
    their mean and count). Callers build with VANTOR_KIT_CLONES; the vectors never cross a call. */
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
namespace vantor::averageLanes
{
typedef int Int4 __attribute__ ((vector_size (16)));

struct Bins
{
    kit::detail::Double4 value, mean;
    Int4 count;
    kit::detail::Mask4 skipped;
};

__attribute__ ((always_inline)) inline Bins load (const double* values, const double* means, const int* counts, int b) noexcept
{
    Bins bins;
    std::memcpy (&bins.value, values + b, sizeof (bins.value));
    std::memcpy (&bins.mean, means + b, sizeof (bins.mean));
    std::memcpy (&bins.count, counts + b, sizeof (bins.count));
    bins.skipped = bins.value == noValueMarker;
    return bins;
}

/** Stores the new means and counts; the skipped bins keep theirs. */
__attribute__ ((always_inline)) inline void store (const Bins& bins, const kit::detail::Double4& mean, Int4 count, double* means, int* counts, int b) noexcept
{
    const kit::detail::Double4 keptMean = bins.skipped ? bins.mean : mean;
    const Int4 keptCount = __builtin_convertvector (bins.skipped, Int4) != 0 ? bins.count : count;
    std::memcpy (means + b, &keptMean, sizeof (keptMean));
    std::memcpy (counts + b, &keptCount, sizeof (keptCount));
}

/** The two cascaded one-pole smoothers of a bin past its running mean ("1 Sec" .. "10 Sec"),
    with weights o and t: a bin holding the marker keeps its state. The scalar and the four-lane
    form do the same arithmetic, so a bin's result does not depend on which one ran. */
__attribute__ ((always_inline)) inline void smoothTwoStage (double v, double& middle, double& smoothed, double o, double t) noexcept
{
    const double m = (1.0 - o) * middle + o * v;
    const double r = t * m + (1.0 - t) * smoothed;
    const bool valid = v != noValueMarker;
    middle = valid ? m : middle;
    smoothed = valid ? r : smoothed;
}

/** smoothTwoStage on four bins: the new smoothed values (the bins' results) out. */
__attribute__ ((always_inline)) inline kit::detail::Double4 smoothTwoStage (kit::detail::Double4 v, double* middle, double* smoothed, double o, double t) noexcept
{
    using kit::detail::Double4;
    Double4 mid, smooth;
    std::memcpy (&mid, middle, sizeof (mid));
    std::memcpy (&smooth, smoothed, sizeof (smooth));
    const Double4 m = (1.0 - o) * mid + o * v;
    const Double4 r = t * m + (1.0 - t) * smooth;
    const kit::detail::Mask4 valid = v != noValueMarker;
    mid = valid ? m : mid;
    smooth = valid ? r : smooth;
    std::memcpy (middle, &mid, sizeof (mid));
    std::memcpy (smoothed, &smooth, sizeof (smooth));
    return smooth;
}
}
#pragma GCC diagnostic pop
