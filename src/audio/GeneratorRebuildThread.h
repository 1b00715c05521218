#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

/** The worker thread on which a generator kind rebuilds its samples for a new device rate,
    so that the driver thread that notices the change neither allocates nor computes: it
    asks here and plays silence until the new samples are swapped in.

    The thread starts with the object and sleeps until asked. A request for the rate already
    asked for and not yet handled does nothing; one for another rate replaces it, and the
    worker builds for the latest rate it sees. The owner calls stop() first thing in its
    destructor, so that no job runs on a half-destroyed object. */
class GeneratorRebuildThread : private juce::Thread
{
public:
    /** Runs on the worker with the requested rate (Hz). */
    using Job = std::function<void (int sampleRate)>;

    explicit GeneratorRebuildThread (Job jobToRun);
    ~GeneratorRebuildThread() override;

    /** Audio thread: asks for a build at sampleRate. Allocates nothing; wakes the worker
        only when the request is new. */
    void request (int sampleRate) noexcept;

    /** Waits for a job in progress, then ends the thread; later requests are ignored. */
    void stop();

private:
    void run() override;

    const Job job;
    std::atomic<int> pendingRate { 0 };

    JUCE_DECLARE_NON_COPYABLE (GeneratorRebuildThread)
};
