// Finding a lost server again: the agent broadcasts on the loopback until the lost host's
// server answers, then hands over a connection logged in with the password given before and
// on the window chosen before. Our own server plays the server that came back.

#include "../server/ApiServerTestSupport.h"
#include "HandedConnections.h"

#include "api/CAPIMgr.h"
#include "ui/api/ConnectionController.h"
#include "ui/api/ReconnectionAgent.h"

namespace vantor::test
{
namespace
{
class Reconnecting : public ::testing::Test
{
protected:
    Reconnecting()
    {
        windows.windowNames = { "Vantor", "Second" };
        windows.activeWindow = "Vantor";
    }

    ~Reconnecting() override
    {
        agent.reset();
        handed.connections.clear();
        shutDown (server);
    }

    /** Our server on that port (a free one when 0), found by discovery as another
        instance's server would be. */
    void startServer (const juce::String& password, int onPort = 0)
    {
        server = std::make_unique<CAPIMgr> (&windows);
        port = onPort > 0 ? onPort : findFreePort();
        ASSERT_TRUE (server->setPort (port));
        server->setPassword (password);
        ASSERT_TRUE (server->start());
        ApiNetwork::setOwnServerPort (port + 1);
    }

    void startAgent (const juce::String& host, const juce::String& password, const juce::String& window)
    {
        agent = std::make_unique<ReconnectionAgent> (handed, [] { return std::unique_ptr<IApiConnection> (createApiConnection (0)); });
        agent->start (host, password, window);
    }

    bool handedOverWithin (int milliseconds)
    {
        return runMessageLoopUntil ([this] { return ! handed.connections.empty(); }, milliseconds);
    }

    ScopedFreshHome home;
    ScopedLoopbackDiscovery loopback;
    FakeWindowController windows;
    std::unique_ptr<CAPIMgr> server;
    int port = -1;
    HandedConnections handed;
    std::unique_ptr<ReconnectionAgent> agent;
};

TEST_F (Reconnecting, AServerThatComesBackIsLoggedInToOnTheSameWindow)
{
    startServer ("pw");
    const auto serverPort = port;
    server->shutdown();
    server.reset();

    // Nobody answers for a few broadcasts; then the server is back on its port.
    startAgent ("127.0.0.1", "pw", "Second");
    EXPECT_FALSE (handedOverWithin (3000));
    startServer ("pw", serverPort);

    ASSERT_TRUE (handedOverWithin (10000));
    ASSERT_EQ (handed.connections.size(), 1u);
    auto& connection = *handed.connections[0];
    EXPECT_TRUE (connection.isConnected());
    EXPECT_EQ (connection.getHostName(), "127.0.0.1");
    EXPECT_EQ (connection.getWindows(), juce::StringArray ({ "Vantor", "Second" })) << "logged in";
    EXPECT_TRUE (runMessageLoopUntil ([this] { return windows.broughtToFront.contains ("Second"); }));

    runMessageLoopFor (ReconnectionAgent::broadcastIntervalMs + 500);
    EXPECT_EQ (handed.connections.size(), 1u) << "handed over once; the agent has stopped";
}

TEST_F (Reconnecting, AFailedAttemptKeepsTheAgentBroadcasting)
{
    startServer ("changed");
    startAgent ("127.0.0.1", "pw", {});
    EXPECT_FALSE (handedOverWithin (4000)) << "the password is refused";

    server->setPassword ("pw");
    ASSERT_TRUE (handedOverWithin (10000));
    EXPECT_EQ (handed.connections[0]->getWindows(), juce::StringArray ({ "Vantor", "Second" }));
}

TEST_F (Reconnecting, OnlyTheLostHostIsTakenAndStoppingGivesUp)
{
    startServer ({});
    ConnectionController controller (1, handed);
    controller.startReconnecting ("192.0.2.7");
    EXPECT_TRUE (controller.isReconnecting());
    EXPECT_FALSE (handedOverWithin (2 * ReconnectionAgent::broadcastIntervalMs + 500)) << "127.0.0.1 is another host";

    controller.startReconnecting ("127.0.0.1");
    controller.stopReconnecting();
    EXPECT_FALSE (controller.isReconnecting());
    EXPECT_FALSE (handedOverWithin (ReconnectionAgent::broadcastIntervalMs + 500));

    controller.startReconnecting ("127.0.0.1");
    EXPECT_TRUE (handedOverWithin (10000));
}
}
}
