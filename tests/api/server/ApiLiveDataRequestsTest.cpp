// Requests 203 and 600 to 602 over a TCP connection: a running measurement's data as float
// blocks, and its trace kept as a file in a trace panel's folder, renamed and moved.

#include "ApiServerRequestsFixture.h"

#include "app/ApplicationCommands.h"
#include "dsp/ISmoothing.h"
#include "traces/ITrace.h"
#include "ui/library/CTraceCtrlPanel.h"

#include <algorithm>
#include <cmath>

namespace vantor::test
{
namespace
{
// Asks a running server for measurement data and for captured trace files, and checks the reply's
// keys, its tagged blocks and what is left on disk. ApiLiveData adds a pump that feeds the
// scripted device, so replies hold computed values that can be predicted from the sine.
// ApiTraceFiles builds on it with a trace panel, a session folder and a live trace that already
// has data. Set-up goes from server to device to pump to panel, and tear-down runs the other way.
// Requests the server hands to the message thread go through askWhileLooping, the others through
// ask.
constexpr float binWidth = 48000.0f / 4096.0f;
/** The pump repeats one 512-sample block of a sine of 0.2 radians a sample (1528 Hz): its lines
    lie 93.75 Hz apart, the strongest at 1500 Hz, bin 128. */
constexpr float loudestLineHz = 1500.0f;

/** The tab runs and the device is fed before anything is asked. */
class ApiLiveData : public ApiServerRequests
{
protected:
    void SetUp() override
    {
        ApiServerRequests::SetUp();
        ASSERT_EQ (ask (121, "Group:Room").result, 0);   // every member opens the device before the pump feeds it
        pump = std::make_unique<BlockPump> (*quad(), 4, 512);
    }

    // The pump works on the scripted device, so it goes before the base class shuts the server
    // down and stops the measurements.
    void TearDown() override
    {
        pump.reset();
        ApiServerRequests::TearDown();
    }

    /** The first successful answer within the time (the modules need a few frames first). */
    ApiAnswer askUntilServed (juce::uint32 code, const juce::String& payload)
    {
        ApiAnswer answer;
        // Each poll sends the whole request again. After 15 seconds the last refused answer is
        // returned, so callers check the result before they read blocks from it.
        waitUntil ([&] { answer = ask (code, payload); return answer.result == 0; }, 15000);
        return answer;
    }

    std::unique_ptr<BlockPump> pump;
};

TEST_F (ApiLiveData, ASpectrumComesAsFrequencyAndLevelBlocksOnePointPerBin)
{
    const auto answer = askUntilServed (203, "Meas:Left\nType:1");
    ASSERT_EQ (answer.result, 0);
    EXPECT_EQ (answer.keys.joinIntoString (","), "State,Group,Meas,Type,Colour,CalOffset,Band,FFT,Avg,Window,SR,BD,DevMea,ChMea,Timestamp,Inst");
    EXPECT_EQ (answer["Band"], "0");
    EXPECT_EQ (answer["Inst"], "0");
    EXPECT_GT (answer["Timestamp"].getLargeIntValue(), 1700000000000LL);
    EXPECT_EQ (answer.tags, (std::vector<juce::uint32> { 1, 2 }));

    const auto frequencies = answer.floats (1);
    const auto levels = answer.floats (2);
    // A 4096-point transform gives 4096 / 2 + 1 = 2049 bins, from 0 Hz up to and including half
    // the sample rate.
    ASSERT_EQ (frequencies.size(), 2049u);
    ASSERT_EQ (levels.size(), frequencies.size());
    EXPECT_FLOAT_EQ (frequencies[0], 0.0f);
    EXPECT_FLOAT_EQ (frequencies[1], binWidth);
    // The index of the highest level is looked up in the frequency block: bin 128 times 11.71875
    // Hz is exactly 1500 Hz.
    const auto loudest = (size_t) (std::max_element (levels.begin(), levels.end()) - levels.begin());
    EXPECT_FLOAT_EQ (frequencies[loudest], loudestLineHz);

    // The same trace again, instantaneous and only the levels.
    const auto levelsOnly = ask (203, "Meas:Left\nType:1\nInst:1\nData:2");
    EXPECT_EQ (levelsOnly.result, 0);
    EXPECT_EQ (levelsOnly["Inst"], "1");
    // Data picks blocks by adding up their tags, so 2 leaves the levels alone and drops the
    // frequencies of tag 1.
    EXPECT_EQ (levelsOnly.tags, (std::vector<juce::uint32> { 2 }));
}

TEST_F (ApiLiveData, BandingIsTheHandlersOwnAndBadChoicesEmptyTheReply)
{
    // Read before any request, to prove later that a requested banding does not reach the user's
    // measurement.
    const auto ownBanding = member ("Left").getBandingIndex();
    const auto octaves = askUntilServed (203, "Meas:Left\nType:1\nBand:1");
    ASSERT_EQ (octaves.result, 0);
    EXPECT_EQ (octaves["Band"], "1");
    const auto centres = octaves.floats (1);
    // The size is asserted first because centres 4 and 5 are indexed below; neighbouring octave
    // centres must differ by a factor of two.
    ASSERT_GE (centres.size(), 9u);
    ASSERT_LE (centres.size(), 12u);
    EXPECT_NEAR (centres[5] / centres[4], 2.0f, 0.01f);
    EXPECT_EQ (member ("Left").getBandingIndex(), ownBanding) << "the user's measurement keeps its banding";
    EXPECT_EQ (member ("Left").getFirstTrace(), nullptr) << "the handler's trace is not the measurement's";

    // With Display:1 the requested Band:3 is ignored. The measurement's index lies two above the
    // request's code, so an index of 2 would be reported as Band 0.
    EXPECT_EQ (ask (203, "Meas:Left\nType:1\nDisplay:1\nBand:3")["Band"], juce::String (ownBanding - 2)) << "the measurement's own banding";
    // Band 7 and -1 lie outside the accepted codes. Data:0 selects no block, and Data:12 is 4 + 8,
    // neither of which a spectrum has.
    for (const auto* payload : { "Meas:Left\nType:1\nBand:7", "Meas:Left\nType:1\nBand:-1", "Meas:Left\nType:1\nData:0",
                                 "Meas:Left\nType:1\nData:12" })
    {
        const auto refused = ask (203, payload);
        EXPECT_EQ (refused.result, 103) << payload;
        EXPECT_TRUE (refused.keys.isEmpty()) << payload;
        EXPECT_EQ (refused.blockCount, 0) << payload;
    }
}

TEST_F (ApiLiveData, ATransferFunctionLeavesOutTheFirstBinAndMarksInvalidPoints)
{
    const auto answer = askUntilServed (203, "Meas:TF\nType:4");
    ASSERT_EQ (answer.result, 0);
    EXPECT_EQ (answer["SmoothMag"], "0");
    EXPECT_EQ (answer["SmoothPhs"], "0");
    EXPECT_EQ (answer["Resolution"], "0");
    EXPECT_EQ (answer["Invalid"], "999999");
    EXPECT_EQ (answer.tags, (std::vector<juce::uint32> { 1, 2, 4, 8 }));

    const auto frequencies = answer.floats (1);
    const auto magnitude = answer.floats (2);
    const auto coherence = answer.floats (8);
    // One point fewer than the spectrum's 2049, because the bin at 0 Hz is missing.
    ASSERT_EQ (frequencies.size(), 2048u);
    for (auto tag : { 2u, 4u, 8u })
        EXPECT_EQ (answer.floats (tag).size(), frequencies.size()) << tag;
    EXPECT_FLOAT_EQ (frequencies[0], binWidth) << "the first bin is left out";
    // Both sides carry the same sine: at its bin the response is 0 dB and fully coherent.
    const auto sineBin = (size_t) std::lround (loudestLineHz / binWidth) - 1;
    // sineBin is 127: 1500 Hz is bin 128, and since index 0 holds bin 1 every bin sits one place
    // lower in these blocks.
    EXPECT_NEAR (magnitude[sineBin], 0.0f, 0.01f);
    EXPECT_NEAR (coherence[sineBin], 1.0f, 0.01f);

    const auto instantaneous = ask (203, "Meas:TF\nType:4\nInst:1");
    EXPECT_EQ (instantaneous.tags, (std::vector<juce::uint32> { 1, 2, 4 })) << "no coherence without averaging";

    EXPECT_EQ (ask (203, "Meas:TF\nType:12\nData:8\nInst:1").result, 103) << "the coherence block is dropped and nothing is left";
    const auto unsmoothed = ask (203, "Meas:TF\nType:4\nDisplay:1");
    EXPECT_EQ (unsmoothed.result, 103) << "an unsmoothed measurement has the code -1";
    EXPECT_TRUE (unsmoothed.keys.isEmpty());
    EXPECT_EQ (ask (203, "Meas:TF\nType:4\nSmoothMag:7").result, 103);

    const auto smoothed = ask (203, "Meas:TF\nType:4\nSmoothMag:2\nSmoothPhs:1");
    EXPECT_EQ (smoothed.result, 0);
    EXPECT_EQ (smoothed["SmoothMag"], "2");
    // Menu id 1 is the unsmoothed state, which the request codes call -1; the smoothing asked for
    // above was applied to the handler's trace only.
    EXPECT_EQ (member ("TF").getSmoothingMenuId (true), 1) << "the user's measurement keeps its smoothing";
}

TEST_F (ApiLiveData, AnAverageIsServedFromItsOwnLiveAverage)
{
    const auto answer = askUntilServed (203, "Meas:Both\nType:3");
    ASSERT_EQ (answer.result, 0);
    // The members come quoted and in the order in which the fixture added them as contributors.
    EXPECT_EQ (answer["Members"], "\"Left\",\"Right\"");
    EXPECT_EQ (answer.floats (2).size(), 2049u);
}

//==============================================================================
/** A spectrum panel whose captures go to "<home>/Traces/Spectrum/Session". */
class ApiTraceFiles : public ApiLiveData
{
protected:
    void SetUp() override
    {
        ApiLiveData::SetUp();
        folder = home.getHome().getChildFile ("Traces/Spectrum/Session");
        // The folder has to exist before the panel's library is pointed at it, as captures are
        // written straight into it.
        ASSERT_TRUE (folder.createDirectory().wasOk());
        panel = std::make_unique<CTraceCtrlPanel> ("Spectrum", 1);
        panel->getDataLibrary().setSessionFolder (folder.getFullPathName());

        auto trace = manager().createLiveTrace (member ("Left").getId(), "Left", ITrace::spectrumKind, true, false);
        ASSERT_NE (trace, nullptr);
        // The trace is updated on every poll until it has bins, so no test starts with a live
        // trace that is still empty.
        ASSERT_TRUE (waitUntil ([trace] { trace->update(); return trace->getNumBins() > 0; }, 15000));
    }

    void TearDown() override
    {
        // Messages already posted are delivered while the panel still exists; the panel then goes
        // before the command manager and the server.
        runMessageLoopFor (50);
        panel.reset();
        deleteApplicationCommandManager();
        ApiLiveData::TearDown();
    }

    juce::StringArray filesIn (const juce::File& where) const
    {
        juce::StringArray names;
        for (const auto& file : where.findChildFiles (juce::File::findFiles, false, "*"))
            names.add (file.getFileName());
        // Directory order is not defined, so the names are sorted to compare them as a list.
        // "Left-1.srf" comes before "Left.srf" because '-' sorts before '.'. Sub-folders are not
        // searched.
        names.sort (false);
        return names;
    }

    juce::File folder;
    std::unique_ptr<CTraceCtrlPanel> panel;
};

TEST_F (ApiTraceFiles, ACaptureIsWrittenUnderAFreeNameAndItsBytesComeBack)
{
    // The server needs the message thread for a capture, and this is that thread: a plain ask
    // would block it while the server waits for it.
    const auto first = askWhileLooping (600, "Meas:Left");
    ASSERT_EQ (first.result, 0);
    EXPECT_TRUE (first["TraceId"].isNotEmpty());
    EXPECT_EQ (first.tags, (std::vector<juce::uint32> { 16 }));
    juce::MemoryBlock written;
    ASSERT_TRUE (folder.getChildFile ("Left.srf").loadFileAsData (written));
    // Block 16 must equal the file on disk byte for byte.
    EXPECT_EQ (first.blocks.at (16), written);
    EXPECT_NE (manager().findTrace (first["TraceId"]), nullptr);

    // "Left" is taken by now, so the default name becomes "Left-1"; asking for "Left" outright is
    // no error either and gives "Left-2".
    EXPECT_EQ (askWhileLooping (600, "Meas:Left").result, 0);
    EXPECT_EQ (askWhileLooping (600, "Meas:Left\nCapture:Left").result, 0);
    EXPECT_EQ (filesIn (folder), juce::StringArray ({ "Left-1.srf", "Left-2.srf", "Left.srf" }));
}

TEST_F (ApiTraceFiles, NamesThatWouldLeaveTheFolderAreRefusedAndCreateNothing)
{
    // Two levels above Session is Traces, which is where "../../x" would land.
    const auto outside = folder.getParentDirectory().getParentDirectory();
    for (const auto* payload : { "Meas:Left\nCapture:../../x", "Meas:Left\nCapture:/tmp/x", "Meas:Left\nCapture:a/b",
                                 "Meas:Left\nCapture:.." })
    {
        EXPECT_EQ (askWhileLooping (600, payload).result, 103) << payload;
    }
    EXPECT_TRUE (filesIn (folder).isEmpty());
    EXPECT_FALSE (outside.getChildFile ("x.srf").exists());
    // JUCE's getChildFile returns an absolute path unchanged, so without the refusal the file
    // would be written there.
    EXPECT_FALSE (juce::File ("/tmp/x.srf").exists());

    // Renaming and moving need the id of an existing trace, so one valid capture is made after the
    // refused ones.
    const auto captured = askWhileLooping (600, "Meas:Left");
    ASSERT_EQ (captured.result, 0);
    const auto id = captured["TraceId"];
    for (const auto& name : { "a/b", "../N", "/tmp/N", "..", "." })
        EXPECT_EQ (ask (601, "TraceId:" + id + "\nName:" + name).result, 103) << name;
    for (const auto& name : { "/tmp", "..", "a/b", "../up" })
        EXPECT_EQ (ask (602, "TraceId:" + id + "\nFolder:" + name).result, 103) << name;
    EXPECT_EQ (filesIn (folder), juce::StringArray ({ "Left.srf" }));
    // A move to "a/b" must not leave a half-made folder "a" behind.
    EXPECT_TRUE (folder.findChildFiles (juce::File::findDirectories, false).isEmpty());
    EXPECT_FALSE (outside.getChildFile ("up").exists());
}

TEST_F (ApiTraceFiles, ARenameTakesTheNextFreeNameAndAMoveGoesIntoASubFolder)
{
    // The two captures take "N" and "N-1", so the rename to "N" further down has to end at "N-2".
    ASSERT_EQ (askWhileLooping (600, "Meas:Left\nCapture:N").result, 0);
    ASSERT_EQ (askWhileLooping (600, "Meas:Left\nCapture:N").result, 0);
    const auto captured = askWhileLooping (600, "Meas:Left");
    ASSERT_EQ (captured.result, 0);
    const auto id = captured["TraceId"];

    EXPECT_EQ (ask (601, "TraceId:" + id + "\nName:N").result, 0);
    EXPECT_EQ (filesIn (folder), juce::StringArray ({ "N-1.srf", "N-2.srf", "N.srf" }));
    auto trace = manager().findTrace (id);
    ASSERT_NE (trace, nullptr);
    EXPECT_EQ (trace->getName(), "N-2");
    EXPECT_EQ (trace->getFilePath(), folder.getChildFile ("N-2.srf").getFullPathName());
    EXPECT_EQ (ask (601, "TraceId:" + id + "\nName:N-2").result, 103) << "already its name";

    EXPECT_EQ (ask (602, "TraceId:" + id + "\nFolder:Kept").result, 0);
    EXPECT_EQ (filesIn (folder), juce::StringArray ({ "N-1.srf", "N.srf" }));
    EXPECT_EQ (filesIn (folder.getChildFile ("Kept")), juce::StringArray ({ "N-2.srf" }));
    // The id stays valid through the rename and the move, and the same trace object follows its
    // file to the new path.
    EXPECT_EQ (trace->getFilePath(), folder.getChildFile ("Kept/N-2.srf").getFullPathName());
    EXPECT_EQ (ask (602, "TraceId:" + id + "\nFolder:Kept").result, 103) << "already in a folder of that name";
}
}
}
