// The meter's block queue: only the chosen channels, every block in order across the ring's
// wrap, whole blocks dropped (and counted) when the consumer has fallen a ring behind.

#include "AudioTestSupport.h"

#include "engine/CSoundLevelQueue.h"

#include <gtest/gtest.h>

#include <vector>

using vantor::test::channelSet;

namespace
{

/** numChannels channels of n samples: channel c, sample i holds 1000 block + 100 c + i. */
struct TestBlock
{
    TestBlock (int block, int numChannels, int n)
    {
        for (int c = 0; c < numChannels; ++c)
        {
            samples.emplace_back();
            for (int i = 0; i < n; ++i)
                samples.back().push_back ((float) (1000 * block + 100 * c + i));
        }
        for (auto& s : samples)
            pointers.push_back (s.data());
    }

    std::vector<std::vector<float>> samples;
    std::vector<const float*> pointers;
};
}

TEST (CSoundLevelQueue, CopiesOnlyTheChosenPositionsAndLeavesOutNullChannels)
{
    CSoundLevelQueue queue (4096);
    queue.setPositions (channelSet ({ 1, 2, 5 }));   // 5 lies beyond the block's channels
    TestBlock block (0, 4, 8);
    block.pointers[2] = nullptr;
    ASSERT_TRUE (queue.push (block.pointers.data(), 4, 8, 48000, 24));

    CSoundLevelQueue::Block front;
    ASSERT_TRUE (queue.front (front));
    EXPECT_EQ (front.getNumSamples(), 8);
    EXPECT_EQ (front.getNumChannels(), 4);
    EXPECT_EQ (front.getSampleRate(), 48000);
    EXPECT_EQ (front.getBitDepth(), 24);
    EXPECT_EQ (front.findChannel (0), nullptr);
    EXPECT_EQ (front.findChannel (2), nullptr);
    EXPECT_EQ (front.findChannel (5), nullptr);
    ASSERT_NE (front.findChannel (1), nullptr);
    EXPECT_EQ (std::vector<float> (front.findChannel (1), front.findChannel (1) + 8), block.samples[1]);
    queue.pop();
    EXPECT_FALSE (queue.front (front));
}

TEST (CSoundLevelQueue, ABlockWithNoneOfTheChosenChannelsIsNotQueued)
{
    CSoundLevelQueue queue (4096);
    TestBlock block (0, 2, 8);
    EXPECT_TRUE (queue.push (block.pointers.data(), 2, 8, 48000, 24));   // no positions yet
    queue.setPositions (channelSet ({ 3 }));
    EXPECT_TRUE (queue.push (block.pointers.data(), 2, 8, 48000, 24));
    CSoundLevelQueue::Block front;
    EXPECT_FALSE (queue.front (front));
    EXPECT_EQ (queue.getDroppedBlockCount(), 0u);
}

TEST (CSoundLevelQueue, BlocksComeOutInOrderAcrossManyWrapsOfTheRing)
{
    // Records of 7 + 2 x (1 + 37) = 83 floats in a ring of 1000: the wrap falls at a different
    // place each time round.
    CSoundLevelQueue queue (1000);
    queue.setPositions (channelSet ({ 0, 2 }));
    int expected = 0;
    for (int b = 0; b < 200; ++b)
    {
        TestBlock block (b, 3, 37);
        ASSERT_TRUE (queue.push (block.pointers.data(), 3, 37, 44100, 16)) << b;
        if (b % 3 == 2)   // the consumer drains now and then, so the ring is partly full
        {
            CSoundLevelQueue::Block front;
            while (queue.front (front))
            {
                TestBlock wanted (expected, 3, 37);
                for (const int position : { 0, 2 })
                    ASSERT_EQ (std::vector<float> (front.findChannel (position), front.findChannel (position) + 37),
                               wanted.samples[(size_t) position]) << expected;
                queue.pop();
                ++expected;
            }
        }
    }
    EXPECT_EQ (expected, 198);
    EXPECT_EQ (queue.getDroppedBlockCount(), 0u);
}

TEST (CSoundLevelQueue, AFullRingDropsWholeBlocksUntilTheConsumerCatchesUp)
{
    CSoundLevelQueue queue (200);   // two records of 7 + 1 + 64 = 72 floats fit, a third does not
    queue.setPositions (channelSet ({ 0 }));
    for (int b = 0; b < 3; ++b)
    {
        TestBlock block (b, 1, 64);
        EXPECT_EQ (queue.push (block.pointers.data(), 1, 64, 48000, 24), b < 2) << b;
    }
    EXPECT_EQ (queue.getDroppedBlockCount(), 1u);

    CSoundLevelQueue::Block front;
    ASSERT_TRUE (queue.front (front));
    EXPECT_EQ (front.findChannel (0)[0], 0.0f);
    queue.pop();
    TestBlock later (3, 1, 64);
    EXPECT_TRUE (queue.push (later.pointers.data(), 1, 64, 48000, 24));

    // A block larger than the whole ring can never be queued.
    TestBlock huge (4, 1, 300);
    EXPECT_FALSE (queue.push (huge.pointers.data(), 1, 300, 48000, 24));
    EXPECT_EQ (queue.getDroppedBlockCount(), 2u);

    queue.clear();
    EXPECT_FALSE (queue.front (front));
}
