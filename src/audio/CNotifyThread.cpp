#include "audio/CNotifyThread.h"

#include "audio/CVantorIOIPC.h"

CNotifyThread::CNotifyThread (CVantorIOIPC& l)
    : juce::Thread ("I/O notify"), link (l)
{
}

CNotifyThread::~CNotifyThread()
{
    signalThreadShouldExit();
    notify();   // it sleeps until woken: the link's owner waits for nothing
    waitForThreadToExit (-1);
}

void CNotifyThread::enqueue (const juce::String& text)
{
    {
        const juce::ScopedLock guard (queueLock);
        queue.add (text);
    }
    notify();
}

void CNotifyThread::run()
{
    while (! threadShouldExit())
    {
        juce::StringArray texts;
        {
            const juce::ScopedLock guard (queueLock);
            texts.swapWith (queue);
        }

        for (const auto& text : texts)
            if (text.isNotEmpty())
                link.parseAndDispatch (text);

        // A text queued since the queue was taken has signalled the event already, so the
        // wait returns at once for it.
        wait (-1);
    }
}
