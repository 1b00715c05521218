#include "dsp/CBufferFIFO.h"

#include "dsp/NumericHelpers.h"

#include <cmath>
#include <algorithm>
#include <cstring>
#include <numeric>
#include <utility>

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
    uint8_t* steadyFrames;   // per group of four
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

typedef uint16_t Short4 __attribute__ ((vector_size (8)));

// The four lanes as one word: the tests of a group's masks are then one compare each.
__attribute__ ((always_inline)) inline uint64_t bitsOf (Short4 lanes) noexcept
{
    uint64_t bits;
    std::memcpy (&bits, &lanes, sizeof (bits));
    return bits;
}

// Moves bin b's history by shift rows (the value of row i to row i + shift, modulo the capacity;
// the caller moves its newest row): each value is read and written once, cycle by cycle.
void shiftColumn (const Rows& h, int b, int shift) noexcept
{
    const int cycles = std::gcd (h.capacity, shift);
    const auto at = [&h, b] (int row) -> double& { return h.slots[(size_t) row * (size_t) h.bins + (size_t) b]; };
    for (int start = 0; start < cycles; ++start)
    {
        double carried = at (start);
        int row = start;
        do
        {
            row = row + shift < h.capacity ? row + shift : row + shift - h.capacity;
            std::swap (carried, at (row));
        } while (row != start);
    }
}

// Bins examined together: a block whose bins all run alike takes the loop without tests.
constexpr int blockBins = 64;

// The frame's constants of every group.
struct FrameRow
{
    FrameRow (const Rows& h, int frameRow) noexcept
        : row (frameRow),
          next (frameRow + 1 < h.capacity ? frameRow + 1 : 0),   // the oldest once full
          rowLanes (Short4 {} + (uint16_t) row),
          nextLanes (Short4 {} + (uint16_t) next),
          capacityLanes (Short4 {} + (uint16_t) h.capacity),
          nextRow (h.slots + (size_t) next * (size_t) h.bins),
          fullIsPowerOfTwo ((h.capacity & (h.capacity - 1)) == 0),
          fullReciprocal (1.0 / (double) h.capacity)
    {
    }

    int row, next;
    Short4 rowLanes, nextLanes, capacityLanes;
    double* nextRow;
    // A power-of-two count divides exactly as a multiplication by its reciprocal does.
    bool fullIsPowerOfTwo;
    double fullReciprocal;
};

// The rare resummations after a block's loop (each bin is independent of the others); over: the
// lanes whose bins may need one.
__attribute__ ((always_inline)) inline void resumWhereNeeded (const Rows& h, const double* values, double* means, int first, int end,
                                                              Mask4 over) noexcept
{
    if ((over[0] | over[1] | over[2] | over[3]) == 0)
        return;
    for (int b = first; b < end; ++b)
        if (values[b] != noValueMarker && needsResum (h.drifts[b], h.absoluteSums[b]))
        {
            resumBin (h, b);
            means[b] = h.sums[b] / h.sizes[b];
        }
}

// The groups first .. end - 1 when every bin has a value, is full and has its newest value in
// the frame's row (the usual block of a running measurement): nothing is tested per group.
__attribute__ ((always_inline)) inline void pushAligned (const Rows& h, const FrameRow& f, const double* values, double* means, int first, int end) noexcept
{
    const auto [slots, sums, absoluteSums, drifts, newest, sizes, steadyFrames, binCount, capacity] = h;
    Mask4 over {};
    for (int b = first; b < end; b += 4)
    {
        Double4 v, sum, absoluteSum, drift, old;
        std::memcpy (&v, values + b, sizeof (v));
        std::memcpy (&sum, sums + b, sizeof (sum));
        std::memcpy (&absoluteSum, absoluteSums + b, sizeof (absoluteSum));
        std::memcpy (&drift, drifts + b, sizeof (drift));
        std::memcpy (&old, f.nextRow + b, sizeof (old));
        std::memcpy (f.nextRow + b, &v, sizeof (v));
        sum = sum - old + v;
        absoluteSum = absoluteSum - absOf (old) + absOf (v);
        drift += absOf (sum) + absoluteSum;
        const Double4 mean = f.fullIsPowerOfTwo ? sum * f.fullReciprocal : sum / (double) capacity;
        std::memcpy (sums + b, &sum, sizeof (sum));
        std::memcpy (absoluteSums + b, &absoluteSum, sizeof (absoluteSum));
        std::memcpy (drifts + b, &drift, sizeof (drift));
        std::memcpy (means + b, &mean, sizeof (mean));
        std::memcpy (newest + b, &f.nextLanes, sizeof (f.nextLanes));
        over |= ~(drift * 0x1p-53 <= 1e-13 * absoluteSum);
    }
    resumWhereNeeded (h, values, means, first, end, over);
}

// The groups first .. end - 1 when every bin with a value is full and has its newest value in
// the frame's row, and some bins hold the marker (bins that stay under a threshold): pushAligned
// with a select per lane, the marked lanes keeping their slot, sums and mean.
__attribute__ ((always_inline)) inline void pushAlignedSkipping (const Rows& h, const FrameRow& f, const double* values, double* means, int first,
                                                                 int end) noexcept
{
    const auto [slots, sums, absoluteSums, drifts, newest, sizes, steadyFrames, binCount, capacity] = h;
    Mask4 over {};
    for (int b = first; b < end; b += 4)
    {
        Double4 v, sum, absoluteSum, drift, old, mean;
        Short4 rows4;
        std::memcpy (&v, values + b, sizeof (v));
        std::memcpy (&sum, sums + b, sizeof (sum));
        std::memcpy (&absoluteSum, absoluteSums + b, sizeof (absoluteSum));
        std::memcpy (&drift, drifts + b, sizeof (drift));
        std::memcpy (&mean, means + b, sizeof (mean));
        std::memcpy (&old, f.nextRow + b, sizeof (old));
        std::memcpy (&rows4, newest + b, sizeof (rows4));
        const Mask4 marked = v == noValueMarker;
        const Double4 kept = marked ? old : v;
        std::memcpy (f.nextRow + b, &kept, sizeof (kept));
        const Double4 newSum = sum - old + v;
        const Double4 newAbsoluteSum = absoluteSum - absOf (old) + absOf (v);
        const Double4 newDrift = drift + (absOf (newSum) + newAbsoluteSum);
        const Double4 newMean = f.fullIsPowerOfTwo ? newSum * f.fullReciprocal : newSum / (double) capacity;
        sum = marked ? sum : newSum;
        absoluteSum = marked ? absoluteSum : newAbsoluteSum;
        drift = marked ? drift : newDrift;
        mean = marked ? mean : newMean;
        const Short4 markedLanes = __builtin_convertvector (marked, Short4);
        rows4 = (markedLanes & rows4) | (~markedLanes & f.nextLanes);
        std::memcpy (sums + b, &sum, sizeof (sum));
        std::memcpy (absoluteSums + b, &absoluteSum, sizeof (absoluteSum));
        std::memcpy (drifts + b, &drift, sizeof (drift));
        std::memcpy (means + b, &mean, sizeof (mean));
        std::memcpy (newest + b, &rows4, sizeof (rows4));
        // A group with a marked bin counts its steady frames from nought, as in pushGroups; for
        // the others the count matters only once one of their bins skipped, which resets it.
        steadyFrames[b / 4] = 0;
        over |= ~(drift * 0x1p-53 <= 1e-13 * absoluteSum) & ~marked;
    }
    resumWhereNeeded (h, values, means, first, end, over);
}

// The groups first .. end - 1 in general: the lanes may hold different counts, lag the frame's
// row and skip this frame (the marker: that lane keeps all it had, by a select). Lagging bins
// read and write their own rows until all four of the group have had a value for a few frames
// in a row, and are then moved into line.
__attribute__ ((always_inline)) inline void pushGroups (const Rows& h, const FrameRow& f, const double* values, double* means, int first, int end) noexcept
{
    const auto [slots, sums, absoluteSums, drifts, newest, sizes, steadyFrames, binCount, capacity] = h;
    const size_t bins = (size_t) binCount;
    // Three frames with a value in all four: a group with a bin that flickers around a threshold
    // seldom has them (moving its bins at every rise costs more than reading their own rows),
    // one whose bins fell under it once is back in line soon after.
    constexpr uint8_t steadyEnough = 3;
    for (int b = first; b < end; b += 4)
    {
        Double4 v;
        std::memcpy (&v, values + b, sizeof (v));
        const Short4 marked = __builtin_convertvector (v == noValueMarker, Short4), live = ~marked;
        const uint64_t markedBits = bitsOf (marked);
        if (markedBits == ~0ull)
            continue;   // nothing changes in this group
        Double4 sum, absoluteSum, drift, old;
        std::memcpy (&sum, sums + b, sizeof (sum));
        std::memcpy (&absoluteSum, absoluteSums + b, sizeof (absoluteSum));
        std::memcpy (&drift, drifts + b, sizeof (drift));
        Short4 rows4, sizes4;
        std::memcpy (&rows4, newest + b, sizeof (rows4));
        std::memcpy (&sizes4, sizes + b, sizeof (sizes4));
        const Mask4 markedLanes = __builtin_convertvector ((Short4) (marked & 1), Mask4) != 0;
        Short4 newRows = rows4;
        // A marked lane's slot is written back as it was, whichever row the lane is in.
        const bool inFrameRow = bitsOf ((Short4) (rows4 == f.rowLanes) | marked) == ~0ull;
        uint8_t& steady = steadyFrames[b / 4];
        if (markedBits != 0)
            steady = 0;
        else if (! inFrameRow && steady < steadyEnough)
            ++steady;
        if (inFrameRow || steady >= steadyEnough)
        {
            if (! inFrameRow)
                for (int j = 0; j < 4; ++j)
                    if (rows4[j] != f.row)
                        shiftColumn (h, b + j, f.row > rows4[j] ? f.row - rows4[j] : f.row - rows4[j] + capacity);
            std::memcpy (&old, f.nextRow + b, sizeof (old));
            const Double4 kept = markedLanes ? old : v;
            std::memcpy (f.nextRow + b, &kept, sizeof (kept));
            newRows = (marked & rows4) | (live & f.nextLanes);
        }
        else
            for (int j = 0; j < 4; ++j)
            {
                const int own = rows4[j] + 1 < capacity ? rows4[j] + 1 : 0;
                double& slot = slots[(size_t) own * bins + (size_t) (b + j)];
                old[j] = slot;
                slot = live[j] != 0 ? v[j] : old[j];
                newRows[j] = live[j] != 0 ? (uint16_t) own : rows4[j];
            }
        const Short4 full = (Short4) (sizes4 == f.capacityLanes);
        const Short4 grown = sizes4 + (~full & 1);
        const Mask4 dropsOldest = __builtin_convertvector ((Short4) (full & 1), Mask4) != 0;
        Double4 newSum = sum - (dropsOldest ? old : Double4 {}) + v;
        Double4 newAbsoluteSum = absoluteSum - (dropsOldest ? absOf (old) : Double4 {}) + absOf (v);
        Double4 newDrift = drift + (absOf (newSum) + newAbsoluteSum);
        Double4 mean;
        if (f.fullIsPowerOfTwo && bitsOf (full | marked) == ~0ull)
            mean = newSum * f.fullReciprocal;
        else
            mean = newSum / __builtin_convertvector (grown, Double4);
        if (markedBits != 0)
        {
            Double4 keptMean;
            std::memcpy (&keptMean, means + b, sizeof (keptMean));
            mean = markedLanes ? keptMean : mean;
            newSum = markedLanes ? sum : newSum;
            newAbsoluteSum = markedLanes ? absoluteSum : newAbsoluteSum;
            newDrift = markedLanes ? drift : newDrift;
        }
        const Short4 newSizes = (marked & sizes4) | (live & grown);
        std::memcpy (sums + b, &newSum, sizeof (newSum));
        std::memcpy (absoluteSums + b, &newAbsoluteSum, sizeof (newAbsoluteSum));
        std::memcpy (drifts + b, &newDrift, sizeof (newDrift));
        std::memcpy (means + b, &mean, sizeof (mean));
        std::memcpy (newest + b, &newRows, sizeof (newRows));
        std::memcpy (sizes + b, &newSizes, sizeof (newSizes));
        const Short4 over = __builtin_convertvector (~(newDrift * 0x1p-53 <= 1e-13 * newAbsoluteSum), Short4) & live;
        if (bitsOf (over) != 0)
            for (int j = 0; j < 4; ++j)
                if (over[j] != 0)
                {
                    resumBin (h, b + j);
                    means[b + j] = sums[b + j] / sizes[b + j];
                }
    }
}

// Every bin of the frame, four neighbouring bins a lane each with pushOne's arithmetic, block by
// block. Bins keep their newest value in the frame's row, the row of a bin that never skipped,
// so that a frame reads and writes one row as contiguous vectors: a bin that skipped frames
// lags it until it is moved into line. The bins after the last group go one by one.
VANTOR_KIT_CLONES
void pushBins (const Rows h, const double* values, double* means, int frameRow) noexcept
{
    const FrameRow f (h, frameRow);
    const int groupsEnd = h.bins - h.bins % 4;
    for (int block = 0; block < groupsEnd; block += blockBins)
    {
        const int end = std::min (groupsEnd, block + blockBins);
        Mask4 marked {};
        Mask4 misplaced {};   // lanes with a value that are not full or not in the frame's row
        for (int b = block; b < end; b += 4)
        {
            Double4 v;
            Short4 rows4, sizes4;
            std::memcpy (&v, values + b, sizeof (v));
            std::memcpy (&rows4, h.newest + b, sizeof (rows4));
            std::memcpy (&sizes4, h.sizes + b, sizeof (sizes4));
            const Mask4 markedLanes = v == noValueMarker;
            marked |= markedLanes;
            misplaced |= (__builtin_convertvector ((Short4) ((rows4 ^ f.rowLanes) | (sizes4 ^ f.capacityLanes)), Mask4) != 0) & ~markedLanes;
        }
        if ((misplaced[0] | misplaced[1] | misplaced[2] | misplaced[3]) != 0)
            pushGroups (h, f, values, means, block, end);
        else if ((marked[0] | marked[1] | marked[2] | marked[3]) != 0)
            pushAlignedSkipping (h, f, values, means, block, end);
        else
            pushAligned (h, f, values, means, block, end);
    }
    for (int b = groupsEnd; b < h.bins; ++b)
        if (values[b] != noValueMarker)
            pushOne (h, b, values[b], means);
}
}

bool CBufferFIFO::prepare (int bins, int capacityToUse)
{
    release();
    if (bins < 1 || capacityToUse < 1 || capacityToUse > 65535)
        return false;
    const bool ok = slots.reset (bins * capacityToUse) && sums.reset (bins) && absoluteSums.reset (bins) && drifts.reset (bins)
                    && newest.reset (bins) && sizes.reset (bins) && steadyFrames.reset (bins / 4 + 1);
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
    steadyFrames.release();
    binCount = capacity = 0;
}

void CBufferFIFO::clear() noexcept
{
    vantor::kit::zero (sums.get(), binCount);
    vantor::kit::zero (absoluteSums.get(), binCount);
    vantor::kit::zero (drifts.get(), binCount);
    frameRow = capacity - 1;
    std::fill (steadyFrames.get(), steadyFrames.get() + steadyFrames.getSize(), (uint8_t) 0);
    for (int b = 0; b < binCount; ++b)
    {
        newest[b] = (uint16_t) (capacity - 1);   // the first value goes to row 0
        sizes[b] = 0;
    }
}

void CBufferFIFO::push (const double* values, double* means) noexcept
{
    pushBins ({ slots.get(), sums.get(), absoluteSums.get(), drifts.get(), newest.get(), sizes.get(), steadyFrames.get(), binCount, capacity },
              values, means, frameRow);
    frameRow = frameRow + 1 < capacity ? frameRow + 1 : 0;
}
