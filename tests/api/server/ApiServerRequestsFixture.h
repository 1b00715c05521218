#pragma once

#include "ApiServerTestSupport.h"
#include "../ApiRoomTabTest.h"
#include "../../data/StartStopFixture.h"

#include "api/wire/ApiKeyValueText.h"
#include "data/CMeasurementLive.h"
#include "data/MeasurementGroup.h"

#include <future>
#include <map>
#include <vector>

namespace vantor::test
{
/** One reply as a peer reads it: the result, the pairs in order and the blocks by tag. */
struct ApiAnswer
{
    bool arrived = false;
    int result = -1;
    juce::StringPairArray pairs { true };
    juce::StringArray keys;
    int blockCount = 0;
    std::vector<juce::uint32> tags;
    std::map<juce::uint32, juce::MemoryBlock> blocks;

    juce::String operator[] (const juce::String& key) const { return pairs[key]; }

    /** The block's bytes as little-endian float32 values. */
    std::vector<float> floats (juce::uint32 tag) const
    {
        std::vector<float> values;
        const auto found = blocks.find (tag);
        if (found == blocks.end())
            return values;
        const auto* bytes = static_cast<const juce::uint8*> (found->second.getData());
        for (size_t i = 0; i + 4 <= found->second.getSize(); i += 4)
        {
            const auto word = (juce::uint32) bytes[i] | ((juce::uint32) bytes[i + 1] << 8)
                            | ((juce::uint32) bytes[i + 2] << 16) | ((juce::uint32) bytes[i + 3] << 24);
            float value;
            std::memcpy (&value, &word, 4);
            values.push_back (value);
        }
        return values;
    }

    static ApiAnswer read (const juce::MemoryBlock& message)
    {
        ApiAnswer answer;
        const auto reply = ApiReply::read (message);
        if (reply.size < 24)
            return answer;
        answer.arrived = true;
        answer.result = (int) reply.result();
        ApiKeyValueText::parse (reply.text, answer.pairs, ApiKeyValueText::Reading::client);
        answer.keys = answer.pairs.getAllKeys();

        const auto* bytes = static_cast<const char*> (message.getData());
        size_t offset = 24 + reply.words[5];
        if (offset + 4 > message.getSize())
            return answer;
        answer.blockCount = (int) ApiWire::readWord (bytes + offset, 0);
        offset += 4;
        for (int i = 0; i < answer.blockCount && offset + 8 <= message.getSize(); ++i)
        {
            const auto tag = ApiWire::readWord (bytes + offset, 0);
            const auto length = ApiWire::readWord (bytes + offset, 1);
            offset += 8;
            if (offset + length > message.getSize())
                break;
            answer.tags.push_back (tag);
            answer.blocks[tag] = juce::MemoryBlock (bytes + offset, length);
            offset += length;
        }
        return answer;
    }
};

/** The request's reply, read with a deadline of 20 s; not arrived when none came. */
inline ApiAnswer askServer (ApiTestClient& client, juce::uint32 code, const juce::String& payload)
{
    ApiRequest request;
    request.code = code;
    request.payload = payload;
    juce::MemoryBlock message;
    if (! client.sendBytes (request.toFrame()) || ! client.readMessage (message, 20000))
        return {};
    return ApiAnswer::read (message);
}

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
