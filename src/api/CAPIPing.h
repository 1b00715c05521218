#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

/** A discovery responder: answers the datagrams that clients send to find API servers.

    Bound to a UDP port on every interface, it reads two words (magic, reply port) of each
    datagram; when the magic matches (or the responder's magic is 0) it connects back by TCP
    to the sender at the reply port and writes the asked magic and the API server's port.

    Who gets an answer: only senders on the loopback, or, while the network is allowed (the
    server has a password), on a directly attached subnet; only at the client's answer port
    (25333, moved by the test offset); the connection gets 2 s. At most one datagram is
    handled a second; later ones wait in the socket's queue. */
class CAPIPing : private juce::Thread
{
public:
    CAPIPing();
    ~CAPIPing() override;

    /** (Re)starts answering on the UDP port with the magic, reporting the API port; false
        (nothing started) for a negative API port. The port is bound before this returns, so
        a datagram sent afterwards is queued for the responder; when the port cannot be
        bound (another program holds it) nothing answers and the result is still true: the
        API server runs without this responder. */
    bool start (int udpPort, int apiPort, juce::uint32 magic);
    /** Stops answering and waits for the thread to end. */
    void stop();

    /** Whether senders beyond the loopback are answered. Any thread. */
    void setNetworkAllowed (bool allowed) { networkAllowed = allowed; }

    bool isAnswering() const { return isThreadRunning(); }

private:
    void run() override;
    bool shouldAnswer (const juce::String& sender, int replyPort) const;
    void answer (const juce::String& sender, int replyPort, juce::uint32 askedMagic);

    std::unique_ptr<juce::DatagramSocket> socket;
    int apiPort = -1;
    int udpPort = -1;
    juce::uint32 magic = 0;
    std::atomic<bool> networkAllowed { false };
};
