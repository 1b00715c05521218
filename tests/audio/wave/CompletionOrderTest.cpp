/*
 * Checks the order in which MMEDevice::nextCompletedHeader hands out the completed buffers of a
 * ring. Each table row marks some headers done; visitOrder drains them by calling the function
 * until the index is negative, and the order found is compared with the expected one.
 */
#include "audio/MMEDevice.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{
// Marks the listed headers done, then visits them the way a stream thread does: each time
// the next completed header after the last one handled.
std::vector<int> visitOrder (const std::vector<int>& done, int lastHandled)
{
    std::array<WaveHeader, MMEDevice::bufferCount> headers {};

    for (const int index : done)
        headers[(size_t) index].flags |= WaveHeader::done;

    std::vector<int> order;

    for (int index; (index = MMEDevice::nextCompletedHeader (headers.data(), MMEDevice::bufferCount, lastHandled)) >= 0;)
    {
        order.push_back (index);
        // Left set, the flag would make the search find the same headers again, and the loop would
        // not end.
        headers[(size_t) index].flags &= ~WaveHeader::done;
        lastHandled = index;
    }

    return order;
}

TEST (CompletionOrder, BuffersAreHandledInTheOrderTheyCompleted)
{
    struct Case
    {
        const char* what;
        std::vector<int> done;
        int lastHandled;
        std::vector<int> expected;
    };

    // With 9 handled last, the search goes on with 10 and 11 and only then wraps to 0 and 1.
    const Case cases[] = {
        { "across the end of the array", { 0, 1, 10, 11 }, 9, { 10, 11, 0, 1 } },
        { "one buffer right after the last", { 4 }, 3, { 4 } },
        { "the first pass", { 0, 1, 2 }, 11, { 0, 1, 2 } },
        { "all twelve after a stop", { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }, 5, { 6, 7, 8, 9, 10, 11, 0, 1, 2, 3, 4, 5 } },
        { "none", {}, 7, {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (visitOrder (c.done, c.lastHandled), c.expected) << c.what;
}
}
