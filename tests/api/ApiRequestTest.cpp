// Request messages in, reply messages out, byte by byte, through one connection's two
// handlers (no socket): header handling, the password rule and the requests both versions share.

#include "ApiTestSupport.h"
#include "ApiRoomTabTest.h"

#include "api/ApiClientDiscriminator.h"
#include "api/APIClient.h"
#include "app/VantorConstants.h"
#include "data/CDataMgr.h"
#include "data/MeasurementGroup.h"
#include "dsp/IAverage.h"
#include "dsp/ISmoothing.h"

namespace vantor::test
{
namespace
{
/** One connection's request handling with its handlers, without a socket. */
class Connection
{
public:
    // Takes an empty password as none set, so requests need no login, and a null window controller
    // as a program without windows. A failed createHandlers is recorded with EXPECT, as gtest's
    // ASSERT macros cannot be used in a constructor.
    explicit Connection (const juce::String& password = {}, IWindowController* windows = nullptr)
    {
        EXPECT_TRUE (discriminator.createHandlers (windows));
        discriminator.setPassword (password);
    }

    // An empty answer reads as a reply of size 0 whose result() is 0 as well: a test that has to
    // tell success from no answer must look at the size or the text.
    ApiReply send (const ApiRequest& request) { return ApiReply::read (discriminator.answer (request.toMessage())); }
    juce::MemoryBlock sendRaw (const juce::MemoryBlock& message) { return discriminator.answer (message); }

    ApiReply send (juce::uint32 version, juce::uint32 code, const juce::String& payload = {})
    {
        ApiRequest request;
        request.version = version;
        request.code = code;
        request.payload = payload;
        return send (request);
    }

private:
    ApiClientDiscriminator discriminator { nullptr };
};

TEST (ApiRequests, AnEmptyCodeZeroRequestIsEchoedInTwentyFourBytes)
{
    Connection connection;
    ApiRequest request;
    request.code = 0;
    request.echo = 42;
    // The reserved word sits where the reply carries its result, so 77 shows that the reply's
    // header is written anew there and not copied from the request.
    request.reserved = 77;
    const auto reply = connection.send (request);
    EXPECT_EQ (reply.size, 24u);
    EXPECT_EQ (reply.words[0], 1u);
    EXPECT_EQ (reply.words[1], 2u);
    EXPECT_EQ (reply.words[2], 42u);
    EXPECT_EQ (reply.words[3], 0u);
    EXPECT_EQ (reply.result(), 0u);
    EXPECT_EQ (reply.words[5], 0u);
}

TEST (ApiRequests, TheLivenessRequestGetsItsEchoWordBack)
{
    Connection connection;
    ApiRequest liveness;
    liveness.echo = 14;
    liveness.reserved = 45;
    const auto reply = connection.send (liveness);
    EXPECT_EQ (reply.words[2], 14u);
    EXPECT_EQ (reply.result(), 0u);
}

TEST (ApiRequests, AMessageWhoseHeaderCannotBeTakenGetsAnEmptyMessage)
{
    Connection connection;
    auto full = ApiRequest().toMessage();

    // All three are too short for the 24-byte header. The first is a valid message short of its
    // last byte, so nothing but the length can be what refuses it.
    juce::MemoryBlock short23 (full.getData(), 23), four (full.getData(), 4), one ("x", 1);
    EXPECT_EQ (connection.sendRaw (short23).getSize(), 0u);
    EXPECT_EQ (connection.sendRaw (four).getSize(), 0u);
    EXPECT_EQ (connection.sendRaw (one).getSize(), 0u);

    ApiRequest marker2;
    marker2.marker = 2;
    EXPECT_EQ (connection.sendRaw (marker2.toMessage()).getSize(), 0u);

    ApiRequest version3;
    version3.version = 3;
    EXPECT_EQ (connection.sendRaw (version3.toMessage()).getSize(), 0u);
}

TEST (ApiRequests, APayloadLengthBeyondTheBytesIsCutToThem)
{
    Connection connection;
    ApiRequest request;
    request.code = 0;
    request.payload = "Key:Value";
    request.payloadLengthWord = 5000;
    const auto reply = connection.send (request);
    EXPECT_EQ (reply.result(), 0u);
    EXPECT_EQ (reply.text, "Key:Value");
    EXPECT_TRUE (reply.textEndsWithNul);

    // A length below the real one counts as it stands, and the 4 bytes after it are ignored.
    request.payloadLengthWord = 5;  // "Key:V"
    EXPECT_EQ (connection.send (request).text, "Key:V");
}

TEST (ApiRequests, APayloadWithoutAPairIsAnswered103BeforeAnyHandler)
{
    Connection connection;
    // Each payload has bytes but yields no pair: no colon, blank lines, no value, no key. Code 1
    // without a payload succeeds, so the 103 comes from the payload.
    for (auto payload : { "no pair here", "\n\n", "Key:", ":Value" })
    {
        const auto reply = connection.send (2, 1, payload);
        EXPECT_EQ (reply.result(), 103u) << payload;
        EXPECT_EQ (reply.words[5], 0u) << payload;
        EXPECT_EQ (reply.size, 24u) << payload;
    }
}

TEST (ApiRequests, VersionsAndVersionTextOfEachApiVersion)
{
    Connection connection;

    const auto versions = connection.send (2, 1);
    EXPECT_EQ (versions.text, "Version:\"1\",\"2\"");
    // 15 characters and the final NUL, which the length word counts: 8 for "Version:" and 7 for
    // the list.
    EXPECT_EQ (versions.words[5], 16u);
    EXPECT_TRUE (versions.textEndsWithNul);
    EXPECT_EQ (versions.size, 24u + 16u);

    EXPECT_EQ (connection.send (1, 1).text, "Version:\"1\"");
    EXPECT_EQ (connection.send (1, 2).text, "Version:7.5.3.1");
    EXPECT_EQ (connection.send (2, 2).text, "Version:" + vantor::getVersionText());
    EXPECT_EQ (connection.send (2, 10).text, "Name:" + juce::SystemStats::getComputerName());
    EXPECT_EQ (connection.send (2, 999).result(), 102u);
}

TEST (ApiRequests, EchoCopiesTheRequestPairsInOrder)
{
    Connection connection;
    // Keys match without regard to case: "b:3" replaces the value of "B" and leaves that key's
    // spelling and place, so two pairs come back from three lines.
    const auto reply = connection.send (2, 0, "B:2\nA:1\nb:3");
    EXPECT_EQ (reply.text, "B:3\nA:1");
}

TEST (ApiPassword, BeforeLoginOnlyTheIdentityRequestsAreServed)
{
    Connection connection ("secret");
    // The login is checked before the code is looked up: 999, which no handler knows, is refused
    // with 107 here and gets 102 only after the login.
    for (juce::uint32 code : { 999u, 50u, 100u, 301u })
        EXPECT_EQ (connection.send (2, code).result(), 107u) << code;

    // Code 0 is answered without a login although isProtectedRequest counts it as protected, so
    // that function alone does not decide what is open.
    EXPECT_EQ (connection.send (2, 0, "A:1").result(), 0u);
    EXPECT_EQ (connection.send (2, 1).result(), 0u);
    EXPECT_EQ (connection.send (2, 2).result(), 0u);
    EXPECT_EQ (connection.send (2, 3).text, "State:1");
    EXPECT_EQ (connection.send (2, 10).result(), 0u);

    EXPECT_EQ (connection.send (2, 4, "Data:secret").result(), 0u);
    EXPECT_EQ (connection.send (2, 999).result(), 102u);
    EXPECT_EQ (connection.send (2, 3).text, "State:1") << "still 1 after the login";
}

TEST (ApiPassword, StateIsZeroWithoutAPasswordAndVersionOneAlwaysSaysZero)
{
    Connection open;
    EXPECT_EQ (open.send (2, 3).text, "State:0");
    EXPECT_EQ (open.send (2, 999).result(), 102u) << "nothing needs a login";

    Connection closed ("secret");
    EXPECT_EQ (closed.send (1, 3).text, "State:0");
}

TEST (ApiPassword, TheComparisonCountsLetterCaseAndTheStoredPasswordIsTrimmed)
{
    Connection connection ("  Secret \n");
    EXPECT_EQ (connection.send (2, 4, "Data:secret").result(), 103u);
    EXPECT_EQ (connection.send (2, 4, "Data:SECRET").result(), 103u);
    // The spaces around the value are dropped as its pair is parsed. The two wrong logins before
    // it do not keep the right one out.
    EXPECT_EQ (connection.send (2, 4, "Data:  Secret  ").result(), 0u);
}

TEST (ApiPassword, AWrongLoginIsAnsweredAfterAPause)
{
    Connection connection ("secret");
    // The pause is spent inside answer(), so the time around the call measures it; 20 ms are
    // allowed for the clocks' coarseness. The unsigned difference stays right when the counter
    // wraps.
    const auto start = juce::Time::getMillisecondCounter();
    EXPECT_EQ (connection.send (2, 4, "Data:guess").result(), 103u);
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, (juce::uint32) ApiLoginGuard::Limits().wrongLoginDelayMs - 20);
}

TEST (ApiPassword, VersionOneRequestsStayRefusedAfterAVersionTwoLogin)
{
    // Declared before the connection, which is given its address, so that it is destroyed after
    // it.
    FakeWindowController windows;
    Connection connection ("secret", &windows);
    // Success here is no login: the next request is still refused. Code 4 gets 0 in the loop below
    // even without a payload.
    EXPECT_EQ (connection.send (1, 4, "Data:secret").result(), 0u) << "version 1 checks nothing";
    EXPECT_EQ (connection.send (1, 100).result(), 107u);
    EXPECT_EQ (connection.send (2, 4, "Data:secret").result(), 0u);
    EXPECT_EQ (connection.send (2, 100).result(), 0u);
    EXPECT_EQ (connection.send (1, 100).result(), 107u);
    for (juce::uint32 code : { 1u, 2u, 3u, 4u, 10u })
        EXPECT_EQ (connection.send (1, code).result(), 0u) << code;
}

TEST (ApiWindows, VersionTwoListsTheActiveWindowsTabsAndVersionOneEveryWindows)
{
    FakeWindowController windows;
    windows.windowNames = { "Vantor", "Second" };
    windows.tabs["Vantor"] = { "Tab A", "Tab B" };
    windows.tabs["Second"] = { "Tab C" };
    windows.activeWindow = "Second";
    Connection connection ({}, &windows);

    EXPECT_EQ (connection.send (2, 100).text, "Num:1\nMembers:\"Tab C\"");
    // "Type" is handed back after the answer's own pairs as it came: "x7" is no number and causes
    // no error.
    EXPECT_EQ (connection.send (2, 100, "Type:x7").text, "Num:1\nMembers:\"Tab C\"\nType:x7");
    EXPECT_EQ (connection.send (1, 100, "Type:3").text, "Num:3\nMembers:\"Tab A\",\"Tab B\",\"Tab C\"\nType:3");

    Connection withoutWindows;
    EXPECT_EQ (withoutWindows.send (1, 100).text, "Num:0\nMembers:");
}

/** The tab "Room" served by one connection's handlers. */
class ApiDataRequests : public ApiRoomTabTest
{
protected:
    // Made before SetUp creates the tab, so the handlers have to find groups when a request comes
    // and not when they are made.
    Connection connection;
};

TEST_F (ApiDataRequests, VersionOneGroupInfoTakesLiveOrAveragedMembersByType)
{
    EXPECT_EQ (connection.send (1, 101, "Group:Room\nType:0").text,
               "Group:Room\nType:0\nNum:3\nMembers:\"Left\",\"Right\",\"TF\"\nRunning:");
    EXPECT_EQ (connection.send (1, 101, "Group:Room\nType:1").text,
               "Group:Room\nType:1\nNum:1\nMembers:\"Both\"\nRunning:");
    // An unknown type is no error and matches no member, while a missing key or an unknown group
    // gives 103.
    EXPECT_EQ (connection.send (1, 101, "Group:Room\nType:5").text,
               "Group:Room\nType:5\nNum:0\nMembers:\nRunning:");
    EXPECT_EQ (connection.send (1, 101, "Group:Room").result(), 103u);
    EXPECT_EQ (connection.send (1, 101, "Type:0").result(), 103u);
    EXPECT_EQ (connection.send (1, 101, "Group:Nowhere\nType:0").result(), 103u);
}

TEST_F (ApiDataRequests, VersionTwoGroupInfoListsEveryMemberAndTheBanding)
{
    manager().findGroupByName ("Room")->setBanding (createBanding (3));  // octaves
    // The members do not come in the order they were created ("TF" before "Both"): the spectra and
    // their average precede the transfer function. Banding 3 has the wire code 1.
    EXPECT_EQ (connection.send (2, 101, "Group:Room").text,
               "Group:Room\nNum:4\nMembers:\"Left\",\"Right\",\"Both\",\"TF\"\nRunning:\nBand:1");
    EXPECT_EQ (connection.send (2, 101, "Group:Nowhere").result(), 103u);
    EXPECT_EQ (connection.send (2, 101).result(), 103u) << "no \"Group\"";
}

TEST_F (ApiDataRequests, DefaultAveragingAndSmoothingCodes)
{
    // No default smoothing answers 1 without a key.
    const auto noSmoothing = connection.send (2, 320);
    EXPECT_EQ (noSmoothing.result(), 1u);
    EXPECT_EQ (noSmoothing.words[5], 0u);

    auto fiveSeconds = createAverage (8);
    ASSERT_EQ (fiveSeconds->getMenuId(), 10);
    ASSERT_TRUE (manager().setAveraging (fiveSeconds.get(), "AllSpectrum"));
    // Menu id 10 goes out as 9, one less, as averagingKindCode maps it.
    EXPECT_EQ (connection.send (2, 302).text, "Avg:9");
    EXPECT_EQ (connection.send (2, 303).text, "Avg:" + juce::String (manager().getDefaultAveraging (false) - 1))
        << "the transfer functions keep their own default";

    auto third = createSmoothing (3);
    ASSERT_TRUE (manager().setSmoothing (third.get(), false, true, "AllResponse"));
    EXPECT_EQ (connection.send (2, 321).text, "SmoothPhs:2");
    EXPECT_EQ (connection.send (2, 320).result(), 1u);
}

TEST_F (ApiDataRequests, ResettingAveragesWithNothingRunningFindsNothing)
{
    // The tab has an average, but nothing in it runs; 103 is the answer to that, not a silent
    // success.
    EXPECT_EQ (connection.send (2, 301).result(), 103u);
}
}
}
