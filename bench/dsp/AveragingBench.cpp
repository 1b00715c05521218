// One frame through each kind of averager, per bin: the transfer-function frame feeds four or
// five of these with n/2 + 1 bins (8193 for 16k). A FIFO frame reads one row of its history;
// the history of 16 frames of 8193 bins (1 MB) lies outside the first cache levels as in a
// running module. Compare with the bare FFT of the same frame (vantor_bench_dsp's
// BareFftwRealForward) in the same run.
#include "dsp/IAverage.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
void AverageFrame (benchmark::State& state)
{
    const int index = (int) state.range (0);
    const int bins = (int) state.range (1);
    std::mt19937 generator (3);
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    std::vector<std::vector<double>> frames (8, std::vector<double> ((size_t) bins));
    for (auto& frame : frames)
        for (auto& v : frame)
            v = unit (generator);
    auto averager = createAverage (index);
    size_t f = 0;
    for (auto _ : state)
    {
        averager->addFrame (frames[f].data(), bins, nullptr);
        f = (f + 1) % frames.size();
        benchmark::DoNotOptimize (averager->getResult());
    }
    state.SetLabel (averager->getName().toStdString());
    state.counters["ns_per_bin"] = benchmark::Counter ((double) state.iterations() * bins, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The transfer-function frame's set: five averagers of the same kind fed in turn, so each
// finds its state where the others left the caches.
void FiveAveragersFrame (benchmark::State& state)
{
    const int index = (int) state.range (0);
    const int bins = (int) state.range (1);
    std::mt19937 generator (5);
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    std::vector<double> frame ((size_t) bins);
    for (auto& v : frame)
        v = unit (generator);
    std::unique_ptr<IAverage> averagers[5];
    for (auto& averager : averagers)
        averager = createAverage (index);
    for (auto _ : state)
        for (auto& averager : averagers)
        {
            averager->addFrame (frame.data(), bins, nullptr);
            benchmark::DoNotOptimize (averager->getResult());
        }
    state.SetLabel (averagers[0]->getName().toStdString());
    state.counters["ns_per_bin"] = benchmark::Counter ((double) state.iterations() * bins * 5, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
}

BENCHMARK (FiveAveragersFrame)->Args ({ 3, 8193 })->Args ({ 16, 8193 })->Unit (benchmark::kMicrosecond);
BENCHMARK (AverageFrame)->Args ({ 3, 8193 })->Args ({ 0, 8193 })->Args ({ 16, 8193 })->Args ({ 4, 8193 })->Args ({ 3, 32769 })->Unit (benchmark::kMicrosecond);
