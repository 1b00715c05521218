#include "ApiConnectionWorker.h"

ApiConnectionWorker::ApiConnectionWorker (IApiConnection& connectionToUse)
    : juce::Thread ("API client"), connection (connectionToUse)
{
    startThread();
}

ApiConnectionWorker::~ApiConnectionWorker()
{
    signalThreadShouldExit();
    wake.signal();
    // A request under way ends within its reply time; never kill the thread in the middle.
    stopThread (-1);
}

void ApiConnectionWorker::post (Job job)
{
    {
        const juce::ScopedLock hold (lock);
        jobs.push_back (std::move (job));
    }
    wake.signal();
}

void ApiConnectionWorker::keepFresh (std::weak_ptr<Refreshed> item)
{
    {
        const juce::ScopedLock hold (lock);
        refreshed.push_back ({ std::move (item), juce::Time::getMillisecondCounter() });
    }
    wake.signal();
}

void ApiConnectionWorker::run()
{
    while (! threadShouldExit())
    {
        Job job;
        {
            const juce::ScopedLock hold (lock);
            if (! jobs.empty())
            {
                job = std::move (jobs.front());
                jobs.pop_front();
            }
        }
        if (job)
        {
            job (connection);
            continue;
        }

        // The items due now; then sleep until the next one is (or a job comes).
        std::vector<std::shared_ptr<Refreshed>> items;
        auto now = juce::Time::getMillisecondCounter();
        auto wait = (juce::uint32) refreshIntervalMs;
        {
            const juce::ScopedLock hold (lock);
            refreshed.erase (std::remove_if (refreshed.begin(), refreshed.end(), [] (auto& entry) { return entry.item.expired(); }),
                             refreshed.end());
            for (auto& entry : refreshed)
                if (auto alive = entry.item.lock())
                {
                    if ((juce::int32) (now - entry.due) >= 0)
                    {
                        entry.due = now + (juce::uint32) juce::jmax (1, alive->getRefreshIntervalMs());
                        items.push_back (std::move (alive));
                    }
                    wait = juce::jmin (wait, entry.due - now);
                }
        }
        for (auto& item : items)
            if (! threadShouldExit())
                item->refresh (connection);
        if (items.empty())
            wake.wait (juce::jlimit (1, refreshIntervalMs, (int) wait));
    }
}
