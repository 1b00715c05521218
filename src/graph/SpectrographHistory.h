#pragma once

#include <vector>

/** The rows of a spectrograph, newest first, each the same number of levels (dB). A ring of
    row buffers: once it holds as many rows as asked for, a new row takes the storage of the
    oldest one it drops, so that steady pushing allocates nothing.

    A row is drawn in pixel columns: getReducedRow gives it reduced to a column plan (each
    column the maximum of its bins), made once per row and plan, so that drawing a row costs
    its columns, not its bins.

    Not thread-safe: the owning plot guards it with its lock. */
class SpectrographHistory
{
public:
    /** Which bins make each column: column c holds bins ends[c - 1] .. ends[c] - 1 (column 0
        from first). A new plan needs a new version (never 0). */
    struct ColumnPlan
    {
        int first = 0;
        std::vector<int> ends;
        unsigned version = 0;
    };

    int size() const noexcept { return count; }
    /** The serial of row 0: rows are numbered by their push, 0 the first ever (a cleared
        history goes on counting), so that row k is serial getNewestSerial() - k for as long as
        it is held; -1 before the first push. */
    long long getNewestSerial() const noexcept { return pushed - 1; }
    int getRowLength() const noexcept { return length; }
    /** Row k, 0 the newest; null beyond the rows held. */
    const double* getRow (int k) const noexcept;
    /** Row k reduced to the plan's columns (made again when the plan changed); null beyond the
        rows held. Allocates only when the plan's column count grows. */
    const double* getReducedRow (int k, const ColumnPlan& plan);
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

    struct Reduced
    {
        std::vector<double> columns;
        unsigned version = 0;   // of the plan they were made with; 0 none
    };
    std::vector<std::vector<double>> ring;
    std::vector<Reduced> reduced;   // by ring slot
    int head = 0, count = 0, length = 0;
    long long pushed = 0;
};
