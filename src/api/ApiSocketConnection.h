#pragma once

#include "api/wire/ApiWire.h"

#include <atomic>
#include <memory>

/** One framed connection over a connected TCP socket, served by a thread of its own: the
    receiving side of the API's frames, in place of the framework's interprocess connection
    (which reserves whatever length a peer announces and stops listening after a wrong magic).

    The thread reads frames with an ApiFrameReader and hands each non-empty message to
    messageReceived; replies go out with sendMessage from that same thread. The connection
    closes, and connectionLost is called on its thread, when the peer closes, on a wrong magic
    or a message longer than the limit, when a peer stays silent in the middle of a frame for
    longer than its limit, when it has not been admitted (a first complete message, and
    whatever isAdmitted asks) within its limit of connecting, when a reply is not taken for
    longer than its limit, or when asked to (disconnect).

    A derived class must call closeAndWait() first thing in its destructor, so that the thread
    no longer calls into it. */
class ApiSocketConnection : private juce::Thread
{
public:
    /** Time limits (milliseconds) and the longest message; the defaults serve the network,
        tests make them short. */
    struct Limits
    {
        int silentMidFrameMs = 30000;
        int unreadReplyMs = 10000;
        size_t maxMessageSize = ApiWire::maxMessageSize;
        /** From connecting to being admitted: a peer that connects and never completes a
            frame must not hold one of the server's slots for ever. */
        int admissionMs = 30000;
    };

    ApiSocketConnection (std::unique_ptr<juce::StreamingSocket> connectedSocket, juce::uint32 frameMagic,
                         Limits limits, const juce::String& threadName);
    ~ApiSocketConnection() override;

    /** Starts the connection's thread. */
    void startServing();

    /** True until the thread has ended (the connection is then closed for good). */
    bool isServing() const;

    /** Closes the socket so that the thread ends soon; does not wait. Any thread. */
    void disconnect();

    /** disconnect, then waits for the thread to end. Never from the connection's own thread. */
    void closeAndWait();

    /** The peer's IPv4 address as text. */
    juce::String getPeerAddress() const { return peerAddress; }

protected:
    virtual void connectionMade() {}
    virtual void connectionLost() {}
    /** A complete non-empty message, on the connection's thread. */
    virtual void messageReceived (const juce::MemoryBlock& message) = 0;
    /** Whether the peer, once it has sent a complete message, may keep the connection beyond
        the admission limit (a server with a password asks for a login). Connection thread. */
    virtual bool isAdmitted() const { return true; }

    /** Sends one frame holding the message; false (and the connection closes) when the peer
        does not take it within the limit or has gone. Connection thread only. */
    bool sendMessage (const juce::MemoryBlock& message);

    /** Ends the connection after the message being handled. Connection thread only. */
    void closeAfterThisMessage() { closeRequested = true; }

private:
    void run() override;
    bool waitForSocket (bool forReading, int timeoutMs);

    std::unique_ptr<juce::StreamingSocket> socket;
    const int handle;
    const juce::uint32 magic;
    const Limits limits;
    const juce::String peerAddress;
    std::atomic<bool> interrupted { false };
    bool closeRequested = false;
};
