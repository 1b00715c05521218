// Every version-2 request over a TCP connection to our server: windows, tabs, measurements,
// their live data, delays, the generator and trace files.

#include "ApiServerRequestsFixture.h"

#include "app/ConfigStore.h"
#include "audio/SignalGeneratorEngine.h"
#include "data/CMeasurementAvg.h"
#include "dsp/ISmoothing.h"
#include "traces/ITrace.h"
#include "ui/library/CTraceCtrlPanel.h"

namespace vantor::test
{
namespace
{
// One row of the table: a request and what must come back for it. Rows are filled by position, so
// the order of the fields matters.
struct RequestCase
{
    juce::uint32 code;
    const char* payload;
    int result;
    const char* reply;   // the reply's text as sent ("key:value" lines), or null when not checked
};

// testing::PrintToString finds this through the namespace of RequestCase, so it has to stay beside
// the struct. Line breaks in the payload become bars, which keeps a row on one line of the failure
// text: 102 {Group:room|Type:1}.
std::ostream& operator<< (std::ostream& out, const RequestCase& c)
{
    return out << c.code << " {" << juce::String (c.payload).replace ("\n", "|") << "}";
}

// Writes the parsed pairs out again, so a comparison covers keys, values and their order, not the
// raw bytes of the reply.
juce::String replyText (const ApiAnswer& answer)
{
    return ApiKeyValueText::write (answer.pairs);
}

// The rows run in order against one fixture, and some of them change averaging, delay or tracking.
// A new or moved row can therefore alter the answer to a later row or the state checked after the
// loop.
TEST_F (ApiServerRequests, EveryCodeAnswersAsItsRowSays)
{
    // Neighbouring rows mark the borders of what is accepted. Window names are matched with their
    // case (vantor is refused), group names without it (room is accepted). Code 502 refuses 3 as
    // well as -3.5.
    const RequestCase cases[] = {
        { 999, "", 102, "" },
        { 50,  "", 0,   "Num:2\nMembers:\"Vantor\",\"Second\"" },
        { 51,  "", 0,   "Window:Vantor" },
        { 52,  "Window:Nowhere", 103, "" },
        { 52,  "Window:vantor", 103, "" },
        { 52,  "", 103, "" },
        { 102, "Group:room\nType:1", 0, "Group:room\nType:1" },
        { 102, "Group:Nowhere", 103, "" },
        { 102, "", 103, "" },
        { 103, "Type:4", 0, "Group:Room\nType:4" },
        { 120, "Group:Nowhere", 0, "Group:Nowhere" },
        { 121, "Group:Nowhere", 104, "" },
        { 122, "", 0, "" },
        { 123, "", 0, "" },
        { 200, "Meas:Nowhere", 103, "" },
        { 200, "", 103, "" },
        { 201, "Group:Nowhere\nMeas:Left", 103, "" },
        { 202, "Meas:Nowhere", 103, "" },
        { 203, "Meas:Left\nType:7", 1, "" },
        { 203, "Meas:Left\nType:4", 1, "" },
        { 203, "Meas:Left", 105, "" },   // without "Type" the measurement's own kind: not running
        { 203, "Meas:Left\nType:1", 105, "" },
        { 203, "Meas:Both\nType:7", 105, "" },
        { 204, "Group:Room\nMeas:Left", 0, "" },
        { 204, "Meas:Left", 103, "" },
        { 204, "Group:Room\nMeas:Nowhere", 103, "" },
        { 300, "Type:0\nAvg:5", 0, "Type:0\nMeas:\nAvg:5" },
        { 300, "Type:1\nAvg:0\nMeas:TF", 0, "Type:1\nMeas:TF\nAvg:0" },
        { 300, "Type:2\nAvg:5", 103, "" },
        { 300, "Type:0\nAvg:18", 103, "" },
        { 300, "Avg:1", 103, "" },
        { 400, "Meas:TF\nDelay:1.25", 0, "Meas:TF\nDelay:1.25" },
        { 400, "Meas:TF", 103, "" },
        { 400, "Delay:1", 103, "" },
        { 401, "Meas:TF", 105, "" },
        { 401, "Meas:Nowhere\nAuto:7", 103, "" },
        { 402, "Meas:TF\nTrack:1", 0, "Meas:TF\nTrack:1" },
        { 402, "Meas:TF\nTrack:2", 103, "" },
        { 402, "Meas:TF", 103, "" },
        { 502, "Gain:3", 103, "" },
        { 502, "Gain:loud", 103, "" },
        { 502, "Gain:-3.5", 103, "" },
        { 502, "", 103, "" },
        { 601, "TraceId:99:Nowhere\nName:x", 103, "" },
        { 601, "Name:x", 103, "" },
        { 602, "TraceId:99:Nowhere\nFolder:x", 103, "" },
        { 600, "Meas:Left", 103, "" },   // no trace yet
    };

    for (const auto& c : cases)
    {
        // All rows share the same assertions, so this trace is what tells which row failed.
        SCOPED_TRACE (testing::PrintToString (c));
        const auto answer = ask (c.code, c.payload);
        // Without a reply the answer holds only its defaults (result -1, no pairs), so the test
        // ends here instead of comparing those.
        ASSERT_TRUE (answer.arrived);
        EXPECT_EQ (answer.result, c.result);
        // An empty string is a real expectation, a reply without pairs; only null skips the
        // comparison.
        if (c.reply != nullptr)
            EXPECT_EQ (replyText (answer), juce::String (c.reply));
        // The count also stays 0 when the message ends before its block count, so this rules out
        // blocks but not a short message.
        EXPECT_EQ (answer.blockCount, 0);
    }

    // What the rows changed, and only that.
    EXPECT_FLOAT_EQ (member ("TF").getDelay(), 1.25f);
    EXPECT_TRUE (member ("TF").isDelayTracking());
    // The row with Type:0 named no measurement and still reached Left. The menu id is one above
    // the code sent: 5 gives 6 here, and 0 gives 1 for TF, whose own row came later.
    EXPECT_EQ (member ("Left").getAveragingMenuId(), 6) << "averaging code 5: index 4";
    EXPECT_EQ (member ("TF").getAveragingMenuId(), 1) << "code 0: none";
    // Rows with result 0 such as 204 and 122 must not leave anything running either.
    EXPECT_TRUE (manager().getRunningMeasurementIds().isEmpty());
    EXPECT_TRUE (windows.broughtToFront.isEmpty());
}

// The same code 999 gets 107 before the login and 102 after it, which shows that the login is
// checked before the code is looked up.
TEST_F (ApiServerRequests, BeforeLoginAnUnknownCodeIsRefusedAndTheIdentityRequestsAreServed)
{
    startServer ("sesame");
    EXPECT_EQ (ask (999).result, 107);
    // The payload names an existing measurement, so for a request such as 200 the refusal cannot
    // come from a missing argument.
    for (const auto code : { 50, 100, 200, 203, 502, 600, 602 })
        EXPECT_EQ (ask ((juce::uint32) code, "Meas:Left").result, 107) << code;
    for (const auto code : { 1, 2, 3, 10 })
        EXPECT_EQ (ask ((juce::uint32) code).result, 0) << code;
    // The login itself: the payload carries the password under Data, and the requests after it are
    // no longer refused with 107.
    EXPECT_EQ (ask (4, "Data:sesame").result, 0);
    EXPECT_EQ (ask (999).result, 102);
    EXPECT_EQ (ask (51).result, 0);
}

TEST_F (ApiServerRequests, AWindowIsBroughtToFrontOnTheMessageThread)
{
    // The reply arrives while the window is still untouched; the work waits in the message queue
    // until the loop is run below.
    EXPECT_EQ (ask (52, "Window:Second").result, 0);
    EXPECT_TRUE (windows.broughtToFront.isEmpty()) << "the reply does not wait for the window";
    EXPECT_TRUE (runMessageLoopUntil ([this] { return windows.broughtToFront == juce::StringArray ("Second"); }));

    // Requests that name no window or tab fall back to the active one. With none active they
    // answer 1, not the 103 used for an unknown name.
    windows.activeWindow = {};
    EXPECT_EQ (ask (51).result, 1);
    EXPECT_EQ (ask (103).result, 1) << "no active tab";
    EXPECT_EQ (ask (122).result, 1);
}

// Left, TF and Both are of Type 1, 4 and 3, and each has its own list of keys. The lists are
// compared as arrays, so a key that moves fails the test just like a missing one.
TEST_F (ApiServerRequests, MeasurementInformationCarriesItsKindsKeysInOrder)
{
    // Inversion and smoothing are set before asking, so that the reply for TF has to reflect them:
    // Inverted reads 1, and the smoothing made with 3 is reported as 2.
    member ("TF").setInverted (true);
    auto third = createSmoothing (3);
    ASSERT_TRUE (manager().setSmoothing (third.get(), true, true, "AllResponse"));

    const auto left = ask (202, "Meas:Left");
    EXPECT_EQ (left.result, 0);
    EXPECT_EQ (left.keys, juce::StringArray ({ "State", "Group", "Meas", "Type", "Colour", "CalOffset", "Band",
                                               "FFT", "Avg", "Window", "SR", "BD", "DevMea", "ChMea" }));
    EXPECT_EQ (left["State"], "0");
    EXPECT_EQ (left["Group"], "Room");
    EXPECT_EQ (left["Type"], "1");
    EXPECT_EQ (left["Colour"], member ("Left").getColour().toString());
    EXPECT_EQ (left["CalOffset"], "0.00");
    EXPECT_EQ (left["FFT"], "4096");
    EXPECT_EQ (left["ChMea"], "In 1");

    const auto tf = ask (202, "Group:Room\nMeas:TF");
    EXPECT_EQ (tf.keys, juce::StringArray ({ "State", "Group", "Meas", "Type", "Colour", "FFT", "Avg", "Window", "SR", "BD",
                                             "DevMea", "ChMea", "DevRef", "ChRef", "Delay", "Track", "MagThresh", "AvgForm",
                                             "SmoothMag", "SmoothPhs", "Inverted" }));
    EXPECT_EQ (tf["Type"], "4");
    EXPECT_EQ (tf["ChRef"], "In 4");
    EXPECT_EQ (tf["Delay"], "0.00");
    EXPECT_EQ (tf["SmoothMag"], "2");
    EXPECT_EQ (tf["SmoothPhs"], "2");
    EXPECT_EQ (tf["Inverted"], "1");

    const auto both = ask (202, "Meas:Both");
    EXPECT_EQ (both.keys, juce::StringArray ({ "State", "Group", "Meas", "Type", "Colour", "CalOffset", "Band",
                                               "Members", "Running", "Num", "AvgForm" }));
    EXPECT_EQ (both["Type"], "3");
    // A list travels as one value: each name in quotes, joined by commas without spaces.
    EXPECT_EQ (both["Members"], "\"Left\",\"Right\"");
    EXPECT_EQ (both["Num"], "2");
}

TEST_F (ApiServerRequests, StartingAndStoppingMeasurementsAndTabs)
{
    const auto started = ask (201, "Meas:Left");
    EXPECT_EQ (started.result, 0);
    EXPECT_EQ (replyText (started), "Meas:Left\nType:1");
    EXPECT_TRUE (member ("Left").isRunning());
    EXPECT_EQ (ask (202, "Meas:Left")["State"], "1");

    // An average starts its contributors, then itself.
    EXPECT_EQ (ask (201, "Meas:Both").result, 0);
    // Left was already running, so Right is the member that proves the contributors were started.
    // The result 0 above shows that a running contributor is no error.
    EXPECT_TRUE (member ("Right").isRunning());
    EXPECT_EQ (ask (202, "Meas:Both")["Running"], "\"Left\",\"Right\"");

    EXPECT_EQ (replyText (ask (200, "Meas:Left")), "Meas:Left\nType:1");
    EXPECT_FALSE (member ("Left").isRunning());

    // No group is given, so the active tab is used. Left was stopped just before and has to run
    // again although its Type is 1, so Type:4 does not limit which members are started.
    EXPECT_EQ (ask (121, "Type:4").result, 0) << "the active tab";
    EXPECT_TRUE (member ("TF").isRunning() && member ("Left").isRunning());
    // The list follows the members, not the order of starting: Left comes first although it was
    // restarted after Right.
    EXPECT_EQ (ask (101, "Group:Room")["Running"], "\"Left\",\"Right\",\"Both\",\"TF\"");
    EXPECT_EQ (ask (120, "Group:Room").result, 0);
    EXPECT_TRUE (manager().getRunningMeasurementIds().isEmpty());
}

// Loop measures the generator's own source, and Mixed averages Loop with Left. Requests 200, 201
// and 204 must answer 106 for both direct and indirect use of the generator while it is off.
TEST_F (ApiServerRequests, AMeasurementOnTheGeneratorNeedsItRunningAndNothingIsStoppedWithout)
{
    const auto generatorSource = manager().getGeneratorSourceName();
    ASSERT_TRUE (generatorSource.isNotEmpty()) << "the loopback device's source";
    const auto channel = manager().getSourceChannelNames (generatorSource)[0];
    ASSERT_TRUE (manager().createMeasurement ("Room", 0, 4096, "Loop", generatorSource, channel, {}, {}));
    ASSERT_TRUE (manager().createLiveAverage (0, "Room", "Mixed"));
    ASSERT_TRUE (manager().findGroup ("Room")->addContributor ("Mixed", "Loop"));
    ASSERT_TRUE (manager().findGroup ("Room")->addContributor ("Mixed", "Left"));
    // An empty string means the start succeeded. Left has to run beforehand, or the check that
    // nothing was stopped would prove nothing.
    ASSERT_EQ (manager().startMeasurement (member ("Left").getId()), "");
    // The 106 answers below depend on the generator being off, so this is required, not just
    // expected.
    ASSERT_FALSE (manager().isGeneratorRunning());

    EXPECT_EQ (ask (200, "Meas:Mixed").result, 106);
    EXPECT_TRUE (member ("Left").isRunning()) << "nothing was stopped";
    EXPECT_EQ (ask (201, "Meas:Loop").result, 106);
    EXPECT_EQ (ask (204, "Group:Room\nMeas:Mixed").result, 106);
    EXPECT_EQ (ask (204, "Group:Room\nMeas:Loop").result, 106);
    // Both has no contributor on the generator, so the same request succeeds in the same state.
    EXPECT_EQ (ask (204, "Group:Room\nMeas:Both").result, 0);
    EXPECT_EQ (ask (200, "Meas:Left").result, 0);
}

// Gain 0 corresponds to an output level of 1.0. Setting a gain does not start the generator: after
// -12, request 503 reads back that gain with State 0.
TEST_F (ApiServerRequests, TheGeneratorIsSwitchedLevelledAndReadBack)
{
    // The generator's output is the scripted device's first two outputs.
    EXPECT_EQ (ask (502, "Gain:0").result, 0);
    EXPECT_FLOAT_EQ (SignalGeneratorEngine::getInstance()->getOutput().level, 1.0f) << "full scale";
    const auto set = ask (502, "Gain:-12");
    EXPECT_EQ (set.result, 0);
    EXPECT_EQ (replyText (set), "Gain:-12");

    const auto state = ask (503);
    EXPECT_EQ (state.result, 0);
    EXPECT_EQ (state.keys, juce::StringArray ({ "State", "Gain", "Noise", "DevOut", "ChOut1", "ChOut2" }));
    EXPECT_EQ (state["Gain"], "-12");
    EXPECT_EQ (state["State"], "0");
    EXPECT_EQ (ask (500).result, 0);
    // The engine is a shared instance; deleting it keeps the level set here out of later tests.
    SignalGeneratorEngine::deleteInstance();
}
}
}
