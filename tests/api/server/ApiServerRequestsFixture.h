#pragma once

#include "ApiServerTestSupport.h"
#include "../ApiRoomTabTest.h"
#include "../../data/StartStopFixture.h"

#include "data/CMeasurementLive.h"
#include "data/MeasurementGroup.h"

#include <future>
#include <vector>

namespace vantor::test
{
/** Our API server in this process on a free port of 127.0.0.1, over a data manager with one tab
    "Room" on the scripted four-input device "Quad": two live spectra "Left" (In 1) and "Right"
    (In 2), a transfer function "TF" (In 3 against In 4) and the spectrum average "Both" of the
    spectra. The windows "Vantor" (active, tab "Room") and "Second". A peer is connected. */
class ApiServerRequests : public StartStopTest
{
protected:
    void SetUp() override
    {
        ::setenv (ApiWire::portOffsetVariable, "-15000", 1);
        scan ({ device ("Quad", 4) });
        manager().init();
        createRoomTab (manager());
        auto* room = manager().findGroup ("Room");
        ASSERT_TRUE (room->addContributor ("Both", "Left"));
        ASSERT_TRUE (room->addContributor ("Both", "Right"));

        windows.windowNames = { "Vantor", "Second" };
        windows.activeWindow = "Vantor";
        windows.tabs["Vantor"] = { "Room" };

        startServer();
    }

    void TearDown() override
    {
        peer.reset();
        if (server != nullptr)
            server->shutdown();
        server.reset();
        runMessageLoopFor (20);   // posted window activations reach the fake controller, not a later test
        manager().stopAllMeasurements();
    }

    void startServer (const juce::String& password = {})
    {
        peer.reset();
        if (server != nullptr)
            server->shutdown();
        server = startServerOnFreePort (windows, password, port);
        ASSERT_NE (server, nullptr);
        peer = std::make_unique<ApiTestClient> (port);
        ASSERT_TRUE (peer->isConnected());
    }

    /** The request's reply, read on this thread (requests that need nothing of the message thread). */
    ApiAnswer ask (juce::uint32 code, const juce::String& payload = {})
    {
        return askServer (*peer, code, payload);
    }

    /** The same, sent from a helper thread while this (the message) thread runs its loop:
        for requests the server hands to the message thread. */
    ApiAnswer askWhileLooping (juce::uint32 code, const juce::String& payload = {})
    {
        auto answer = std::async (std::launch::async, [this, code, payload] { return askServer (*peer, code, payload); });
        runMessageLoopUntil ([&answer] { return answer.wait_for (std::chrono::milliseconds (0)) == std::future_status::ready; }, 20000);
        return answer.get();
    }

    CMeasurementLive& member (const juce::String& name)
    {
        return *dynamic_cast<CMeasurementLive*> (manager().findGroup ("Room")->findMeasurementByName (name));
    }

    ScriptedDriver* quad() { return type().findDevice ("Quad"); }

    FakeWindowController windows;
    std::unique_ptr<CAPIMgr> server;
    std::unique_ptr<ApiTestClient> peer;
    int port = -1;
};
}
