#pragma once

#include "api/client/IApiConnection.h"

#include <juce_core/juce_core.h>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

/** Talks to a client window's server on a thread of its own, so that the window never waits
    on the network: jobs (start, stop, settings) run in order on it, and between jobs it
    refreshes, every 250 ms, whatever asked to be kept fresh. A dead server therefore stalls
    this thread (3 s per request) and nothing else.

    One per connection; neither owns the other, and the connection must outlive the worker.
    Callable from any thread. */
class ApiConnectionWorker : private juce::Thread
{
public:
    using Job = std::function<void (IApiConnection&)>;

    /** Something kept fresh: refresh runs on the worker's thread with the connection, every
        refreshIntervalMs or as often as the item asks. */
    class Refreshed
    {
    public:
        virtual ~Refreshed() = default;
        virtual void refresh (IApiConnection& connection) = 0;
        virtual int getRefreshIntervalMs() const { return refreshIntervalMs; }
    };

    explicit ApiConnectionWorker (IApiConnection& connection);
    /** Waits for the job or refresh under way (at most one reply time). */
    ~ApiConnectionWorker() override;

    /** Runs the job after those posted before it. */
    void post (Job job);
    /** Keeps it fresh while it lives (held weakly: dropping it is enough to stop). */
    void keepFresh (std::weak_ptr<Refreshed> item);

    static constexpr int refreshIntervalMs = 250;

private:
    void run() override;

    IApiConnection& connection;
    juce::CriticalSection lock;
    std::deque<Job> jobs;
    struct Entry
    {
        std::weak_ptr<Refreshed> item;
        juce::uint32 due = 0;
    };
    std::vector<Entry> refreshed;
    juce::WaitableEvent wake;

    JUCE_DECLARE_NON_COPYABLE (ApiConnectionWorker)
};
