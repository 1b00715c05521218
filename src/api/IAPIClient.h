#pragma once

#include <juce_core/juce_core.h>

#include <memory>

class ApiLoginGuard;

/** A request handler: one per API version and connection, so whatever it keeps (login, cached
    data) belongs to that connection. Called only on the connection's thread. */
class IAPIClient
{
public:
    virtual ~IAPIClient() = default;

    /** Serves one request: fills the reply pairs (and blocks for the data requests) and
        returns the result code (ApiWire::ResultCode). */
    virtual int handleRequest (int code, const juce::StringPairArray& request, juce::StringPairArray& reply,
                               juce::MemoryBlock& blocks) = 0;
    /** The client has gone: cached data can go. */
    virtual void connectionLost() = 0;
    /** The server's password, given once before the first request; empty means none. */
    virtual void setPassword (const juce::String& password) = 0;

    /** The server's pacing of logins, shared by its connections, and this connection's peer
        address; given once before the first request. */
    virtual void setLoginGuard (std::shared_ptr<ApiLoginGuard> guard, const juce::String& peerAddress) = 0;

    /** True once the connection should be closed after its current reply (its address has
        used up its wrong logins). */
    virtual bool wantsConnectionClosed() const = 0;
    /** True while the server has a password and this connection has not logged in. */
    virtual bool awaitsLogin() const = 0;
};
