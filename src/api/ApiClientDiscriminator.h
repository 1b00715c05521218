#pragma once

#include "api/IAPIClient.h"
#include "api/IApiClientDiscriminator.h"

#include <memory>

class CAPIClientVantor;
class CAPIClientVantor7;
class IWindowController;

/** A new version-1 handler for version 1, a version-2 handler for version 2, null otherwise.
    The window controller is kept by the handler, not owned, and may be null. */
std::unique_ptr<IAPIClient> createApiClient (int version, IWindowController* windowController);

/** One client of the API server: reads the client's request frames on the connection's thread,
    hands each request to the handler of its API version word (each connection has its own two
    handlers, so login and cached data belong to it) and sends exactly one reply message for
    every non-empty request message.

    A message the header cannot be taken from (4 bytes or fewer, marker not 1, shorter than 24
    bytes, version neither 1 nor 2) is answered with an empty message; a payload without any
    key/value pair with 103 before any handler runs. After a handler asks for it (its address
    has used up its wrong logins) the connection closes once its reply has gone. On a server
    with a password, a connection that has not logged in by its admission limit is closed. */
class ApiClientDiscriminator : public IApiClientDiscriminator
{
public:
    ApiClientDiscriminator (std::unique_ptr<juce::StreamingSocket> connectedSocket, Limits limits = {});
    /** Closes the connection, waits for its thread, then deletes the handlers. */
    ~ApiClientDiscriminator() override;

    /** Builds both handlers (replacing earlier ones); false, with none kept, when either fails. */
    bool createHandlers (IWindowController* windowController);
    void setPassword (const juce::String& password) override;
    /** The server's login pacing for both handlers, with this connection's peer address. */
    void setLoginGuard (std::shared_ptr<ApiLoginGuard> guard);

    /** Header and request pairs of one request message; the result is 0, 100, 101 or 103.
        The header words stay 0 where the message was refused before them (the version is kept
        for 101). The payload is cut to the bytes present. */
    static int parseRequest (const juce::MemoryBlock& message, ApiWire::RequestHeader& header,
                             juce::StringPairArray& request);
    /** The reply message (without blocks): empty when the header was not taken over (marker
        not 1), else the six header words and the pairs' text with its NUL. */
    static bool buildReply (juce::MemoryBlock& out, const ApiWire::RequestHeader& header, int result,
                            const juce::StringPairArray& reply);

    /** The whole reply message for one request message, as messageReceived sends it. */
    juce::MemoryBlock answer (const juce::MemoryBlock& message);

protected:
    void connectionLost() override;
    void messageReceived (const juce::MemoryBlock& message) override;
    bool isAdmitted() const override;

private:
    std::unique_ptr<IAPIClient> version1;
    std::unique_ptr<IAPIClient> version2;
};
