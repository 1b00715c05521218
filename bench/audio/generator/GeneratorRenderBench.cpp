// The render of every generator kind as the device callback calls it (channel 0, one block at
// 48000 Hz), for blocks of 64, 512 and 2048 samples. Each call is timed on its own; the
// counters give the slowest and the mean call as a share of the block's duration
// ("worst_ratio" 0.01 means the slowest render took 1 % of the time the block lasts). Enough
// blocks run to pass every kind's buffer end at least once.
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

#include <chrono>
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

using Factory = std::function<std::unique_ptr<ISignalGenerator>()>;

void runRender (benchmark::State& state, const Factory& make, int longestLoop)
{
    const int numSamples = (int) state.range (0);
    auto generator = make();
    std::vector<float> block ((size_t) numSamples);
    generator->render (block.data(), numSamples, 0, sampleRate);

    using Clock = std::chrono::steady_clock;
    const double blockSeconds = (double) numSamples / sampleRate;
    double worst = 0.0, total = 0.0;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        generator->render (block.data(), numSamples, 0, sampleRate);
        const double seconds = std::chrono::duration<double> (Clock::now() - start).count();
        benchmark::DoNotOptimize (block.data());
        worst = std::max (worst, seconds);
        total += seconds;
    }
    state.counters["worst_ratio"] = worst / blockSeconds;
    state.counters["mean_ratio"] = total / (double) state.iterations() / blockSeconds;
    if ((double) state.iterations() * numSamples < longestLoop)
        state.SkipWithError ("too few blocks to pass the end of the kind's buffer");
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
    runRender (state, kind<CSignalGeneratorPinkNoise> ([] (auto& g) { g.init (1.0f, sampleRate, 262144); }), 0);
}

void BM_SynchronousPink (benchmark::State& state)
{
    runRender (state, kind<CSignalGeneratorPinkSync> ([] (auto& g) { g.init (1.0f, sampleRate, period); }), period);
}

void BM_BandedPink (benchmark::State& state)
{
    runRender (state, kind<CSignalGeneratorPinkNoiseBanded> ([] (auto& g) { g.init (1.0f, sampleRate, period, 100.0f, 1000.0f); }), period);
}

void BM_SpeechPink (benchmark::State& state)
{
    runRender (state, kind<CSignalGeneratorPinkNoiseSpeech> ([] (auto& g) { g.init (1.0f, sampleRate, period); }), period);
}

void BM_SmptePink (benchmark::State& state)
{
    runRender (state, kind<SignalGeneratorPinkSMPTE> ([] (auto&) {}), 0);
}

void BM_PinkSweep (benchmark::State& state)
{
    runRender (state, kind<CSignalGeneratorPinkSweep> ([] (auto& g) { g.init (0.25f, 0.0f, 65536, 1.0, sampleRate); }), 65536);
}

void BM_Sine (benchmark::State& state)
{
    runRender (state, kind<CSignalGeneratorSine> ([] (auto& g)
    {
        g.setTones ({ 1000.0f }, { 0.5f });
        g.init (sampleRate, sampleRate);
    }), sampleRate);
}

void BM_DualSine (benchmark::State& state)
{
    runRender (state, kind<CSignalGeneratorSine> ([] (auto& g)
    {
        g.setTones ({ 500.0f, 1000.0f }, { 0.5f, 0.25f });
        g.init (sampleRate, sampleRate);
    }), sampleRate);
}

void BM_File (benchmark::State& state)
{
    const auto path = toneFilePath();
    runRender (state, kind<CSignalGeneratorFile> ([path] (auto& g) { g.load (path, sampleRate); }), 2 * sampleRate);
}

/** What one callback would carry if the random kind filled its whole 262144-sample block in it. */
void BM_RandomPinkWholeBlockAtOnce (benchmark::State& state)
{
    const int numSamples = (int) state.range (0);
    constexpr int blockLength = 262144;
    CSignalGeneratorPinkNoise noise;
    noise.init (1.0f, sampleRate, blockLength);
    std::vector<float> block (blockLength);

    double worst = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        noise.render (block.data(), blockLength, 0, sampleRate);
        worst = std::max (worst, std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize (block.data());
    }
    state.counters["worst_ratio"] = worst / ((double) numSamples / sampleRate);
}

void blockLengths (benchmark::internal::Benchmark* bench)
{
    for (int samples : { 64, 512, 2048 })
        bench->Arg (samples);
    bench->MinTime (1.0);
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
BENCHMARK (BM_RandomPinkWholeBlockAtOnce)->Arg (64)->Iterations (20);

BENCHMARK_MAIN();
