#pragma once

#include <juce_core/juce_core.h>

/** The remote-control API server as the application and its options page drive it. Every
    operation is called on the message thread. */
class IAPIMgr
{
public:
    virtual ~IAPIMgr() = default;

    /** Stops serving without touching the stored on/off choice, for the program's quit. */
    virtual void shutdown() = 0;
    /** Reads the "API" settings and starts serving when they say it is on. */
    virtual void loadSettingsAndStart() = 0;
    /** Turns the server on (and stores that); true when it listens on its port. */
    virtual bool start() = 0;
    /** Turns the server off (and stores that), dropping every client. */
    virtual void stop() = 0;
    /** The user's on/off choice. */
    virtual bool isEnabled() = 0;
    /** Whether the server listens on its port. */
    virtual bool isRunning() = 0;
    virtual int getPort() = 0;
    /** A port outside 0 .. 65535 is refused (false); the port in force changes nothing; a new
        port restarts a running server and answers whether it could listen there. Not stored
        until the next start, stop or password change. */
    virtual bool setPort (int port) = 0;
    /** Stores the password (trimmed); connections made from now on use it. An empty password
        keeps the server to this machine's own clients. */
    virtual void setPassword (const juce::String& password) = 0;
    virtual juce::String getPassword() = 0;
    /** The number of clients connected now. */
    virtual int getNumConnections() = 0;
};
