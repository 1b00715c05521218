// The level ledger: process CPU time to queue and file one second of 32 channels in 64-frame
// blocks at 48 kHz (the CPU column per iteration, divided by a second, is the share of one core), and the
// heap its queue holds while filing is held back for ten seconds of the same input.

#include <malloc.h>

#include "spl/LevelLedger.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int channels = 32;
constexpr int blocksPerSecond = 48000 / 64;
constexpr int deviceId = 1;

ILevelAssessor::Assessment assessmentAt (float dB)
{
    ILevelAssessor::Assessment a;
    for (int id = 1; id <= SPLMetricId::last; id <<= 1)
        a.setLevel (id, dB);
    a.time = juce::Time::currentTimeMillis();
    return a;
}

void meterAll (LevelLedger& ledger)
{
    for (int c = 0; c < channels; ++c)
        ledger.setChannelMetered (deviceId, c, true);
}

void waitUntilFiled (const LevelLedger& ledger)
{
    while (ledger.getQueueSize() > 0)
        juce::Thread::sleep (1);
}

void fileOneSecond (benchmark::State& state)
{
    LevelLedger ledger;
    meterAll (ledger);
    const auto assessment = assessmentAt (80.0f);
    for (auto _ : state)
    {
        for (int b = 0; b < blocksPerSecond; ++b)
            for (int c = 0; c < channels; ++c)
                ledger.assessed (deviceId, c, assessment);
        waitUntilFiled (ledger);
    }
}

void queueHeldBackTenSeconds (benchmark::State& state)
{
    for (auto _ : state)
    {
        const auto start = mallinfo2().uordblks;
        LevelLedger ledger;
        meterAll (ledger);
        const auto afterMaking = mallinfo2().uordblks - start;
        size_t largest = afterMaking;
        {
            const juce::ScopedLock held (ledger.getDevices().lock);
            for (int second = 0; second < 10; ++second)
            {
                for (int b = 0; b < blocksPerSecond; ++b)
                    for (int c = 0; c < channels; ++c)
                        ledger.assessed (deviceId, c, assessmentAt ((float) (b % 90)));
                largest = std::max (largest, (size_t) (mallinfo2().uordblks - start));
            }
        }
        waitUntilFiled (ledger);
        state.counters["ledger_heap_MB"] = (double) afterMaking / 1048576.0;
        state.counters["growth_while_held_KB"] = (double) (largest - afterMaking) / 1024.0;
    }
}
}

BENCHMARK (fileOneSecond)->MeasureProcessCPUTime()->Unit (benchmark::kMillisecond);
BENCHMARK (queueHeldBackTenSeconds)->Iterations (1)->Unit (benchmark::kSecond);
