#pragma once

#include <cmath>

/** The first-in-first-out history of one bin of a FIFO average: up to capacity values, kept
    in a ring over storage that the averager owns (one block for all bins), with their running
    sum so that the mean costs O(1) per value. Each push may round the running sum by half a
    unit in the last place of its result; once the rounding it may have gathered exceeds 1e-13
    of the sum of |values| held (a large value left, or many pushes), the values are summed
    again exactly. No allocation. */
class CBufferFIFO
{
public:
    void attach (double* storage, int capacityToUse) noexcept
    {
        slots = storage;
        capacity = capacityToUse;
        clear();
    }

    void clear() noexcept
    {
        newest = -1;
        size = 0;
        sum = absoluteSum = drift = 0.0;
    }

    /** Adds a value, dropping the oldest once capacity values are held. */
    void push (double value) noexcept
    {
        newest = newest + 1 < capacity ? newest + 1 : 0;
        if (size < capacity)
            ++size;
        else
        {
            sum -= slots[newest];
            absoluteSum -= std::fabs (slots[newest]);
        }
        slots[newest] = value;
        sum += value;
        absoluteSum += std::fabs (value);
        drift += std::fabs (sum) + absoluteSum;   // in units of 2^-53
        if (drift * 0x1p-53 > 1e-13 * absoluteSum)
            resum();
    }

    /** Sums the values held again, newest first (as a plain mean would). */
    void resum() noexcept
    {
        double exact = 0.0, absolute = 0.0;
        for (int k = 0, slot = newest; k < size; ++k, slot = slot > 0 ? slot - 1 : capacity - 1)
        {
            exact += slots[slot];
            absolute += std::fabs (slots[slot]);
        }
        sum = exact;
        absoluteSum = absolute;
        drift = size * absolute;
    }

    /** The arithmetic mean of the values held. */
    double mean() const noexcept { return sum / size; }

    int getSize() const noexcept { return size; }

private:
    double* slots = nullptr;
    int capacity = 0, newest = -1, size = 0;
    double sum = 0.0, absoluteSum = 0.0;
    double drift = 0.0;   // a bound on the rounding the running sums gathered, in units of 2^-53
};
