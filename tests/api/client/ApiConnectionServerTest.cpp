// The client against our own server, in this process on a free port of 127.0.0.1: what the
// server serves today comes back through the client's conversions.

#include "../server/ApiServerTestSupport.h"
#include "../ApiRoomTabTest.h"

#include "api/CAPIMgr.h"
#include "api/client/ApiConnection.h"
#include "data/MeasurementGroup.h"
#include "dsp/IAverage.h"
#include "dsp/IBanding.h"
#include "dsp/ISmoothing.h"

namespace vantor::test
{
namespace
{
/** The tab "Room" shown in the active window, served by our API server. */
class ApiConnectionToOwnServer : public ApiRoomTabTest
{
protected:
    void SetUp() override
    {
        ::setenv (ApiWire::portOffsetVariable, "-15000", 1);
        ApiRoomTabTest::SetUp();

        windows.windowNames = { "Vantor" };
        windows.activeWindow = "Vantor";
        windows.tabs["Vantor"] = { "Room" };
    }

    void TearDown() override
    {
        connection.reset();
        if (server != nullptr)
            server->shutdown();
        server.reset();
    }

    void startServer (const juce::String& password = {})
    {
        server = std::make_unique<CAPIMgr> (&windows);
        port = findFreePort();
        ASSERT_TRUE (server->setPort (port));
        if (password.isNotEmpty())
            server->setPassword (password);
        ASSERT_TRUE (server->start());
        ASSERT_TRUE (connection->connect ("127.0.0.1", port));
    }

    FakeWindowController windows;
    std::unique_ptr<CAPIMgr> server;
    std::unique_ptr<IApiConnection> connection { createApiConnection (0) };
    int port = -1;
};

TEST_F (ApiConnectionToOwnServer, WhatTheServerServesRoundTrips)
{
    startServer();
    manager().findGroupByName ("Room")->setBanding (createBanding (3));  // octaves
    auto fiveSeconds = createAverage (8);
    ASSERT_TRUE (manager().setAveraging (fiveSeconds.get(), "AllSpectrum"));
    auto third = createSmoothing (3);
    ASSERT_TRUE (manager().setSmoothing (third.get(), false, true, "AllResponse"));

    EXPECT_EQ (connection->getHostName(), "127.0.0.1");
    EXPECT_EQ (connection->getServerName(), juce::SystemStats::getComputerName());
    EXPECT_EQ (connection->getApiVersions(), juce::Array<int> ({ 1, 2 }));
    EXPECT_TRUE (connection->supportsApiVersion());
    EXPECT_FALSE (connection->isPasswordRequired());
    EXPECT_TRUE (connection->ping());

    EXPECT_EQ (connection->getGroups(), juce::StringArray ({ "R:Room" }));
    EXPECT_EQ (connection->getMeasurements ("R:Room"), juce::StringArray ({ "Left", "Right", "Both", "TF" }));
    EXPECT_EQ (connection->getGroupBanding ("R:Room"), 3);
    EXPECT_EQ (connection->getDefaultSpectrumAveraging(), 10) << "averaging code 9";
    EXPECT_EQ (connection->getPhaseSmoothing(), 3) << "smoothing code 2";
    EXPECT_EQ (connection->getMagnitudeSmoothing(), -1) << "the server has no magnitude smoothing: result 1";
    EXPECT_TRUE (connection->getMeasurements ("R:Nowhere").isEmpty());

    connection->setApiVersion (1);
    EXPECT_EQ (connection->getApiVersions(), juce::Array<int> ({ 1 }));
    EXPECT_TRUE (connection->supportsApiVersion());
    EXPECT_TRUE (connection->ping());
}

TEST_F (ApiConnectionToOwnServer, APasswordIsAskedAndLoggedInWith)
{
    const auto password = juce::String::fromUTF8 ("s\xc3\xa8same");
    startServer (password);
    EXPECT_TRUE (connection->isPasswordRequired());
    EXPECT_TRUE (connection->getGroups().isEmpty()) << "refused before the login";
    EXPECT_FALSE (connection->login ("sesame"));
    EXPECT_TRUE (connection->login (password));
    EXPECT_EQ (connection->getGroups(), juce::StringArray ({ "R:Room" }));
}
}
}
