// Every request of both server kinds against a scripted server on 127.0.0.1: the code and
// payload the server receives, and what the client makes of the reply's keys.

#include "ScriptedApiServer.h"

#include "api/client/ApiClientCodes.h"
#include "api/client/ApiConnectionVantor.h"
#include "api/client/ApiConnectionVeyl.h"
#include "app/Numbers.h"

#include <gtest/gtest.h>

namespace vantor::test
{
namespace
{
// Builds the binary part of a scripted reply: a word with the block count, then for each block its
// tag, its length in bytes and its values. A block of three floats announces 12 bytes. An empty
// list yields only the count word 0, which is a different reply from one with no block bytes at
// all; the test for replies without blocks uses both.
juce::MemoryBlock floatBlocks (std::initializer_list<std::pair<juce::uint32, std::vector<float>>> blocks)
{
    juce::MemoryBlock bytes;
    ApiWire::appendWord (bytes, (juce::uint32) blocks.size());
    for (const auto& [tag, values] : blocks)
    {
        ApiWire::appendWord (bytes, tag);
        ApiWire::appendWord (bytes, (juce::uint32) (values.size() * 4));
        for (auto value : values)
        {
            // The float's bit pattern is copied, not its value converted: a cast to juce::uint32
            // would turn 20.5 into 20 and has no defined result for a negative level such as -3.0.
            juce::uint32 bits;
            std::memcpy (&bits, &value, 4);
            ApiWire::appendWord (bytes, bits);
        }
    }
    return bytes;
}

// These overloads turn every return type of the connection into text, so that one table can hold
// all operations. Pass a juce::String for text: a bare string literal would pick the bool
// overload, since pointer to bool is a built-in conversion and beats the conversion to
// juce::String.
juce::String text (bool value) { return value ? "true" : "false"; }
juce::String text (int value) { return juce::String (value); }
juce::String text (float value) { return vantor::Numbers::formatSignificant (value); }
juce::String text (const juce::String& value) { return value; }
// The separator is a bar because names may contain commas: the two windows "Main" and "Client, 2"
// become "Main|Client, 2" and stay distinguishable.
juce::String text (const juce::StringArray& values) { return values.joinIntoString ("|"); }
juce::String text (const juce::Array<int>& values)
{
    juce::StringArray items;
    for (auto value : values)
        items.add (juce::String (value));
    return items.joinIntoString (",");
}

/** One operation: what it sends, the reply it gets and what it returns. */
struct RequestCase
{
    const char* operation;
    // Runs the operation on the connection and reduces its result to text for the comparison with
    // expected.
    std::function<juce::String (IApiConnection&)> call;
    juce::uint32 code;
    // Compared with the received payload as a whole, so line order and a missing or extra newline
    // at the end both count.
    juce::String payload;
    juce::String replyText;
    juce::String expected;
    // The result code the server answers with. Rows that leave it out get 0, success; a refusal
    // stands last in its row, such as 103 for the refused login.
    juce::uint32 result = 0;
};

class ApiConnectionRequests : public ::testing::Test
{
protected:
    /** Connects a connection of the kind to a scripted server of its magic that answers with
        the current case's reply. */
    void connectTo (int kind)
    {
        // The server has to exist before the client connects, because its port is only known from
        // the server object. Its callback goes through answerFor for each request instead of
        // holding a fixed script, so a test can change the answers while the connection stays
        // open.
        server = std::make_unique<ScriptedApiServer> (kind == 0 ? ApiWire::frameMagicOwn : ApiWire::frameMagicSibling,
                                                      [this] (const ReceivedRequest& request) { return answerFor (request); });
        connection.reset (createApiConnection (kind));
        ASSERT_NE (connection, nullptr);
        ASSERT_TRUE (connection->connect ("127.0.0.1", server->getPort()));
    }

    ScriptedAnswer answerFor (const ReceivedRequest& request)
    {
        // The lock is held while the script runs, so setAnswers can't replace a script in the
        // middle of an answer. For the same reason a script must not call setAnswers itself: the
        // mutex is not recursive and would block.
        const std::lock_guard<std::mutex> hold (answerMutex);
        // Until a test sets a script, each request gets a successful reply without text.
        return scripted ? scripted (request) : ScriptedAnswer::reply (0);
    }

    void setAnswers (ScriptedApiServer::Script script)
    {
        const std::lock_guard<std::mutex> hold (answerMutex);
        scripted = std::move (script);
    }

    // Runs the rows in order over one connection. For each it installs the row's reply, makes the
    // call, checks what came back and then checks the request the server recorded.
    void runCases (const std::vector<RequestCase>& cases)
    {
        for (const auto& testCase : cases)
        {
            SCOPED_TRACE (testCase.operation);
            // The script refers to the row instead of copying it. That holds for the loop, as the
            // caller's table outlives it, but a request sent after runCases has returned needs a
            // script of its own.
            setAnswers ([&testCase] (const ReceivedRequest&) { return ScriptedAnswer::reply (testCase.result, testCase.replyText); });
            // The server's record keeps growing over the rows, so the count is taken before the
            // call to tell this row's request from the earlier ones.
            const auto before = server->getRequests().size();
            EXPECT_EQ (testCase.call (*connection), testCase.expected);

            const auto requests = server->getRequests();
            // Each operation in a table must send exactly one request. This stops the run rather
            // than going on, because with no new request back() would give the previous row's
            // request, or read an empty list in the first row.
            ASSERT_EQ (requests.size(), before + 1);
            const auto& sent = requests.back();
            EXPECT_EQ (sent.code, testCase.code);
            EXPECT_EQ (sent.payload, testCase.payload);
            // The version, echo and reserved words don't depend on the operation, so they are
            // checked with every row. 2 is the version sent when setApiVersion has not been
            // called.
            EXPECT_EQ (sent.version, 2u);
            EXPECT_EQ (sent.echo, 42u);
            EXPECT_EQ (sent.reserved, 0u);
        }
    }

    // Members are destroyed in reverse order: first the connection, then the server, then the
    // script and the mutex. The server's callback uses the last two, so they must stay declared
    // before it.
    std::mutex answerMutex;
    ScriptedApiServer::Script scripted;
    std::unique_ptr<ScriptedApiServer> server;
    std::unique_ptr<IApiConnection> connection;
};

// The two lines that address one measurement. The groups "R:Tab 1" and "Tab 1" both lead to them,
// as the prefix "R:" is never part of what is sent here. There is no newline at the end, so rows
// with more lines add "\n" first.
const juce::String tabAndMic = "Group:Tab 1\nMeas:Mic";
// One reply for many getters: each has to pick its own key out of all the others, for instance 24
// from BD and 48000 from SR.
const juce::String measurementReply = "Type:4\nColour:#FF102030\nCalOffset:-3.5\nInverted:1\nState:1\nTrack:1\nDelay:2.25\n"
                                      "DevMea:Quad\nBD:24\nSR:48000\nFFT:16384";

TEST_F (ApiConnectionRequests, EveryRequestBothKindsShareGoesOutAndComesBack)
{
    connectTo (0);
    // Averaging and smoothing kinds are one above the code in the reply: Avg:9 gives 10 and
    // SmoothMag:0 gives 1. A refused request has a fallback per operation: -1 for an averaging,
    // false for a command, but true for requiresSignalGenerator. Values are split at the first
    // colon only, so "Name:Studio: left" keeps its second one, and commas inside quotes don't
    // split a list. The gain 0.1234567 goes out with six significant digits, as 0.123457.
    runCases ({
        { "getServerName", [] (IApiConnection& c) { return text (c.getServerName()); }, 10, "", "Name:Studio: left", "Studio: left" },
        { "getApiVersions", [] (IApiConnection& c) { return text (c.getApiVersions()); }, 1, "", "Version:\"1\",\"2\"", "1,2" },
        { "supportsApiVersion", [] (IApiConnection& c) { return text (c.supportsApiVersion()); }, 1, "", "Version:\"1\"", "false" },
        { "isPasswordRequired", [] (IApiConnection& c) { return text (c.isPasswordRequired()); }, 3, "", "State:1", "true" },
        { "login refused", [] (IApiConnection& c) { return text (c.login ("pa:ss")); }, 4, "Data:pa:ss", "", "false", 103 },
        { "spectrum averaging", [] (IApiConnection& c) { return text (c.getDefaultSpectrumAveraging()); }, 302, "", "Avg:9", "10" },
        { "response averaging", [] (IApiConnection& c) { return text (c.getDefaultResponseAveraging()); }, 303, "", "Avg:0", "1" },
        { "averaging refused", [] (IApiConnection& c) { return text (c.getDefaultResponseAveraging()); }, 303, "", "", "-1", 1 },
        { "magnitude smoothing", [] (IApiConnection& c) { return text (c.getMagnitudeSmoothing()); }, 320, "", "SmoothMag:0", "1" },
        { "phase smoothing", [] (IApiConnection& c) { return text (c.getPhaseSmoothing()); }, 321, "", "SmoothPhs:2", "3" },
        { "getWindows", [] (IApiConnection& c) { return text (c.getWindows()); }, 50, "", "Members:\"Main\",\"Client, 2\"", "Main|Client, 2" },
        { "getWindow", [] (IApiConnection& c) { return text (c.getWindow()); }, 51, "", "Window:Main", "Main" },
        { "setWindow", [] (IApiConnection& c) { return text (c.setWindow ("Main")); }, 52, "Window:Main", "", "true" },
        { "isGeneratorOn", [] (IApiConnection& c) { return text (c.isGeneratorOn()); }, 503, "", "State:2\nNoise:Pink\nGain:0.5", "true" },
        { "getGeneratorNoise", [] (IApiConnection& c) { return text (c.getGeneratorNoise()); }, 503, "", "State:0\nNoise:Pink Noise", "Pink Noise" },
        { "getGeneratorGain", [] (IApiConnection& c) { return text (c.getGeneratorGain()); }, 503, "", "Gain:0.25", "0.25" },
        { "turnGeneratorOn", [] (IApiConnection& c) { return text (c.turnGeneratorOn()); }, 501, "", "", "true" },
        { "turnGeneratorOff", [] (IApiConnection& c) { return text (c.turnGeneratorOff()); }, 500, "", "", "false", 104 },
        { "setGeneratorGain", [] (IApiConnection& c) { return text (c.setGeneratorGain (0.1234567f)); }, 502, "Gain:0.123457", "", "true" },
        { "requiresSignalGenerator", [] (IApiConnection& c) { return text (c.requiresSignalGenerator ("R:Tab 1", "Mic")); }, 204, tabAndMic, "", "false" },
        { "requires on failure", [] (IApiConnection& c) { return text (c.requiresSignalGenerator ("Tab 1", "Mic")); }, 204, tabAndMic, "", "true", 103 },
        { "resetAverages", [] (IApiConnection& c) { return text (c.resetAverages ("R:Tab 1", "Mic")); }, 301, tabAndMic, "", "true" },
        { "setDelay", [] (IApiConnection& c) { return text (c.setDelay ("R:Tab 1", "Mic", 1.5f)); }, 400, tabAndMic + "\nDelay:1.5", "", "true" },
        { "findDelay", [] (IApiConnection& c) { return text (c.findDelay ("R:Tab 1", "Mic")); }, 401, tabAndMic + "\nAuto:6", "", "true" },
        { "setDelayTracking", [] (IApiConnection& c) { return text (c.setDelayTracking ("R:Tab 1", "Mic", true)); }, 402, tabAndMic + "\nTrack:1", "", "true" },
        { "getBitDepth", [] (IApiConnection& c) { return text (c.getBitDepth ("R:Tab 1", "Mic")); }, 202, tabAndMic, measurementReply, "24" },
        { "getSampleRate", [] (IApiConnection& c) { return text (c.getSampleRate ("R:Tab 1", "Mic")); }, 202, tabAndMic, measurementReply, "48000" },
        { "getFftSize", [] (IApiConnection& c) { return text (c.getFftSize ("R:Tab 1", "Mic")); }, 202, tabAndMic, measurementReply, "16384" },
        { "renameTrace", [] (IApiConnection& c) { return text (c.renameTrace ("7", "Front")); }, 601, "TraceId:7\nName:Front", "", "true" },
        { "moveTrace", [] (IApiConnection& c) { return text (c.moveTrace ("7", "Session")); }, 602, "TraceId:7\nFolder:Session", "", "true" },
    });

    // These helpers return finished payload lines, newline included, which callers hand to getData
    // as its settings. Smoothing codes are one below the kind, so 3 becomes 2, while banding codes
    // are two below it, so 8 becomes 6.
    EXPECT_EQ (connection->magnitudeSmoothingField (3), "SmoothMag:2\n");
    EXPECT_EQ (connection->phaseSmoothingField (1), "SmoothPhs:0\n");
    EXPECT_EQ (connection->bandingField (8), "Band:6\n");
}

TEST_F (ApiConnectionRequests, EveryRequestOfTheOwnKindGoesOutAndComesBack)
{
    connectTo (0);
    // Group names gain "R:" on the way in and lose it on the way out, but an empty current group
    // stays empty instead of becoming "R:". startMeasurement gives 1 for success, 3 for result 106
    // and 0 for result 104. The UTF-8 row's payload has 17 characters but 21 bytes, so a size
    // taken from the character count would cut it short.
    runCases ({
        { "getGroups drops empty items", [] (IApiConnection& c) { return text (c.getGroups()); }, 100, "", "Members:\"A\",\"\",\"B\"", "R:A|R:B" },
        { "getCurrentGroup", [] (IApiConnection& c) { return text (c.getCurrentGroup()); }, 103, "", "Group:Tab 1", "R:Tab 1" },
        { "getCurrentGroup empty", [] (IApiConnection& c) { return text (c.getCurrentGroup()); }, 103, "", "Group:", "" },
        { "selectGroup remote", [] (IApiConnection& c) { return text (c.selectGroup ("R:Tab 1")); }, 102, "Group:Tab 1", "", "true" },
        { "selectGroup plain", [] (IApiConnection& c) { return text (c.selectGroup ("Tab 1")); }, 102, "Group:Tab 1", "", "true" },
        { "selectGroup counts UTF-8 bytes", [] (IApiConnection& c) { return text (c.selectGroup (juce::String::fromUTF8 ("R:Salle \xc3\xa9t\xc3\xa9 \xe2\x82\xac"))); },
          102, juce::String::fromUTF8 ("Group:Salle \xc3\xa9t\xc3\xa9 \xe2\x82\xac"), "", "true" },
        { "getMeasurements", [] (IApiConnection& c) { return text (c.getMeasurements ("R:Tab 1")); }, 101, "Group:Tab 1", "Members:\"Mic\",\"Ref\"", "Mic|Ref" },
        { "getGroupBanding", [] (IApiConnection& c) { return text (c.getGroupBanding ("R:Tab 1")); }, 101, "Group:Tab 1", "Band:2", "4" },
        { "getMeasurementKind", [] (IApiConnection& c) { return text (c.getMeasurementKind ("R:Tab 1", "Mic")); }, 202, tabAndMic, measurementReply, "1" },
        { "kind of Type 0", [] (IApiConnection& c) { return text (c.getMeasurementKind ("R:Tab 1", "Mic")); }, 202, tabAndMic, "Type:0", "-1" },
        { "kind of Type 12", [] (IApiConnection& c) { return text (c.getMeasurementKind ("R:Tab 1", "Mic")); }, 202, tabAndMic, "Type:12", "3" },
        { "getMeasurementColour", [] (IApiConnection& c) { return c.getMeasurementColour ("R:Tab 1", "Mic").toString(); }, 202, tabAndMic, measurementReply, "ff102030" },
        { "getCalibrationOffset", [] (IApiConnection& c) { return text (c.getCalibrationOffset ("R:Tab 1", "Mic")); }, 202, tabAndMic, measurementReply, "-3.5" },
        { "isInverted", [] (IApiConnection& c) { return text (c.isInverted ("R:Tab 1", "Mic")); }, 202, tabAndMic, measurementReply, "true" },
        { "isRunning", [] (IApiConnection& c) { return text (c.isRunning ("R:Tab 1", "Mic")); }, 202, tabAndMic, measurementReply, "true" },
        { "isDelayTracking", [] (IApiConnection& c) { return text (c.isDelayTracking ("R:Tab 1", "Mic")); }, 202, tabAndMic, "Track:0", "false" },
        { "getDelay", [] (IApiConnection& c) { return text (c.getDelay ("R:Tab 1", "Mic")); }, 202, tabAndMic, measurementReply, "2.25" },
        { "getDelay empty", [] (IApiConnection& c) { return text (c.getDelay ("R:Tab 1", "Mic")); }, 202, tabAndMic, "Delay:", "0" },
        { "getInputDevice", [] (IApiConnection& c) { return text (c.getInputDevice ("R:Tab 1", "Mic")); }, 202, tabAndMic, measurementReply, "Quad" },
        { "startMeasurement", [] (IApiConnection& c) { return text (c.startMeasurement ("R:Tab 1", "Mic")); }, 201, tabAndMic, "", "1" },
        { "start without generator", [] (IApiConnection& c) { return text (c.startMeasurement ("R:Tab 1", "Mic")); }, 201, tabAndMic, "", "3", 106 },
        { "start failed", [] (IApiConnection& c) { return text (c.startMeasurement ("R:Tab 1", "Mic")); }, 201, tabAndMic, "", "0", 104 },
        { "stopMeasurement", [] (IApiConnection& c) { return text (c.stopMeasurement ("R:Tab 1", "Mic")); }, 200, tabAndMic, "", "true" },
        { "setSpectrumAveraging", [] (IApiConnection& c) { return text (c.setSpectrumAveraging (10)); }, 300, "Type:0\nAvg:9", "", "true" },
        { "setResponseAveraging", [] (IApiConnection& c) { return text (c.setResponseAveraging (1)); }, 300, "Type:1\nAvg:0", "", "true" },
    });

    // No row scripts these values. This kind is expected to give averaging 0, the plain words as
    // channel names and -1 for both indexes, where the sibling kind takes them from the reply.
    EXPECT_EQ (connection->getAveraging ("R:Tab 1", "Mic"), 0);
    EXPECT_EQ (connection->getMeasurementChannel ("R:Tab 1", "Mic"), "measurement");
    EXPECT_EQ (connection->getReferenceChannel ("R:Tab 1", "Mic"), "reference");
    EXPECT_EQ (connection->getMeasurementChannelIndex ("R:Tab 1", "Mic"), -1);
    EXPECT_EQ (connection->getReferenceChannelIndex ("R:Tab 1", "Mic"), -1);
}

TEST_F (ApiConnectionRequests, DataAndCaptureRepliesFillTheirRecords)
{
    connectTo (0);
    setAnswers ([] (const ReceivedRequest& request)
    {
        // Code 600 is the capture request. Its reply carries three words and then the file's
        // bytes; the third word is the number of those bytes, 5 for "VTRF!". The other request in
        // this test, for data, falls through to the reply below.
        if (request.code == 600)
        {
            juce::MemoryBlock file;
            ApiWire::appendWord (file, 1);
            ApiWire::appendWord (file, 16);
            ApiWire::appendWord (file, 5);
            file.append ("VTRF!", 5);
            return ScriptedAnswer::reply (0, "TraceId:41", file);
        }
        // Tag 1 ends up in the frequencies and tag 2 in the levels, as the expectations below
        // show.
        return ScriptedAnswer::reply (0, "Timestamp:1700000000123\nInvalid:-999.5",
                                      floatBlocks ({ { 1, { 20.0f, 40.0f, 80.0f } }, { 2, { -3.0f, -6.0f, -9.5f } } }));
    });

    RemoteTraceData data;
    // Banding kind 4 becomes the line "Band:2", two below the kind, and is placed after the Data
    // line. Unlike the other payloads, a data request ends with a newline.
    ASSERT_TRUE (connection->getData ("R:Tab 1", "Mic", connection->bandingField (4), 3, data));
    EXPECT_EQ (server->getRequests().back().payload, tabAndMic + "\nData:3\nBand:2\n");
    // The value doesn't fit in 32 bits, so it also shows that the timestamp is read at full width.
    EXPECT_EQ (data.timestamp, 1700000000123);
    EXPECT_FLOAT_EQ (data.invalidValue, -999.5f);
    // The count is the number of points, 3, not the six values of both blocks together.
    EXPECT_EQ (data.count, 3);
    EXPECT_EQ (data.frequencies, (std::vector<float> { 20.0f, 40.0f, 80.0f }));
    EXPECT_EQ (data.levels, (std::vector<float> { -3.0f, -6.0f, -9.5f }));
    // Arrays whose block is not in the reply stay empty rather than being filled to the count.
    EXPECT_TRUE (data.phases.empty());
    EXPECT_TRUE (data.coherences.empty());

    // Without settings nothing follows the Data line, not even an empty line.
    connection->getData ("Tab 1", "Mic", {}, 0xFF, data);
    EXPECT_EQ (server->getRequests().back().payload, tabAndMic + "\nData:15\n") << "only the mask's low four bits";

    CapturedTraceFile file;
    ASSERT_TRUE (connection->captureTrace ("R:Tab 1", "Mic", "Front", file));
    EXPECT_EQ (server->getRequests().back().payload, tabAndMic + "\nName:Front");
    // The id comes from the reply's text, the file from its binary part. The bytes must begin
    // after the three leading words, or the comparison with "VTRF!" would fail.
    EXPECT_EQ (file.traceId, "41");
    EXPECT_EQ (file.bytes.toString(), "VTRF!");

    // An empty name leaves the Name line out altogether instead of sending "Name:" with nothing
    // behind it.
    CapturedTraceFile unnamed;
    ASSERT_TRUE (connection->captureTrace ("R:Tab 1", "Mic", {}, unnamed));
    EXPECT_EQ (server->getRequests().back().payload, tabAndMic);
}

TEST_F (ApiConnectionRequests, ADataReplyWithoutBlocksLeavesTheArraysEmpty)
{
    connectTo (0);
    // The first pass has no binary part at all, the second has one that announces 0 blocks. Both
    // count as a successful reply with no points.
    for (const auto& blocks : { juce::MemoryBlock(), floatBlocks ({}) })
    {
        setAnswers ([blocks] (const ReceivedRequest&) { return ScriptedAnswer::reply (0, "Timestamp:5", blocks); });
        // A new record for each pass, so that the second can't be judged by what the first left in
        // it.
        RemoteTraceData data;
        EXPECT_TRUE (connection->getData ("Tab 1", "Mic", {}, 3, data));
        EXPECT_EQ (data.count, 0);
        EXPECT_TRUE (data.frequencies.empty());
        EXPECT_TRUE (data.levels.empty());
    }
}

TEST_F (ApiConnectionRequests, AReplyLineWithoutAColonIsAKeyWithAnEmptyValue)
{
    connectTo (0);
    // One script answers both calls below. "Name" has no colon and so yields an empty server name;
    // "window:Last" replaces the value of the "Window" line before it.
    setAnswers ([] (const ReceivedRequest&) { return ScriptedAnswer::reply (0, "Name\nWindow: Main: 2 \r\nwindow:Last"); });
    EXPECT_EQ (connection->getWindow(), "Last") << "keys ignore case, the later line wins";
    EXPECT_EQ (connection->getServerName(), "");
}

TEST (ApiConnectionFactory, MakesEachKindAndNothingElse)
{
    // The factory returns a raw pointer that the caller owns, so each result goes straight into a
    // unique_ptr.
    std::unique_ptr<IApiConnection> own (createApiConnection (0)), sibling (createApiConnection (1));
    EXPECT_NE (dynamic_cast<ApiConnectionVantor*> (own.get()), nullptr);
    EXPECT_NE (dynamic_cast<ApiConnectionVeyl*> (sibling.get()), nullptr);
    // An unknown kind gives null. The result is still wrapped, so that a connection returned by
    // mistake is freed when the expectation fails.
    EXPECT_EQ (std::unique_ptr<IApiConnection> (createApiConnection (2)), nullptr);
    EXPECT_EQ (std::unique_ptr<IApiConnection> (createApiConnection (-1)), nullptr);
}

TEST (ApiClientCodes, ConversionsFollowTheTables)
{
    // All conversions share the signature int to int, so one table of function pointers covers
    // them, and the name tells which row failed.
    struct Row { int (*convert) (int); int in, out; const char* name; };
    // The rows test the edges of each range and the fallback beyond them. Averaging and smoothing
    // shift by one, banding by two. The way back is not always unique: averaging kinds 1 and 19
    // both give code 0, which converts to kind 1. Fallbacks differ too: an unknown averaging or
    // banding code gives 0, smoothing code 7 gives 1, and an unknown measurement type gives -1.
    for (const auto& row : std::vector<Row> {
             { ApiClientCodes::averagingCodeOfKind, 2, 1, "averaging kind 2" },
             { ApiClientCodes::averagingCodeOfKind, 18, 17, "averaging kind 18" },
             { ApiClientCodes::averagingCodeOfKind, 1, 0, "averaging kind 1" },
             { ApiClientCodes::averagingCodeOfKind, 19, 0, "averaging kind 19" },
             { ApiClientCodes::averagingKindOfCode, 0, 1, "averaging code 0" },
             { ApiClientCodes::averagingKindOfCode, 9, 10, "averaging code 9" },
             { ApiClientCodes::averagingKindOfCode, 17, 18, "averaging code 17" },
             { ApiClientCodes::averagingKindOfCode, 18, 0, "averaging code 18" },
             { ApiClientCodes::averagingKindOfCode, -1, 0, "averaging code -1" },
             { ApiClientCodes::smoothingCodeOfKind, 2, 1, "smoothing kind 2" },
             { ApiClientCodes::smoothingCodeOfKind, 7, 6, "smoothing kind 7" },
             { ApiClientCodes::smoothingCodeOfKind, 1, 0, "smoothing kind 1" },
             { ApiClientCodes::smoothingKindOfCode, 0, 1, "smoothing code 0" },
             { ApiClientCodes::smoothingKindOfCode, 6, 7, "smoothing code 6" },
             { ApiClientCodes::smoothingKindOfCode, 7, 1, "smoothing code 7" },
             { ApiClientCodes::bandingCodeOfKind, 3, 1, "banding kind 3" },
             { ApiClientCodes::bandingCodeOfKind, 8, 6, "banding kind 8" },
             { ApiClientCodes::bandingCodeOfKind, 2, 0, "banding kind 2" },
             { ApiClientCodes::bandingKindOfCode, 1, 3, "banding code 1" },
             { ApiClientCodes::bandingKindOfCode, 0, 0, "banding code 0" },
             { ApiClientCodes::bandingKindOfCode, 7, 0, "banding code 7" },
             { ApiClientCodes::measurementKindOfType, 1, 0, "type 1" },
             { ApiClientCodes::measurementKindOfType, 4, 1, "type 4" },
             { ApiClientCodes::measurementKindOfType, 3, 2, "type 3" },
             { ApiClientCodes::measurementKindOfType, 12, 3, "type 12" },
             { ApiClientCodes::measurementKindOfType, 0, -1, "type 0" },
             { ApiClientCodes::measurementKindOfType, 2, -1, "type 2" } })
        EXPECT_EQ (row.convert (row.in), row.out) << row.name;
}

//==============================================================================
/** The sibling kind's pair "Front": transfer function "Front", measurement channel "Mic" and
    reference channel named like the pair ("Front"), as its server may have it. */
ScriptedAnswer siblingServer (const ReceivedRequest& request)
{
    // The lookup request: it names the pair and member 3 and returns the names of both channels,
    // from which the client works out a measurement's member id.
    if (request.code == 202 && request.payload == "Pair:Front\nID:3")
        return ScriptedAnswer::reply (0, "Pair:Front\nChMea:Mic\nChRef:Front\nBand:2");
    // Member 1 has Band:3 while member 3 above has Band:2. The difference shows which one the
    // pair's banding is read from: 3 gives kind 5, 2 would give kind 4.
    if (request.code == 202 && request.payload == "Pair:Front\nID:1")
        return ScriptedAnswer::reply (0, "Band:3");
    // The second request, once the member id is known, carries the id without the pair. The reply
    // is the same for each id, so tests tell members apart by the request sent, not by the values.
    if (request.code == 202 && request.payload.startsWith ("ID:"))
        return ScriptedAnswer::reply (0, "Avg:16\nChMea:Mic\nChRef:Ref\nChMeaIndex:3\nChRefIndex:\nColour:FF00FF00\nState:1");
    // Must stay behind the more specific 202 cases, as it refuses whatever they left over, such as
    // the request with "Group:" and "Meas:" lines that getBitDepth sends.
    if (request.code == 202)
        return ScriptedAnswer::reply (103);
    if (request.code == 100)
        return ScriptedAnswer::reply (0, "Pairs:\"Front\",\"\",\"Fill\"");
    if (request.code == 103)
        return ScriptedAnswer::reply (0, "Pair:Front");
    // Starting always ends in 106 here, which startMeasurement reports as 3.
    if (request.code == 201)
        return ScriptedAnswer::reply (106);
    return ScriptedAnswer::reply (0);
}

class ApiConnectionVeylRequests : public ApiConnectionRequests
{
protected:
    void SetUp() override
    {
        // Connecting comes first because it creates the server and the connection; the answers can
        // be set afterwards since they are looked up per request.
        connectTo (1);
        setAnswers (siblingServer);
    }

    /** The requests sent by the call, as "code payload" lines. */
    juce::StringArray sentBy (const std::function<void()>& call)
    {
        // Only requests recorded after this point are listed, so earlier calls in the same test
        // don't matter.
        const auto before = server->getRequests().size();
        call();
        juce::StringArray sent;
        const auto requests = server->getRequests();
        // Newlines are shown as "/", which keeps a request on one line and makes a newline at the
        // end visible: "203 ID:0/Data:15/SmoothMag:1/" ends with one.
        for (auto i = before; i < requests.size(); ++i)
            sent.add (juce::String (requests[i].code) + " " + requests[i].payload.replace ("\n", "/"));
        return sent;
    }
};

TEST_F (ApiConnectionVeylRequests, AMeasurementNamedLikeItsPairIsItsTransferFunction)
{
    // A cast to a reference throws if the object has another type, so the test fails here instead
    // of going on with a null pointer.
    auto& veyl = dynamic_cast<ApiConnectionVeyl&> (*connection);
    // "Front" matches both the pair and its ChRef entry. The pair's own name has to win, which
    // gives member 3; "Mic" matches ChMea and gives member 1. 0 means that no member has the name.
    EXPECT_EQ (veyl.findPairMemberId ("R:Front", "Front"), 3) << "even though the reference channel has that name";
    EXPECT_EQ (veyl.findPairMemberId ("R:Front", "Mic"), 1);
    EXPECT_EQ (veyl.findPairMemberId ("Front", "front"), 0) << "names compare exactly";
    // The kind follows from the member: 3, the transfer function, is kind 1, and the measurement
    // channel is kind 0.
    EXPECT_EQ (veyl.getMeasurementKind ("R:Front", "Front"), 1);
    EXPECT_EQ (veyl.getMeasurementKind ("R:Front", "Mic"), 0);

    juce::Colour colour;
    // Reading a setting takes two requests: one to find the member's id by name, one to read its
    // values by id.
    EXPECT_EQ (sentBy ([&] { colour = veyl.getMeasurementColour ("R:Front", "Front"); }),
               juce::StringArray ({ "202 Pair:Front/ID:3", "202 ID:3" }));
    EXPECT_EQ (colour, juce::Colour (0xFF00FF00));
}

TEST_F (ApiConnectionVeylRequests, AMemberNotFoundSendsNoSecondRequest)
{
    // The variables start with values other than the expected ones, so the checks further down can
    // only pass if the calls really returned something.
    bool inverted = true;
    int started = -1;
    bool stopped = true, captured = true;
    CapturedTraceFile file;
    EXPECT_EQ (sentBy ([&] { inverted = connection->isInverted ("R:Front", "Nobody"); }),
               juce::StringArray ({ "202 Pair:Front/ID:3" }));
    EXPECT_EQ (sentBy ([&] { started = connection->startMeasurement ("R:Front", "Nobody"); }),
               juce::StringArray ({ "202 Pair:Front/ID:3" }));
    EXPECT_EQ (sentBy ([&] { stopped = connection->stopMeasurement ("R:Front", "Nobody"); }),
               juce::StringArray ({ "202 Pair:Front/ID:3" }));
    EXPECT_EQ (sentBy ([&] { captured = connection->captureTrace ("R:Front", "Nobody", "x", file); }),
               juce::StringArray ({ "202 Pair:Front/ID:3" }));
    EXPECT_FALSE (inverted);
    // 2 is the start result for a member that was not found, distinct from the 0 of a refused
    // start and the 3 of a missing generator.
    EXPECT_EQ (started, 2);
    EXPECT_FALSE (stopped);
    EXPECT_FALSE (captured);
    EXPECT_EQ (connection->getMeasurementChannelIndex ("R:Front", "Nobody"), -1);

    // getData is the exception to the rule of this test: it goes on with id 0 after the failed
    // lookup.
    RemoteTraceData data;
    EXPECT_EQ (sentBy ([&] { connection->getData ("R:Front", "Nobody", "SmoothMag:1\n", 15, data); }),
               juce::StringArray ({ "202 Pair:Front/ID:3", "203 ID:0/Data:15/SmoothMag:1/" }))
        << "data is still asked for, as member 0";
}

TEST_F (ApiConnectionVeylRequests, PairsMembersAndTheirSettings)
{
    EXPECT_EQ (connection->getGroups(), juce::StringArray ({ "R:Front", "R:Fill" }));
    EXPECT_EQ (connection->getCurrentGroup(), "R:Front");
    EXPECT_EQ (sentBy ([&] { connection->selectGroup ("R:Front"); }), juce::StringArray ({ "102 Pair:Front" }));
    // The transfer function comes first, then the measurement and the reference channel. The
    // reference shares the pair's name, and the duplicate is kept.
    EXPECT_EQ (connection->getMeasurements ("R:Front"), juce::StringArray ({ "Front", "Mic", "Front" }));
    EXPECT_EQ (connection->getGroupBanding ("R:Front"), 5);
    // Avg:16 in the reply is kind 17, one above the code.
    EXPECT_EQ (connection->getAveraging ("R:Front", "Mic"), 17);
    EXPECT_EQ (connection->getMeasurementChannel ("R:Front", "Mic"), "Mic");
    EXPECT_EQ (connection->getReferenceChannel ("R:Front", "Mic"), "Ref");
    EXPECT_EQ (connection->getMeasurementChannelIndex ("R:Front", "Mic"), 3);
    EXPECT_EQ (connection->getReferenceChannelIndex ("R:Front", "Mic"), -1) << "an empty index";
    EXPECT_TRUE (connection->isRunning ("R:Front", "Mic"));

    int started = -1;
    EXPECT_EQ (sentBy ([&] { started = connection->startMeasurement ("R:Front", "Mic"); }),
               juce::StringArray ({ "202 Pair:Front/ID:3", "201 ID:1" }));
    EXPECT_EQ (started, 3) << "result 106: the server's generator is off";
    EXPECT_EQ (sentBy ([&] { connection->stopMeasurement ("R:Front", "Front"); }),
               juce::StringArray ({ "202 Pair:Front/ID:3", "200 ID:3" }));
    // The averaging codes match those of the own kind, 9 for kind 10, but the Type values differ:
    // 1 and 4 here, 0 and 1 there.
    EXPECT_EQ (sentBy ([&] { connection->setSpectrumAveraging (10); connection->setResponseAveraging (10); }),
               juce::StringArray ({ "300 Type:1/Avg:9", "300 Type:4/Avg:9" }));
    // The scripted server refuses this request with 103; only the payload matters here.
    EXPECT_EQ (sentBy ([&] { connection->getBitDepth ("R:Front", "Mic"); }), juce::StringArray ({ "202 Group:Front/Meas:Mic" }))
        << "the shared requests keep the own kind's lines";
}

TEST_F (ApiConnectionVeylRequests, TheApiVersionWordAndDiscoveryFollowSetApiVersion)
{
    // The version may change on an open connection and applies from the next request on, with no
    // need to connect again.
    connection->setApiVersion (1);
    connection->getWindow();
    connection->setApiVersion (3);
    connection->getWindow();
    const auto requests = server->getRequests();
    // Exactly two: neither connecting nor setting the version leaves a request in the server's
    // record.
    ASSERT_EQ (requests.size(), 2u);
    EXPECT_EQ (requests[0].version, 1u);
    EXPECT_EQ (requests[1].version, 3u);
}
}
}
