/*
 * Hands a job to JUCE's message thread and blocks the caller on an event until the job finishes or
 * the time runs out.
 */
#include "ApiMessageThread.h"

#include <juce_events/juce_events.h>

#include <memory>

bool runOnMessageThread (std::function<void()> job, int timeoutMs)
{
    auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    if (messages == nullptr)
        return false;
    if (messages->isThisTheMessageThread())
    {
        job();
        return true;
    }

    // Shared with the queued job, so one that finishes after the timeout still has an event to
    // signal.
    auto done = std::make_shared<juce::WaitableEvent>();
    if (! juce::MessageManager::callAsync ([job = std::move (job), done]
                                           {
                                               job();
                                               done->signal();
                                           }))
        return false;
    return done->wait ((double) timeoutMs);
}
