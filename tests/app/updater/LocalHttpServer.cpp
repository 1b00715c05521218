/*
 * Answers HTTP requests from one background thread, one connection at a time: the accept loop
 * hands each connection to a handler that reads the request head, looks up the path and writes
 * header and body. Tests store responses and read the request list from their own thread while the
 * server runs, so one lock guards both. Two events link the threads for a paused response, one
 * telling the test that the pause is reached, the other letting the body go on.
 */
#include "LocalHttpServer.h"

#include <cerrno>
#include <sys/socket.h>

namespace vantor::test
{
LocalHttpServer::LocalHttpServer() : juce::Thread ("Local HTTP server")
{
    // Port 0 lets the system choose a free port. The thread starts after the listener is bound,
    // since run() uses it at once.
    if (listener.createListener (0, "127.0.0.1"))
        port = listener.getBoundPort();
    startThread();
}

LocalHttpServer::~LocalHttpServer()
{
    // The exit flag comes first, then the wake-up for a handler that is paused. The listener is
    // closed after the thread has ended, because run() still waits on it.
    signalThreadShouldExit();
    released.signal();
    waitForThreadToExit (10000);
    listener.close();
}

juce::String LocalHttpServer::getAddress() const
{
    return "127.0.0.1:" + juce::String (port);
}

juce::String LocalHttpServer::urlFor (const juce::String& pathAndQuery) const
{
    return "http://" + getAddress() + pathAndQuery;
}

void LocalHttpServer::serve (const juce::String& path, Response response)
{
    const juce::ScopedLock sl (lock);
    responses[path] = std::move (response);
}

void LocalHttpServer::serveText (const juce::String& path, const juce::String& text)
{
    Response response;
    response.body.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
    serve (path, std::move (response));
}

void LocalHttpServer::release()
{
    released.signal();
}

bool LocalHttpServer::waitUntilPaused (int timeoutMs)
{
    return paused.wait (timeoutMs);
}

juce::StringArray LocalHttpServer::getRequests() const
{
    const juce::ScopedLock sl (lock);
    return requests;
}

int LocalHttpServer::findClosedPort()
{
    juce::StreamingSocket socket;
    socket.createListener (0, "127.0.0.1");
    const int closedPort = socket.getBoundPort();
    socket.close();
    return closedPort;
}

void LocalHttpServer::run()
{
    while (! threadShouldExit())
    {
        // The 20 ms limit is how often the exit flag is looked at while no client connects.
        if (listener.waitUntilReady (true, 20) != 1)
            continue;
        // The client socket is closed when its pointer goes, right after handle(). That close
        // marks the end of a body sent without a length.
        if (std::unique_ptr<juce::StreamingSocket> client { listener.waitForNextConnection() })
            handle (*client);
    }
}

void LocalHttpServer::handle (juce::StreamingSocket& client)
{
    // The request head, read for at most two seconds.
    juce::MemoryBlock head;
    const auto deadline = juce::Time::getMillisecondCounter() + 2000;
    while (! head.toString().contains ("\r\n\r\n") && juce::Time::getMillisecondCounter() < deadline)
    {
        if (client.waitUntilReady (true, 50) != 1)
            continue;
        char buffer[1024];
        const int numRead = client.read (buffer, (int) sizeof (buffer), false);
        if (numRead <= 0)
            return;
        head.append (buffer, (size_t) numRead);
    }

    // "GET /a?b=1 HTTP/1.1" gives the target "/a?b=1", and from it the path "/a".
    const auto target = head.toString().upToFirstOccurrenceOf ("\r\n", false, false)
                            .fromFirstOccurrenceOf (" ", false, false)
                            .upToLastOccurrenceOf (" ", false, false);
    const auto path = target.upToFirstOccurrenceOf ("?", false, false);

    Response response;
    bool found = false;
    {
        const juce::ScopedLock sl (lock);
        requests.add (target);
        if (auto it = responses.find (path); it != responses.end())
        {
            // Copied, so that the lock is free during a long or paused transfer.
            response = it->second;
            found = true;
        }
    }

    const auto size = (juce::int64) response.body.getSize();
    juce::String header = found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n";
    if (response.framing == Framing::withLength)
        header << "Content-Length: " << size << "\r\n";
    else if (response.framing == Framing::cutShort)
        header << "Content-Length: " << 2 * size << "\r\n";
    header << "Content-Type: application/octet-stream\r\nConnection: close\r\n\r\n";

    if (! sendAll (client, header.toRawUTF8(), header.getNumBytesAsUTF8()))
        return;

    const auto* body = static_cast<const char*> (response.body.getData());
    size_t sent = 0;
    if (response.pauseAfterBytes >= 0)
    {
        // A pause position beyond the body is clamped to its size, so the pause then comes after
        // the last byte.
        sent = juce::jmin ((size_t) response.pauseAfterBytes, response.body.getSize());
        if (! sendAll (client, body, sent))
            return;
        paused.signal();
        while (! released.wait (20))
            if (threadShouldExit())
                return;
    }
    sendAll (client, body + sent, response.body.getSize() - sent);
}

bool LocalHttpServer::sendAll (juce::StreamingSocket& client, const void* data, size_t numBytes)
{
    // send() with MSG_NOSIGNAL: a client that hung up must not end the test program.
    const auto* bytes = static_cast<const char*> (data);
    while (numBytes > 0)
    {
        const auto numSent = ::send (client.getRawSocketHandle(), bytes, numBytes, MSG_NOSIGNAL);
        if (numSent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && ! threadShouldExit())
        {
            client.waitUntilReady (false, 50);   // the framework's sockets do not block
            continue;
        }
        if (numSent <= 0)
            return false;
        // send() may take fewer bytes than offered, so the rest is sent in the next round.
        bytes += numSent;
        numBytes -= (size_t) numSent;
    }
    return true;
}
}
