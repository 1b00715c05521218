#include "dsp/CBufferFIFO.h"

#include "dsp/NumericHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The four-lane loop is built for AVX2 and for plain x86-64; its vectors never cross a call.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace
{
using vantor::kit::detail::Double4;
using vantor::kit::detail::Mask4;
using vantor::kit::detail::absOf;

struct Rows
{
    double* slots;
    double* sums;
    double* absoluteSums;
    double* drifts;
    uint16_t* newest;
    uint16_t* sizes;
    int bins, capacity;
};

// Sums bin b's values again, newest first (as a plain mean would).
__attribute__ ((always_inline)) inline void resumBin (const Rows& h, int b) noexcept
{
    double exact = 0.0, absolute = 0.0;
    for (int k = 0, row = h.newest[b]; k < h.sizes[b]; ++k, row = row > 0 ? row - 1 : h.capacity - 1)
    {
        const double v = h.slots[(size_t) row * (size_t) h.bins + (size_t) b];
        exact += v;
        absolute += std::fabs (v);
    }
    h.sums[b] = exact;
    h.absoluteSums[b] = absolute;
    h.drifts[b] = h.sizes[b] * absolute;
}

__attribute__ ((always_inline)) inline bool needsResum (double drift, double absoluteSum) noexcept
{
    // Also when either is not finite: a NaN or an infinity that left must not stay in the sum.
    return ! (drift * 0x1p-53 <= 1e-13 * absoluteSum);
}

__attribute__ ((always_inline)) inline void pushOne (const Rows& h, int b, double value, double* means) noexcept
{
    const int next = h.newest[b] + 1 < h.capacity ? h.newest[b] + 1 : 0;   // the oldest once full
    double& slot = h.slots[(size_t) next * (size_t) h.bins + (size_t) b];
    double sum = h.sums[b], absoluteSum = h.absoluteSums[b];
    if (h.sizes[b] < h.capacity)
        ++h.sizes[b];
    else
    {
        sum -= slot;
        absoluteSum -= std::fabs (slot);
    }
    slot = value;
    sum += value;
    absoluteSum += std::fabs (value);
    h.newest[b] = (uint16_t) next;
    h.sums[b] = sum;
    h.absoluteSums[b] = absoluteSum;
    h.drifts[b] += std::fabs (sum) + absoluteSum;
    if (needsResum (h.drifts[b], absoluteSum))
        resumBin (h, b);
    means[b] = h.sums[b] / h.sizes[b];
}

// The bins first .. end - 1: four neighbouring bins that hold the same number of values in the
// same rows and all have a value advance together, one lane each, with the arithmetic of
// pushOne; the others one by one.
VANTOR_KIT_CLONES
void pushGroups (const Rows h, const double* values, double* means, int first, int end) noexcept
{
    // h is a copy, so the stores below cannot change its pointers.
    const auto [slots, sums, absoluteSums, drifts, newest, sizes, binCount, capacity] = h;
    const size_t bins = (size_t) binCount;
    int b = first;
    for (; b + 4 <= end; b += 4)
    {
        const int row = newest[b], size = sizes[b];
        // The four bins' rows and sizes, two bytes each, against the first bin's in every lane.
        uint64_t rows4, sizes4;
        std::memcpy (&rows4, newest + b, sizeof (rows4));
        std::memcpy (&sizes4, sizes + b, sizeof (sizes4));
        const bool together = rows4 == (uint64_t) row * 0x0001000100010001ull && sizes4 == (uint64_t) size * 0x0001000100010001ull;
        Double4 v;
        std::memcpy (&v, values + b, sizeof (v));
        const Mask4 marked = v == noValueMarker;
        if (! together || (marked[0] | marked[1] | marked[2] | marked[3]) != 0)
        {
            for (int j = b; j < b + 4; ++j)
                if (values[j] != noValueMarker)
                    pushOne (h, j, values[j], means);
            continue;
        }
        const int next = row + 1 < capacity ? row + 1 : 0;
        double* slot = slots + (size_t) next * bins + (size_t) b;
        Double4 sum, absoluteSum, drift;
        std::memcpy (&sum, sums + b, sizeof (sum));
        std::memcpy (&absoluteSum, absoluteSums + b, sizeof (absoluteSum));
        std::memcpy (&drift, drifts + b, sizeof (drift));
        const int grown = size < capacity ? size + 1 : size;
        if (size == capacity)
        {
            Double4 old;
            std::memcpy (&old, slot, sizeof (old));
            sum -= old;
            absoluteSum -= absOf (old);
        }
        std::memcpy (slot, &v, sizeof (v));
        sum += v;
        absoluteSum += absOf (v);
        drift += absOf (sum) + absoluteSum;
        // A power-of-two count divides exactly as a multiplication by its reciprocal does.
        const Double4 mean = (grown & (grown - 1)) == 0 ? sum * (1.0 / (double) grown) : sum / (double) grown;
        std::memcpy (sums + b, &sum, sizeof (sum));
        std::memcpy (absoluteSums + b, &absoluteSum, sizeof (absoluteSum));
        std::memcpy (drifts + b, &drift, sizeof (drift));
        std::memcpy (means + b, &mean, sizeof (mean));
        rows4 = (uint64_t) next * 0x0001000100010001ull;
        sizes4 = (uint64_t) grown * 0x0001000100010001ull;
        std::memcpy (newest + b, &rows4, sizeof (rows4));
        std::memcpy (sizes + b, &sizes4, sizeof (sizes4));
        const Mask4 over = ~(drift * 0x1p-53 <= 1e-13 * absoluteSum);
        if ((over[0] | over[1] | over[2] | over[3]) != 0)
            for (int j = 0; j < 4; ++j)
                if (over[j] != 0)
                {
                    resumBin (h, b + j);
                    means[b + j] = sums[b + j] / sizes[b + j];
                }
    }
    for (; b < end; ++b)
        if (values[b] != noValueMarker)
            pushOne (h, b, values[b], means);
}

// True when every bin of the range holds as many values as the first and has a value in this
// frame (their rows may differ: a bin that once skipped a frame lags its neighbours for good).
VANTOR_KIT_CLONES
bool holdEqualCounts (const Rows& h, const double* values, int first, int end) noexcept
{
    const uint64_t size4 = (uint64_t) h.sizes[first] * 0x0001000100010001ull;
    uint64_t differs = 0;
    Mask4 marked {};
    int b = first;
    for (; b + 4 <= end; b += 4)
    {
        uint64_t sizes4;
        std::memcpy (&sizes4, h.sizes + b, sizeof (sizes4));
        differs |= sizes4 ^ size4;
        Double4 v;
        std::memcpy (&v, values + b, sizeof (v));
        marked |= v == noValueMarker;
    }
    for (; b < end; ++b)
        differs |= (uint64_t) (h.sizes[b] != h.sizes[first]) | (uint64_t) (values[b] == noValueMarker);
    return differs == 0 && (marked[0] | marked[1] | marked[2] | marked[3]) == 0;
}

// A range of bins that hold equal counts and all have a value, with pushOne's arithmetic in
// every bin and nothing tested per bin but whether a group's rows agree (then its slots are
// read and written as one vector); the rounding check is gathered over the range and its rare
// resummations done at the end (each bin is independent of the others).
VANTOR_KIT_CLONES
void pushEqualCounts (const Rows h, const double* values, double* means, int first, int end) noexcept
{
    const auto [slots, sums, absoluteSums, drifts, newest, sizes, binCount, capacity] = h;
    const size_t bins = (size_t) binCount;
    const int size = sizes[first];
    const bool full = size == capacity;
    const int grown = full ? size : size + 1;
    // A power-of-two count divides exactly as a multiplication by its reciprocal does.
    const bool powerOfTwo = (grown & (grown - 1)) == 0;
    const double divisor = grown, reciprocal = 1.0 / (double) grown;
    Mask4 over {};
    int b = first;
    for (; b + 4 <= end; b += 4)
    {
        Double4 v, sum, absoluteSum, drift, old {};
        std::memcpy (&v, values + b, sizeof (v));
        std::memcpy (&sum, sums + b, sizeof (sum));
        std::memcpy (&absoluteSum, absoluteSums + b, sizeof (absoluteSum));
        std::memcpy (&drift, drifts + b, sizeof (drift));
        uint64_t rows4;
        std::memcpy (&rows4, newest + b, sizeof (rows4));
        const int row = newest[b];
        if (rows4 == (uint64_t) row * 0x0001000100010001ull)
        {
            const int next = row + 1 < capacity ? row + 1 : 0;   // the oldest once full
            double* slot = slots + (size_t) next * bins + (size_t) b;
            std::memcpy (&old, slot, sizeof (old));
            std::memcpy (slot, &v, sizeof (v));
            rows4 = (uint64_t) next * 0x0001000100010001ull;
            std::memcpy (newest + b, &rows4, sizeof (rows4));
        }
        else
            for (int j = 0; j < 4; ++j)
            {
                const int next = newest[b + j] + 1 < capacity ? newest[b + j] + 1 : 0;
                double& slot = slots[(size_t) next * bins + (size_t) (b + j)];
                old[j] = slot;
                slot = v[j];
                newest[b + j] = (uint16_t) next;
            }
        if (full)
        {
            sum -= old;
            absoluteSum -= absOf (old);
        }
        sum += v;
        absoluteSum += absOf (v);
        drift += absOf (sum) + absoluteSum;
        const Double4 mean = powerOfTwo ? sum * reciprocal : sum / divisor;
        std::memcpy (sums + b, &sum, sizeof (sum));
        std::memcpy (absoluteSums + b, &absoluteSum, sizeof (absoluteSum));
        std::memcpy (drifts + b, &drift, sizeof (drift));
        std::memcpy (means + b, &mean, sizeof (mean));
        over |= ~(drift * 0x1p-53 <= 1e-13 * absoluteSum);
    }
    const int groupsEnd = b;
    if (! full)
        for (b = first; b < groupsEnd; b += 4)
        {
            const uint64_t sizes4 = (uint64_t) grown * 0x0001000100010001ull;
            std::memcpy (sizes + b, &sizes4, sizeof (sizes4));
        }
    if ((over[0] | over[1] | over[2] | over[3]) != 0)
        for (b = first; b < groupsEnd; ++b)
            if (needsResum (drifts[b], absoluteSums[b]))
            {
                resumBin (h, b);
                means[b] = sums[b] / sizes[b];
            }
    for (b = groupsEnd; b < end; ++b)
        pushOne (h, b, values[b], means);
}

// Blocks of bins that hold equal counts and all have a value (the usual case) take the fast
// path; the others go group by group.
constexpr int blockBins = 64;
}

bool CBufferFIFO::prepare (int bins, int capacityToUse)
{
    release();
    if (bins < 1 || capacityToUse < 1 || capacityToUse > 65535)
        return false;
    const bool ok = slots.reset (bins * capacityToUse) && sums.reset (bins) && absoluteSums.reset (bins) && drifts.reset (bins)
                    && newest.reset (bins) && sizes.reset (bins);
    if (! ok)
    {
        release();
        return false;
    }
    binCount = bins;
    capacity = capacityToUse;
    clear();
    return true;
}

void CBufferFIFO::release() noexcept
{
    for (auto* array : { &slots, &sums, &absoluteSums, &drifts })
        array->release();
    newest.release();
    sizes.release();
    binCount = capacity = 0;
}

void CBufferFIFO::clear() noexcept
{
    vantor::kit::zero (sums.get(), binCount);
    vantor::kit::zero (absoluteSums.get(), binCount);
    vantor::kit::zero (drifts.get(), binCount);
    for (int b = 0; b < binCount; ++b)
    {
        newest[b] = (uint16_t) (capacity - 1);   // the first value goes to row 0
        sizes[b] = 0;
    }
}

void CBufferFIFO::push (const double* values, double* means) noexcept
{
    const Rows rows { slots.get(), sums.get(), absoluteSums.get(), drifts.get(), newest.get(), sizes.get(), binCount, capacity };
    for (int block = 0; block < binCount; block += blockBins)
    {
        const int end = std::min (binCount, block + blockBins);
        if (holdEqualCounts (rows, values, block, end))
            pushEqualCounts (rows, values, means, block, end);
        else
            pushGroups (rows, values, means, block, end);
    }
}
