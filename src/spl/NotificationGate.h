#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

/** The event state of a triggerable object: armed by trigger() on the thread that files the
    levels, taken by the monitor's thread. An event is armed at most once per 500 ms (more
    than 500 ms after the last one) and not while one waits; the first always is.

    The clock is monotonic milliseconds (injectable for tests). A clock that goes backwards
    counts as a new start rather than silencing the object until it catches up. */
class NotificationGate
{
public:
    using Clock = std::function<juce::int64()>;

    static constexpr juce::int64 minimumSpacingMs = 500;

    /** The system's monotonic millisecond counter. */
    static Clock monotonicClock();

    explicit NotificationGate (Clock clock);

    /** True when the event was armed now. Filing thread only. */
    bool arm();
    /** True when an event was armed; it is disarmed. Monitor thread. */
    bool take() noexcept;

private:
    Clock clock;
    std::atomic<int> pending { 0 };
    juce::int64 last = 0;          // written only by arm() while nothing is pending
    bool armedBefore = false;
};
