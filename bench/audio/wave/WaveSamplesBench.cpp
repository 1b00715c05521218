// Cost of converting one wave buffer (2048 stereo frames) on a stream thread, per bit depth.
// A buffer lasts 2048 / 48000 s = 42.7 ms; the conversion is a small part of that.

#include "audio/WaveSamples.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int frames = 2048;

void readBuffer (benchmark::State& state)
{
    const int bitDepth = (int) state.range (0);
    // Whole bytes per sample times two channels: 2048 frames take 8192 bytes at 16 bits and 12288
    // at 24.
    std::vector<unsigned char> bytes ((size_t) frames * 2 * (size_t) (bitDepth / 8));

    // 37 is odd, so the low byte runs through all 256 values before it repeats (0, 37, 74, ...)
    // and the input is not one constant sample.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = (unsigned char) (i * 37);

    std::vector<float> left (frames), right (frames);

    for (auto _ : state)
    {
        WaveSamples::readFrames (bytes.data(), bitDepth, frames, left.data(), right.data());
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }

    // One item is a stereo frame, not a single sample, so the rates of both directions compare
    // directly.
    state.SetItemsProcessed (state.iterations() * frames);
}

void writeBuffer (benchmark::State& state)
{
    const int bitDepth = (int) state.range (0);
    std::vector<unsigned char> bytes ((size_t) frames * 2 * (size_t) (bitDepth / 8));
    std::vector<float> left (frames), right (frames);

    for (int i = 0; i < frames; ++i)
    {
        // A sine keeps the input within -1 to 1; 2048 steps of 0.01 rad cover about 3.3 periods.
        left[(size_t) i] = std::sin (0.01f * (float) i);
        right[(size_t) i] = -left[(size_t) i];
    }

    for (auto _ : state)
    {
        WaveSamples::writeFrames (left.data(), right.data(), bitDepth, frames, bytes.data());
        benchmark::DoNotOptimize (bytes.data());
    }

    state.SetItemsProcessed (state.iterations() * frames);
}
}

// The argument is the bit depth; the buffer size divides it by 8, so it has to be a multiple of 8.
BENCHMARK (readBuffer)->Arg (16)->Arg (24);
BENCHMARK (writeBuffer)->Arg (16)->Arg (24);
BENCHMARK_MAIN();
