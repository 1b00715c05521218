#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>

/** A benchmark program's main for benches that need the framework's message thread and keep
    the data manager and the configuration in a home of their own: runs the benchmarks, then
    finish (which deletes what the benches made) while the framework still exists. */
inline int runBenchmarksInTemporaryHome (int argc, char** argv, const char* homePrefix, const std::function<void()>& finish)
{
    const auto home = juce::File::createTempFile (homePrefix);
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    juce::ScopedJuceInitialiser_GUI framework;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    finish();
    benchmark::Shutdown();
    home.deleteRecursively();
    return 0;
}
