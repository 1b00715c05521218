#pragma once

/** The first-in-first-out history of one bin of a FIFO average: up to capacity values, kept
    in a ring over storage that the averager owns (one block for all bins), with their running
    sum so that the mean costs O(1) per value. The running sum drifts by a rounding error per
    push; resum() makes it exact again, and the averager calls it once every capacity pushes.
    No allocation. */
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
        sum = 0.0;
    }

    /** Adds a value, dropping the oldest once capacity values are held. */
    void push (double value) noexcept
    {
        newest = newest + 1 < capacity ? newest + 1 : 0;
        if (size < capacity)
            ++size;
        else
            sum -= slots[newest];
        slots[newest] = value;
        sum += value;
    }

    /** Sums the values held again, newest first (as a plain mean would). */
    void resum() noexcept
    {
        double exact = 0.0;
        for (int k = 0, slot = newest; k < size; ++k, slot = slot > 0 ? slot - 1 : capacity - 1)
            exact += slots[slot];
        sum = exact;
    }

    /** The arithmetic mean of the values held. */
    double mean() const noexcept { return sum / size; }

    int getSize() const noexcept { return size; }

private:
    double* slots = nullptr;
    int capacity = 0, newest = -1, size = 0;
    double sum = 0.0;
};
