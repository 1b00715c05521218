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
    all four bins of its group have had a value for a few frames in a row its history is moved
    into line (capacity values), so that bins that fell under a threshold once are soon back on
    the vector path, and bins flickering around it are not moved at every rise.

    Each push may round the running sum by half a unit in the last place of its result; once the
    rounding a bin may have gathered exceeds 1e-13 of the sum of |values| it holds (a large value
    left, or many pushes), or either is not finite (a NaN or an infinity came in), its values
    are summed again, newest first. The results are
    those of a per-bin running sum bit for bit. Allocates only in prepare. */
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

private:
    int binCount = 0, capacity = 0;
    int frameRow = 0;   // the row of the newest value of a bin that never skipped a frame
    vantor::kit::AlignedArray<double> slots;   // capacity rows of binCount values
    vantor::kit::AlignedArray<double> sums, absoluteSums;
    vantor::kit::AlignedArray<double> drifts;   // bounds on the rounding the running sums gathered, in units of 2^-53
    // Per bin, the row of its newest value (capacity - 1 while empty) and how many it holds:
    // two bytes each, as every frame reads and writes them.
    vantor::kit::AlignedArray<uint16_t> newest, sizes;
    // Per group of four bins, how many frames in a row all four had a value while some lagged.
    vantor::kit::AlignedArray<uint8_t> steadyFrames;
};
