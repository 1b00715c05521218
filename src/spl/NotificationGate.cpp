/*
 * Rate-limits an event between two threads: arm() raises a flag and take() swaps it back to 0, so
 * one arming is consumed once.
 */
#include "spl/NotificationGate.h"

NotificationGate::Clock NotificationGate::monotonicClock()
{
    return [] { return (juce::int64) juce::Time::getMillisecondCounterHiRes(); };
}

NotificationGate::NotificationGate (Clock c) : clock (c ? std::move (c) : monotonicClock())
{
}

bool NotificationGate::arm()
{
    if (pending.load() != 0)
        return false;
    const auto now = clock();
    const auto since = now - last;
    // A gap of exactly 500 ms is still refused and 501 passes; a negative gap passes too.
    if (armedBefore && since >= 0 && since <= minimumSpacingMs)
        return false;
    last = now;
    armedBefore = true;
    pending.exchange (1);
    return true;
}

bool NotificationGate::take() noexcept
{
    return pending.exchange (0) == 1;
}
