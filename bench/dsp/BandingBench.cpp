// Banding and smoothing a 64k-point spectrum (32769 bins at 48 kHz), as a display thread does
// every frame; and the one-off band-set build a settings change costs.
#include "dsp/CBandingFractionalOctave.h"
#include "dsp/CSmoothingFractionalOctave.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int fftSize = 65536, bins = fftSize / 2 + 1;
constexpr float rate = 48000.0f;

std::vector<float> axis()
{
    std::vector<float> f (bins);
    for (int i = 0; i < bins; ++i)
        f[(size_t) i] = (float) i * rate / fftSize;
    return f;
}

std::vector<double> spectrum()
{
    std::vector<double> v (bins);
    for (int i = 0; i < bins; ++i)
        v[(size_t) i] = 1e-3 * (1.0 + 0.5 * std::sin (0.001 * i));
    return v;
}

// Argument: the banding's menu type (4 = 1/3 octave, 7 = 1/24 octave).
void BandSpectrum64k (benchmark::State& state)
{
    auto banding = createBanding ((int) state.range (0));
    banding->configure (fftSize, rate, 20, 20000);
    const auto f = axis();
    const auto v = spectrum();
    for (auto _ : state)
        benchmark::DoNotOptimize (banding->apply (f.data(), rate / 2, v.data(), bins));
}

void BuildBands64k (benchmark::State& state)
{
    for (auto _ : state)
    {
        auto banding = createBanding ((int) state.range (0));
        banding->configure (fftSize, rate, 20, 20000);
        benchmark::DoNotOptimize (banding.get());
    }
}

// Argument: the smoothing's menu type (3 = 1/3 octave, 6 = 1/24 octave).
void SmoothSpectrum64k (benchmark::State& state)
{
    auto smoothing = createSmoothing ((int) state.range (0));
    const auto f = axis();
    smoothing->prepareForFrequencies (f.data(), bins);
    const auto original = spectrum();
    auto v = original;
    for (auto _ : state)
    {
        smoothing->smooth (v.data(), bins);
        benchmark::DoNotOptimize (v[100]);
    }
}
}

BENCHMARK (BandSpectrum64k)->Arg (4)->Arg (7)->Unit (benchmark::kMicrosecond);
BENCHMARK (SmoothSpectrum64k)->Arg (3)->Arg (6)->Unit (benchmark::kMicrosecond);
BENCHMARK (BuildBands64k)->Arg (4)->Arg (7)->Unit (benchmark::kMillisecond);
