// The transfer-function module's costs, measured on the module thread itself: each iteration
// lets the thread run exactly one period through the stepped clock and waits for it. The
// counters use the processor time of both threads (module thread and this one).
//
// - TransferFrame/n/tracking/averaging: one frame of n points (n = 1: the multi-time-window
//   mode with the default windows) with the averaging of that menu index (3: 16 frames FIFO,
//   4: "1 Sec", 16: "Inf", 15: "Slow") of the spectra and the dB magnitude, the coherence, and with
//   tracking = 1 the live impulse response (8192 points) of the delay tracking. "share_of_period" is that time over 42 ms; "module_us" the module thread's
//   part alone (the frame and its own wake-up, without the benchmark thread's side of the
//   hand-over). With fallen = 1 the threshold stood 25 dB higher for one frame once the
//   histories were full, so that bins fell under it once and lag their neighbours in the FIFO
//   histories from then on.
// - TransferFrameBesideBare/n/averaging/fallen: TransferFrame without tracking, and after each
//   frame the plain r2c pair of BareTransforms (inPlace = 0) of the same n on this thread, twice:
//   "module_us" the module thread's time a frame, "bare_us" this thread's time for the first
//   pair (its arrays and FFTW's tables as the frame left the caches), "warm_bare_us" for the
//   second (warm, as BareTransforms times it), "over_bare" and "over_warm_bare" the frame's
//   time over each. The two cases timed apart meet the machine at different moments (the other
//   loads, FFTW's plans made anew each run): their ratio moved more from run to run than the
//   frame's gains, where the three alternated in one loop meet the same load. The module
//   thread waits through the two pairs between frames, so its frame starts colder than
//   TransferFrame's (15 to 45 % more "module_us", also with both threads pinned): the two
//   cases' module times do not compare.
// - TransferPeriodAt48k/n/tracking: everything one module costs per period at 48000 Hz: 2016
//   samples of both inputs (four blocks of 504) and one frame (n = 1: the multi-time window,
//   whose frame filters the period's new samples). "modules_per_core" is 42 ms over that time.
// - BareTransforms/n/inPlace: the frame's two real FFTW transforms of n points alone; a
//   frame's cost over this is its overhead factor. inPlace = 0: FFTW's plain r2c, each plan
//   with its own input and output; 1: as the frame runs them, each in the array its samples
//   were written into (the samples written again while the timing is paused, as the
//   transform overwrites them).
// - BareMtwTransforms: the transforms the multi-time-window mode runs per frame (two of each
//   window's length).
//
// Every allocation is counted (operator new, the C allocator and its aligned forms): after the
// first frames have set the module up, a frame or an input block that allocates fails the
// benchmark ("allocs_per_frame").
#include "../../support/AllocationCounting.h"
#include "../../support/CpuPerIteration.h"
#include "SteppedClock.h"

#include "engine/CMathModuleResponse.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <pthread.h>
#include <vector>

namespace
{
constexpr float rate = 48000.0f;
constexpr double periodSeconds = 0.042;
constexpr int samplesPerPeriod = 2016;

std::vector<float> noise (int count)
{
    std::vector<float> samples ((size_t) count);
    uint64_t state = 1;
    for (auto& s : samples)
    {
        state = (1103515245u * state + 12345u) % 2147483648u;
        s = (float) ((double) state / 2147483648.0 - 0.5);
    }
    return samples;
}

/** A running module fed with noise on both inputs (the measurement a scaled copy). */
struct Rig
{
    Rig (int n, bool tracking, int averaging = 3)
    {
        module.setClock (clock);
        module.clearFaultDetection();
        if (n == 1)
            for (const auto& window : CMathModuleResponse::getStandardMTWWindows())
                module.addMTWWindow (window);
        module.setFFTSize (n);
        module.setAverager (createAverage (averaging));
        module.setDelayTracking (tracking);
        module.setRunning (true);
        reference = noise (48000 + std::max (n == 1 ? 49152 : n, 8192) + 4 * samplesPerPeriod);
        measurement = reference;
        for (auto& s : measurement)
            s *= 0.5f;
        push (0, 512);
        frame();   // sizes the rings for the rate seen
        push (512, (int) reference.size());
        frame();
    }

    ~Rig() { module.setRunning (false); }

    void push (int from, int to)
    {
        for (int start = from; start < to; start += 504)
            module.pushSamples (reference.data() + start, measurement.data() + start, std::min (504, to - start), rate, 24);
    }

    bool frame()
    {
        module.getDataSet();
        if (! clock->step (42, 60000))
            return false;
        return module.getDataSet() != nullptr;
    }

    std::shared_ptr<vantor::test::SteppedClock> clock = std::make_shared<vantor::test::SteppedClock>();
    CMathModuleResponse module { "Bench", "Input", 0, "Input", 1, 1024 };
    std::vector<float> reference, measurement;
};

// The first frames make the spare data sets; fallen: bins fall under the threshold once the
// histories are full, as in a running measurement.
void settle (Rig& rig, bool fallen)
{
    rig.frame();
    if (fallen)
    {
        for (int f = 0; f < 16; ++f)
            rig.frame();
        const float threshold = rig.module.getThresholdDb();
        rig.module.setThresholdDb (threshold + 25.0f);
        rig.frame();
        rig.module.setThresholdDb (threshold);
    }
    rig.frame();
}

void TransferFrame (benchmark::State& state)
{
    Rig rig ((int) state.range (0), state.range (1) != 0, state.range (2));
    settle (rig, state.range (3) != 0);
    CpuPerIteration timer (rig.module);
    const long allocationsBefore = allocationCount.load();
    for (auto _ : state)
        if (! rig.frame())
            state.SkipWithError ("the module published no frame");
    const double seconds = timer.seconds (state);
    const long allocations = allocationCount.load() - allocationsBefore;
    state.counters["cpu_us"] = seconds * 1e6;
    state.counters["module_us"] = timer.moduleSeconds (state) * 1e6;
    state.counters["share_of_period"] = seconds / periodSeconds;
    state.counters["allocs_per_frame"] = (double) allocations / (double) state.iterations();
    if (allocations != 0)
        state.SkipWithError ("a frame allocated");
}
BENCHMARK (TransferFrame)
    ->ArgNames ({ "n", "tracking", "averaging", "fallen" })
    ->Args ({ 16384, 0, 3, 0 })
    ->Args ({ 16384, 1, 3, 0 })
    ->Args ({ 65536, 0, 3, 0 })
    ->Args ({ 65536, 0, 3, 1 })
    ->Args ({ 16384, 0, 3, 1 })
    ->Args ({ 65536, 1, 3, 0 })
    ->Args ({ 1, 0, 3, 0 })
    ->Args ({ 1, 1, 3, 0 })
    ->Args ({ 16384, 0, 4, 0 })
    ->Args ({ 65536, 0, 4, 0 })
    ->Args ({ 16384, 0, 16, 0 })
    ->Args ({ 65536, 0, 16, 0 })
    ->Args ({ 16384, 0, 15, 0 })
    ->Unit (benchmark::kMillisecond);

double threadSeconds (clockid_t id)
{
    timespec t {};
    clock_gettime (id, &t);
    return (double) t.tv_sec + 1e-9 * (double) t.tv_nsec;
}

void TransferFrameBesideBare (benchmark::State& state)
{
    const int n = (int) state.range (0);
    Rig rig (n, false, state.range (1));
    settle (rig, state.range (2) != 0);
    vantor::kit::RealFft transforms[2] = { vantor::kit::RealFft (n), vantor::kit::RealFft (n) };
    const auto samples = noise (2 * n);
    vantor::kit::AlignedArray<double> inputs[2];
    for (int side = 0; side < 2; ++side)
    {
        inputs[side].reset (n);
        std::copy (samples.begin() + side * n, samples.begin() + (side + 1) * n, inputs[side].get());
        transforms[side].forward (inputs[side].get());
    }
    // The module thread waits between frames, so its clock over the loop is its frames' time.
    clockid_t moduleClock {};
    pthread_getcpuclockid ((pthread_t) rig.module.getThreadId(), &moduleClock);
    double bareSeconds = 0.0, warmBareSeconds = 0.0;
    const long allocationsBefore = allocationCount.load();
    const double moduleStart = threadSeconds (moduleClock);
    for (auto _ : state)
    {
        if (! rig.frame())
            state.SkipWithError ("the module published no frame");
        for (double* pairSeconds : { &bareSeconds, &warmBareSeconds })
        {
            const double bareStart = threadSeconds (CLOCK_THREAD_CPUTIME_ID);
            for (int side = 0; side < 2; ++side)
            {
                transforms[side].forward (inputs[side].get());
                benchmark::DoNotOptimize (transforms[side].getSpectrum());
            }
            *pairSeconds += threadSeconds (CLOCK_THREAD_CPUTIME_ID) - bareStart;
        }
    }
    const double iterations = (double) std::max<benchmark::IterationCount> (1, state.iterations());
    const double moduleSeconds = (threadSeconds (moduleClock) - moduleStart) / iterations;
    const long allocations = allocationCount.load() - allocationsBefore;
    state.counters["module_us"] = moduleSeconds * 1e6;
    state.counters["bare_us"] = bareSeconds / iterations * 1e6;
    state.counters["warm_bare_us"] = warmBareSeconds / iterations * 1e6;
    state.counters["over_bare"] = bareSeconds > 0.0 ? moduleSeconds * iterations / bareSeconds : 0.0;
    state.counters["over_warm_bare"] = warmBareSeconds > 0.0 ? moduleSeconds * iterations / warmBareSeconds : 0.0;
    state.counters["allocs_per_frame"] = (double) allocations / iterations;
    if (allocations != 0)
        state.SkipWithError ("a frame allocated");
}
BENCHMARK (TransferFrameBesideBare)
    ->ArgNames ({ "n", "averaging", "fallen" })
    ->Args ({ 16384, 3, 0 })
    ->Args ({ 16384, 3, 1 })
    ->Args ({ 65536, 3, 0 })
    ->Args ({ 65536, 3, 1 })
    ->Args ({ 16384, 4, 0 })
    ->Args ({ 65536, 4, 0 })
    ->Args ({ 16384, 16, 0 })
    ->Args ({ 65536, 16, 0 })
    ->Unit (benchmark::kMillisecond);

void TransferPeriodAt48k (benchmark::State& state)
{
    Rig rig ((int) state.range (0), state.range (1) != 0);
    rig.frame();
    rig.frame();
    CpuPerIteration timer (rig.module);
    int offset = 0;
    const long allocationsBefore = allocationCount.load();
    for (auto _ : state)
    {
        rig.push (offset, offset + samplesPerPeriod);
        offset = (offset + samplesPerPeriod) % (4 * samplesPerPeriod);
        if (! rig.frame())
            state.SkipWithError ("the module published no frame");
    }
    const double seconds = timer.seconds (state);
    const long allocations = allocationCount.load() - allocationsBefore;
    state.counters["cpu_us"] = seconds * 1e6;
    state.counters["modules_per_core"] = periodSeconds / seconds;
    state.counters["allocs_per_frame"] = (double) allocations / (double) state.iterations();
    if (allocations != 0)
        state.SkipWithError ("a frame or an input block allocated");
}
BENCHMARK (TransferPeriodAt48k)->Args ({ 16384, 1 })->Args ({ 1, 0 })->Args ({ 1, 1 })->Unit (benchmark::kMillisecond);

void BareTransforms (benchmark::State& state)
{
    const int n = (int) state.range (0);
    const bool inPlace = state.range (1) != 0;
    vantor::kit::RealFft transforms[2] = { vantor::kit::RealFft (n, inPlace), vantor::kit::RealFft (n, inPlace) };
    const auto samples = noise (2 * n);
    vantor::kit::AlignedArray<double> inputs[2];
    for (int side = 0; side < 2; ++side)
    {
        inputs[side].reset (n);
        std::copy (samples.begin() + side * n, samples.begin() + (side + 1) * n, inputs[side].get());
    }
    for (auto _ : state)
    {
        if (inPlace)
        {
            state.PauseTiming();
            for (int side = 0; side < 2; ++side)
                std::copy (inputs[side].get(), inputs[side].get() + n, transforms[side].getBuffer());
            state.ResumeTiming();
        }
        for (int side = 0; side < 2; ++side)
        {
            if (inPlace)
                transforms[side].transformInPlace();
            else
                transforms[side].forward (inputs[side].get());
            benchmark::DoNotOptimize (transforms[side].getSpectrum());
        }
    }
}
BENCHMARK (BareTransforms)->ArgNames ({ "n", "inPlace" })->ArgsProduct ({ { 16384, 65536 }, { 0, 1 } })->Unit (benchmark::kMillisecond);

void BareMtwTransforms (benchmark::State& state)
{
    std::vector<std::unique_ptr<CFFT>> transforms;
    std::vector<vantor::kit::AlignedArray<double>> re, im, input;
    for (const auto& window : CMathModuleResponse::getStandardMTWWindows())
    {
        const int n = (int) window.fftLength;
        transforms.push_back (std::make_unique<CFFT>());
        transforms.back()->initDftiDescriptor (n, true);
        re.emplace_back (n);
        im.emplace_back (n);
        input.emplace_back (n);
        const auto samples = noise (n);
        std::copy (samples.begin(), samples.end(), input.back().get());
    }
    for (auto _ : state)
        for (size_t i = 0; i < transforms.size(); ++i)
            for (int side = 0; side < 2; ++side)
                transforms[i]->transformAnySize (true, input[i].get(), nullptr, re[i].get(), im[i].get(), input[i].getSize(), false, false);
}
BENCHMARK (BareMtwTransforms)->Unit (benchmark::kMillisecond);
}

BENCHMARK_MAIN();
