// Discovery on the loopback: the datagram each kind and version sends, the answers taken
// within their window, and the ones left out.

#include "ScriptedApiServer.h"
#include "../server/ApiServerTestSupport.h"

#include "api/CAPIMgr.h"
#include "api/client/ApiConnection.h"
#include "api/wire/ApiNetwork.h"
#include "app/ConfigStore.h"

#include <mutex>

namespace vantor::test
{
namespace
{
// Checks which answers to a discovery broadcast reach a listener, and what datagram the broadcast
// itself sends. The fixture registers a collecting listener and a shiftable clock on one
// connection before each test body runs. A test then broadcasts first and answers afterwards,
// either through a real server or by writing a hand-made answer to the client's answer port.
// Reported servers gather behind a mutex, and the tests poll copies of that list until something
// arrives or a fixed wait has passed.
struct FoundServer
{
    juce::String address, name;
    int port;
};

class FoundServers : public IApiConnection::Listener
{
public:
    void serverFound (const juce::String& address, const juce::String& name, int port) override
    {
        const std::lock_guard<std::mutex> hold (mutex);
        found.push_back ({ address, name, port });
    }

    // Returns a copy, so a test can index the result after the lock is released, even if another
    // report comes in meanwhile.
    std::vector<FoundServer> get() const
    {
        const std::lock_guard<std::mutex> hold (mutex);
        return found;
    }

private:
    mutable std::mutex mutex;
    std::vector<FoundServer> found;
};

class ApiConnectionDiscovery : public ::testing::Test
{
protected:
    ApiConnectionDiscovery()
    {
        connection->addListener (&servers);
        // Real time plus a shift: raising clockShift ages the broadcast at once, without the test
        // sleeping through the window.
        connection->setDiscoveryClock ([this] { return juce::Time::getMillisecondCounter() + clockShift.load(); });
    }

    ~ApiConnectionDiscovery() override
    {
        // The connection goes before the server is shut down, and while the listener and the clock
        // shift it refers to still exist.
        connection.reset();
        shutDown (server);
    }

    int startOwnServer()
    {
        server = std::make_unique<CAPIMgr> (nullptr);
        const auto port = findFreePort();
        EXPECT_TRUE (server->setPort (port));
        EXPECT_TRUE (server->start());
        return port;
    }

    /** Answers as a responder would: a connection to the client's answer port with 8 bytes. */
    static bool answer (juce::uint32 magic, juce::uint32 port)
    {
        // True says only that something accepted the connection and the 8 bytes were written, not
        // that the client counted the answer.
        juce::StreamingSocket socket;
        if (! socket.connect ("127.0.0.1", ApiWire::withPortOffset (ApiWire::discoveryAnswerPort), 1000))
            return false;
        const auto bytes = ApiWire::makeDiscoveryAnswer (magic, (int) port);
        return socket.write (bytes.getData(), (int) bytes.getSize()) == 8;
    }

    ScopedFreshHome home;
    ScopedLoopbackDiscovery loopback;
    std::unique_ptr<CAPIMgr> server;
    FoundServers servers;
    std::atomic<juce::uint32> clockShift { 0 };
    // Declared last, so it is created after the fresh home and the loopback setting are in place.
    // The concrete type is kept for setDiscoveryClock.
    std::unique_ptr<ApiConnection> connection { static_cast<ApiConnection*> (createApiConnection (0)) };
};

TEST_F (ApiConnectionDiscovery, AnotherInstanceOnThisMachineIsFoundOnceWithItsNameAndPort)
{
    const auto port = startOwnServer();
    ApiNetwork::setOwnServerPort (port + 1);  // as if this server were another instance's
    ASSERT_TRUE (connection->broadcastDiscovery());

    ASSERT_TRUE (waitUntil ([&] { return ! servers.get().empty(); }, 5000));
    // Leaves time for a second report of the same server; without the wait, the count of one could
    // pass too early.
    juce::Thread::sleep (1500);
    const auto found = servers.get();
    ASSERT_EQ (found.size(), 1u);
    EXPECT_EQ (found[0].address, "127.0.0.1");
    EXPECT_EQ (found[0].name, juce::SystemStats::getComputerName());
    EXPECT_EQ (found[0].port, port);
    EXPECT_FALSE (connection->isConnected()) << "the name is asked over a connection of its own";
}

TEST_F (ApiConnectionDiscovery, OurOwnServersAnswerIsLeftOut)
{
    startOwnServer();
    ASSERT_TRUE (connection->broadcastDiscovery());
    juce::Thread::sleep (2500);
    EXPECT_TRUE (servers.get().empty());
}

TEST_F (ApiConnectionDiscovery, OnlyTimelyAnswersWithOurMagicAndAPortCount)
{
    // A discovery answer carries just a magic and a port, so this server supplies the name when it
    // is asked.
    ScriptedApiServer scripted (ApiWire::frameMagicOwn, [] (const ReceivedRequest&) { return ScriptedAnswer::reply (0, "Name:Scripted"); });
    const auto port = (juce::uint32) scripted.getPort();
    ASSERT_TRUE (connection->broadcastDiscovery());

    EXPECT_TRUE (answer (ApiWire::discoveryMagicVersion1, port)) << "another magic";
    // Ports 0 and 70000 lie outside 1 to 65535. The write succeeds, but neither may appear among
    // the found servers, nor may they stop the valid answer that follows.
    EXPECT_TRUE (answer (ApiWire::discoveryMagicVersion2, 0));
    EXPECT_TRUE (answer (ApiWire::discoveryMagicVersion2, 70000));
    EXPECT_TRUE (answer (ApiWire::discoveryMagicVersion2, port));
    ASSERT_TRUE (waitUntil ([&] { return ! servers.get().empty(); }, 3000));
    juce::Thread::sleep (300);
    ASSERT_EQ (servers.get().size(), 1u);
    EXPECT_EQ (servers.get()[0].name, "Scripted");
    EXPECT_EQ (servers.get()[0].port, (int) port);

    // Ten seconds after the broadcast nothing counts any more.
    clockShift = 10000;
    // The result is left unchecked: a refused connection and an ignored answer both satisfy the
    // test.
    answer (ApiWire::discoveryMagicVersion2, port);
    juce::Thread::sleep (500);
    EXPECT_EQ (servers.get().size(), 1u);
}

TEST_F (ApiConnectionDiscovery, WithoutAListenerTheDatagramGoesButNothingListens)
{
    // The fixture has already registered the listener, so it must go before the broadcast. The
    // answer below then finds no one to connect to.
    connection->removeListener (&servers);
    ASSERT_TRUE (connection->broadcastDiscovery());
    EXPECT_FALSE (answer (ApiWire::discoveryMagicVersion2, 26000));
}

TEST_F (ApiConnectionDiscovery, EachKindAndVersionSendsItsMagicToItsPort)
{
    struct Row { int kind, version; int port; juce::uint32 magic; const char* name; };
    for (const auto& row : std::vector<Row> {
             { 0, 2, ApiWire::discoveryPortVersion2, ApiWire::discoveryMagicVersion2, "own kind, version 2" },
             { 0, 1, ApiWire::discoveryPortVersion1, ApiWire::discoveryMagicVersion1, "own kind, version 1" },
             { 1, 2, ApiWire::discoveryPortVersion2, ApiWire::discoveryMagicSiblingVersion2, "sibling kind, version 2" },
             { 1, 1, ApiWire::discoveryPortVersion1, ApiWire::discoveryMagicSiblingVersion1, "sibling kind, version 1" } })
    {
        SCOPED_TRACE (row.name);
        juce::DatagramSocket receiver;
        // Bound before the broadcast, since a datagram to an unbound port is lost. The socket
        // lives for one row only, because rows share ports.
        ASSERT_TRUE (receiver.bindToPort (ApiWire::withPortOffset (row.port), "127.0.0.1"));

        std::unique_ptr<IApiConnection> asking (createApiConnection (row.kind));
        asking->setApiVersion (row.version);
        asking->setApiVersion (3);  // the version word only: discovery keeps its magic and port
        ASSERT_TRUE (asking->broadcastDiscovery());

        // Larger than the expected 8 bytes, so a longer datagram would show in the size read.
        juce::uint8 datagram[16] {};
        ASSERT_GT (receiver.waitUntilReady (true, 2000), 0);
        ASSERT_EQ (receiver.read (datagram, sizeof (datagram), false), 8);
        EXPECT_EQ (ApiWire::readWord (datagram, 0), row.magic);
        EXPECT_EQ ((int) ApiWire::readWord (datagram, 1), ApiWire::withPortOffset (ApiWire::discoveryAnswerPort));
    }
}
}
}
