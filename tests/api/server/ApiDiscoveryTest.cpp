// Discovery on the loopback: a datagram to a responder's port is answered by a connection
// back to the asker's answer port carrying the asked magic and the API port.

#include "ApiServerTestSupport.h"

#include "api/CAPIMgr.h"
#include "app/ConfigStore.h"

namespace vantor::test
{
namespace
{
// Runs a real API server inside the test process and plays a client that looks for it by UDP. The
// constructor starts the server on a free port with the discovery ports shifted; ask() sends one
// datagram and collects the TCP connection that may come back. The tests vary the magic, the
// responder port and the answer port, or stop the server first, and judge by the size of the
// returned block: 8 bytes for an answer, 0 for silence.
class ApiDiscoveryTest : public ::testing::Test
{
protected:
    ApiDiscoveryTest()
    {
        ::setenv (ApiWire::portOffsetVariable, "-15000", 1);
        // Fatal gtest assertions cannot be used in a constructor, so a failed start is only
        // recorded and the test body still runs.
        port = findFreePort();
        EXPECT_TRUE (server.setPort (port));
        EXPECT_TRUE (server.start());
    }

    ~ApiDiscoveryTest() override
    {
        server.shutdown();
        ConfigStore::deleteInstance();
    }

    /** Sends the datagram to the responder port and listens on the answer port; the 8 bytes
        of the answer, or an empty block when none came within the time. */
    juce::MemoryBlock ask (juce::uint32 magic, int responderPort, int replyPort, int listenPort, int timeoutMs)
    {
        // The listener opens before the datagram goes out, so the server's connection cannot
        // arrive while nobody listens on the port yet.
        juce::StreamingSocket listener;
        if (! listener.createListener (listenPort, "127.0.0.1"))
            return {};

        juce::MemoryBlock datagram;
        ApiWire::appendWord (datagram, magic);
        ApiWire::appendWord (datagram, (juce::uint32) replyPort);
        juce::DatagramSocket sender (false);
        sender.write ("127.0.0.1", responderPort, datagram.getData(), (int) datagram.getSize());

        if (listener.waitUntilReady (true, timeoutMs) <= 0)
            return {};
        std::unique_ptr<juce::StreamingSocket> answer (listener.waitForNextConnection());
        juce::MemoryBlock bytes (8);
        // The blocking read waits for all 8 bytes; a peer that closes early gives a smaller count
        // and so an empty block.
        if (answer == nullptr || answer->read (bytes.getData(), 8, true) != 8)
            return {};
        return bytes;
    }

    static int moved (int fixedPort) { return ApiWire::withPortOffset (fixedPort); }

    ScopedFreshHome home;
    CAPIMgr server { nullptr };
    int port = -1;
};

TEST_F (ApiDiscoveryTest, TheVersionTwoMagicIsAnsweredWithTheApiPort)
{
    const auto answer = ask (ApiWire::discoveryMagicVersion2, moved (ApiWire::discoveryPortVersion2),
                             moved (ApiWire::discoveryAnswerPort), moved (ApiWire::discoveryAnswerPort), 5000);
    ASSERT_EQ (answer.getSize(), 8u);
    EXPECT_EQ (ApiWire::readWord (answer.getData(), 0), ApiWire::discoveryMagicVersion2);
    EXPECT_EQ ((int) ApiWire::readWord (answer.getData(), 1), port);
}

TEST_F (ApiDiscoveryTest, TheVersionOneResponderAnswersItsOwnMagic)
{
    const auto answer = ask (ApiWire::discoveryMagicVersion1, moved (ApiWire::discoveryPortVersion1),
                             moved (ApiWire::discoveryAnswerPort), moved (ApiWire::discoveryAnswerPort), 5000);
    ASSERT_EQ (answer.getSize(), 8u);
    EXPECT_EQ (ApiWire::readWord (answer.getData(), 0), ApiWire::discoveryMagicVersion1);
}

TEST_F (ApiDiscoveryTest, AnotherReplyPortOrAnotherMagicGetsNothing)
{
    // The datagram names the very port that listens here, so a responder that followed the asker's
    // wish would be noticed.
    const auto otherPort = moved (ApiWire::discoveryAnswerPort) + 1;
    EXPECT_EQ (ask (ApiWire::discoveryMagicVersion2, moved (ApiWire::discoveryPortVersion2), otherPort, otherPort, 2500).getSize(), 0u)
        << "only the client's answer port is connected to";

    EXPECT_EQ (ask (ApiWire::discoveryMagicVersion1, moved (ApiWire::discoveryPortVersion2),
                    moved (ApiWire::discoveryAnswerPort), moved (ApiWire::discoveryAnswerPort), 2500).getSize(), 0u)
        << "the version-1 magic on the version-2 port";
}

TEST_F (ApiDiscoveryTest, AStoppedServerDoesNotAnswer)
{
    server.stop();
    EXPECT_EQ (ask (ApiWire::discoveryMagicVersion2, moved (ApiWire::discoveryPortVersion2),
                    moved (ApiWire::discoveryAnswerPort), moved (ApiWire::discoveryAnswerPort), 2000).getSize(), 0u);
}
}
}
