#pragma once

#include "ApiRoomTabTest.h"
#include "server/ApiServerTestSupport.h"

namespace vantor::test
{
/** The tab "Room" shown in the active window "Vantor", served by our API server on a free port
    of 127.0.0.1 once startServer ran; the server is shut down at the end. */
class ServedRoomTabTest : public ApiRoomTabTest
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
        shutDown (server);
    }

    void startServer (const juce::String& password = {})
    {
        server = startServerOnFreePort (windows, password, port);
        ASSERT_NE (server, nullptr);
    }

    FakeWindowController windows;
    std::unique_ptr<CAPIMgr> server;
    int port = -1;
};
}
