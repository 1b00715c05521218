/*
 * Checks how CInputSignalSync pairs a reference stream and a measurement stream before their
 * samples reach the two CSampleRing objects. The tests push counting values, positive for the
 * reference and negated for the measurement, so that a value names both its side and its stream
 * position. Samples of one side wait in staging until the other side supplies as many, and the
 * pairs then move into both rings together. Reading both rings back whole and comparing them with
 * counting runs reveals a lost, repeated or shifted sample. The last test does the same with one
 * thread per side.
 */
#include "TestSupport.h"

#include "engine/CInputSignalSync.h"

#include <algorithm>
#include <numeric>
#include <thread>
#include <vector>

namespace
{
// Value i is sign * (first + i): counting (3, 5, -1.0f) gives -5, -6, -7. The callers pass .data()
// of the returned temporary straight to push; it lives until the end of that full expression, so
// the pointer must not be kept longer.
std::vector<float> counting (int count, int first, float sign = 1.0f)
{
    std::vector<float> values ((size_t) count);
    for (int i = 0; i < count; ++i)
        values[(size_t) i] = sign * (float) (first + i);
    return values;
}

// Reads the whole ring, oldest sample first. An empty ring yields an empty vector without a copy
// being tried; a refused copy yields the single value -1, which matches no run expected in this
// file.
std::vector<double> contents (const CSampleRing& ring)
{
    std::vector<double> values ((size_t) ring.getSize());
    if (! values.empty() && ! ring.copyNewest (values.data(), (int) values.size(), 0))
        return { -1.0 };
    return values;
}

std::vector<double> countingDoubles (int count, int first, double sign = 1.0)
{
    std::vector<double> values ((size_t) count);
    for (int i = 0; i < count; ++i)
        values[(size_t) i] = sign * (first + i);
    return values;
}

struct Rings
{
    // The rings are declared before sync because members are built in this order and destroyed in
    // reverse: the pointers handed to sync refer to rings that already exist and that outlive it.
    CSampleRing reference { 100000 }, measurement { 100000 };
    CInputSignalSync sync { &reference, &measurement };
};
}

TEST (CInputSignalSync, DropsMeasurementSamplesUntilTheReferenceHasStarted)
{
    Rings rings;
    // These 50 samples are discarded, not staged. Had they been kept, the reference pushed next
    // would pair with them instead of with the measurement that starts at 0 again below.
    EXPECT_FALSE (rings.sync.push (nullptr, counting (50, 0, -1.0f).data(), 50));
    EXPECT_EQ (rings.measurement.getSize(), 0);

    EXPECT_TRUE (rings.sync.push (counting (30, 0).data(), nullptr, 30));
    EXPECT_EQ (rings.reference.getSize(), 0) << "nothing to pair with yet";
    // Twenty measurement samples meet thirty staged reference samples: twenty pairs move, and
    // reference samples 20 to 29 stay staged, so both rings end at 20.
    EXPECT_TRUE (rings.sync.push (nullptr, counting (20, 0, -1.0f).data(), 20));
    EXPECT_EQ (rings.sync.getLastTransferCount(), 20);
    EXPECT_EQ (contents (rings.reference), countingDoubles (20, 0));
    EXPECT_EQ (contents (rings.measurement), countingDoubles (20, 0, -1.0));
}

TEST (CInputSignalSync, PairsBlocksOfDifferentLengthsInOrder)
{
    Rings rings;
    int referenceNext = 0, measurementNext = 0;
    // Reference blocks of 100, measurement blocks of 64, interleaved as two drivers would.
    for (int round = 0; round < 10; ++round)
    {
        // In the first round 100 reference samples are staged, the first measurement block
        // completes 64 pairs and the second 36 more, which leaves 28 measurement samples waiting
        // for the next round.
        rings.sync.push (counting (100, referenceNext).data(), nullptr, 100);
        referenceNext += 100;
        for (int m = 0; m < 2; ++m)
        {
            rings.sync.push (nullptr, counting (64, measurementNext, -1.0f).data(), 64);
            measurementNext += 64;
        }
    }
    // Ten rounds give 1000 reference and 1280 measurement samples. The shorter stream sets the
    // number of pairs, 1000, and the 280 surplus measurement samples must not show up in the ring.
    const int pairs = std::min (referenceNext, measurementNext);
    EXPECT_EQ (contents (rings.reference), countingDoubles (pairs, 0));
    EXPECT_EQ (contents (rings.measurement), countingDoubles (pairs, 0, -1.0));
}

TEST (CInputSignalSync, BlocksWithBothSidesArePairedAtOnce)
{
    Rings rings;
    EXPECT_TRUE (rings.sync.push (counting (40, 0).data(), counting (40, 0, -1.0f).data(), 40));
    EXPECT_EQ (rings.sync.getLastTransferCount(), 40);
    EXPECT_EQ (contents (rings.reference), countingDoubles (40, 0));
    EXPECT_EQ (contents (rings.measurement), countingDoubles (40, 0, -1.0));
}

// A block with both sides never overtakes samples of one side still staged: it queues behind
// them, and goes straight in again once both sides are paired up.
TEST (CInputSignalSync, BlocksWithBothSidesQueueBehindStagedSamples)
{
    Rings rings;
    struct Push { int referenceFirst, referenceCount, measurementFirst, measurementCount; };
    // The reference leads by ten from the first row to the third, where it stands at 35 and the
    // measurement at 25. The fourth row closes the gap, and the last two add 5 and 8 pairs, which
    // makes 48 in all with a last transfer of 8.
    const Push pushes[] = {
        { 0, 10, 0, 0 },      // staged, unpaired
        { 10, 20, 0, 20 },    // both sides, behind the staged ten
        { 30, 5, 20, 5 },
        { 0, 0, 25, 10 },     // the measurement catches up: nothing staged any more
        { 35, 5, 35, 5 },     // both sides, straight in
        { 40, 8, 40, 8 },
    };
    for (const auto& p : pushes)
    {
        const auto reference = counting (p.referenceCount, p.referenceFirst);
        const auto measurement = counting (p.measurementCount, p.measurementFirst, -1.0f);
        // A count of 0 becomes a null pointer, meaning that side is absent. In each row the two
        // counts are equal or one of them is 0, so the larger one is the length of every array
        // passed.
        rings.sync.push (p.referenceCount > 0 ? reference.data() : nullptr, p.measurementCount > 0 ? measurement.data() : nullptr,
                         std::max (p.referenceCount, p.measurementCount));
    }
    EXPECT_EQ (contents (rings.reference), countingDoubles (48, 0));
    EXPECT_EQ (contents (rings.measurement), countingDoubles (48, 0, -1.0));
    EXPECT_EQ (rings.sync.getLastTransferCount(), 8);
}

TEST (CInputSignalSync, ResetEmptiesEverythingAndWaitsForTheReferenceAgain)
{
    Rings rings;
    rings.sync.push (counting (40, 0).data(), counting (40, 0, -1.0f).data(), 40);
    rings.sync.push (counting (10, 40).data(), nullptr, 10);   // staged, unpaired
    rings.sync.reset();
    EXPECT_EQ (rings.reference.getSize(), 0);
    EXPECT_EQ (rings.measurement.getSize(), 0);
    EXPECT_EQ (rings.sync.getLastTransferCount(), 0);

    EXPECT_FALSE (rings.sync.push (nullptr, counting (5, 50, -1.0f).data(), 5));
    // Numbering restarts at 100 so that leftovers would show: had the staged samples 40 to 49
    // survived the reset, the reference ring would begin at 40.
    rings.sync.push (counting (5, 100).data(), nullptr, 5);
    rings.sync.push (nullptr, counting (5, 100, -1.0f).data(), 5);
    EXPECT_EQ (contents (rings.reference), countingDoubles (5, 100)) << "the staged sample from before the reset is gone";
    EXPECT_EQ (contents (rings.measurement), countingDoubles (5, 100, -1.0));
}

TEST (CInputSignalSync, ASideFarAheadLosesItsOldestSamples)
{
    Rings rings;
    const int ahead = CInputSignalSync::stagingCapacity + 1000;
    // Staging overflows by 1000, so reference samples 0 to 999 are lost and the ten measurement
    // samples pair with 1000 to 1009.
    rings.sync.push (counting (ahead, 0).data(), nullptr, ahead);
    rings.sync.push (nullptr, counting (10, 0, -1.0f).data(), 10);
    EXPECT_EQ (contents (rings.reference), countingDoubles (10, 1000));
}

TEST (CInputSignalSync, RefusesWhatItCannotPair)
{
    CSampleRing ring (100);
    CInputSignalSync withoutPartner (&ring, nullptr);
    // Both sides carry data here, so the refusal can only come from the missing measurement ring.
    EXPECT_FALSE (withoutPartner.push (counting (5, 0).data(), counting (5, 0).data(), 5));

    Rings rings;
    EXPECT_FALSE (rings.sync.push (nullptr, nullptr, 5));
    EXPECT_FALSE (rings.sync.push (counting (5, 0).data(), nullptr, 0));
}

// Two driver threads, one per side, push at once: the samples of equal stream position must
// land at equal ring positions. (The streams are shorter than the staging rings, so neither
// side can run so far ahead that it loses samples.)
TEST (CInputSignalSync, TwoDriverThreadsStayAligned)
{
    Rings rings;
    // 19200 is a multiple of both block sizes (80 blocks of 240, 120 blocks of 160), so both
    // drivers stop at exactly the same stream position.
    constexpr int total = 19200;
    auto driver = [&] (bool reference, int blockSize)
    {
        for (int next = 0; next < total; next += blockSize)
        {
            const auto block = counting (blockSize, next, reference ? 1.0f : -1.0f);
            // A refused measurement block is not staged, so that thread offers the same block
            // until it is accepted. Moving on instead would lose the stream's first samples and
            // shift all later pairs.
            if (reference)
                rings.sync.push (block.data(), nullptr, blockSize);
            else
                while (! rings.sync.push (nullptr, block.data(), blockSize))
                    std::this_thread::yield();   // the reference has not started yet
        }
    };
    std::thread referenceThread (driver, true, 240);
    std::thread measurementThread (driver, false, 160);
    referenceThread.join();
    measurementThread.join();
    // This extra reference sample has no partner and stays staged, so the sizes below are exactly
    // total. It is pushed after both joins, when no other thread is using sync.
    rings.sync.push (counting (1, total).data(), nullptr, 1);   // moves whatever a busy move left

    const auto reference = contents (rings.reference);
    const auto measurement = contents (rings.measurement);
    ASSERT_EQ (reference.size(), (size_t) total);
    ASSERT_EQ (measurement.size(), (size_t) total);
    for (size_t i = 0; i < reference.size(); ++i)
        ASSERT_EQ (reference[i], -measurement[i]) << "position " << i;
}
