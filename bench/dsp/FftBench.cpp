// The FFT paths of a measurement frame against a bare FFTW plan of the same length.
// Run from a Release build (see README "Benchmarks"); compare the times of one run.
#include "dsp/CFFT.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <mutex>

using namespace vantor;

namespace
{
void fillSignal (double* x, int n)
{
    for (int i = 0; i < n; ++i)
        x[i] = std::sin (0.01 * i) + 0.25 * std::sin (0.731 * i);
}

// FFTW itself, planned with the kit's flags after the kit's plan so both use the same algorithm.
void BareFftwRealForward (benchmark::State& state)
{
    const int n = (int) state.range (0);
    kit::RealFft kitPlan (n);   // leaves its measurement in FFTW's wisdom
    double* in = fftw_alloc_real ((size_t) n);
    fftw_complex* out = fftw_alloc_complex ((size_t) n / 2 + 1);
    fftw_plan plan;
    {
        std::lock_guard<std::mutex> lock (kit::fftSetupLock());
        plan = fftw_plan_dft_r2c_1d (n, in, out, FFTW_MEASURE | FFTW_PRESERVE_INPUT);
    }
    fillSignal (in, n);
    for (auto _ : state)
    {
        fftw_execute (plan);
        benchmark::DoNotOptimize (out[1][0]);
    }
    {
        std::lock_guard<std::mutex> lock (kit::fftSetupLock());
        fftw_destroy_plan (plan);
    }
    fftw_free (in);
    fftw_free (out);
}

void KitRealForward (benchmark::State& state)
{
    const int n = (int) state.range (0);
    kit::RealFft fft (n);
    kit::AlignedArray<double> in (n);
    fillSignal (in.get(), n);
    for (auto _ : state)
    {
        fft.forward (in.get());
        benchmark::DoNotOptimize (fft.getSpectrum()[2]);
    }
}

// What a spectrum frame costs: forward transform of a real block, scaled, to power and phase
// over all n bins.
void CFFTForwardPowerPhase (benchmark::State& state)
{
    const int n = (int) state.range (0);
    CFFT fft;
    fft.initIppSpec (n, true);
    kit::AlignedArray<double> in (n), re (n), im (n);
    fillSignal (in.get(), n);
    for (auto _ : state)
    {
        fft.forward (in.get(), re.get(), im.get(), n, true, true);
        benchmark::DoNotOptimize (im[n / 3]);
    }
}
}

BENCHMARK (BareFftwRealForward)->Arg (16384)->Arg (65536)->Arg (524288)->Unit (benchmark::kMicrosecond);
BENCHMARK (KitRealForward)->Arg (16384)->Arg (65536)->Arg (524288)->Unit (benchmark::kMicrosecond);
BENCHMARK (CFFTForwardPowerPhase)->Arg (16384)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
