// ASCII import and export must take time linear in their length: 200 000 rows against 20 000,
// and a 32k transfer function against a 4k one (8 times the rows, values of 300 digits). Each
// benchmark times both sizes in the same run and reports their ratio; linear is about 10 and
// 8, quadratic about 100 and 64. Times are the thread's processor time and the fastest of the
// iterations, so that other work on a shared machine shifts the ratio as little as it can.

#include "traces/CTraceResponse.h"
#include "traces/TraceAscii.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <limits>

namespace
{
double threadSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + 1e-9 * (double) now.tv_nsec;
}

/** Keeps the shortest time of the work it is given. */
void timeInto (double& fastest, const std::function<void()>& work)
{
    const auto start = threadSeconds();
    work();
    fastest = std::min (fastest, threadSeconds() - start);
}

/** A text file of that many "frequency<TAB>magnitude<TAB>phase" rows with distinct frequencies. */
juce::File writeRows (int rows)
{
    std::string text;
    for (int i = 0; i < rows; ++i)
        text += std::to_string (1.0 + i * 0.1) + "\t" + std::to_string (-20.0 + (i % 40)) + "\t" + std::to_string (i % 180) + "\r\n";
    auto file = juce::File::createTempFile (".txt");
    file.replaceWithData (text.data(), text.size());
    return file;
}

/** A transfer function of that FFT size whose magnitudes are 1e300 dB. */
std::shared_ptr<ITrace> largeResponse (int fftSize)
{
    const int n = fftSize / 2 + 1;
    auto set = std::make_shared<CDataSetResponse> ("B", -1, "B", -1, n);
    set->fftSize = fftSize;
    set->sampleRate = 48000.0f;
    for (int i = 0; i < n; ++i)
    {
        set->getMagnitudeBuffer (false, false)[i] = 1e300;
        set->getRealBuffer (false, false)[i] = 1.0;
        set->getImagBuffer (false, false)[i] = 1.0;
        set->getCoherenceBuffer()[i] = 1.0;
        set->getFrequencies()[i] = 48000.0f / (float) fftSize * (float) i;
    }
    auto trace = std::make_shared<CTraceResponse> ("1:2", "B");
    trace->setDataSet (set);
    return trace;
}

void BM_AsciiImportLinearity (benchmark::State& state)
{
    const auto small = writeRows (20000);
    const auto large = writeRows (200000);
    auto smallSeconds = std::numeric_limits<double>::max(), largeSeconds = smallSeconds;
    for (auto _ : state)
    {
        timeInto (smallSeconds, [&] { benchmark::DoNotOptimize (TraceAscii::importAsciiTrace (small, false, 32768, 48000, true, {})); });
        timeInto (largeSeconds, [&] { benchmark::DoNotOptimize (TraceAscii::importAsciiTrace (large, false, 32768, 48000, true, {})); });
    }
    state.counters["rows_20k_ms"] = 1000.0 * smallSeconds;
    state.counters["rows_200k_ms"] = 1000.0 * largeSeconds;
    state.counters["ratio"] = largeSeconds / smallSeconds;
    small.deleteFile();
    large.deleteFile();
}

void BM_AsciiExportLinearity (benchmark::State& state)
{
    const auto small = largeResponse (4096);
    const auto large = largeResponse (32768);
    auto smallSeconds = std::numeric_limits<double>::max(), largeSeconds = smallSeconds;
    size_t largeBytes = 0;
    for (auto _ : state)
    {
        timeInto (smallSeconds, [&] { benchmark::DoNotOptimize (TraceAscii::buildExportText ({ small }, false)); });
        timeInto (largeSeconds, [&] { largeBytes = TraceAscii::buildExportText ({ large }, false).getNumBytesAsUTF8(); });
    }
    state.counters["fft_4k_ms"] = 1000.0 * smallSeconds;
    state.counters["fft_32k_ms"] = 1000.0 * largeSeconds;
    state.counters["ratio"] = largeSeconds / smallSeconds;
    state.counters["text_32k_MB"] = (double) largeBytes / 1e6;
}
}

BENCHMARK (BM_AsciiImportLinearity)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (BM_AsciiExportLinearity)->Unit (benchmark::kMillisecond)->Iterations (20);
BENCHMARK_MAIN();
