#pragma once

#include "dsp/DspKit.h"

#include <cstdint>

/** The first-in-first-out histories of every bin of a FIFO average: each bin holds its last
    capacity values (a bin skips a frame whose value is the no-value marker, so bins may hold
    different numbers of values), with its running sum so that a mean costs O(1) per value.

    Storage is one row of all bins per ring slot, and every bin with a value in a frame writes
    that frame's row, so a frame reads and writes two rows as contiguous memory, four bins at a
    time, instead of every bin's whole history. A bin that skips a frame keeps its state (a
    select in its group of four) and lags the frame's row, reading and writing its own row; once
    the four bins of its group have each kept their state (a value, or the marker) for a few
    frames in a row its history is moved into line (capacity values), so that bins that fell
    under a threshold once are soon back on the vector path, also beside bins that stay under
    it, and bins flickering around it are not moved at every rise.

    Each push may round the running sum by half a unit in the last place of its result; once the
    rounding a bin may have gathered exceeds 1e-13 of the sum of |values| it holds (a large value
    left, or many pushes), or it is not finite (a NaN or an infinity came in, or left), its
    values are summed again, newest first. (Values so large that 900 times their sum of |values|
    overflows, above about 1e304, are summed again only as they leave: a test against the
    overflow would cost the loop a tenth of its time for values no spectrum reaches.) The
    results are those of a per-bin running sum bit for bit. Allocates only in prepare. */
class CBufferFIFO
{
public:
    /** Empty histories of capacity values for bins bins; false (and nothing held) when either is
        below 1, the capacity above 65535 or memory ran out. */
    bool prepare (int bins, int capacity);
    void release() noexcept;
    void clear() noexcept;

    int getBinCount() const noexcept { return binCount; }

    /** Pushes values[b] into bin b's history, dropping its oldest value once capacity values are
        held, and writes the mean of the values it holds to means[b]; a bin whose value is the
        no-value marker keeps its history and its means[b]. Both arrays hold getBinCount() values. */
    void push (const double* values, double* means) noexcept;

    static constexpr int maxTogether = 8;

    /** push for count (1 .. maxTogether) histories at once whose values hold the marker in the
        same bins, as the products of one spectrum do (the bins values[0] marks are skipped in
        every history): the same results as a push of each, the bins' rows and sizes examined
        once for all. False, and nothing pushed, when the histories are not in step: of other
        bin counts or capacities, or not cleared together and pushed only together since. */
    static bool pushTogether (CBufferFIFO* const histories[], const double* const values[], double* const means[], int count) noexcept;

private:
    int binCount = 0, capacity = 0;
    int frameRow = 0;   // the row of the newest value of a bin that never skipped a frame
    // 0 once cleared; each push gives a number no other push has given, one for all the
    // histories of a push together: histories with one number hold the same rows and sizes.
    uint64_t step = 0;
    vantor::kit::AlignedArray<double> slots;   // capacity rows of binCount values
    vantor::kit::AlignedArray<double> sums;
    // Per bin, what its running sum may still round, in units of 2^-53: 1e-13 of the sum of
    // |values| it holds less a bound on the rounding it gathered (one array where the two would
    // stream twice the bytes a frame).
    vantor::kit::AlignedArray<double> slacks;
    // Per bin, the row of its newest value (capacity - 1 while empty) and how many it holds:
    // two bytes each, as a frame with bins out of line reads and writes them.
    vantor::kit::AlignedArray<uint16_t> newest, sizes;
    // Per bin, whether it held the marker in its group's last frame examined and for how many
    // frames in a row (up to the few after which its group's lagging bins are moved into line).
    vantor::kit::AlignedArray<uint8_t> steadyFrames;
    // Per block of bins, 1 when every bin of it is full and has its newest value in the frame's
    // row: its rows and sizes are then not read or written (they are the frame's).
    vantor::kit::AlignedArray<uint8_t> alignedBlocks;
    // Per block, the path of a push together, chosen before the histories are pushed.
    vantor::kit::AlignedArray<uint8_t> blockPaths;
};
