// What watching the trace library costs: one directory pass per trace as folders grow, the
// user's order against a plain name sort, the scanner threads of an idle library, and how
// soon a new trace in a large folder is reported.

#include "ui/library/IndexComparator.h"
#include "ui/library/TraceDirectoryModel.h"
#include "ui/library/TraceFolderScanner.h"

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>

#include <unistd.h>
#include <map>
#include <random>

namespace
{
juce::File benchFolder()
{
    static const auto folder = [] {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vantor-library-bench");
        f.deleteRecursively();
        f.createDirectory();
        return f;
    }();
    return folder;
}

juce::String traceName (int i)
{
    return "Trace " + juce::String (i).paddedLeft ('0', 5) + ".srf";
}

/** A folder with count empty traces, made once per path. */
juce::File traceFolder (const juce::String& relativePath, int count)
{
    const auto folder = benchFolder().getChildFile (relativePath);
    if (! folder.isDirectory())
    {
        folder.createDirectory();
        for (int i = 0; i < count; ++i)
            folder.getChildFile (traceName (i)).create();
    }
    return folder;
}

double processCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1e-9 * (double) t.tv_nsec;
}

/** CPU seconds of every thread but the main (message) thread and the framework's timer thread:
    in these benchmarks, the two trees' scanner threads. */
double scannerThreadsCpuSeconds()
{
    double seconds = 0.0;
    const auto self = juce::String ((int) ::getpid());
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
    {
        const auto comm = task.getChildFile ("comm").loadFileAsString().trim();
        if (task.getFileName() == self || comm == "JUCE Timer")
            continue;
        // The first field is the time on a processor in nanoseconds.
        seconds += 1e-9 * (double) task.getChildFile ("schedstat").loadFileAsString().getLargeIntValue();
    }
    return seconds;
}

/** Counts what a watched folder reports. */
struct CountingMonitor : ITraceDirectoryModel::DirectoryMonitor
{
    void fileAdded (const juce::String& name, bool) override { ++added; lastAdded = name; }
    void fileRemoved (const juce::String&) override {}
    void fileRenamed (const juce::String&, const juce::String&) override {}
    void orderChanged() override {}
    int added = 0;
    juce::String lastAdded;
};

bool runLoopUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    return condition();
}

// Seconds per trace by folder size, for the ratio to the smallest.
std::map<int, double> passPerTrace;

/** One full directory pass of a fresh scanner over a folder of n traces, as the scanner
    thread runs it: every entry read, filtered, entered in the order and the known list. */
void BM_DirectoryPass (benchmark::State& state)
{
    const auto count = (int) state.range (0);
    const auto folder = traceFolder ("pass-" + juce::String (count), count);
    TraceFileFilter filter (".srf");
    juce::TimeSliceThread idleThread ("bench");   // never started: the slices run here

    double seconds = 0.0;
    for (auto _ : state)
    {
        TraceDirectoryModel::TraceFolderScanner scanner (folder.getFullPathName(), idleThread, filter);
        const auto start = std::chrono::steady_clock::now();
        scanner.startScanning();
        while (scanner.useTimeSlice() == 0) {}
        seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        if (scanner.getKnownNames().size() != count)
            state.SkipWithError ("the pass missed traces");
        scanner.stopScanning();
    }

    const auto perTrace = seconds / (double) state.iterations() / count;
    passPerTrace[count] = perTrace;
    state.counters["ns_per_trace"] = perTrace * 1e9;
    state.counters["vs_smallest"] = perTrace / passPerTrace.begin()->second;
}
BENCHMARK (BM_DirectoryPass)->Arg (1000)->Arg (5000)->Arg (10000)->Unit (benchmark::kMillisecond);

std::vector<juce::String> shuffledNames (int count)
{
    std::vector<juce::String> names;
    for (int i = 0; i < count; ++i)
        names.push_back (traceName (i));
    std::shuffle (names.begin(), names.end(), std::mt19937 (7));
    return names;
}

double plainSortSeconds = 0.0;

void BM_SortByName (benchmark::State& state)
{
    const auto names = shuffledNames ((int) state.range (0));
    double seconds = 0.0;
    for (auto _ : state)
    {
        auto sorted = names;
        const auto start = std::chrono::steady_clock::now();
        std::sort (sorted.begin(), sorted.end(), [] (const juce::String& a, const juce::String& b) { return a < b; });
        seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize (sorted.data());
    }
    plainSortSeconds = seconds / (double) state.iterations();
}
BENCHMARK (BM_SortByName)->Arg (10000)->Unit (benchmark::kMillisecond);

/** The same names sorted by the user's order (an order unlike the names'), as a folder item
    sorts its children: the names it holds are those the scanner reported, the very texts
    the order keeps. */
void BM_SortByUserOrder (benchmark::State& state)
{
    const auto names = shuffledNames ((int) state.range (0));
    auto index = std::make_shared<TraceFolderIndex>();
    for (const auto& name : names)
        index->append (name);
    index->reorder (names.back(), {});   // the order has been edited once

    double seconds = 0.0;
    for (auto _ : state)
    {
        auto sorted = names;
        const auto start = std::chrono::steady_clock::now();
        // A fresh comparator: every name is looked up in the index once, as after a change.
        IndexComparator comparator (index);
        std::sort (sorted.begin(), sorted.end(), [&] (const juce::String& a, const juce::String& b) { return comparator.compare (a, b) < 0; });
        seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize (sorted.data());
    }
    state.counters["vs_name_sort"] = seconds / (double) state.iterations() / plainSortSeconds;
}
BENCHMARK (BM_SortByUserOrder)->Arg (10000)->Unit (benchmark::kMillisecond);

/** Both trees of a library with 100 folders of 100 traces each, every folder watched, left
    alone: the processor time of both scanner threads, and of the whole process (with the
    framework's timer thread), as shares of one core. */
void BM_IdleLibrary (benchmark::State& state)
{
    const auto library = benchFolder().getChildFile ("idle");
    for (auto tree : { "Spectrum", "Transfer Function" })
        for (int f = 0; f < 100; ++f)
            traceFolder (juce::String ("idle/") + tree + "/Folder " + juce::String (f), 100);

    TraceDirectoryModel model;
    model.setProperty (ITraceDirectoryModel::traceSearchPath, library.getFullPathName());
    std::map<juce::String, CountingMonitor> monitors;
    for (auto tree : { "Spectrum", "Transfer Function" })
        for (int f = 0; f < 100; ++f)
        {
            const auto folder = library.getChildFile (tree).getChildFile ("Folder " + juce::String (f)).getFullPathName();
            model.addDirectoryMonitor (folder, &monitors[folder]);
        }

    // The first passes report every trace; ".srf" traces only in the spectrum tree.
    const auto reported = [&] {
        int n = 0;
        for (auto& m : monitors)
            n += m.second.added;
        return n;
    };
    if (! runLoopUntil ([&] { return reported() == 100 * 100; }, 60000))
        state.SkipWithError ("the first passes did not report every trace");
    // Folders whose last change is recent are scanned in full until their stamps settle
    // (3 s) and one more pass of each kind has seen them settled.
    runLoopUntil ([] { return false; }, 6000);

    for (auto _ : state)
    {
        // The message thread sleeps: an idle library has nothing to deliver, and a polling
        // loop here would be counted too.
        const auto cpuStart = processCpuSeconds();
        const auto scannersStart = scannerThreadsCpuSeconds();
        const auto wallStart = std::chrono::steady_clock::now();
        juce::Thread::sleep (5000);
        const auto wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - wallStart).count();
        state.SetIterationTime (wall);
        state.counters["scanners_core_percent"] = 100.0 * (scannerThreadsCpuSeconds() - scannersStart) / wall;
        state.counters["process_core_percent"] = 100.0 * (processCpuSeconds() - cpuStart) / wall;
    }

    for (auto& m : monitors)
        model.removeDirectoryMonitor (m.first, &m.second);
}
BENCHMARK (BM_IdleLibrary)->Iterations (1)->UseManualTime()->Unit (benchmark::kSecond);

/** A trace copied into a settled folder of 10,000 traces: the time until the folder's
    monitor hears of it. */
void BM_NewTraceInLargeFolder (benchmark::State& state)
{
    const auto library = benchFolder().getChildFile ("large");
    const auto folder = traceFolder ("large/Spectrum/Big", 10000);

    TraceDirectoryModel model;
    model.setProperty (ITraceDirectoryModel::traceSearchPath, library.getFullPathName());
    CountingMonitor monitor;
    model.addDirectoryMonitor (folder.getFullPathName(), &monitor);
    if (! runLoopUntil ([&] { return monitor.added == 10000; }, 30000))
        state.SkipWithError ("the first pass did not report every trace");

    int next = 10000;
    double worst = 0.0;
    for (auto _ : state)
    {
        runLoopUntil ([] { return false; }, 4000);   // settled and idle again
        const auto name = traceName (next++);
        const auto start = std::chrono::steady_clock::now();
        folder.getChildFile (name).create();
        if (! runLoopUntil ([&] { return monitor.lastAdded == name; }, 10000))
            state.SkipWithError ("the new trace was not reported");
        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        worst = std::max (worst, seconds);
        state.SetIterationTime (seconds);
    }
    state.counters["worst_seconds"] = worst;
    model.removeDirectoryMonitor (folder.getFullPathName(), &monitor);
}
BENCHMARK (BM_NewTraceInLargeFolder)->Iterations (3)->UseManualTime()->Unit (benchmark::kMillisecond);
}

int main (int argc, char** argv)
{
    // Scanners post their reports through the framework's timers: a message manager must exist.
    juce::ScopedJuceInitialiser_GUI framework;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    benchFolder().deleteRecursively();
    return 0;
}
