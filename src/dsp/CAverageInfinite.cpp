#include "dsp/CAverageInfinite.h"

#include "dsp/AverageLanes.h"

#include <climits>

// The four-lane loop is built for AVX2 and for plain x86-64; its vectors never cross a call.
#pragma GCC diagnostic ignored "-Wpsabi"

std::unique_ptr<IAverage> CAverageInfinite::clone() const { return std::make_unique<CAverageInfinite>(); }

void CAverageInfinite::reset()
{
    const juce::ScopedLock sl (lock);
    IAverage::reset();
    clearCounters (counters);
}

namespace
{
// One bin: its count grows by one (back to 1 past INT_MAX); the mean takes the new value with
// the weights (c - 1) / c and 1 / c, formed in single precision.
void addBin (double value, double& mean, int& count) noexcept
{
    count = count < INT_MAX ? count + 1 : 1;
    if (count == 1)
    {
        mean = value;
        return;
    }
    const float keep = (float) (count - 1) / (float) count;
    const float add = 1.0f / (float) count;
    mean = keep * mean + add * value;
}

// addBin four bins at a time, with the same arithmetic lane by lane; a bin holding the marker
// keeps its count and mean.
VANTOR_KIT_CLONES
void addBins (const double* values, double* means, int* counts, int n) noexcept
{
    using vantor::averageLanes::Int4;
    using vantor::kit::detail::Double4;
    using vantor::kit::detail::Mask4;
    typedef float Float4 __attribute__ ((vector_size (16)));
    int b = 0;
    for (; b + 4 <= n; b += 4)
    {
        const auto bins = vantor::averageLanes::load (values, means, counts, b);
        const Int4 grown = bins.count < INT_MAX ? bins.count + 1 : Int4 {} + 1;
        const Float4 c = __builtin_convertvector (grown, Float4);
        const Double4 keep = __builtin_convertvector (__builtin_convertvector (grown - 1, Float4) / c, Double4);
        const Double4 add = __builtin_convertvector (1.0f / c, Double4);
        const Mask4 first = __builtin_convertvector (grown == 1, Mask4);
        vantor::averageLanes::store (bins, first ? bins.value : keep * bins.mean + add * bins.value, grown, means, counts, b);
    }
    for (; b < n; ++b)
        if (values[b] != noValueMarker)
            addBin (values[b], means[b], counts[b]);
}
}

void CAverageInfinite::addFrame (const double* values, int n, const float*)
{
    const juce::ScopedLock sl (lock);
    if (values == nullptr || n < 1 || ! ensureResult (n) || ! ensureCounters (counters, n))
        return;
    addBins (values, result.get(), counters.get(), n);
}
