#pragma once

#include <juce_events/juce_events.h>

/** A one-shot timer that calls one member routine of its owner on the message thread.

    It starts itself when made; on its first tick it stops and calls the routine. Started
    with 1 ms it moves a step onto the message thread after the current one returns. The
    owner keeps the proxy; replacing it deletes the old one, which may happen inside the
    routine, so nothing touches the proxy after the call. */
template <typename Owner>
class TimerProxy : public juce::Timer
{
public:
    using Routine = void (Owner::*)();

    TimerProxy (Owner& ownerToCall, Routine routineToCall, int intervalMs = 1)
        : owner (ownerToCall), routine (routineToCall)
    {
        startTimer (intervalMs);
    }

    void timerCallback() override
    {
        stopTimer();
        (owner.*routine)();
    }

private:
    Owner& owner;
    Routine routine;

    JUCE_DECLARE_NON_COPYABLE (TimerProxy)
};
