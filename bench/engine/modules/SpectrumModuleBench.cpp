// The spectrum module's costs, measured on the module thread itself: each iteration lets the
// thread run exactly one period through the stepped clock and waits for it. The counters use
// the processor time of both threads (module thread and this one); "Time" is the wall time of
// an iteration, hand-over latency included.
//
// - SpectrumFrameWithBanding/n: one frame of n points (Hann window, "1 Sec" averaging) and the
//   1/3-octave banding a display applies to it. "share_of_period" is that time over 42 ms.
// - SpectrumPeriodAt48k/16384: everything one module costs per period at 48000 Hz: the
//   2016 samples of 42 ms arriving from the driver (four blocks of 504), the 16k frame and the
//   banding. "modules_per_core" is 42 ms over that time: how many modules one core keeps in
//   real time.
// - DriverBlock/512: one block through CInput into the module's ring, as the driver thread
//   runs it.
#include "../../support/CpuPerIteration.h"
#include "SteppedClock.h"

#include "engine/CInput.h"
#include "engine/CMathModuleSpectrum.h"
#include "dsp/IBanding.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <pthread.h>
#include <memory>
#include <vector>

namespace
{
constexpr float rate = 48000.0f;
constexpr double periodSeconds = 0.042;
constexpr int samplesPerPeriod = 2016;   // 42 ms at 48 kHz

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

/** A running module of n points fed with noise, and the banding a display applies. */
struct Rig
{
    explicit Rig (int n) : banding (createBanding (4))
    {
        module.setClock (clock);
        module.clearFaultDetection();
        module.setFFTSize (n);
        module.setAverager (createAverage (4));
        module.setRunning (true);
        banding->configure (n, rate, 20.0f, 20000.0f);
        const auto samples = noise (n + samplesPerPeriod);
        module.pushSamples (nullptr, samples.data(), (int) samples.size(), rate, 24);
        frame();   // sizes the ring for the frame; the next push moves it over
        module.pushSamples (nullptr, samples.data(), (int) samples.size(), rate, 24);
        frame();
    }

    ~Rig() { module.setRunning (false); }

    /** One period of the module thread, then the display's banding of what it published. */
    bool frame()
    {
        module.getDataSet();
        if (! clock->step (42, 60000))
            return false;
        const auto set = module.getDataSet();
        if (set == nullptr)
            return false;
        return banding->apply (set->getFrequencies(), rate / 2, set->getLevels (false), set->getBinCount()) != nullptr;
    }

    std::shared_ptr<vantor::test::SteppedClock> clock = std::make_shared<vantor::test::SteppedClock>();
    CMathModuleSpectrum module { "Bench", "Input", 0 };
    std::unique_ptr<IBanding> banding;
};

void SpectrumFrameWithBanding (benchmark::State& state)
{
    Rig rig ((int) state.range (0));
    CpuPerIteration timer (rig.module);
    for (auto _ : state)
        if (! rig.frame())
            state.SkipWithError ("the module published no frame");
    state.counters["share_of_period"] = timer.seconds (state) / periodSeconds;
}

void SpectrumPeriodAt48k (benchmark::State& state)
{
    Rig rig ((int) state.range (0));
    const auto samples = noise (samplesPerPeriod);
    CpuPerIteration timer (rig.module);
    for (auto _ : state)
    {
        for (int block = 0; block < 4; ++block)
            rig.module.pushSamples (nullptr, samples.data() + block * 504, 504, rate, 24);
        if (! rig.frame())
            state.SkipWithError ("the module published no frame");
    }
    state.counters["modules_per_core"] = periodSeconds / timer.seconds (state);
}

void DriverBlock (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    Rig rig (16384);
    CInput input (&rig.module, "Bench device", 1, "", -1);
    input.activeChannelsChanged ("Bench device", 0b11);
    const auto samples = noise (blockSize);
    const float* channels[] = { samples.data(), samples.data() };
    for (auto _ : state)
        input.audioBlockReceived ("Bench device", channels, 2, blockSize, rate, 24);
    state.SetItemsProcessed (state.iterations() * blockSize);
}
}

BENCHMARK (SpectrumFrameWithBanding)->Arg (16384)->Arg (65536)->Arg (524288)->UseRealTime()->Unit (benchmark::kMillisecond);
BENCHMARK (SpectrumPeriodAt48k)->Arg (16384)->UseRealTime()->Unit (benchmark::kMillisecond);
BENCHMARK (DriverBlock)->Arg (512)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
