// A connection established for the client window: the server's tabs and measurements become
// remote tabs of this program while the session lasts, and a lost server is reported (one that
// goes silent while the session is being made too).

#include "../ServedRoomTabTest.h"
#include "ScriptedApiServer.h"

#include "api/ClientSession.h"
#include "audio/GlobalSignalGeneratorModel.h"
#include "audio/SignalGeneratorEngine.h"
#include "data/CMeasurementLive.h"
#include "data/MeasurementGroup.h"

namespace vantor::test
{
namespace
{
/** The served tab "Room" and, once started, a session with its server. */
class ClientSessionOnOwnServer : public ServedRoomTabTest
{
protected:
    void SetUp() override
    {
        ServedRoomTabTest::SetUp();
        startServer();
    }

    void TearDown() override
    {
        session.reset();
        ServedRoomTabTest::TearDown();
        global.reset();
        SignalGeneratorEngine::deleteInstance();
    }

    void startSession()
    {
        std::unique_ptr<IApiConnection> connection (createApiConnection (0));
        ASSERT_TRUE (connection->connect ("127.0.0.1", port));
        session = std::make_unique<ClientSession> (std::move (connection), *global, [this] (const juce::String& host) { lostHosts.add (host); });
    }

    std::unique_ptr<GlobalSignalGeneratorModel> global { GlobalSignalGeneratorModel::create() };
    std::unique_ptr<ClientSession> session;
    juce::StringArray lostHosts;
};

TEST_F (ClientSessionOnOwnServer, TheServersTabBecomesARemoteTabWithItsMeasurementsWhileTheSessionLasts)
{
    startSession();
    auto* tab = manager().findGroupByName ("R:Room");
    ASSERT_NE (tab, nullptr);
    EXPECT_TRUE (tab->isRemote());
    struct Member { const char* name; int kind; };
    for (const auto& member : { Member { "Left", 0 }, Member { "Right", 0 }, Member { "Both", 2 }, Member { "TF", 1 } })
    {
        SCOPED_TRACE (member.name);
        const auto* measurement = tab->findMeasurementByName (member.name);
        ASSERT_NE (measurement, nullptr);
        EXPECT_EQ (measurement->getKind(), member.kind);
        EXPECT_TRUE (measurement->isRemoteFed());
        EXPECT_EQ (measurement->getColour(), manager().findGroup ("Room")->findMeasurementByName (member.name)->getColour());
    }
    EXPECT_FALSE (session->getGeneratorModel().isRunning()) << "the server's generator, off";

    // The next session (the one before ended first, as the application does it) builds them
    // anew; none is left when it ends.
    session.reset();
    EXPECT_EQ (manager().findGroupByName ("R:Room"), nullptr);
    startSession();
    ASSERT_NE (manager().findGroupByName ("R:Room"), nullptr);
    EXPECT_EQ (manager().findGroupByName ("R:Room")->getMeasurementNames(), juce::StringArray ({ "Left", "Right", "Both", "TF" }));
    session.reset();
    EXPECT_EQ (manager().findGroupByName ("R:Room"), nullptr);
    EXPECT_NE (manager().findGroupByName ("Room"), nullptr);
}

TEST_F (ClientSessionOnOwnServer, AServerThatGoesAwayIsReportedWithItsHost)
{
    startSession();
    shutDown (server);
    EXPECT_TRUE (runMessageLoopUntil ([this] { return ! lostHosts.isEmpty(); }, 10000));
    EXPECT_EQ (lostHosts, juce::StringArray ("127.0.0.1"));
}

TEST_F (ClientSessionOnOwnServer, AServerThatDoesNotAnswerWhileTheSessionIsMadeIsReportedLost)
{
    // A server still starting: it takes the connection but leaves its tab list unanswered.
    ScriptedApiServer starting (ApiWire::frameMagicOwn, [] (const ReceivedRequest& request)
    {
        return request.code == 100 ? ScriptedAnswer::silence() : ScriptedAnswer::reply (0);
    });
    std::unique_ptr<IApiConnection> connection (createApiConnection (0));
    ASSERT_TRUE (connection->connect ("127.0.0.1", starting.getPort()));
    session = std::make_unique<ClientSession> (std::move (connection), *global, [this] (const juce::String& host) { lostHosts.add (host); });
    EXPECT_TRUE (runMessageLoopUntil ([this] { return ! lostHosts.isEmpty(); }, 10000)) << "so that the server is looked for again";
    EXPECT_EQ (lostHosts, juce::StringArray ("127.0.0.1"));
    session.reset();
}
}
}
