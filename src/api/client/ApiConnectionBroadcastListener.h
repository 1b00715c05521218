#pragma once

#include "api/client/ApiConnection.h"

#include <set>

/** Takes the answers to one discovery broadcast on the client's answer port (25333, moved by
    the test offset) and reports each server once to the listener chosen at the broadcast.

    An answer counts only when it comes within 5 s of the broadcast, arrives whole within 2 s,
    echoes the magic that was sent and names a port in 1..65535; this program's own server
    (an address of this machine with the port our server listens on) is left out. The server's
    name is asked over a connection of the listener's own, never over the owner's. The thread
    ends when the 5 s are over or when asked to stop. */
class ApiConnection::BroadcastListener : private juce::Thread
{
public:
    static constexpr juce::uint32 answerWindowMs = 5000;
    static constexpr int answerReadTimeoutMs = 2000;

    /** For a connection of that factory kind and API version, which sent the magic. */
    BroadcastListener (int kind, int apiVersion, juce::uint32 magic, IApiConnection::Listener& listener, std::function<juce::uint32()> clock);
    /** Stops the thread and waits for it. */
    ~BroadcastListener() override;

    /** Opens the answer port and starts the thread; false when the port cannot be opened. */
    bool start();
    /** Closes the answer port and waits for the thread to end. */
    void stop();

private:
    void run() override;
    void takeAnswer (juce::StreamingSocket& answer);
    juce::String askServerName (const juce::String& address, int port);

    const int kind;
    const int apiVersion;
    IApiConnection::Listener& listener;
    const juce::uint32 magic;
    const std::function<juce::uint32()> clock;
    const juce::uint32 broadcastTime;
    juce::StreamingSocket listeningSocket;
    std::set<juce::String> reported;
};
