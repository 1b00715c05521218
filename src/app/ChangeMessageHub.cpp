#include "app/ChangeMessageHub.h"

#include "app/SingletonHolder.h"

#include <algorithm>

namespace
{
SingletonHolder<ChangeMessageHub> hubHolder;
}

ChangeMessageHub* ChangeMessageHub::getInstance()          { return hubHolder.getOrCreate(); }
void ChangeMessageHub::setInstance (ChangeMessageHub* hub) { hubHolder.reset (hub); }

ChangeMessageHub::ChangeMessageHub() = default;
ChangeMessageHub::~ChangeMessageHub() = default;

void ChangeMessageHub::addListener (IChangeMessageListener* listener)
{
    if (listener == nullptr)
        return;
    const juce::ScopedLock sl (lock);
    listeners.push_back (listener);
}

void ChangeMessageHub::removeListener (IChangeMessageListener* listener)
{
    const juce::ScopedLock sl (lock);
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

void ChangeMessageHub::sendChangeMessage (const CChangeMsg& message)
{
    if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        juce::Logger::writeToLog (wrongThreadLine);

        // Delivered by whatever hub exists when the message thread takes the copy.
        juce::MessageManager::callAsync ([copy = message]
        {
            if (auto* hub = hubHolder.getIfExists())
                hub->deliver (copy);
        });
        return;
    }

    deliver (message);
}

void ChangeMessageHub::deliver (const CChangeMsg& message)
{
    // Handlers run without the hub's lock: they take locks of their own (the data manager's,
    // a panel's), which senders may hold while they send; holding ours around them would
    // order those locks both ways.
    std::vector<IChangeMessageListener*> snapshot;
    {
        const juce::ScopedLock sl (lock);
        snapshot = listeners;
    }

    for (auto* listener : snapshot)
    {
        // Skip a listener that an earlier handler removed (it may be gone already).
        if (isRegistered (listener))
            listener->changeMessageReceived (message);
    }
}

bool ChangeMessageHub::isRegistered (IChangeMessageListener* listener) const
{
    const juce::ScopedLock sl (lock);
    return std::find (listeners.begin(), listeners.end(), listener) != listeners.end();
}

//==============================================================================
CChangeMessageInvoker* CChangeMessageInvoker::create (IChangeMessageListener* listener, const CChangeMsg* message)
{
    if (listener == nullptr || message == nullptr)
        return nullptr;
    return new CChangeMessageInvoker (*listener, *message);
}

bool CChangeMessageInvoker::repostOffMessageThread (IChangeMessageListener& listener, const CChangeMsg& message)
{
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
        return false;
    (new CChangeMessageInvoker (listener, message))->post();
    return true;
}

CChangeMessageInvoker::CChangeMessageInvoker (IChangeMessageListener& listener, const CChangeMsg& messageToCopy)
    : target (&listener), message (messageToCopy)
{
}

void CChangeMessageInvoker::messageCallback()
{
    if (auto* listener = target.get())
        listener->changeMessageReceived (message);
}
