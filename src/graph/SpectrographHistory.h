#pragma once

#include <vector>

/** The rows of a spectrograph, newest first, each the same number of levels (dB). A ring of
    row buffers: once it holds as many rows as asked for, a new row takes the storage of the
    oldest one it drops, so that steady pushing allocates nothing.

    Not thread-safe: the owning plot guards it with its lock. */
class SpectrographHistory
{
public:
    int size() const noexcept { return count; }
    int getRowLength() const noexcept { return length; }
    /** Row k, 0 the newest; null beyond the rows held. */
    const double* getRow (int k) const noexcept;
    /** Frees every row. */
    void clear();
    /** Drops the oldest rows beyond capacity at once. */
    void trim (int capacity);
    /** Adds a row of count levels at the front, after dropping the oldest while capacity or
        more are held; a length unlike the rows held clears them first. */
    void push (const double* levels, int levelCount, int capacity);

private:
    /** Puts the rows in order (newest at slot 0) and gives the ring that many slots. */
    void reshape (int slots);

    std::vector<std::vector<double>> ring;
    int head = 0, count = 0, length = 0;
};
