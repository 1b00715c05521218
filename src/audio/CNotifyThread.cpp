#include "audio/CNotifyThread.h"

#include "audio/CVantorIOIPC.h"

CNotifyThread::CNotifyThread (CVantorIOIPC& l)
    : juce::Thread ("I/O notify"), link (l)
{
}

CNotifyThread::~CNotifyThread()
{
    signalThreadShouldExit();
    waitForThreadToExit (-1);
}

void CNotifyThread::enqueue (const juce::String& text)
{
    const juce::ScopedLock guard (queueLock);
    queue.add (text);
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

        wait (turnMs);
    }
}
