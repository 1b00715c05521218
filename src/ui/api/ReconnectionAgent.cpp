#include "ReconnectionAgent.h"

ReconnectionAgent::ReconnectionAgent (IConnectionController::Listener& listenerToTell, ConnectionFactory factory)
    : listener (listenerToTell), makeConnection (std::move (factory))
{
}

ReconnectionAgent::~ReconnectionAgent()
{
    stopDiscovering();
    cancelPendingUpdate();
}

void ReconnectionAgent::stopDiscovering()
{
    stopTimer (broadcastTimerId);
    if (discovery == nullptr)
        return;
    discovery->removeListener (this);
    discovery->stopDiscovery();   // waits for an attempt under way
    discovery.reset();
}

void ReconnectionAgent::start (const juce::String& hostToFind, const juce::String& passwordToUse, const juce::String& window)
{
    stopDiscovering();
    cancelPendingUpdate();
    found.reset();
    ready = false;
    attempting = false;

    host = hostToFind;
    password = passwordToUse;
    windowName = window;
    discovery = makeConnection();
    if (discovery == nullptr)
        return;
    discovery->addListener (this);
    discovery->broadcastDiscovery();
    startTimer (broadcastTimerId, broadcastIntervalMs);
}

void ReconnectionAgent::timerCallback (int timerId)
{
    // While the lost host is being tried the discovery thread is busy with it: stopping the
    // discovery now would wait for the attempt on the message thread.
    if (timerId != broadcastTimerId || discovery == nullptr || attempting || ready)
        return;
    discovery->stopDiscovery();
    discovery->broadcastDiscovery();
}

// On the discovery thread.
void ReconnectionAgent::serverFound (const juce::String& address, const juce::String&, int port)
{
    if (address != host || ready)
        return;
    attempting = true;
    if (auto connection = attempt (address, port))
    {
        found = std::move (connection);
        ready = true;
        triggerAsyncUpdate();
    }
    attempting = false;
}

// On the discovery thread. No listener is registered on the new connection: a reply that does
// not come closes it instead of marking it lost.
std::unique_ptr<IApiConnection> ReconnectionAgent::attempt (const juce::String& address, int port)
{
    auto connection = makeConnection();
    if (connection == nullptr || ! connection->connect (address, port) || ! connection->supportsApiVersion()
        || (connection->isPasswordRequired() && ! connection->login (password)))
        return nullptr;
    if (windowName.isNotEmpty())
        connection->setWindow (windowName);
    return connection;
}

void ReconnectionAgent::handleAsyncUpdate()
{
    if (! ready || found == nullptr)
        return;
    stopDiscovering();
    ready = false;
    listener.connectionEstablished (std::move (found));
}
