// The render of every generator kind as the device callback calls it (channel 0, one block at
// 48000 Hz), for blocks of 64, 512 and 2048 samples. Each call is timed on its own in the
// thread's CPU time, so that the machine's other work does not count (interrupts served during
// a call still do, which is what makes the slowest call noisy); the counters give the slowest,
// the 99.9th percentile and the mean call as a share of the block's duration ("worst_ratio"
// 0.01 means the slowest render took 1 % of the time the block lasts). 40000 blocks pass every
// kind's buffer end several times.
//
// "random pink, whole block at once" is the cost of filling 262144 samples of random pink
// noise inside one callback, which is why the random kind makes its samples as they play.

#include "audio/CSignalGeneratorFile.h"
#include "audio/CSignalGeneratorPinkNoise.h"
#include "audio/CSignalGeneratorPinkNoiseBanded.h"
#include "audio/CSignalGeneratorPinkNoiseSpeech.h"
#include "audio/CSignalGeneratorPinkSweep.h"
#include "audio/CSignalGeneratorPinkSync.h"
#include "audio/CSignalGeneratorSine.h"
#include "audio/SignalGeneratorPinkSMPTE.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <memory>

namespace
{
constexpr int sampleRate = 48000;
constexpr int period = 524288;

/** A two-second stereo tone file, written once. */
juce::String toneFilePath()
{
    static const juce::TemporaryFile file (".wav");
    static const bool written = []
    {
        juce::AudioBuffer<float> tone (2, 2 * sampleRate);
        for (int i = 0; i < tone.getNumSamples(); ++i)
            for (int c = 0; c < 2; ++c)
                tone.setSample (c, i, 0.5f * (float) std::sin (2.0 * M_PI * 1000.0 * i / sampleRate));
        auto stream = file.getFile().createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (stream.get(), sampleRate, 2, 24, {}, 0));
        stream.release();
        return writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
    }();
    juce::ignoreUnused (written);
    return file.getFile().getFullPathName();
}

/** Seconds of CPU time this thread has used. */
double threadSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
}

/** Times each call of render on its own; the counters are shares of the block's duration:
    the slowest call, the one that 99.9 % of the calls did not exceed, and the mean. */
template <typename Render>
void timeEachCall (benchmark::State& state, double blockSeconds, Render&& render)
{
    std::vector<double> seconds;
    seconds.reserve ((size_t) state.max_iterations);
    for (auto _ : state)
    {
        const double start = threadSeconds();
        render();
        seconds.push_back (threadSeconds() - start);
    }

    std::sort (seconds.begin(), seconds.end());
    double total = 0.0;
    for (auto s : seconds)
        total += s;
    state.counters["worst_ratio"] = seconds.back() / blockSeconds;
    state.counters["p999_ratio"] = seconds[(size_t) (0.999 * (double) (seconds.size() - 1))] / blockSeconds;
    state.counters["mean_ratio"] = total / (double) seconds.size() / blockSeconds;
}

using Factory = std::function<std::unique_ptr<ISignalGenerator>()>;

void runRender (benchmark::State& state, const Factory& make)
{
    const int numSamples = (int) state.range (0);
    auto generator = make();
    std::vector<float> block ((size_t) numSamples);
    generator->render (block.data(), numSamples, 0, sampleRate);

    timeEachCall (state, (double) numSamples / sampleRate, [&]
    {
        generator->render (block.data(), numSamples, 0, sampleRate);
        benchmark::DoNotOptimize (block.data());
    });
}

template <typename Kind, typename Init>
Factory kind (Init init)
{
    return [init]
    {
        auto generator = std::make_unique<Kind>();
        init (*generator);
        return std::unique_ptr<ISignalGenerator> (std::move (generator));
    };
}

void BM_RandomPink (benchmark::State& state)
{
    runRender (state, kind<CSignalGeneratorPinkNoise> ([] (auto& g) { g.init (1.0f, sampleRate, 262144); }));
}

void BM_SynchronousPink (benchmark::State& state)
{
    runRender (state, kind<CSignalGeneratorPinkSync> ([] (auto& g) { g.init (1.0f, sampleRate, period); }));
}

void BM_BandedPink (benchmark::State& state)
{
    runRender (state, kind<CSignalGeneratorPinkNoiseBanded> ([] (auto& g) { g.init (1.0f, sampleRate, period, 100.0f, 1000.0f); }));
}

void BM_SpeechPink (benchmark::State& state)
{
    runRender (state, kind<CSignalGeneratorPinkNoiseSpeech> ([] (auto& g) { g.init (1.0f, sampleRate, period); }));
}

void BM_SmptePink (benchmark::State& state)
{
    runRender (state, kind<SignalGeneratorPinkSMPTE> ([] (auto&) {}));
}

void BM_PinkSweep (benchmark::State& state)
{
    runRender (state, kind<CSignalGeneratorPinkSweep> ([] (auto& g) { g.init (0.25f, 0.0f, 65536, 1.0, sampleRate); }));
}

void BM_Sine (benchmark::State& state)
{
    runRender (state, kind<CSignalGeneratorSine> ([] (auto& g)
    {
        g.setTones ({ 1000.0f }, { 0.5f });
        g.init (sampleRate, sampleRate);
    }));
}

void BM_DualSine (benchmark::State& state)
{
    runRender (state, kind<CSignalGeneratorSine> ([] (auto& g)
    {
        g.setTones ({ 500.0f, 1000.0f }, { 0.5f, 0.25f });
        g.init (sampleRate, sampleRate);
    }));
}

void BM_File (benchmark::State& state)
{
    const auto path = toneFilePath();
    runRender (state, kind<CSignalGeneratorFile> ([path] (auto& g) { g.load (path, sampleRate); }));
}

/** What one callback would carry if the random kind filled its whole 262144-sample block in
    it, as a share of a block of the given length. */
void BM_RandomPinkWholeBlockAtOnce (benchmark::State& state)
{
    constexpr int blockLength = 262144;
    CSignalGeneratorPinkNoise noise;
    noise.init (1.0f, sampleRate, blockLength);
    std::vector<float> block (blockLength);

    timeEachCall (state, (double) state.range (0) / sampleRate, [&]
    {
        noise.render (block.data(), blockLength, 0, sampleRate);
        benchmark::DoNotOptimize (block.data());
    });
}

void blockLengths (benchmark::internal::Benchmark* bench)
{
    for (int samples : { 64, 512, 2048 })
        bench->Arg (samples);
    bench->Iterations (40000);
}
}

BENCHMARK (BM_RandomPink)->Apply (blockLengths);
BENCHMARK (BM_SynchronousPink)->Apply (blockLengths);
BENCHMARK (BM_BandedPink)->Apply (blockLengths);
BENCHMARK (BM_SpeechPink)->Apply (blockLengths);
BENCHMARK (BM_SmptePink)->Apply (blockLengths);
BENCHMARK (BM_PinkSweep)->Apply (blockLengths);
BENCHMARK (BM_Sine)->Apply (blockLengths);
BENCHMARK (BM_DualSine)->Apply (blockLengths);
BENCHMARK (BM_File)->Apply (blockLengths);
BENCHMARK (BM_RandomPinkWholeBlockAtOnce)->Arg (64)->Arg (512)->Arg (2048)->Iterations (20);

BENCHMARK_MAIN();
