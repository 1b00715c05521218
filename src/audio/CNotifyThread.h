#pragma once

#include <juce_core/juce_core.h>

class CVantorIOIPC;

/** The link's worker ("CNotifyThread"): every 300 ms it takes the texts received since the
    last turn and has the link parse and dispatch them, in arrival order, off the message
    thread. Started by the first received text; stopped by the link. */
class CNotifyThread : public juce::Thread
{
public:
    static constexpr int turnMs = 300;

    explicit CNotifyThread (CVantorIOIPC& link);
    ~CNotifyThread() override;

    /** Queues a received text (any thread). */
    void enqueue (const juce::String& text);

private:
    void run() override;

    CVantorIOIPC& link;
    juce::CriticalSection queueLock;    // taken alone and briefly
    juce::StringArray queue;
};
