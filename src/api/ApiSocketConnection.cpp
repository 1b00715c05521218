#include "ApiSocketConnection.h"

#include "api/ApiFrameReader.h"

#include <poll.h>
#include <sys/socket.h>

ApiSocketConnection::ApiSocketConnection (std::unique_ptr<juce::StreamingSocket> connectedSocket, juce::uint32 frameMagic,
                                          Limits connectionLimits, const juce::String& threadName)
    : juce::Thread (threadName),
      socket (std::move (connectedSocket)),
      handle (socket != nullptr ? socket->getRawSocketHandle() : -1),
      magic (frameMagic),
      limits (connectionLimits),
      peerAddress (socket != nullptr ? socket->getHostName() : juce::String())
{
}

ApiSocketConnection::~ApiSocketConnection()
{
    // Derived classes have stopped the thread already; this is for a connection never started.
    closeAndWait();
}

void ApiSocketConnection::startServing()
{
    startThread();
}

bool ApiSocketConnection::isServing() const
{
    return isThreadRunning();
}

void ApiSocketConnection::disconnect()
{
    // Shutting the socket down wakes a waiting poll or send at once; the descriptor itself is
    // closed only after the thread has ended, so it cannot be reused under the thread's feet.
    interrupted = true;
    signalThreadShouldExit();
    notify();  // ends a handler's pause (a wrong login's) early
    if (handle >= 0)
        ::shutdown (handle, SHUT_RDWR);
}

void ApiSocketConnection::closeAndWait()
{
    disconnect();
    waitForThreadToExit (-1);
    if (socket != nullptr)
        socket->close();
}

bool ApiSocketConnection::waitForSocket (bool forReading, int timeoutMs)
{
    pollfd entry { handle, (short) (forReading ? POLLIN : POLLOUT), 0 };
    return ::poll (&entry, 1, timeoutMs) > 0;
}

bool ApiSocketConnection::sendMessage (const juce::MemoryBlock& message)
{
    juce::MemoryBlock frame;
    ApiWire::appendWord (frame, magic);
    ApiWire::appendWord (frame, (juce::uint32) message.getSize());
    frame.append (message.getData(), message.getSize());

    const auto* bytes = static_cast<const char*> (frame.getData());
    size_t sent = 0;
    auto lastProgress = juce::Time::getMillisecondCounter();
    while (sent < frame.getSize())
    {
        if (interrupted || juce::Time::getMillisecondCounter() - lastProgress > (juce::uint32) limits.unreadReplyMs)
            break;
        if (! waitForSocket (false, 100))
            continue;

        // MSG_NOSIGNAL: a peer that has gone must not raise SIGPIPE in the whole program.
        const auto count = ::send (handle, bytes + sent, frame.getSize() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            continue;
        if (count <= 0)
            break;
        sent += (size_t) count;
        lastProgress = juce::Time::getMillisecondCounter();
    }

    if (sent == frame.getSize())
        return true;
    closeRequested = true;
    return false;
}

void ApiSocketConnection::run()
{
    connectionMade();

    ApiFrameReader reader (magic, limits.maxMessageSize);
    juce::HeapBlock<juce::uint8> buffer (16384);
    const auto connected = juce::Time::getMillisecondCounter();
    auto lastByte = connected;
    bool anyMessage = false;

    while (! threadShouldExit() && ! interrupted && ! closeRequested && handle >= 0)
    {
        // Checked whatever arrives: a trickle of bytes that never makes a frame counts as silence.
        if (! (anyMessage && isAdmitted()) && juce::Time::getMillisecondCounter() - connected > (juce::uint32) limits.admissionMs)
            break;

        if (! waitForSocket (true, 100))
        {
            if (reader.isMidFrame() && juce::Time::getMillisecondCounter() - lastByte > (juce::uint32) limits.silentMidFrameMs)
                break;
            continue;
        }

        const auto received = ::recv (handle, buffer.get(), 16384, MSG_DONTWAIT);
        if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            continue;
        if (received <= 0)
            break;  // the peer closed, or the socket was shut down
        lastByte = juce::Time::getMillisecondCounter();

        const auto* data = buffer.get();
        auto remaining = (size_t) received;
        while (remaining > 0 && ! reader.hasFailed() && ! closeRequested)
        {
            const auto used = reader.consume (data, remaining);
            data += used;
            remaining -= used;
            if (reader.hasMessage())
            {
                anyMessage = true;
                messageReceived (reader.takeMessage());
            }
        }
        if (reader.hasFailed())
            break;
    }

    if (handle >= 0)
        ::shutdown (handle, SHUT_RDWR);
    connectionLost();
}
