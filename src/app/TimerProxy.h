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

/** A one-shot timer that carries one parameter to a member routine of its owner on the
    message thread. Each start stores the parameter (a later start before the tick replaces
    it, so only the last one arrives) and starts the timer; the first tick stops it and calls
    the routine. Made once and kept by the owner, unlike TimerProxy. */
template <typename Owner, typename Parameter>
class TimerProxyWithParameter : public juce::Timer
{
public:
    using Routine = void (Owner::*) (const Parameter&);

    TimerProxyWithParameter (Owner& ownerToCall, Routine routineToCall) : owner (ownerToCall), routine (routineToCall) {}

    void start (const Parameter& value, int intervalMs = 1)
    {
        parameter = value;
        startTimer (intervalMs);
    }

    void timerCallback() override
    {
        stopTimer();
        (owner.*routine) (parameter);
    }

private:
    Owner& owner;
    Routine routine;
    Parameter parameter {};

    JUCE_DECLARE_NON_COPYABLE (TimerProxyWithParameter)
};

/** TimerProxyWithParameter with two parameters. */
template <typename Owner, typename First, typename Second>
class TimerProxyWithTwoParameters : public juce::Timer
{
public:
    using Routine = void (Owner::*) (const First&, Second);

    TimerProxyWithTwoParameters (Owner& ownerToCall, Routine routineToCall) : owner (ownerToCall), routine (routineToCall) {}

    void start (const First& firstValue, Second secondValue, int intervalMs = 1)
    {
        first = firstValue;
        second = secondValue;
        startTimer (intervalMs);
    }

    void timerCallback() override
    {
        stopTimer();
        (owner.*routine) (first, second);
    }

private:
    Owner& owner;
    Routine routine;
    First first {};
    Second second {};

    JUCE_DECLARE_NON_COPYABLE (TimerProxyWithTwoParameters)
};
