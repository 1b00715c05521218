#pragma once

#include <juce_core/juce_core.h>

class CVantorIOIPC;

/** The link's worker ("CNotifyThread"): it sleeps until a text is received, then takes every
    text received so far and has the link parse and dispatch them, in arrival order, off the
    message thread. Started by the first received text; stopped by the link, at once. */
class CNotifyThread : public juce::Thread
{
public:
    explicit CNotifyThread (CVantorIOIPC& link);
    ~CNotifyThread() override;

    /** Queues a received text and wakes the thread (any thread). */
    void enqueue (const juce::String& text);

private:
    void run() override;

    CVantorIOIPC& link;
    juce::CriticalSection queueLock;    // taken alone and briefly
    juce::StringArray queue;
};
