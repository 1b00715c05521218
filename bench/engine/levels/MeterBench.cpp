// The sound-level meters: CPU time of the meter thread (and the driver thread feeding it) per
// second of audio at 48 kHz, for each kind of meter and driver blocks of 32 to 2048 samples; and
// the driver thread's cost per block of queueing it.
//
// Every allocation is counted (operator new and the C allocator); the meter benchmark fails with
// an error when a second of audio allocates anything once the meter has warmed up. Its CPU time
// per iteration is that of one second of audio: divided by a second, the share of one core the
// meter takes.

#include "engine/CSoundLevelLEQ.h"
#include "engine/CSoundLevelSPL.h"
#include "engine/CSoundLevelSignal.h"
#include "dsp/CFilterA.h"

#include "../../support/AllocationCounting.h"
#include "../../support/CountingLevelListener.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <new>
#include <vector>

namespace
{
constexpr int rate = 48000;

std::unique_ptr<ISoundLevel> makeMeter (int kind)
{
    std::unique_ptr<ISoundLevel> meter;
    if (kind == 0)
    {
        auto spl = std::make_unique<CSoundLevelSPL>();
        spl->setTimeWeighting (1);
        meter = std::move (spl);
    }
    else if (kind == 1)
    {
        meter = std::make_unique<CSoundLevelLEQ>();
    }
    else
    {
        meter = std::make_unique<CSoundLevelSignal>();
    }
    if (kind != 2)
        meter->setFilter (std::make_unique<CFilterA>());
    meter->setChannels (juce::BigInteger (1));
    return meter;
}

const char* kindName (int kind)
{
    return kind == 0 ? "SPL Fast A" : (kind == 1 ? "LAeq 10 min" : "signal peak");
}

void meterThreadPerSecond (benchmark::State& state)
{
    const int kind = (int) state.range (0), blockLength = (int) state.range (1);
    const int blocks = rate / blockLength;
    std::vector<float> samples ((size_t) blockLength);
    for (int i = 0; i < blockLength; ++i)
        samples[(size_t) i] = (float) (0.5 * std::sin (2.0 * M_PI * 1000.0 * i / rate));
    const float* channels[] = { samples.data() };

    auto meter = makeMeter (kind);
    CountingLevelListener listener;
    meter->addListener (&listener);
    const juce::String device ("Bench");   // a device callback hands over its own name
    meter->activeChannelsChanged (device, juce::BigInteger (1));

    long total = 0;
    const auto second = [&] {
        total += blocks;
        listener.expect (total);
        for (int b = 0; b < blocks; ++b)
            meter->audioBlockReceived (device, channels, 1, blockLength, (float) rate, 24);
        listener.waitUntilDone();
    };
    second();   // warm-up: the meter sizes its buffers and the Leq window on the first blocks

    const long allocationsBefore = allocationCount.load();
    for (auto _ : state)
        second();
    const long allocations = allocationCount.load() - allocationsBefore;
    meter->stop();

    state.SetLabel (kindName (kind));
    state.counters["allocations"] = (double) allocations;
    if (allocations != 0)
        state.SkipWithError ("the meter allocated while measuring");
    if (meter->getDroppedBlockCount() != 0)
        state.SkipWithError ("blocks were dropped");
}

// The driver thread's share: one block queued (the copy of one channel) and taken off again.
void queueBlock (benchmark::State& state)
{
    const int blockLength = (int) state.range (0);
    std::vector<float> samples ((size_t) blockLength, 0.25f);
    const float* channels[] = { samples.data(), samples.data() };
    CSoundLevelQueue queue;
    queue.setPositions (juce::BigInteger (1));
    const long allocationsBefore = allocationCount.load();
    for (auto _ : state)
    {
        queue.push (channels, 2, blockLength, rate, 24);
        CSoundLevelQueue::Block block;
        queue.front (block);
        benchmark::DoNotOptimize (block.findChannel (0));
        queue.pop();
    }
    if (allocationCount.load() != allocationsBefore)
        state.SkipWithError ("the driver path allocated");
    state.counters["realtime_x"] = benchmark::Counter ((double) state.iterations() * blockLength / rate, benchmark::Counter::kIsRate);
}
}

// CPU time of all threads (the meter thread's work and the feeding) per second of audio.
BENCHMARK (meterThreadPerSecond)
    ->ArgsProduct ({ { 0, 1, 2 }, { 32, 256, 2048 } })
    ->ArgNames ({ "kind", "block" })
    ->MeasureProcessCPUTime()
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (queueBlock)->Arg (32)->Arg (256)->Arg (2048)->ArgName ("block");
BENCHMARK_MAIN();
