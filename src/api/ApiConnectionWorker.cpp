#include "ApiConnectionWorker.h"

ApiConnectionWorker::ApiConnectionWorker (IApiConnection& connectionToUse)
    : juce::Thread ("API client worker"), connection (connectionToUse)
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
        refreshed.push_back (std::move (item));
    }
    wake.signal();
}

void ApiConnectionWorker::run()
{
    auto nextRefresh = juce::Time::getMillisecondCounter();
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

        if (juce::Time::getMillisecondCounter() >= nextRefresh)
        {
            std::vector<std::shared_ptr<Refreshed>> items;
            {
                const juce::ScopedLock hold (lock);
                refreshed.erase (std::remove_if (refreshed.begin(), refreshed.end(), [] (auto& item) { return item.expired(); }),
                                 refreshed.end());
                for (auto& item : refreshed)
                    if (auto alive = item.lock())
                        items.push_back (std::move (alive));
            }
            for (auto& item : items)
                if (! threadShouldExit())
                    item->refresh (connection);
            nextRefresh = juce::Time::getMillisecondCounter() + (juce::uint32) refreshIntervalMs;
        }
        const auto left = (int) (nextRefresh - juce::Time::getMillisecondCounter());
        wake.wait (juce::jlimit (1, refreshIntervalMs, left));
    }
}
