#include "dsp/CBufferFIFO.h"

#include "dsp/NumericHelpers.h"

#include <cmath>
#include <algorithm>
#include <atomic>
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
    double* slacks;
    uint16_t* newest;
    uint16_t* sizes;
    uint8_t* steadyFrames;
    uint8_t* alignedBlocks;
    int bins, capacity;
};

// The rounding a running sum may gather, in units of 2^-53 of the sum of |values| it holds,
// before its values are summed again: 1e-13 of that sum.
constexpr double roundingBudget = 900.0;

// Sums bin b's values again, newest first (as a plain mean would); newestRow: the row of its
// newest value.
__attribute__ ((always_inline)) inline void resumBin (const Rows& h, int b, int newestRow) noexcept
{
    double exact = 0.0, absolute = 0.0;
    for (int k = 0, row = newestRow; k < h.sizes[b]; ++k, row = row > 0 ? row - 1 : h.capacity - 1)
    {
        const double v = h.slots[(size_t) row * (size_t) h.bins + (size_t) b];
        exact += v;
        absolute += std::fabs (v);
    }
    h.sums[b] = exact;
    // The sum of h.sizes[b] values newest first rounds by at most that many times their sum of
    // |values| (in units of 2^-53).
    h.slacks[b] = (roundingBudget - h.sizes[b]) * absolute;
}

__attribute__ ((always_inline)) inline bool needsResum (double slack) noexcept
{
    // Also when it is not finite: a NaN or an infinity that left must not stay in the sum.
    return ! (slack >= 0.0);
}

// What one push leaves of the slack: the budget of the value that came in and of the one that
// left, less the rounding of the two additions (half a unit in the last place of each result).
template <typename Value>
__attribute__ ((always_inline)) inline Value slackAfter (Value slack, Value value, Value dropped, Value withoutDropped, Value sum) noexcept
{
    using vantor::kit::detail::absOf;
    return slack + (absOf (value) - absOf (dropped)) * roundingBudget - (absOf (withoutDropped) + absOf (sum));
}

__attribute__ ((always_inline)) inline void pushOne (const Rows& h, int b, double value, double* means) noexcept
{
    const int next = h.newest[b] + 1 < h.capacity ? h.newest[b] + 1 : 0;   // the oldest once full
    double& slot = h.slots[(size_t) next * (size_t) h.bins + (size_t) b];
    double dropped = 0.0;
    if (h.sizes[b] < h.capacity)
        ++h.sizes[b];
    else
        dropped = slot;
    const double withoutDropped = h.sums[b] - dropped, sum = withoutDropped + value;
    slot = value;
    h.newest[b] = (uint16_t) next;
    h.sums[b] = sum;
    h.slacks[b] = slackAfter (h.slacks[b], value, dropped, withoutDropped, sum);
    if (needsResum (h.slacks[b]))
        resumBin (h, b, next);
    means[b] = h.sums[b] / h.sizes[b];
}

typedef uint16_t Short4 __attribute__ ((vector_size (8)));
typedef uint8_t Byte4 __attribute__ ((vector_size (4)));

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

// A bin's steadiness, one byte: the top bit set when it held the marker in the last frame its
// group was examined, the rest how many frames in a row it has been so (counted up to
// steadyEnough). A group whose four bins have all kept their state for steadyEnough frames
// moves its lagging bins into line: a bin that flickers around a threshold seldom lets its
// group be steady (moving its neighbours at every rise costs more than reading their own
// rows), one that fell under it once, or one that stays under it, is soon in line.
constexpr uint8_t steadyEnough = 3;

// The group's states after a frame with these marked lanes; the lanes are steady where the
// count reached steadyEnough.
__attribute__ ((always_inline)) inline Byte4 nextStates (Byte4 states, Short4 marked) noexcept
{
    const Byte4 markedBit = __builtin_convertvector (marked, Byte4) & 0x80;
    const Byte4 count = states & 0x7f;
    const Byte4 grown = count < steadyEnough ? count + 1 : count;
    return markedBit | ((states & 0x80) == markedBit ? grown : Byte4 {} + (uint8_t) 1);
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

// The rare resummations after a block's loop (each bin is independent of the others), whose
// bins with a value all have their newest in the frame's next row; over: the lanes whose bins
// may need one.
__attribute__ ((always_inline)) inline void resumWhereNeeded (const Rows& h, const FrameRow& f, const double* marks, double* means, int first,
                                                              int end, Mask4 over) noexcept
{
    if ((over[0] | over[1] | over[2] | over[3]) == 0)
        return;
    for (int b = first; b < end; ++b)
        if (marks[b] != noValueMarker && needsResum (h.slacks[b]))
        {
            resumBin (h, b, f.next);
            means[b] = h.sums[b] / h.sizes[b];
        }
}

// The groups first .. end - 1 when every bin has a value, is full and has its newest value in
// the frame's row (the usual block of a running measurement): nothing is tested per group. The
// block is aligned afterwards: its bins' rows are not written, being the frame's.
__attribute__ ((always_inline)) inline void pushAligned (const Rows& h, const FrameRow& f, const double* values, double* means, int first, int end) noexcept
{
    const auto [slots, sums, slacks, newest, sizes, steadyFrames, alignedBlocks, binCount, capacity] = h;
    Mask4 over {};
    for (int b = first; b < end; b += 4)
    {
        Double4 v, sum, slack, old;
        std::memcpy (&v, values + b, sizeof (v));
        std::memcpy (&sum, sums + b, sizeof (sum));
        std::memcpy (&slack, slacks + b, sizeof (slack));
        std::memcpy (&old, f.nextRow + b, sizeof (old));
        std::memcpy (f.nextRow + b, &v, sizeof (v));
        const Double4 withoutOld = sum - old;
        sum = withoutOld + v;
        slack = slackAfter (slack, v, old, withoutOld, sum);
        const Double4 mean = f.fullIsPowerOfTwo ? sum * f.fullReciprocal : sum / (double) capacity;
        std::memcpy (sums + b, &sum, sizeof (sum));
        std::memcpy (slacks + b, &slack, sizeof (slack));
        std::memcpy (means + b, &mean, sizeof (mean));
        over |= ~(slack >= 0.0);
    }
    resumWhereNeeded (h, f, values, means, first, end, over);
}

// The groups first .. end - 1 when every bin with a value is full and has its newest value in
// the frame's row, and some bins hold the marker (bins that stay under a threshold): pushAligned
// with a select per lane, the marked lanes keeping their slot, sums and mean.
__attribute__ ((always_inline)) inline void pushAlignedSkipping (const Rows& h, const FrameRow& f, const double* values, const double* marks,
                                                                 double* means, int first, int end) noexcept
{
    const auto [slots, sums, slacks, newest, sizes, steadyFrames, alignedBlocks, binCount, capacity] = h;
    Mask4 over {};
    for (int b = first; b < end; b += 4)
    {
        Double4 v, mark, sum, slack, old, mean;
        Short4 rows4;
        std::memcpy (&v, values + b, sizeof (v));
        std::memcpy (&mark, marks + b, sizeof (mark));
        std::memcpy (&sum, sums + b, sizeof (sum));
        std::memcpy (&slack, slacks + b, sizeof (slack));
        std::memcpy (&mean, means + b, sizeof (mean));
        std::memcpy (&old, f.nextRow + b, sizeof (old));
        std::memcpy (&rows4, newest + b, sizeof (rows4));
        const Mask4 marked = mark == noValueMarker;
        const Double4 kept = marked ? old : v;
        std::memcpy (f.nextRow + b, &kept, sizeof (kept));
        const Double4 withoutOld = sum - old, newSum = withoutOld + v;
        const Double4 newSlack = slackAfter (slack, v, old, withoutOld, newSum);
        const Double4 newMean = f.fullIsPowerOfTwo ? newSum * f.fullReciprocal : newSum / (double) capacity;
        sum = marked ? sum : newSum;
        slack = marked ? slack : newSlack;
        mean = marked ? mean : newMean;
        const Short4 markedLanes = __builtin_convertvector (marked, Short4);
        rows4 = (markedLanes & rows4) | (~markedLanes & f.nextLanes);
        std::memcpy (sums + b, &sum, sizeof (sum));
        std::memcpy (slacks + b, &slack, sizeof (slack));
        std::memcpy (means + b, &mean, sizeof (mean));
        std::memcpy (newest + b, &rows4, sizeof (rows4));
        Byte4 states;
        std::memcpy (&states, steadyFrames + b, sizeof (states));
        states = nextStates (states, __builtin_convertvector (marked, Short4));
        std::memcpy (steadyFrames + b, &states, sizeof (states));
        over |= ~(slack >= 0.0) & ~marked;
    }
    resumWhereNeeded (h, f, marks, means, first, end, over);
}

// The groups first .. end - 1 in general: the lanes may hold different counts, lag the frame's
// row and skip this frame (the marker: that lane keeps all it had, by a select). Lagging bins
// read and write their own rows until their group is steady (see nextStates), and are then
// moved into line: a neighbour that stays under a threshold does not keep them, and with them
// the block, off the vector loop.
__attribute__ ((always_inline)) inline void pushGroups (const Rows& h, const FrameRow& f, const double* values, const double* marks, double* means,
                                                        int first, int end) noexcept
{
    const auto [slots, sums, slacks, newest, sizes, steadyFrames, alignedBlocks, binCount, capacity] = h;
    const size_t bins = (size_t) binCount;
    for (int b = first; b < end; b += 4)
    {
        Double4 v, mark;
        std::memcpy (&v, values + b, sizeof (v));
        std::memcpy (&mark, marks + b, sizeof (mark));
        const Short4 marked = __builtin_convertvector (mark == noValueMarker, Short4), live = ~marked;
        const uint64_t markedBits = bitsOf (marked);
        Byte4 states;
        std::memcpy (&states, steadyFrames + b, sizeof (states));
        states = nextStates (states, marked);
        std::memcpy (steadyFrames + b, &states, sizeof (states));
        if (markedBits == ~0ull)
            continue;   // nothing changes in this group
        Double4 sum, slack, old;
        std::memcpy (&sum, sums + b, sizeof (sum));
        std::memcpy (&slack, slacks + b, sizeof (slack));
        Short4 rows4, sizes4;
        std::memcpy (&rows4, newest + b, sizeof (rows4));
        std::memcpy (&sizes4, sizes + b, sizeof (sizes4));
        const Mask4 markedLanes = __builtin_convertvector ((Short4) (marked & 1), Mask4) != 0;
        const Short4 lagging = (Short4) (rows4 != f.rowLanes) & live;
        uint32_t steadyLanes;
        const Byte4 steady = (Byte4) ((states & 0x7f) >= steadyEnough);
        std::memcpy (&steadyLanes, &steady, sizeof (steadyLanes));
        if (bitsOf (lagging) != 0 && steadyLanes == ~0u)
            for (int j = 0; j < 4; ++j)
                if (lagging[j] != 0)
                {
                    shiftColumn (h, b + j, f.row > rows4[j] ? f.row - rows4[j] : f.row - rows4[j] + capacity);
                    rows4[j] = (uint16_t) f.row;
                }
        Short4 newRows = rows4;
        // A marked lane's slot is written back as it was, whichever row the lane is in.
        const bool inFrameRow = bitsOf ((Short4) (rows4 == f.rowLanes) | marked) == ~0ull;
        if (inFrameRow)
        {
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
        const Double4 dropped = dropsOldest ? old : Double4 {}, withoutDropped = sum - dropped;
        Double4 newSum = withoutDropped + v;
        Double4 newSlack = slackAfter (slack, v, dropped, withoutDropped, newSum);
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
            newSlack = markedLanes ? slack : newSlack;
        }
        const Short4 newSizes = (marked & sizes4) | (live & grown);
        std::memcpy (sums + b, &newSum, sizeof (newSum));
        std::memcpy (slacks + b, &newSlack, sizeof (newSlack));
        std::memcpy (means + b, &mean, sizeof (mean));
        std::memcpy (newest + b, &newRows, sizeof (newRows));
        std::memcpy (sizes + b, &newSizes, sizeof (newSizes));
        const Short4 over = __builtin_convertvector (~(newSlack >= 0.0), Short4) & live;
        if (bitsOf (over) != 0)
            for (int j = 0; j < 4; ++j)
                if (over[j] != 0)
                {
                    resumBin (h, b + j, newRows[j]);
                    means[b + j] = sums[b + j] / sizes[b + j];
                }
    }
}

// The path of a block of bins through a push, chosen from the bins' bookkeeping and markers.
enum class BlockPath : uint8_t
{
    inLine,         // every bin full, in the frame's row and with a value
    leavesLine,     // in line until now, and some bins skip this frame
    skipping,       // every bin with a value full and in the frame's row, some skip
    groups,         // some bins lag the frame's row or are not full
    comesInLine,    // not marked in line, but every bin now is
};

__attribute__ ((always_inline)) inline BlockPath pathOf (const Rows& h, const double* marks, int frameRow, int block, int end) noexcept
{
    Mask4 marked {};
    if (h.alignedBlocks[block / blockBins] != 0)
    {
        for (int b = block; b < end; b += 4)
        {
            Double4 v;
            std::memcpy (&v, marks + b, sizeof (v));
            marked |= v == noValueMarker;
        }
        return (marked[0] | marked[1] | marked[2] | marked[3]) == 0 ? BlockPath::inLine : BlockPath::leavesLine;
    }
    const Short4 rowLanes = Short4 {} + (uint16_t) frameRow, capacityLanes = Short4 {} + (uint16_t) h.capacity;
    Mask4 misplaced {};   // lanes with a value that are not full or not in the frame's row
    for (int b = block; b < end; b += 4)
    {
        Double4 v;
        Short4 rows4, sizes4;
        std::memcpy (&v, marks + b, sizeof (v));
        std::memcpy (&rows4, h.newest + b, sizeof (rows4));
        std::memcpy (&sizes4, h.sizes + b, sizeof (sizes4));
        const Mask4 markedLanes = v == noValueMarker;
        marked |= markedLanes;
        misplaced |= (__builtin_convertvector ((Short4) ((rows4 ^ rowLanes) | (sizes4 ^ capacityLanes)), Mask4) != 0) & ~markedLanes;
    }
    if ((misplaced[0] | misplaced[1] | misplaced[2] | misplaced[3]) != 0)
        return BlockPath::groups;
    return (marked[0] | marked[1] | marked[2] | marked[3]) != 0 ? BlockPath::skipping : BlockPath::comesInLine;
}

// One history's part of a push: its arrays, the frame's values and its means.
struct Plane
{
    Rows h;
    const double* values;
    double* means;
};

__attribute__ ((always_inline)) inline void pushBlock (const Plane& plane, const FrameRow& f, const double* marks, BlockPath path, int block, int end) noexcept
{
    const Rows& h = plane.h;
    uint8_t& aligned = h.alignedBlocks[block / blockBins];
    switch (path)
    {
        case BlockPath::inLine:
            pushAligned (h, f, plane.values, plane.means, block, end);
            break;
        case BlockPath::leavesLine:
            // Its bins' rows are kept again from here on.
            std::fill (h.newest + block, h.newest + end, (uint16_t) f.row);
            aligned = 0;
            pushAlignedSkipping (h, f, plane.values, marks, plane.means, block, end);
            break;
        case BlockPath::skipping:
            pushAlignedSkipping (h, f, plane.values, marks, plane.means, block, end);
            break;
        case BlockPath::groups:
            pushGroups (h, f, plane.values, marks, plane.means, block, end);
            break;
        case BlockPath::comesInLine:
            pushAligned (h, f, plane.values, plane.means, block, end);
            aligned = 1;
            break;
    }
}

// Every bin of the frame, four neighbouring bins a lane each with pushOne's arithmetic, block by
// block. Bins keep their newest value in the frame's row, the row of a bin that never skipped,
// so that a frame reads and writes one row as contiguous vectors: a bin that skipped frames
// lags it until it is moved into line. The bins after the last group go one by one.
//
// Histories pushed together hold the same rows, sizes and steadiness, and skip the bins the
// first one's values (marks) mark: each block's path is chosen once for all, before they are
// pushed one after the other over the whole frame (a push streams several arrays, and the
// processor's prefetching follows a few streams over a frame better than all the histories'
// streams at once).
VANTOR_KIT_CLONES
void pushBins (const Plane* planes, int count, int frameRow, uint8_t* paths) noexcept
{
    const Rows& lead = planes[0].h;
    const double* marks = planes[0].values;
    const int groupsEnd = lead.bins - lead.bins % 4;
    if (count == 1)
    {
        const FrameRow f (lead, frameRow);
        for (int block = 0; block < groupsEnd; block += blockBins)
        {
            const int end = std::min (groupsEnd, block + blockBins);
            pushBlock (planes[0], f, marks, pathOf (lead, marks, frameRow, block, end), block, end);
        }
    }
    else
    {
        for (int block = 0; block < groupsEnd; block += blockBins)
            paths[block / blockBins] = (uint8_t) pathOf (lead, marks, frameRow, block, std::min (groupsEnd, block + blockBins));
        for (int p = 0; p < count; ++p)
        {
            const FrameRow f (planes[p].h, frameRow);
            for (int block = 0; block < groupsEnd; block += blockBins)
                pushBlock (planes[p], f, marks, (BlockPath) paths[block / blockBins], block, std::min (groupsEnd, block + blockBins));
        }
    }
    for (int b = groupsEnd; b < lead.bins; ++b)
        if (marks[b] != noValueMarker)
            for (int p = 0; p < count; ++p)
                pushOne (planes[p].h, b, planes[p].values[b], planes[p].means);
}

// A number no other push has given: histories that hold one number hold the same bookkeeping.
uint64_t freshStep() noexcept
{
    static std::atomic<uint64_t> last { 0 };
    return last.fetch_add (1, std::memory_order_relaxed) + 1;
}
}

bool CBufferFIFO::prepare (int bins, int capacityToUse)
{
    release();
    if (bins < 1 || capacityToUse < 1 || capacityToUse > 65535)
        return false;
    const bool ok = slots.reset (bins * capacityToUse) && sums.reset (bins) && slacks.reset (bins)
                    && newest.reset (bins) && sizes.reset (bins) && steadyFrames.reset (bins)
                    && alignedBlocks.reset (bins / blockBins + 1) && blockPaths.reset (bins / blockBins + 1);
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
    for (auto* array : { &slots, &sums, &slacks })
        array->release();
    newest.release();
    sizes.release();
    steadyFrames.release();
    alignedBlocks.release();
    blockPaths.release();
    binCount = capacity = 0;
}

void CBufferFIFO::clear() noexcept
{
    vantor::kit::zero (sums.get(), binCount);
    vantor::kit::zero (slacks.get(), binCount);
    frameRow = capacity - 1;
    step = 0;
    std::fill (steadyFrames.get(), steadyFrames.get() + steadyFrames.getSize(), (uint8_t) 0);
    std::fill (alignedBlocks.get(), alignedBlocks.get() + alignedBlocks.getSize(), (uint8_t) 0);
    for (int b = 0; b < binCount; ++b)
    {
        newest[b] = (uint16_t) (capacity - 1);   // the first value goes to row 0
        sizes[b] = 0;
    }
}

void CBufferFIFO::push (const double* values, double* means) noexcept
{
    CBufferFIFO* const self = this;
    pushTogether (&self, &values, &means, 1);
}

bool CBufferFIFO::pushTogether (CBufferFIFO* const histories[], const double* const values[], double* const means[], int count) noexcept
{
    if (count < 1 || count > maxTogether)
        return false;
    const CBufferFIFO& lead = *histories[0];
    Plane planes[maxTogether];
    for (int p = 0; p < count; ++p)
    {
        CBufferFIFO& h = *histories[p];
        if (h.binCount != lead.binCount || h.capacity != lead.capacity || h.frameRow != lead.frameRow || h.step != lead.step
            || std::find (histories, histories + p, histories[p]) != histories + p)
            return false;
        planes[p] = { { h.slots.get(), h.sums.get(), h.slacks.get(), h.newest.get(), h.sizes.get(), h.steadyFrames.get(), h.alignedBlocks.get(),
                        h.binCount, h.capacity },
                      values[p], means[p] };
    }
    pushBins (planes, count, lead.frameRow, histories[0]->blockPaths.get());
    const int nextRow = lead.frameRow + 1 < lead.capacity ? lead.frameRow + 1 : 0;
    const uint64_t together = freshStep();
    for (int p = 0; p < count; ++p)
    {
        histories[p]->frameRow = nextRow;
        histories[p]->step = together;
    }
    return true;
}
