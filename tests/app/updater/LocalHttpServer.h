#pragma once

// A small HTTP/1.1 server on 127.0.0.1 for the updater tests: serves fixed responses by
// path, with or without an announced length, cut short, or paused part-way until released.

#include <juce_core/juce_core.h>

#include <map>

namespace vantor::test
{
class LocalHttpServer : private juce::Thread
{
public:
    enum class Framing
    {
        withLength,      // "Content-Length" and every byte
        withoutLength,   // no length; the end of the body is the end of the connection
        cutShort         // twice the body's length announced, the body sent, then closed
    };

    struct Response
    {
        juce::MemoryBlock body;
        Framing framing = Framing::withLength;
        /** Sends this many body bytes, then waits for release(); -1 sends all at once. */
        int pauseAfterBytes = -1;
    };

    /** Listens on a free port of 127.0.0.1 at once. */
    LocalHttpServer();
    ~LocalHttpServer() override;

    int getPort() const { return port; }
    /** "127.0.0.1:<port>" */
    juce::String getAddress() const;
    /** "http://127.0.0.1:<port>" followed by the path. */
    juce::String urlFor (const juce::String& pathAndQuery) const;

    /** The response for a path (the query is ignored when matching); others get 404. */
    void serve (const juce::String& path, Response response);
    void serveText (const juce::String& path, const juce::String& text);

    /** Lets the paused response (or the next one to pause) go on. */
    void release();
    /** True once a response has reached its pause since the last call. */
    bool waitUntilPaused (int timeoutMs);

    /** The request targets received so far, in order. */
    juce::StringArray getRequests() const;

    /** A port on 127.0.0.1 where nobody listens. */
    static int findClosedPort();

private:
    void run() override;
    void handle (juce::StreamingSocket& client);
    bool sendAll (juce::StreamingSocket& client, const void* data, size_t numBytes);

    juce::StreamingSocket listener;
    int port = 0;
    mutable juce::CriticalSection lock;
    std::map<juce::String, Response> responses;
    juce::StringArray requests;
    juce::WaitableEvent released;
    juce::WaitableEvent paused;
};
}
