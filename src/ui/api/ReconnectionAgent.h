#pragma once

#include "ui/api/IConnectionController.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>

/** Finds a lost server again: broadcasts every 2 s and, when the lost host answers, connects,
    checks the API version, logs in with the password given before and selects the window
    chosen before, then hands the connection to the listener on the message thread. An attempt
    that fails leaves it broadcasting; each attempt uses a fresh connection, so that one that
    timed out cannot spoil the next. Made and driven on the message thread; the attempt runs on
    the discovery thread. */
class ReconnectionAgent : private IApiConnection::Listener,
                          private juce::MultiTimer,
                          private juce::AsyncUpdater
{
public:
    using ConnectionFactory = std::function<std::unique_ptr<IApiConnection>()>;

    /** The listener is not owned; the factory makes unconnected connections of the server's kind. */
    ReconnectionAgent (IConnectionController::Listener& listener, ConnectionFactory makeConnection);
    ~ReconnectionAgent() override;

    /** Starts (again), looking for that host text; an unfinished attempt is dropped. */
    void start (const juce::String& host, const juce::String& password, const juce::String& windowName);

    static constexpr int broadcastTimerId = 123, broadcastIntervalMs = 2000;

private:
    void serverFound (const juce::String& address, const juce::String& serverName, int port) override;
    void timerCallback (int timerId) override;
    void handleAsyncUpdate() override;
    std::unique_ptr<IApiConnection> attempt (const juce::String& address, int port);
    void stopDiscovering();

    IConnectionController::Listener& listener;
    const ConnectionFactory makeConnection;
    std::unique_ptr<IApiConnection> discovery;   // broadcasts and hears the answers
    std::unique_ptr<IApiConnection> found;       // set on the discovery thread before ready
    juce::String host, password, windowName;
    std::atomic<bool> attempting { false }, ready { false };

    JUCE_DECLARE_NON_COPYABLE (ReconnectionAgent)
};
