/*
 * Checks CSampleRing, which keeps the newest samples of a stream and numbers them by their
 * position in that stream. A push advances the write position; readers then copy a run either by
 * absolute position or by its distance from the newest sample, and get a refusal when the run is
 * not wholly held. The tests push counting values, so that a value tells where in the stream it
 * belongs. The last test runs a producer, a reader and capacity changes at the same time.
 */
#include "TestSupport.h"

#include "engine/CSampleRing.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <numeric>
#include <thread>
#include <vector>

namespace
{
std::vector<float> counting (int count, int first)
{
    std::vector<float> values ((size_t) count);
    std::iota (values.begin(), values.end(), (float) first);
    return values;
}

// skip counts the newest samples to leave out. A refused copy comes back as an empty vector, so it
// cannot be mistaken for a run of samples.
std::vector<double> newest (const CSampleRing& ring, int count, int skip)
{
    std::vector<double> out ((size_t) count, -1.0);
    if (! ring.copyNewest (out.data(), count, skip))
        return {};
    return out;
}

// Same run as counting, but in double, the type the ring copies out. Whole numbers of this size
// are exact in float, so the two can be compared for equality.
std::vector<double> expected (int count, int first)
{
    std::vector<double> values ((size_t) count);
    std::iota (values.begin(), values.end(), (double) first);
    return values;
}
}

TEST (CSampleRing, HoldsTheNewestSamplesAcrossTheWrap)
{
    CSampleRing ring (10);
    ring.push (counting (7, 0).data(), 7);
    ring.push (counting (7, 7).data(), 7);   // 0 .. 13: the ring keeps 4 .. 13

    EXPECT_EQ (ring.getWritePosition(), 14);
    EXPECT_EQ (ring.getOldestPosition(), 4);
    EXPECT_EQ (ring.getSize(), 10);

    struct Case { int count, skip, first; };
    // A run starts at 14 - skip - count: 5 samples with 2 skipped start at 7 and end at 11, and 1
    // sample with 9 skipped is position 4, the oldest one held.
    for (const auto& c : { Case { 10, 0, 4 }, Case { 3, 0, 11 }, Case { 5, 2, 7 }, Case { 1, 9, 4 } })
        EXPECT_EQ (newest (ring, c.count, c.skip), expected (c.count, c.first)) << c.count << " skip " << c.skip;

    EXPECT_TRUE (newest (ring, 11, 0).empty()) << "more than the ring holds";
    // 14 - 9 - 2 = 3, one position before the oldest.
    EXPECT_TRUE (newest (ring, 2, 9).empty()) << "reaches before the oldest";
    std::vector<double> out (3);
    EXPECT_TRUE (ring.copyFrom (5, out.data(), 3));
    EXPECT_EQ (out, expected (3, 5));
    // Position 3 has been overwritten, and a run of 3 from 12 would need position 14, which has
    // not been written yet.
    EXPECT_FALSE (ring.copyFrom (3, out.data(), 3));
    EXPECT_FALSE (ring.copyFrom (12, out.data(), 3)) << "beyond the newest";
}

// A copy reports the largest magnitude and any exact zero of the samples as held (before the
// factors), over both runs of a wrapped copy and a tail shorter than a vector; NaN is passed over.
TEST (CSampleRing, ACopyReportsTheExtremesOfTheSamplesAsHeld)
{
    const std::vector<double> samples { 0.25, -0.5, 0.125, 0.0, 0.75, std::nan (""), -0.875, 0.5, 0.0, -0.25, 0.375, -0.125, 0.5, 0.25 };
    CSampleRing ring (10);
    ring.push (samples.data(), (int) samples.size());   // holds positions 4 .. 13, from slot 4 on
    // A factor belongs to an index within the copy, not to a ring position. Samples and factors
    // are short binary fractions, so their products are exact and can be compared for equality.
    const std::vector<double> factors { 2.0, 0.5, 4.0, 1.0, 3.0, 0.25, 8.0, 1.5, 2.0, 0.5 };

    struct Case { int64_t position; int count; };
    // Positions 4 to 9 lie at the end of the storage and 10 to 13 at its start. The run of 5 from
    // 7 is therefore read as three samples and then two; the last three cases do not wrap.
    for (const auto& c : { Case { 4, 10 }, Case { 5, 9 }, Case { 7, 5 }, Case { 4, 3 }, Case { 10, 4 }, Case { 11, 1 } })
        for (const bool windowed : { false, true })
        {
            std::vector<double> out ((size_t) c.count, -1.0);
            CSampleRing::Extremes seen;
            ASSERT_TRUE (ring.copyFrom (c.position, out.data(), c.count, windowed ? factors.data() : nullptr, &seen));
            // The expected extremes are worked out from the unweighted samples. For the whole ring
            // that is 0.875; taken after the factors, 0.75 * 2 = 1.5 would already exceed it.
            double largest = 0.0;
            bool zero = false;
            for (int i = 0; i < c.count; ++i)
            {
                const double x = samples[(size_t) (c.position + i)];
                const double expected = windowed ? x * factors[(size_t) i] : x;
                // NaN compares unequal even to itself, so it needs a check of its own.
                if (std::isnan (x))
                    EXPECT_TRUE (std::isnan (out[(size_t) i]));
                else
                    EXPECT_EQ (out[(size_t) i], expected) << c.position << "+" << i;
                largest = std::isnan (x) ? largest : std::max (largest, std::abs (x));
                zero = zero || x == 0.0;
            }
            EXPECT_EQ (seen.largestMagnitude, largest) << "from " << c.position << ", " << c.count << (windowed ? ", windowed" : "");
            EXPECT_EQ (seen.anyZero, zero) << "from " << c.position << ", " << c.count << (windowed ? ", windowed" : "");
        }
}

TEST (CSampleRing, ABlockLongerThanTheRingLeavesItsNewestSamples)
{
    CSampleRing ring (8);
    // The block holds 100 to 119. Only the last eight, 112 to 119, stay, yet the write position
    // advances by the full 20.
    const std::vector<double> block = expected (20, 100);
    ring.push (block.data(), 20);
    EXPECT_EQ (ring.getWritePosition(), 20);
    EXPECT_EQ (newest (ring, 8, 0), expected (8, 112));
}

TEST (CSampleRing, ClearForgetsWhatCameBefore)
{
    CSampleRing ring (16);
    ring.push (counting (10, 0).data(), 10);
    ring.clear();
    EXPECT_EQ (ring.getSize(), 0);
    EXPECT_TRUE (newest (ring, 1, 0).empty());

    ring.push (counting (3, 10).data(), 3);
    EXPECT_EQ (ring.getSize(), 3);
    EXPECT_EQ (newest (ring, 3, 0), expected (3, 10));
    // The capacity of 16 could still hold a fourth sample, the 9 pushed before the clear, so the
    // refusal has to come from what clear recorded and not from lack of room.
    EXPECT_TRUE (newest (ring, 4, 0).empty()) << "samples from before the clear must not come back";
}

TEST (CSampleRing, ACapacityChangeTakesEffectAtTheNextPushAndKeepsTheNewest)
{
    struct Case { int from, to, pushed, keptAfterSwitch; };
    // Growing keeps everything held; shrinking keeps the newest that fit.
    for (const auto& c : { Case { 8, 32, 20, 8 + 4 }, Case { 32, 6, 20, 6 } })
    {
        CSampleRing ring (c.from);
        ring.push (counting (c.pushed, 0).data(), c.pushed);
        ASSERT_TRUE (ring.setCapacity (c.to + 7));
        ASSERT_TRUE (ring.setCapacity (c.to)) << "replaces the change the producer has not taken up";
        EXPECT_EQ (ring.getCapacity(), c.from) << "the producer has not moved yet";

        ring.push (counting (4, c.pushed).data(), 4);   // the producer moves over
        EXPECT_EQ (ring.getCapacity(), c.to);
        // Before the switch the ring holds the smaller of its capacity and what was pushed; the
        // new capacity then limits that plus four. From 8 to 32 this gives 8 + 4 = 12, values 12
        // to 23; from 32 to 6 it gives 6, values 18 to 23.
        const int held = std::min (c.to, std::min (c.from, c.pushed) + 4);
        EXPECT_EQ (ring.getSize(), held) << c.from << " -> " << c.to;
        EXPECT_EQ (newest (ring, held, 0), expected (held, c.pushed + 4 - held));
        EXPECT_TRUE (ring.setCapacity (c.to)) << "unchanged";
    }

    CSampleRing ring (8);
    ASSERT_TRUE (ring.setCapacity (16));
    ASSERT_TRUE (ring.setCapacity (8)) << "back to the capacity in use: the change is dropped";
    ring.push (counting (3, 0).data(), 3);
    EXPECT_EQ (ring.getCapacity(), 8);
}

TEST (CSampleRing, RefusesWhatItCannotServe)
{
    CSampleRing ring (4);
    // The cast chooses an overload, as push takes both float and double pointers and a bare
    // nullptr would be ambiguous.
    ring.push (static_cast<const float*> (nullptr), 3);
    ring.push (counting (2, 0).data(), 0);
    EXPECT_EQ (ring.getWritePosition(), 0);
    EXPECT_FALSE (ring.setCapacity (0));
    std::vector<double> out (2);
    // With two samples held, the refusals below must come from the negative skip, the null output
    // and the zero count, not from an empty ring.
    ring.push (counting (2, 0).data(), 2);
    EXPECT_FALSE (ring.copyNewest (out.data(), 2, -1));
    EXPECT_FALSE (ring.copyNewest (nullptr, 2, 0));
    EXPECT_FALSE (ring.copyNewest (out.data(), 0, 0));
}

// A producer pushes a counting stream while a reader copies the newest samples and the ring
// changes capacity: every copy that succeeds must be a run of consecutive values. The producer
// goes on until the reader has made enough copies (on a busy machine the reader may get little
// time), counting from 0 again below 2^24, where a float stops holding every whole number.
TEST (CSampleRing, ConcurrentCopiesAreNeverTorn)
{
    // 257 * 65000 = 16705000, just under 2^24 = 16777216. As wrap is a multiple of the block size,
    // the count restarts at 0 on a block boundary.
    constexpr int blockSize = 257, wrap = blockSize * 65000;   // below 2^24
    constexpr int wantedCopies = 200;
    CSampleRing ring (4096);
    std::atomic<bool> done { false };
    std::atomic<int> copiesMade { 0 };
    std::thread producer ([&]
    {
        std::vector<float> block (blockSize);
        // The deadline bounds only the wait for a slow reader; the first 4000000 samples are
        // pushed regardless of it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
        int value = 0;
        for (int pushed = 0; pushed < 4'000'000 || (copiesMade < wantedCopies && std::chrono::steady_clock::now() < deadline);
             pushed += blockSize)
        {
            for (auto& s : block)
            {
                s = (float) value;
                value = (value + 1) % wrap;
            }
            ring.push (block.data(), (int) block.size());
        }
        done = true;
    });

    std::vector<double> copy (1024);
    int copies = 0, torn = 0, resizes = 0;
    while (! done)
    {
        // Every 64th pass requests a new capacity, 3000 and 4096 in turn. Passes whose copy is
        // refused count too, so resizing goes on even while the reader gets nothing.
        if (++resizes % 64 == 0)
            ring.setCapacity (resizes % 128 == 0 ? 4096 : 3000);
        // A refusal is a legitimate answer, for instance while the ring holds too few samples;
        // only copies reported as successful are judged.
        if (! ring.copyNewest (copy.data(), (int) copy.size(), 17))
            continue;
        copiesMade = ++copies;
        // The successor is taken modulo wrap, so the step from 16704999 to 0 counts as
        // consecutive. The loop stops at the first break, so a torn copy is counted once.
        for (size_t i = 1; i < copy.size(); ++i)
            if (copy[i] != std::fmod (copy[i - 1] + 1.0, (double) wrap))
            {
                ++torn;
                break;
            }
    }
    producer.join();
    EXPECT_GT (copies, 0);
    EXPECT_EQ (torn, 0);
}
