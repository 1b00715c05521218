#include "audio/GeneratorRebuildThread.h"

GeneratorRebuildThread::GeneratorRebuildThread (Job jobToRun)
    : juce::Thread ("generator build"), job (std::move (jobToRun))
{
    startThread();
}

GeneratorRebuildThread::~GeneratorRebuildThread()
{
    stop();
}

// Audio thread.
void GeneratorRebuildThread::request (int sampleRate) noexcept
{
    if (sampleRate <= 0 || pendingRate.exchange (sampleRate) == sampleRate)
        return;
    notify();
}

void GeneratorRebuildThread::stop()
{
    // Thread::stopThread would kill a build that outlives its timeout: ask, wake, then wait.
    signalThreadShouldExit();
    notify();
    waitForThreadToExit (-1);
}

void GeneratorRebuildThread::run()
{
    while (! threadShouldExit())
    {
        wait (-1);
        auto rate = pendingRate.load();
        if (rate <= 0 || threadShouldExit())
            continue;

        job (rate);
        // A request for another rate that came in meanwhile stays pending for the next turn.
        pendingRate.compare_exchange_strong (rate, 0);
    }
}
