/*
 * Answers discovery datagrams from one background thread. start() ends any earlier thread, sets
 * the ports and magic, binds the socket and only then starts the new thread; run() takes one
 * datagram at a time, has shouldAnswer() judge the sender and answer() connect back. Apart from
 * the atomic network flag, the thread reads the fields without a lock, so they may change only
 * while it is not running.
 */
#include "CAPIPing.h"

#include "api/wire/ApiNetwork.h"
#include "api/wire/ApiWire.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace
{
constexpr int connectTimeoutMs = 2000;
constexpr int roundMs = 1000;
}

CAPIPing::CAPIPing() : juce::Thread ("APIPing")
{
}

CAPIPing::~CAPIPing()
{
    stop();
}

bool CAPIPing::start (int newUdpPort, int newApiPort, juce::uint32 newMagic)
{
    // Refused before stop(), so a responder already running goes on unchanged.
    if (newApiPort < 0)
        return false;

    stop();
    udpPort = newUdpPort;
    apiPort = newApiPort;
    magic = newMagic;

    socket = std::make_unique<juce::DatagramSocket> (false);
    socket->setEnablePortReuse (true);
    if (socket->bindToPort (udpPort))
        startThread (juce::Thread::Priority::normal);
    else
        socket.reset();
    return true;
}

void CAPIPing::stop()
{
    signalThreadShouldExit();
    // Ends the pause in run() at once, rather than after up to a second.
    notify();
    waitForThreadToExit (-1);
    // Only after the thread has ended, since run() uses the socket without a lock.
    socket.reset();
}

bool CAPIPing::shouldAnswer (const juce::String& sender, int replyPort) const
{
    if (replyPort != ApiWire::withPortOffset (ApiWire::discoveryAnswerPort))
        return false;
    return ApiNetwork::isLoopbackAddress (sender) || (networkAllowed && ApiNetwork::isOnAttachedSubnet (sender));
}

void CAPIPing::answer (const juce::String& sender, int replyPort, juce::uint32 askedMagic)
{
    juce::StreamingSocket connection;
    if (threadShouldExit() || ! connection.connect (sender, replyPort, connectTimeoutMs) || threadShouldExit())
        return;

    const auto bytes = ApiWire::makeDiscoveryAnswer (askedMagic, apiPort);
    ::send (connection.getRawSocketHandle(), bytes.getData(), bytes.getSize(), MSG_NOSIGNAL | MSG_DONTWAIT);
    connection.close();
}

void CAPIPing::run()
{
    while (! threadShouldExit())
    {
        // Waits in short steps so that stop() is never kept waiting.
        if (socket->waitUntilReady (true, 100) <= 0)
            continue;

        // One datagram: its first 8 bytes, missing bytes 0, the rest of a longer one dropped.
        juce::uint8 datagram[8] {};
        sockaddr_in from {};
        socklen_t fromLength = sizeof (from);
        // Readiness does not guarantee a datagram (one with a bad checksum can be dropped), so the
        // read must not block.
        if (::recvfrom (socket->getRawSocketHandle(), datagram, sizeof (datagram), MSG_DONTWAIT,
                        reinterpret_cast<sockaddr*> (&from), &fromLength) < 0)
            continue;

        char senderText[INET_ADDRSTRLEN] {};
        if (from.sin_family != AF_INET || ::inet_ntop (AF_INET, &from.sin_addr, senderText, sizeof (senderText)) == nullptr)
            continue;
        const juce::String sender (senderText);

        const auto askedMagic = ApiWire::readWord (datagram, 0);
        // Only the low 16 bits count: 0x000162F5 gives 25333.
        const auto replyPort = (int) (ApiWire::readWord (datagram, 1) & 0xFFFF);
        if ((magic == 0 || askedMagic == magic) && shouldAnswer (sender, replyPort))
            answer (sender, replyPort, askedMagic);

        // A datagram that was read but not answered costs this pause too.
        wait (roundMs);
    }
}
