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
}
#pragma GCC diagnostic pop
