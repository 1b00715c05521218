// What a recording costs the audio driver's thread: one input block copied into the impulse
// view's recording, at 64, 512 and 2048 samples. Goals: no allocation at all, and the worst
// call a small share of the block's own duration at 48 kHz.

#include "AllocationCounting.h"

#include "ui/main/ImpulseRecordBuffer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace
{
constexpr float sampleRate = 48000.0f;

void recordBlock (benchmark::State& state)
{
    const int numSamples = (int) state.range (0);
    std::vector<float> block ((size_t) numSamples, 0.25f);
    ImpulseRecordBuffer buffer;
    buffer.start (sampleRate, 24);

    long allocated = 0;
    double worst = 0.0;
    for (auto _ : state)
    {
        if (buffer.isFull())
        {
            // A new recording is made on the message thread, not by the driver: not counted.
            state.PauseTiming();
            buffer.start (sampleRate, 24);
            state.ResumeTiming();
        }
        const auto before = allocationCount.load (std::memory_order_relaxed);
        const auto start = std::chrono::steady_clock::now();
        buffer.append (block.data(), numSamples, sampleRate, 24);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        allocated += allocationCount.load (std::memory_order_relaxed) - before;
        worst = std::max (worst, took.count());
        benchmark::DoNotOptimize (buffer.getCount());
    }

    const double blockSeconds = numSamples / (double) sampleRate;
    state.counters["allocs"] = (double) allocated;
    state.counters["worst_share_of_block"] = worst / blockSeconds;
    state.counters["realtime_x"] = benchmark::Counter (blockSeconds, benchmark::Counter::kIsIterationInvariantRate);
    if (allocated != 0)
        state.SkipWithError ("the driver thread allocated while recording");
}
}

BENCHMARK (recordBlock)->Arg (64)->Arg (512)->Arg (2048);
BENCHMARK_MAIN();
