// What the data bar's graph check costs: after a deletion it compares the time stamp of every
// shown trace with its file's, reading only the files' headers. Fifty shown spectra of 32k
// bins are checked, and the same files read whole, in one run; the ratio is what counts.

#include "app/ApplicationCommands.h"
#include "data/CDataMgr.h"
#include "graph/CGraph.h"
#include "graph/CGraphMgr.h"
#include "traces/CTraceFile.h"
#include "traces/CTraceSpectrum.h"
#include "ui/library/CTraceCtrlPanel.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
// Writes fifty spectrum files, loads them into a graph, then times the graph check and a full read
// of the same files side by side. Each iteration runs both, and the shortest time of each goes
// into the reported ratio. The graph, its owner and the panel must be connected before the loop
// and disconnected after it, since they are linked by plain pointers to locals.
constexpr int traceCount = 50;
// An FFT of N points has N / 2 + 1 bins from 0 Hz to half the sample rate: 32768 / 2 + 1 = 16385,
// the last at 24 000 Hz.
constexpr int bins = 16385;   // a 32k FFT

juce::File benchFolder()
{
    // The static initialiser runs on the first call only, so leftovers of an earlier run are wiped
    // once and later calls do not delete the files just written.
    static const auto folder = [] {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vantor-panel-bench");
        f.deleteRecursively();
        f.createDirectory();
        return f;
    }();
    return folder;
}

juce::Array<juce::File> writeTraces()
{
    juce::Array<juce::File> files;
    for (int t = 0; t < traceCount; ++t)
    {
        auto set = std::make_shared<CDataSetSpectrum> ("Device", 0, bins);
        set->sampleRate = 48000.0f;
        set->fftSize = 32768;
        for (int k = 0; k < bins; ++k)
        {
            set->getFrequencies()[k] = 48000.0f / 32768.0f * (float) k;
            // Levels run from 0 to 0.001 x (96 + 49) = 0.145, and the offset t makes each trace's
            // data differ.
            set->getLevelBuffer (false)[k] = 0.001 * (k % 97 + t);
        }
        CTraceSpectrum trace ("1:" + juce::String (t), "Trace " + juce::String (t));
        trace.setDataSet (set);
        auto file = benchFolder().getChildFile ("Trace " + juce::String (t) + ".srf");
        CTraceFile::writeTraceFile (trace, file);
        files.add (file);
    }
    return files;
}

template <typename Work>
void timeInto (double& best, Work&& work)
{
    // Wall-clock time, so waiting for the disk counts too, which a thread's processor time would
    // leave out.
    const auto start = std::chrono::steady_clock::now();
    work();
    best = std::min (best, std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
}

void BM_ValidateAllGraphsReadsHeadersOnly (benchmark::State& state)
{
    const auto files = writeTraces();
    CGraph graph ("GraphLive");
    auto view = std::make_unique<CGraphView> ("ViewLive");
    auto plot = std::make_unique<CGraphPlot> ("Spectrum1");
    plot->setPlotKind (0);
    view->addPlot (std::move (plot));
    view->setPlotKindAt (0, 0);
    graph.addView (std::move (view));
    CGraphMgr owner;
    owner.addGraph (&graph);
    auto* manager = CDataMgr::getInstance();
    // The graph receives a clone, a separate object from the trace that the manager returned.
    for (auto& file : files)
        graph.addTrace ("ActiveView", manager->loadTraceFile (file.getFullPathName())->clone());

    CTraceCtrlPanel panel ("Spectrum", 1);
    panel.setGraphOwner (&owner);

    // Starting at the largest double lets the first measurement replace it, whatever its length.
    auto validateSeconds = std::numeric_limits<double>::max(), wholeSeconds = validateSeconds;
    for (auto _ : state)
    {
        timeInto (validateSeconds, [] { CTraceCtrlPanel::ValidateAllGraphs(); });
        timeInto (wholeSeconds, [&]
        {
            for (auto& file : files)
                benchmark::DoNotOptimize (CTraceFile::readTraceFile (file, [] (int) { return juce::String ("1:x"); }));
        });
    }
    // Had the check dropped traces, later iterations would have compared fewer files and the
    // fastest time would look too good.
    if (graph.getTraceNames().size() != traceCount)
        state.SkipWithError ("the check removed traces whose files are unchanged");
    state.counters["validate_ms"] = 1000.0 * validateSeconds;
    state.counters["read_whole_ms"] = 1000.0 * wholeSeconds;
    state.counters["ratio"] = wholeSeconds / validateSeconds;

    // Undo the links in reverse order while all three objects are still alive.
    panel.setGraphOwner (nullptr);
    owner.removeGraph (&graph);
    CDataMgr::deleteInstance();
}
}

// The fixed iteration count spares the library its trial runs, each of which would write and load
// all fifty files again.
BENCHMARK (BM_ValidateAllGraphsReadsHeadersOnly)->Unit (benchmark::kMillisecond)->Iterations (20);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    deleteApplicationCommandManager();
    // Comes after the benchmarks because the check needs the files on disk throughout.
    benchFolder().deleteRecursively();
    return 0;
}
