#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <thread>

/** The framework made in a home of its own, run (which runs the benchmarks), then finish while
    the framework still exists. */
inline int runInTemporaryHome (int argc, char** argv, const char* homePrefix, const std::function<void()>& run,
                               const std::function<void()>& finish)
{
    const auto home = juce::File::createTempFile (homePrefix);
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    juce::ScopedJuceInitialiser_GUI framework;
    benchmark::Initialize (&argc, argv);
    run();
    finish();
    benchmark::Shutdown();
    home.deleteRecursively();
    return 0;
}

/** A benchmark program's main for benches that need the framework's message thread and keep
    the data manager and the configuration in a home of their own: runs the benchmarks, then
    finish (which deletes what the benches made) while the framework still exists. */
inline int runBenchmarksInTemporaryHome (int argc, char** argv, const char* homePrefix, const std::function<void()>& finish)
{
    return runInTemporaryHome (argc, argv, homePrefix, [] { benchmark::RunSpecifiedBenchmarks(); }, finish);
}

/** Runs a call on the message thread and returns once it has run there (at once when called on
    it). */
inline void onMessageThread (const std::function<void()>& call)
{
    auto* messages = juce::MessageManager::getInstance();
    if (messages->isThisTheMessageThread())
        return call();
    messages->callFunctionOnMessageThread ([] (void* userData) -> void* {
        (*static_cast<const std::function<void()>*> (userData))();
        return nullptr;
    }, const_cast<std::function<void()>*> (&call));
}

/** As runBenchmarksInTemporaryHome, for benches that measure what the whole process costs while
    it waits: the benchmarks run on a thread of their own (reaching the message thread through
    onMessageThread) while the message thread runs the framework's own loop, which sleeps until
    a message or a timer is due, as in the program. A loop run in slices (runDispatchLoopUntil)
    would instead look for messages every millisecond. finish runs on the message thread. */
inline int runBenchmarksBesideMessageLoop (int argc, char** argv, const char* homePrefix, const std::function<void()>& finish)
{
    return runInTemporaryHome (argc, argv, homePrefix, [] {
        std::thread benchmarks ([] {
            juce::Thread::setCurrentThreadName ("benchmarks");
            benchmark::RunSpecifiedBenchmarks();
            juce::MessageManager::getInstance()->stopDispatchLoop();
        });
        juce::MessageManager::getInstance()->runDispatchLoop();
        benchmarks.join();
    }, finish);
}
