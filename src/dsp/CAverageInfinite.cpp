#include "dsp/CAverageInfinite.h"

#include "dsp/AverageLanes.h"

#include <algorithm>
#include <climits>

// The four-lane loop is built for AVX2 and for plain x86-64; its vectors never cross a call.
#pragma GCC diagnostic ignored "-Wpsabi"

std::unique_ptr<IAverage> CAverageInfinite::clone() const { return std::make_unique<CAverageInfinite>(); }

void CAverageInfinite::reset()
{
    const juce::ScopedLock sl (lock);
    IAverage::reset();
    clearCounters (counters);
    clearCounters (blockCounts);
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

// True when no bin of the block holds the marker.
VANTOR_KIT_CLONES
bool allHaveValues (const double* values, int first, int end) noexcept
{
    int skipped = 0;
    for (int b = first; b < end; ++b)
        skipped |= values[b] == noValueMarker;
    return skipped == 0;
}

// A block of bins that all held count and all have a value: addBin's weights are formed once
// for all of them. The bins' new count.
VANTOR_KIT_CLONES
int addEqualCounts (const double* values, double* means, int held, int first, int end) noexcept
{
    const int count = held < INT_MAX ? held + 1 : 1;
    if (count == 1)
        for (int b = first; b < end; ++b)
            means[b] = values[b];
    else
    {
        const double keep = (float) (count - 1) / (float) count;
        const double add = 1.0f / (float) count;
        for (int b = first; b < end; ++b)
            means[b] = keep * means[b] + add * values[b];
    }
    return count;
}

// addBin four bins at a time, with the same arithmetic lane by lane; a bin holding the marker
// keeps its count and mean.
VANTOR_KIT_CLONES
void addBins (const double* values, double* means, int* counts, int first, int end) noexcept
{
    using vantor::averageLanes::Int4;
    using vantor::kit::detail::Double4;
    using vantor::kit::detail::Mask4;
    typedef float Float4 __attribute__ ((vector_size (16)));
    int b = first;
    for (; b + 4 <= end; b += 4)
    {
        const auto bins = vantor::averageLanes::load (values, means, counts, b);
        const Int4 grown = bins.count < INT_MAX ? bins.count + 1 : Int4 {} + 1;
        const Float4 c = __builtin_convertvector (grown, Float4);
        const Double4 keep = __builtin_convertvector (__builtin_convertvector (grown - 1, Float4) / c, Double4);
        const Double4 add = __builtin_convertvector (1.0f / c, Double4);
        const Mask4 firstValue = __builtin_convertvector (grown == 1, Mask4);
        vantor::averageLanes::store (bins, firstValue ? bins.value : keep * bins.mean + add * bins.value, grown, means, counts, b);
    }
    for (; b < end; ++b)
        if (values[b] != noValueMarker)
            addBin (values[b], means[b], counts[b]);
}

// The count every bin of the block that has a value holds, -1 when they hold different ones
// or no bin has a value; complete: no bin holds the marker.
VANTOR_KIT_CLONES
int countOfValuedBins (const double* values, const int* counts, int first, int end, bool& complete) noexcept
{
    int b = first;
    while (b < end && values[b] == noValueMarker)
        ++b;
    complete = b == first;
    if (b == end)
        return -1;
    const int held = counts[b];
    int differs = 0, skipped = 0;
    for (; b < end; ++b)
    {
        const int marked = values[b] == noValueMarker;
        differs |= (counts[b] != held) & ! marked;
        skipped |= marked;
    }
    complete = complete && skipped == 0;
    return differs == 0 ? held : -1;
}

// A block whose bins with a value all held count (bins holding the marker keep their count and
// mean): addBin's weights formed once, as addEqualCounts forms them, and the new count stored
// where a bin took its value.
VANTOR_KIT_CLONES
void addEqualCountsSkipping (const double* values, double* means, int* counts, int held, int first, int end) noexcept
{
    using vantor::averageLanes::Int4;
    const int count = held < INT_MAX ? held + 1 : 1;
    const double keep = (float) (count - 1) / (float) count;
    const double add = 1.0f / (float) count;
    int b = first;
    for (; b + 4 <= end; b += 4)
    {
        const auto bins = vantor::averageLanes::load (values, means, counts, b);
        vantor::averageLanes::store (bins, count == 1 ? bins.value : keep * bins.mean + add * bins.value, Int4 {} + count, means, counts, b);
    }
    for (; b < end; ++b)
        if (values[b] != noValueMarker)
        {
            means[b] = count == 1 ? values[b] : keep * means[b] + add * values[b];
            counts[b] = count;
        }
}

// Blocks of bins that hold equal counts and all have a value (the usual case) share their
// weights; the others go four at a time.
constexpr int blockBins = 64;
}

void CAverageInfinite::addFrame (const double* values, int n, const float*)
{
    const juce::ScopedLock sl (lock);
    const bool newLength = counters.getSize() != n;
    if (values == nullptr || n < 1 || ! ensureResult (n) || ! ensureCounters (counters, n)
        || ! ensureCounters (blockCounts, (n + blockBins - 1) / blockBins))
        return;
    if (newLength)
        clearCounters (blockCounts);   // it may have kept its length
    int* counts = counters.get();
    for (int block = 0, index = 0; block < n; block += blockBins, ++index)
    {
        const int end = std::min (n, block + blockBins);
        int& shared = blockCounts[index];
        if (shared >= 0 && allHaveValues (values, block, end))
        {
            shared = addEqualCounts (values, result.get(), shared, block, end);
            continue;
        }
        if (shared >= 0)
        {
            std::fill (counts + block, counts + end, shared);
            shared = -1;
        }
        bool complete = false;
        const int held = countOfValuedBins (values, counts, block, end, complete);
        if (held >= 0 && complete)
            shared = addEqualCounts (values, result.get(), held, block, end);
        else if (held >= 0)
            // The usual block that keeps a bin under the threshold (or bin 0) out.
            addEqualCountsSkipping (values, result.get(), counts, held, block, end);
        else
            addBins (values, result.get(), counts, block, end);
    }
}
