/*
 * Checks a record of one audio block: prepare sets the room for channels and samples, fill copies
 * a block with its device details, and clear empties it again. Channel samples are read back as
 * doubles, and a null channel pointer stands for a channel without data. The tests cover
 * refilling, blocks larger than the prepared room, and filling without allocations while the
 * record's lock is held.
 */
#include "AllocationCounter.h"

#include "data/SoundLevelBlockSnapshot.h"

#include <gtest/gtest.h>

TEST (SoundLevelBlockSnapshot, KeepsTheBlockWidenedWithAnEntryPerChannel)
{
    SoundLevelBlockSnapshot snapshot;
    snapshot.prepare (2, 4);

    const float first[] = { 0.5f, -0.25f, 1.0f, 0.125f };
    const float* channels[] = { first, nullptr };
    // Taken before fill so that the stored time stamp has a lower bound to be compared with.
    const auto before = juce::Time::currentTimeMillis();
    EXPECT_TRUE (snapshot.fill (channels, 4, 2, "JACK: system", 44100.9, 24));

    EXPECT_EQ (snapshot.getNumChannels(), 2);
    EXPECT_EQ (snapshot.getNumSamples(), 4);
    EXPECT_EQ (snapshot.getSampleRate(), 44100);   // the fraction is cut off
    EXPECT_EQ (snapshot.getBlockInteger(), 24);
    EXPECT_EQ (snapshot.getDeviceName(), "JACK: system");
    EXPECT_GE (snapshot.getTimeStamp(), before);
    ASSERT_NE (snapshot.getChannel (0), nullptr);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (snapshot.getChannel (0)[i], (double) first[i]);
    EXPECT_EQ (snapshot.getChannel (1), nullptr);   // the block did not carry it
    EXPECT_EQ (snapshot.getChannel (2), nullptr);
}

TEST (SoundLevelBlockSnapshot, ClearingAndRefillingLeaveNothingOfTheOldBlock)
{
    SoundLevelBlockSnapshot snapshot;
    snapshot.prepare (2, 8);
    snapshot.clear();   // on an empty record: still empty
    EXPECT_EQ (snapshot.getNumChannels(), 0);
    EXPECT_EQ (snapshot.getTimeStamp(), 0);

    const float a[] = { 1.0f, 1.0f }, b[] = { 2.0f, 2.0f };
    const float* both[] = { a, b };
    const float* onlyFirst[] = { a };
    snapshot.fill (both, 2, 2, "A", 48000.0, 16);
    // A refill with fewer channels must drop the surplus: after two channels from "A", one from
    // "B" leaves getChannel (1) null rather than pointing at the old samples of b.
    snapshot.fill (onlyFirst, 2, 1, "B", 48000.0, 24);
    EXPECT_EQ (snapshot.getNumChannels(), 1);
    EXPECT_EQ (snapshot.getChannel (1), nullptr);
    EXPECT_EQ (snapshot.getDeviceName(), "B");

    snapshot.clear();
    EXPECT_EQ (snapshot.getChannel (0), nullptr);
    EXPECT_EQ (snapshot.getDeviceName(), "");
    EXPECT_EQ (snapshot.getSampleRate(), 0);
    EXPECT_EQ (snapshot.getBlockInteger(), 0);
}

TEST (SoundLevelBlockSnapshot, BlocksBeyondThePreparedRoomAreNotKept)
{
    SoundLevelBlockSnapshot snapshot;
    snapshot.prepare (1, 2);
    const float samples[] = { 0.1f, 0.2f, 0.3f };
    const float* one[] = { samples };
    const float* two[] = { samples, samples };

    // keptChannels is the channel count expected after a failed fill. It can be 1 although no
    // samples were kept, so callers have to check the channel pointer as well as the count.
    struct Case { const float* const* channels; int numSamples, numChannels, keptChannels; };
    const Case cases[] = {
        { nullptr, 2, 1, 0 },   // no channel list: empty
        { two, 2, 2, 0 },       // more channels than room: empty
        { one, 3, 1, 1 },       // more samples than room: the channel entry stays null
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE (snapshot.fill (c.channels, c.numSamples, c.numChannels, "A", 48000.0, 0));
        EXPECT_EQ (snapshot.getNumChannels(), c.keptChannels);
        EXPECT_EQ (snapshot.getChannel (0), nullptr);
    }
}

TEST (SoundLevelBlockSnapshot, FillingAllocatesNothing)
{
    SoundLevelBlockSnapshot snapshot;
    snapshot.prepare (2, 1024);
    std::vector<float> left (1024, 0.5f), right (1024, -0.5f);
    const float* channels[] = { left.data(), right.data() };
    const juce::String deviceName ("JACK: system");

    if (! vantor::test::ScopedAllocationCount::isAvailable())
        GTEST_SKIP() << "allocations are not counted under this build";

    // Counting starts here, after the vectors, the device name and prepare have made their own
    // allocations, so the count covers the lock and the ten fills alone.
    vantor::test::ScopedAllocationCount allocations;
    for (int block = 0; block < 10; ++block)
    {
        const juce::ScopedLock sl (snapshot.getLock());
        snapshot.fill (channels, 1024, 2, deviceName, 48000.0, 24);
    }
    EXPECT_EQ (allocations.get(), 0);
    // The last sample of the last channel shows that the full prepared room was written.
    EXPECT_EQ (snapshot.getChannel (1)[1023], -0.5);
}
