/*
 * Serialises login checks and slows down wrong ones. tryLogin() polls until no check is running
 * and both the address's and the common pause are over, claims the turn through the checking flag,
 * runs the check, and on a miss records the new pauses and waits before answering. The lock guards
 * the shared state only and is not held during a check or a wait.
 */
#include "ApiLoginGuard.h"

namespace
{
/** The millisecond counter wraps every 49 days: times are compared by their difference. */
bool hasCome (juce::uint32 time, juce::uint32 now)
{
    // The unsigned difference read as signed is negative while the time lies ahead: time 5 and now
    // 0xFFFFFFFE give -7, so it has not come although 5 is the smaller number.
    return (juce::int32) (now - time) >= 0;
}

/** Waits a little on the calling thread; false when the thread is asked to end. */
bool pause (int ms)
{
    auto* thread = juce::Thread::getCurrentThread();
    if (thread == nullptr)
    {
        juce::Thread::sleep (ms);
        return true;
    }
    thread->wait (ms);
    return ! thread->threadShouldExit();
}
}

ApiLoginGuard::ApiLoginGuard()
    : nextCheckOfAny (juce::Time::getMillisecondCounter())
{
}

void ApiLoginGuard::setLimits (Limits newLimits)
{
    const juce::ScopedLock sl (lock);
    limits = newLimits;
}

void ApiLoginGuard::forgetOldWrongLogins (juce::uint32 now)
{
    for (auto it = addresses.begin(); it != addresses.end();)
    {
        const auto& address = it->second;
        // Both must be over: with a pause longer than refusalMs, erasing on age alone would cut
        // the pause short.
        if (hasCome (address.lastWrongLogin + (juce::uint32) limits.refusalMs, now) && hasCome (address.nextCheck, now))
            it = addresses.erase (it);
        else
            ++it;
    }
}

bool ApiLoginGuard::isRefusedLocked (const juce::String& address) const
{
    const auto found = addresses.find (address);
    return found != addresses.end() && found->second.wrongLogins >= limits.maxWrongLogins;
}

bool ApiLoginGuard::isRefused (const juce::String& address)
{
    const juce::ScopedLock sl (lock);
    forgetOldWrongLogins (juce::Time::getMillisecondCounter());
    return isRefusedLocked (address);
}

bool ApiLoginGuard::tryLogin (const juce::String& address, const std::function<bool()>& check)
{
    // One check at a time over every connection: parallel connections gain nothing.
    for (;;)
    {
        {
            const juce::ScopedLock sl (lock);
            const auto now = juce::Time::getMillisecondCounter();
            forgetOldWrongLogins (now);
            if (isRefusedLocked (address))
                return false;
            const auto found = addresses.find (address);
            const bool addressMayTry = found == addresses.end() || hasCome (found->second.nextCheck, now);
            if (! checking && addressMayTry && hasCome (nextCheckOfAny, now))
            {
                // Tested and set under one hold of the lock, so only one of the waiting threads
                // can claim the turn.
                checking = true;
                break;
            }
        }
        if (! pause (10))
            return false;
    }

    const bool accepted = check();

    juce::uint32 answerAt = 0;
    {
        const juce::ScopedLock sl (lock);
        checking = false;
        // Earlier wrong logins of the address stay counted after a right one, until they age out.
        if (accepted)
            return true;
        const auto now = juce::Time::getMillisecondCounter();
        auto& entry = addresses[address];
        ++entry.wrongLogins;
        entry.lastWrongLogin = now;
        entry.nextCheck = now + (juce::uint32) limits.wrongLoginDelayMs;
        nextCheckOfAny = now + (juce::uint32) limits.anyWrongLoginDelayMs;
        // Copied out because the wait below runs without the lock, while other threads may change
        // or erase the entry.
        answerAt = entry.nextCheck;
    }

    // The guesser learns of its miss only when its address may try again.
    while (! hasCome (answerAt, juce::Time::getMillisecondCounter()))
        if (! pause ((int) juce::jmin<juce::uint32> (50, answerAt - juce::Time::getMillisecondCounter())))
            break;
    return false;
}
