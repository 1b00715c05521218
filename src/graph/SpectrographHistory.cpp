/*
 * Keeps the latest rows of levels in a ring that push() fills backwards, so row 0 is the newest
 * and a higher k is older. Each slot has a cached reduction to column maxima, rebuilt by
 * getReducedRow() when the plan's version or column count differs or the slot was refilled. Both
 * arrays share slot numbers, so they are moved and resized together.
 */
#include "graph/SpectrographHistory.h"

#include <algorithm>

const double* SpectrographHistory::getRow (int k) const noexcept
{
    // Also keeps an empty ring, whose count is 0, from reaching the modulo by its size.
    if (k < 0 || k >= count)
        return nullptr;
    return ring[(size_t) ((head + k) % (int) ring.size())].data();
}

const double* SpectrographHistory::getReducedRow (int k, const ColumnPlan& plan)
{
    if (k < 0 || k >= count)
        return nullptr;
    const auto slot = (size_t) ((head + k) % (int) ring.size());
    auto& row = reduced[slot];
    if (row.version != plan.version || row.columns.size() != plan.ends.size())
    {
        const auto& levels = ring[slot];
        row.columns.resize (plan.ends.size());
        int bin = plan.first;
        for (size_t c = 0; c < plan.ends.size(); ++c)
        {
            // A column without bins keeps this floor.
            double highest = -1.0e9;
            for (; bin < plan.ends[c]; ++bin)
                highest = std::max (highest, levels[(size_t) bin]);
            row.columns[c] = highest;
        }
        row.version = plan.version;
    }
    return row.columns.data();
}

void SpectrographHistory::clear()
{
    ring.clear();
    reduced.clear();
    head = count = 0;
}

void SpectrographHistory::reshape (int slots)
{
    // Brings the newest row to slot 0, so that shrinking cuts off the oldest rows.
    std::rotate (ring.begin(), ring.begin() + head, ring.end());
    std::rotate (reduced.begin(), reduced.begin() + head, reduced.end());
    head = 0;
    ring.resize ((size_t) slots);
    reduced.resize ((size_t) slots);
    count = std::min (count, slots);
}

void SpectrographHistory::trim (int capacity)
{
    if (capacity >= 0 && count > capacity)
        reshape (capacity);
}

void SpectrographHistory::push (const double* levels, int levelCount, int capacity)
{
    if (levels == nullptr || levelCount < 1 || capacity < 1)
        return;
    if (levelCount != length)
    {
        clear();
        length = levelCount;
    }
    if ((int) ring.size() != capacity)
        reshape (capacity);
    // The slot before the head is the oldest row once the ring is full: its storage is reused.
    head = (head + capacity - 1) % capacity;
    count = std::min (count + 1, capacity);
    ring[(size_t) head].assign (levels, levels + levelCount);
    ++pushed;
    // The slot may still hold the columns of the row it replaced; 0 makes them stale for any plan
    // with a nonzero version.
    reduced[(size_t) head].version = 0;
}
