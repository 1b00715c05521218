// The device callback's driver-thread path: one input block handed to 1 to 8 listeners, with
// and without an inverted channel, and the generator's output side, for 64 to 2048 samples.
//
// Every allocation is counted (operator new and the C allocator, which the framework's heap
// blocks use); a benchmark that allocates in steady state fails with an error. The counter
// "realtime_x" is audio time processed per second of run time at 48000 Hz.

#include "audio/CAudioDeviceCallback.h"
#include "audio/CLoopbackAudioDevice.h"

#include "../support/AllocationCounting.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

namespace
{
constexpr int numInputs = 2;
constexpr int numOutputs = 2;
constexpr double sampleRate = 48000.0;

/** Picks channel 1 and copies it, as an input capture does. */
class CopyingListener : public IDeviceListener
{
public:
    explicit CopyingListener (int maxSamples) : buffer ((size_t) maxSamples) {}

    void audioBlockReceived (const juce::String&, const float* const* channels, int numChannels, int numSamples,
                             float, int) override
    {
        if (numChannels > 1)
            juce::FloatVectorOperations::copy (buffer.data(), channels[1], numSamples);
        benchmark::DoNotOptimize (buffer.data());
    }

    void getRequiredChannels (juce::BigInteger& channels) override { channels.setBit (1); }
    void activeChannelsChanged (const juce::String&, juce::BigInteger) override {}

private:
    std::vector<float> buffer;
};

class ConstantGenerator : public ISignalGenerator
{
public:
    void render (float* out, int numSamples, int, int) override
    {
        juce::FloatVectorOperations::fill (out, 0.25f, numSamples);
    }
};

class NullOutputListener : public IDeviceOutputListener
{
public:
    void receiveOutput (const juce::String&, float* const* outputs, int, int, float) override
    {
        benchmark::DoNotOptimize (outputs);
    }
};

enum class Path { input, inputInverted, output };

void runCallback (benchmark::State& state, Path path)
{
    const auto numListeners = (int) state.range (0);
    const auto numSamples = (int) state.range (1);

    CAudioDeviceCallback callback ("Bench: Device");
    callback.setFormat (24, (float) sampleRate);

    std::vector<std::vector<float>> inputs (numInputs, std::vector<float> ((size_t) numSamples, 0.5f));
    std::vector<std::vector<float>> outputs (numOutputs, std::vector<float> ((size_t) numSamples));
    std::vector<const float*> inputPointers;
    for (auto& channel : inputs)
        inputPointers.push_back (channel.data());
    std::vector<float*> outputPointers;
    for (auto& channel : outputs)
        outputPointers.push_back (channel.data());

    std::vector<std::unique_ptr<CopyingListener>> listeners;
    ConstantGenerator generator;
    NullOutputListener outputListener;

    juce::BigInteger active;
    active.setRange (0, numInputs, true);
    callback.setActiveInputs (active);
    if (path == Path::inputInverted)
        callback.setChannelInverted (1, true);

    if (path == Path::output)
    {
        callback.setGenerator (active, &generator);
        callback.setOutputListener (&outputListener);
    }
    else
    {
        for (int i = 0; i < numListeners; ++i)
        {
            listeners.push_back (std::make_unique<CopyingListener> (numSamples));
            int id = 0;
            callback.addListener (listeners.back().get(), id);
        }
    }

    // A device announces its block length when it starts: the scratch blocks are made here,
    // on the control thread, which also shows that the hook sees the framework's heap blocks.
    CLoopbackAudioDevice device ("Bench");
    device.open (juce::BigInteger (1), {}, sampleRate, numSamples);
    const auto beforeStart = allocationCount.load();
    callback.audioDeviceAboutToStart (&device);
    if (path != Path::input && allocationCount.load() == beforeStart)
        state.SkipWithError ("the allocation hook did not see the scratch blocks being made");

    const auto* const* in = path == Path::output ? nullptr : inputPointers.data();
    auto* const* out = path == Path::output ? outputPointers.data() : nullptr;

    const auto before = allocationCount.load();
    for (auto _ : state)
        callback.audioDeviceIOCallbackWithContext (in, numInputs, out, numOutputs, numSamples, {});
    const auto allocated = allocationCount.load() - before;

    state.counters["allocs_per_block"] = (double) allocated / (double) state.iterations();
    state.counters["realtime_x"] = benchmark::Counter ((double) numSamples / sampleRate,
                                                       benchmark::Counter::kIsIterationInvariantRate);
    if (allocated != 0)
        state.SkipWithError ("the driver-thread path allocated in steady state");
}

void fanOutArguments (benchmark::internal::Benchmark* bench)
{
    for (int listeners : { 1, 2, 4, 8 })
        for (int samples : { 64, 256, 1024, 2048 })
            bench->Args ({ listeners, samples });
}

void outputArguments (benchmark::internal::Benchmark* bench)
{
    for (int samples : { 64, 256, 1024, 2048 })
        bench->Args ({ 0, samples });
}

void BM_InputFanOut (benchmark::State& state) { runCallback (state, Path::input); }
void BM_InputFanOutInverted (benchmark::State& state) { runCallback (state, Path::inputInverted); }
void BM_OutputRender (benchmark::State& state) { runCallback (state, Path::output); }
}

BENCHMARK (BM_InputFanOut)->Apply (fanOutArguments);
BENCHMARK (BM_InputFanOutInverted)->Apply (fanOutArguments);
BENCHMARK (BM_OutputRender)->Apply (outputArguments);

BENCHMARK_MAIN();
