// The SPL assessment: CPU time to assess one second of 32 channels at 48 kHz (per iteration, so
// divided by a second it is the share of one core), the driver thread's cost of queueing one
// 64-frame block of 32 channels, and the heap a channel holds with a 24-hour Leq T after one and
// after 24 simulated hours.

#include <malloc.h>   // before the allocation counter, which redeclares malloc

#include "engine/CSoundLevelQueue.h"
#include "spl/ChannelAssessor.h"

#include "../support/AllocationCounting.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
constexpr int rate = 48000;
constexpr int channels = 32;

std::vector<float> noiseBlock (int length, unsigned seed)
{
    std::vector<float> block ((size_t) length);
    for (auto& x : block)
    {
        seed = seed * 1664525u + 1013904223u;
        x = (float) ((double) (seed >> 8) / 16777216.0 - 0.5);
    }
    return block;
}

void assessThirtyTwoChannels (benchmark::State& state)
{
    const int length = (int) state.range (0);
    // As the device assessor does: all channels of a block at once.
    std::vector<std::unique_ptr<ChannelAssessor>> assessors;
    std::vector<std::vector<float>> blocks;
    std::vector<ILevelAssessor::Assessment> results ((size_t) channels);
    std::vector<ChannelAssessor*> assessorPointers;
    std::vector<const float*> blockPointers;
    std::vector<ILevelAssessor::Assessment*> resultPointers;
    for (int c = 0; c < channels; ++c)
    {
        assessors.push_back (std::make_unique<ChannelAssessor> (94.0f, c));
        blocks.push_back (noiseBlock (length, (unsigned) c + 1));
        assessorPointers.push_back (assessors.back().get());
        blockPointers.push_back (blocks.back().data());
        resultPointers.push_back (&results[(size_t) c]);
    }
    const long before = allocationCount.load();
    for (auto _ : state)
        for (int done = 0; done < rate; done += length)
        {
            for (auto& result : results)
                result.reset();
            ChannelAssessor::assessAll (assessorPointers.data(), blockPointers.data(), resultPointers.data(), channels, length, rate);
            benchmark::DoNotOptimize (results.back().leq1A);
        }
    if (allocationCount.load() != before)
        state.SkipWithError ("assessing allocated");
    // An iteration is one second of audio: the CPU seconds per iteration times 100 is the
    // percentage of a core (the counter reads CPU time / value).
    state.counters["core_share_percent"] = benchmark::Counter ((double) state.iterations() / 100.0,
                                                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void driverBlock (benchmark::State& state)
{
    CSoundLevelQueue queue (channels * (1 << 16));
    juce::BigInteger positions;
    positions.setRange (0, channels, true);
    queue.setPositions (positions);
    std::vector<std::vector<float>> blocks;
    std::vector<const float*> pointers;
    for (int c = 0; c < channels; ++c)
        blocks.push_back (noiseBlock (64, (unsigned) c + 7));
    for (auto& block : blocks)
        pointers.push_back (block.data());
    CSoundLevelQueue::Block front;
    for (auto _ : state)
    {
        queue.push (pointers.data(), channels, 64, rate, 24);
        // The assessor thread's side, so that the ring never fills.
        if (queue.front (front))
            queue.pop();
    }
    // The CPU time per block as a percentage of the block's 64 / 48000 s.
    state.counters["share_of_block_percent"] = benchmark::Counter ((double) state.iterations() * 64.0 / (rate * 100.0),
                                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void channelMemoryOverADay (benchmark::State& state)
{
    // A low rate simulates the hours quickly: the windows hold chunks, not samples.
    const int simulatedRate = 1000;
    const auto block = noiseBlock (1000, 3);
    ILevelAssessor::Assessment result;
    for (auto _ : state)
    {
        const auto start = mallinfo2().uordblks;
        ChannelAssessor assessor (94.0f, 0);
        assessor.setLeqTime (1440);
        auto feedHours = [&] (int hours)
        {
            for (int s = 0; s < hours * 3600; ++s)
            {
                result.reset();
                assessor.assess (block.data(), 1000, simulatedRate, result);
            }
        };
        feedHours (1);
        const auto afterOneHour = mallinfo2().uordblks - start;
        feedHours (23);
        const auto afterADay = mallinfo2().uordblks - start;
        state.counters["bytes_after_1h"] = (double) afterOneHour;
        state.counters["bytes_after_24h"] = (double) afterADay;
        if (afterOneHour != afterADay)
            state.SkipWithError ("the channel's memory grew");
    }
}
}

BENCHMARK (assessThirtyTwoChannels)->Arg (64)->Arg (1024)->Unit (benchmark::kMillisecond);
BENCHMARK (driverBlock)->Unit (benchmark::kNanosecond);
BENCHMARK (channelMemoryOverADay)->Iterations (1)->Unit (benchmark::kSecond);

BENCHMARK_MAIN();
