#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <map>

/** Paces password guesses over every connection of one server, since a guesser opens as many
    connections as it likes: logins are checked one at a time; after a wrong one its address
    gets no login checked for a pause (and every address for a shorter one), and after five
    wrong ones the address is refused until a while after its last wrong login.

    Called on the connection threads; a wait ends early when the calling thread is asked to
    end (juce::Thread::notify or signalThreadShouldExit). */
class ApiLoginGuard
{
public:
    /** Milliseconds and counts; the defaults serve the network, tests make them short. */
    struct Limits
    {
        int wrongLoginDelayMs = 1000;      ///< the address's pause after its wrong login
        int anyWrongLoginDelayMs = 200;    ///< every address's pause after a wrong login
        int maxWrongLogins = 5;            ///< wrong logins of one address before it is refused
        int refusalMs = 60000;             ///< how long after its last wrong login an address's count lasts
    };

    ApiLoginGuard();

    /** Limits for the logins checked from now on. */
    void setLimits (Limits newLimits);

    /** Waits for the address's turn, then runs check (the password comparison) and returns its
        answer; a wrong login is answered only after the address's pause. False without any
        check when the address is refused or the thread is asked to end while it waits. */
    bool tryLogin (const juce::String& address, const std::function<bool()>& check);

    /** True while the address has used up its wrong logins. */
    bool isRefused (const juce::String& address);

private:
    struct Address
    {
        int wrongLogins = 0;
        juce::uint32 lastWrongLogin = 0;
        juce::uint32 nextCheck = 0;
    };

    /** Under the lock: forgets the counts that have lasted their time. */
    void forgetOldWrongLogins (juce::uint32 now);
    bool isRefusedLocked (const juce::String& address) const;

    juce::CriticalSection lock;
    Limits limits;
    std::map<juce::String, Address> addresses;
    bool checking = false;
    juce::uint32 nextCheckOfAny;
};
