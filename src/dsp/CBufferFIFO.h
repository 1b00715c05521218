#pragma once

/** The first-in-first-out history of one bin of a FIFO average: up to capacity values, kept
    in a ring over storage that the averager owns (one block for all bins). No allocation. */
class CBufferFIFO
{
public:
    void attach (double* storage, int capacityToUse) noexcept
    {
        slots = storage;
        capacity = capacityToUse;
        clear();
    }

    void clear() noexcept { newest = -1; size = 0; }

    /** Adds a value, dropping the oldest once capacity values are held. */
    void push (double value) noexcept
    {
        newest = newest + 1 < capacity ? newest + 1 : 0;
        slots[newest] = value;
        if (size < capacity)
            ++size;
    }

    /** The arithmetic mean of the values held, newest first. */
    double mean() const noexcept
    {
        double sum = 0.0;
        for (int k = 0, slot = newest; k < size; ++k, slot = slot > 0 ? slot - 1 : capacity - 1)
            sum += slots[slot];
        return sum / size;
    }

    int getSize() const noexcept { return size; }

private:
    double* slots = nullptr;
    int capacity = 0, newest = -1, size = 0;
};
