/*
 * Checks a sliding mean of squares over a length in milliseconds, along with its fill in whole
 * percent. Constant squares are fed in, so each expected mean can be worked out by hand. The tests
 * change the length and the rate midway and check that adding samples doesn't allocate.
 */
#include "AllocationCounter.h"
#include "spl/LeqWindow.h"

#include <gtest/gtest.h>

#include <vector>

using vantor::test::ScopedAllocationCount;

namespace
{
/** Adds seconds of a constant square at the rate in blocks of 1000 samples. */
void addConstant (LeqWindow& window, double square, double seconds, int rate)
{
    // Static, so it is allocated on the first call only; later calls just refill it.
    static std::vector<double> block (1000);
    std::fill (block.begin(), block.end(), square);
    for (juce::int64 left = (juce::int64) (seconds * rate); left > 0; left -= 1000)
        window.add (block.data(), (int) std::min<juce::int64> (1000, left), rate);
}
}

TEST (LeqWindow, MeanOfTheLastLengthAndFillInWholePercent)
{
    LeqWindow window (60000.0);
    EXPECT_EQ (window.getMean(), 0.0);
    addConstant (window, 1.0, 30.0, 48000);
    EXPECT_EQ (window.getFillPercent(), 50);
    EXPECT_DOUBLE_EQ (window.getMean(), 1.0);
    addConstant (window, 4.0, 60.0, 48000);
    EXPECT_EQ (window.getFillPercent(), 100);
    EXPECT_NEAR (window.getMean(), 4.0, 1e-9);   // the ones have slid out
    EXPECT_NEAR (window.getAccumulatedMs(), 60000.0, 15.0);
}

TEST (LeqWindow, ShorteningDropsTheOldestAtOnceAndStaysFull)
{
    LeqWindow window (600000.0);
    addConstant (window, 1.0, 300.0, 8000);
    addConstant (window, 9.0, 300.0, 8000);
    // Five minutes of 1 and five of 9 average to 5. Halving the length must leave only the nines.
    EXPECT_NEAR (window.getMean(), 5.0, 1e-6);
    window.setLength (300000.0);
    EXPECT_NEAR (window.getMean(), 9.0, 1e-6);
    EXPECT_EQ (window.getFillPercent(), 100);
}

TEST (LeqWindow, LengtheningKeepsWhatItHoldsAndFillsOn)
{
    LeqWindow window (60000.0);
    addConstant (window, 2.0, 60.0, 48000);
    window.setLength (1440.0 * 60000.0);
    EXPECT_NEAR (window.getMean(), 2.0, 1e-9);
    EXPECT_EQ (window.getFillPercent(), 0);   // 1 minute of 1440
    addConstant (window, 2.0, 900.0, 48000);
    // 16 of 1440 minutes are 1.1 percent, cut to 1.
    EXPECT_EQ (window.getFillPercent(), 1);
}

TEST (LeqWindow, MemoryIsFixedWhateverTheLengthAndTime)
{
    if (! ScopedAllocationCount::isAvailable())
        GTEST_SKIP() << "allocations are not counted under ThreadSanitizer";
    LeqWindow window (1440.0 * 60000.0);
    // Runs before counting starts, so the helper's static block is already allocated.
    addConstant (window, 1.0, 1.0, 1000);
    const ScopedAllocationCount count;
    addConstant (window, 1.0, 25.0 * 3600.0, 1000);   // over a day at a low rate
    EXPECT_EQ (count.get(), 0);
    EXPECT_EQ (window.getFillPercent(), 100);
    EXPECT_NEAR (window.getMean(), 1.0, 1e-9);
}

TEST (LeqWindow, ANewRateStartsAfresh)
{
    LeqWindow window (60000.0);
    addConstant (window, 1.0, 10.0, 48000);
    addConstant (window, 3.0, 1.0, 44100);
    // If the ten seconds at the old rate were kept, the mean would be 13 / 11 = 1.18.
    EXPECT_DOUBLE_EQ (window.getMean(), 3.0);
    window.clear();
    EXPECT_EQ (window.getFillPercent(), 0);
}
