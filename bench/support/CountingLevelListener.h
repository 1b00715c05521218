#pragma once

#include "engine/ISoundLevelListener.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <pthread.h>
#include <time.h>

/** Counts the levels a meter reports and wakes the benchmark when the expected number has
    come; notes the processor clock of the thread that reports them (the meter thread). */
class CountingLevelListener : public ISoundLevelListener
{
public:
    void soundLevel (const juce::String&, int, float, bool) override
    {
        if (! clockKnown.load())
        {
            pthread_getcpuclockid (pthread_self(), &threadClock);
            clockKnown.store (true);
        }
        if (count.fetch_add (1) + 1 == expected.load())
        {
            const std::lock_guard<std::mutex> lock (mutex);
            done.notify_all();
        }
    }

    /** The running total of levels to wait for. */
    void expect (long total) { expected.store (total); }

    /** False when they did not all come within ten seconds. */
    bool waitUntilDone()
    {
        std::unique_lock<std::mutex> lock (mutex);
        return done.wait_for (lock, std::chrono::seconds (10), [this] { return count.load() >= expected.load(); });
    }

    /** Processor seconds the reporting thread has used so far; 0 before the first level. */
    double threadSeconds() const
    {
        timespec t {};
        if (! clockKnown.load() || clock_gettime (threadClock, &t) != 0)
            return 0.0;
        return (double) t.tv_sec + 1e-9 * (double) t.tv_nsec;
    }

private:
    std::atomic<long> count { 0 }, expected { -1 };
    std::atomic<bool> clockKnown { false };
    clockid_t threadClock {};
    std::mutex mutex;
    std::condition_variable done;
};
