// Saving and loading the longest impulse (5,242,880 samples, the recording limit) as a 24-bit
// mono WAV file with its broadcast-wave metadata, as the impulse view does: the time of each,
// and the peak heap memory of each over the impulse's doubles (goal: at most 3).

#include "AllocationCounter.h"

#include "ui/main/ImpulseWavFile.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr int length = 5242880;

std::vector<double> decay()
{
    std::vector<double> x ((size_t) length);
    for (int i = 0; i < length; ++i)
        x[(size_t) i] = 0.5 * std::exp (-(double) i / 48000.0) * std::sin (0.1 * i);
    return x;
}

void impulseFileSave (benchmark::State& state)
{
    const auto samples = decay();
    const auto file = juce::File::createTempFile (".wav");
    const auto metadata = juce::WavAudioFormat::createBWAVMetadata ("Mea Device: Mic", "Vantor v8 8.2.2.1", {}, juce::Time::getCurrentTime(), 0, {});
    long long peak = 0;
    for (auto _ : state)
    {
        vantor::test::ScopedAllocationPeak measured;
        benchmark::DoNotOptimize (ImpulseWavFile::write (file, samples.data(), length, 48000.0, 24, metadata));
        peak = std::max (peak, measured.getPeakBytes());
    }
    state.counters["peak_over_doubles"] = (double) peak / ((double) length * sizeof (double));
    file.deleteFile();
}

void impulseFileLoad (benchmark::State& state)
{
    const auto samples = decay();
    const auto file = juce::File::createTempFile (".wav");
    ImpulseWavFile::write (file, samples.data(), length, 48000.0, 24, {});
    long long peak = 0;
    for (auto _ : state)
    {
        vantor::test::ScopedAllocationPeak measured;
        ImpulseWavFile::Contents contents;
        benchmark::DoNotOptimize (ImpulseWavFile::read (file, contents));
        peak = std::max (peak, measured.getPeakBytes());
    }
    state.counters["peak_over_doubles"] = (double) peak / ((double) length * sizeof (double));
    file.deleteFile();
}
}

BENCHMARK (impulseFileSave)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (impulseFileLoad)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK_MAIN();
