#pragma once

#include <juce_core/juce_core.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <pthread.h>

/** Processor seconds per iteration spent by a module's thread and by the benchmark's own
    thread together: what the work costs one core, whatever the waiting between the two. The
    module thread's part alone is the work plus its own wake-up and hand-over; the rest is the
    benchmark thread's side of the hand-over. */
class CpuPerIteration
{
public:
    explicit CpuPerIteration (juce::Thread& moduleThread)
    {
        pthread_getcpuclockid ((pthread_t) moduleThread.getThreadId(), &moduleClock);
        start = now();
        moduleStart = read (moduleClock);
    }

    double seconds (const benchmark::State& state) const
    {
        return (now() - start) / (double) std::max<benchmark::IterationCount> (1, state.iterations());
    }

    double moduleSeconds (const benchmark::State& state) const
    {
        return (read (moduleClock) - moduleStart) / (double) std::max<benchmark::IterationCount> (1, state.iterations());
    }

private:
    static double read (clockid_t id)
    {
        timespec t {};
        clock_gettime (id, &t);
        return (double) t.tv_sec + 1e-9 * (double) t.tv_nsec;
    }
    double now() const { return read (moduleClock) + read (CLOCK_THREAD_CPUTIME_ID); }

    clockid_t moduleClock {};
    double start = 0.0, moduleStart = 0.0;
};
