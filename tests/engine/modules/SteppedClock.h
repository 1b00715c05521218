#pragma once

#include "engine/IMathModule.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vantor::test
{
/** A module clock that a test drives: the module thread waits until step() lets it run one
    frame, and the time moves only when the test says so (by the period at every step). */
class SteppedClock : public IMathModule::Clock
{
public:
    explicit SteppedClock (juce::int64 startMs = 1000) : now (startMs) {}

    juce::int64 nowMs() override
    {
        const std::lock_guard<std::mutex> sl (mutex);
        return now;
    }

    void waitForPeriod (juce::Thread& thread, int periodMs) override
    {
        std::unique_lock<std::mutex> sl (mutex);
        lastPeriodMs = periodMs;
        waiting = true;
        ++arrivals;
        changed.notify_all();
        // The thread's exit request comes without a notice to this clock: look now and then.
        while (grants == 0 && ! thread.threadShouldExit())
            changed.wait_for (sl, std::chrono::milliseconds (2));
        if (grants > 0)
            --grants;
        waiting = false;
    }

    /** Advances the time by advanceMs, lets the module thread run one frame and waits until it
        waits again; false when the thread did not come back within the time-out. */
    bool step (juce::int64 advanceMs = 42, int timeoutMs = 20000)
    {
        std::unique_lock<std::mutex> sl (mutex);
        const auto timeout = std::chrono::milliseconds (timeoutMs);
        if (! changed.wait_for (sl, timeout, [this] { return waiting && grants == 0; }))
            return false;
        now += advanceMs;
        const auto target = arrivals + 1;
        ++grants;
        changed.notify_all();
        return changed.wait_for (sl, timeout, [this, target] { return arrivals >= target; });
    }

    void advance (juce::int64 ms)
    {
        const std::lock_guard<std::mutex> sl (mutex);
        now += ms;
    }

    /** The period the module thread asked to wait last. */
    int getLastPeriodMs()
    {
        const std::lock_guard<std::mutex> sl (mutex);
        return lastPeriodMs;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    juce::int64 now;
    int grants = 0;
    long arrivals = 0;
    bool waiting = false;
    int lastPeriodMs = 0;
};
}
