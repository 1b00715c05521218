#pragma once

#include "app/CChangeMsg.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

/** Told about every change message, always on the message thread. */
class IChangeMessageListener
{
public:
    virtual ~IChangeMessageListener() = default;
    virtual void changeMessageReceived (const CChangeMsg& message) = 0;

private:
    // Lets posted invokers find out that their listener is gone.
    JUCE_DECLARE_WEAK_REFERENCEABLE (IChangeMessageListener)
};

/** The process-wide broadcast of change messages.

    sendChangeMessage on the message thread calls every registered listener at once, in
    registration order, before it returns. Sent from any other thread, it writes the debug
    line "a change message came in on the wrong thread", posts a copy and returns at once;
    the copy is delivered on the message thread.

    Delivery goes to the listeners registered when it starts: one added during a delivery
    hears the next message, one removed during a delivery is skipped. A listener may send,
    add or remove inside its handler. Handlers are called without the hub's lock, so a
    listener is removed on the message thread (where it is called) before it is deleted. */
class ChangeMessageHub
{
public:
    /** The hub, created on first use. */
    static ChangeMessageHub* getInstance();
    /** Replaces the hub, deleting the old one; nullptr at shutdown. */
    static void setInstance (ChangeMessageHub* newHub);

    ChangeMessageHub();
    ~ChangeMessageHub();

    /** Appends the listener; a listener added twice hears each message twice. */
    void addListener (IChangeMessageListener* listener);
    /** Removes every entry of the listener. */
    void removeListener (IChangeMessageListener* listener);

    void sendChangeMessage (const CChangeMsg& message);

    static inline const char* const wrongThreadLine = "a change message came in on the wrong thread";

private:
    void deliver (const CChangeMsg& message);
    bool isRegistered (IChangeMessageListener* listener) const;

    juce::CriticalSection lock;
    std::vector<IChangeMessageListener*> listeners;

    JUCE_DECLARE_NON_COPYABLE (ChangeMessageHub)
};

/** A copy of a change message posted to one listener, delivered later on the message
    thread. A listener deleted before then is skipped. */
class CChangeMessageInvoker : public juce::MessageManager::MessageBase
{
public:
    /** A new invoker for the listener, or nullptr when either is missing; post() it. */
    static CChangeMessageInvoker* create (IChangeMessageListener* listener, const CChangeMsg* message);

    /** Off the message thread: posts a copy of the message to the listener and answers true,
        so that the caller returns and handles it when it comes again on the message thread.
        On the message thread: false, nothing posted. */
    static bool repostOffMessageThread (IChangeMessageListener& listener, const CChangeMsg& message);

    ~CChangeMessageInvoker() override = default;
    void messageCallback() override;

private:
    CChangeMessageInvoker (IChangeMessageListener& listener, const CChangeMsg& message);

    juce::WeakReference<IChangeMessageListener> target;
    CChangeMsg message;
};
