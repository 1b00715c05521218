// The live traces of remote-fed measurements: what the server measures, drawn here without the
// window ever waiting on the network; their bands, copies and captures.

#include "../ServedRoomTabTest.h"
#include "../../data/StartStopFixture.h"
#include "ScriptedApiServer.h"

#include "api/ApiConnectionWorker.h"
#include "api/ClientSession.h"
#include "api/TraceResponseRemote.h"
#include "api/TraceSpectrumRemote.h"
#include "audio/GlobalSignalGeneratorModel.h"
#include "audio/SignalGeneratorEngine.h"
#include "data/MeasurementGroup.h"
#include "dsp/IBanding.h"

#include <atomic>
#include <cmath>
#include <cstring>

namespace vantor::test
{
namespace
{
/** Updates the trace as a graph does until the condition holds. */
bool updateUntil (ITrace& trace, const std::function<bool()>& condition, int timeoutMs = 10000)
{
    // The update comes before the condition on each pass, so the condition judges what that update
    // brought in. The result is false when the time runs out first.
    return runMessageLoopUntil ([&]
    {
        trace.update();
        return condition();
    }, timeoutMs);
}

/** The index of the largest of count values from index 1 on (bin 0 is never drawn). */
int loudestIndex (const double* values, int count)
{
    // Ties keep the lower index. At least two values are needed for the result to be a valid
    // index: -90, 5, -80 gives 1, and so would a single value.
    int loudest = 1;
    for (int i = 2; i < count; ++i)
        if (values[i] > values[loudest])
            loudest = i;
    return loudest;
}

//==============================================================================
/** The served tab "Room" fed with a sine on every input, and a client session of its server. */
class RemoteTracesOnOwnServer : public ServedRoomTabTest
{
protected:
    // The session takes over the connection and makes the tab "R:Room" from the tab list, so the
    // server must be running with "Room" in place before this.
    void SetUp() override
    {
        ServedRoomTabTest::SetUp();
        startServer();
        std::unique_ptr<IApiConnection> connection (createApiConnection (0));
        ASSERT_TRUE (connection->connect ("127.0.0.1", port));
        session = std::make_unique<ClientSession> (std::move (connection), *global, [] (const juce::String&) {});
    }

    // The pump stops feeding the device before anything it feeds is taken down. The session was
    // given the generator model by reference, so the model is released only after the session has
    // ended.
    void TearDown() override
    {
        pump.reset();
        session.reset();
        manager().stopAllMeasurements();
        ServedRoomTabTest::TearDown();
        global.reset();
        SignalGeneratorEngine::deleteInstance();
    }

    // Looks in the client's tab, not in "Room", where a measurement of the same name has an id of
    // its own. The name must exist, as the pointers are not checked.
    juce::String remoteId (const juce::String& name)
    {
        return manager().findGroupByName ("R:Room")->findMeasurementByName (name)->getId();
    }

    /** Starts the remote measurement through the data manager, as its row does, and feeds the
        server's device. */
    void startRemote (const juce::String& name)
    {
        // The wait is for the server's measurement, since the start only reaches it through the
        // worker. Blocks are fed from then on, and a second call keeps the pump that already runs.
        ASSERT_EQ (manager().startMeasurement (remoteId (name)), "");
        ASSERT_TRUE (runMessageLoopUntil ([&] { return manager().findGroup ("Room")->findMeasurementByName (name)->isRunning(); }));
        if (pump == nullptr)
            pump = std::make_unique<BlockPump> (*types[0]->findDevice ("Quad"), 4, 512);
    }

    // Declared before the session, which uses it by reference and so must be destroyed first.
    std::unique_ptr<GlobalSignalGeneratorModel> global { GlobalSignalGeneratorModel::create() };
    std::unique_ptr<ClientSession> session;
    std::unique_ptr<BlockPump> pump;
};

TEST_F (RemoteTracesOnOwnServer, ARemoteSpectrumShowsTheServersLevelsAndItsBands)
{
    startRemote ("Left");
    auto trace = manager().createLiveTrace (remoteId ("Left"), "Left", ITrace::spectrumKind, true, false);
    ASSERT_NE (trace, nullptr);
    EXPECT_TRUE (trace->isRemote());
    EXPECT_EQ (trace->getKind(), ITrace::spectrumKind);
    EXPECT_EQ (trace->getColour().toPixelARGB(), manager().findGroup ("Room")->findMeasurementByName ("Left")->getColour());
    auto* spectrum = dynamic_cast<CTraceSpectrum*> (trace.get());
    // No banding, so that the trace shows single bins: an FFT of 4096 gives 4096 / 2 + 1 = 2049 of
    // them.
    spectrum->setBanding (nullptr);
    ASSERT_TRUE (updateUntil (*trace, [&] { return trace->getNumBins() == 2049; }, 15000)) << trace->getNumBins();

    // The server's own view of the same measurement, for comparison.
    auto served = manager().createLiveTrace (manager().findGroup ("Room")->findMeasurementByName ("Left")->getId(), "Here",
                                             ITrace::spectrumKind, false, true);
    ASSERT_NE (served, nullptr);
    // One update is enough here, since this trace reads the measurement in the same process and
    // has no reply to wait for.
    served->update();
    int count = 0, servedCount = 0, frequencyCount = 0;
    const auto* levels = trace->getPlotData (ITrace::levelData, count, false);
    const auto* servedLevels = served->getPlotData (ITrace::levelData, servedCount, false);
    const auto* frequencies = trace->getArray (ITrace::levelData, frequencyCount);
    ASSERT_NE (levels, nullptr);
    ASSERT_NE (servedLevels, nullptr);
    // The peak's index is used in both arrays below, so they must be equally long.
    ASSERT_EQ (frequencyCount, count);
    // 0.2 rad per sample is about 1528 Hz, or 16.3 times the block rate of 93.75 Hz. The strongest
    // line is thus the 16th harmonic, 1500 Hz, which is bin 128.
    const int peak = loudestIndex (levels, count);
    EXPECT_EQ (peak, loudestIndex (servedLevels, servedCount));
    // A sine of 0.2 rad per sample at 48 kHz, started again in every block of 512 samples:
    // its strongest line is the block rate's harmonic nearest to it.
    EXPECT_NEAR (frequencies[peak], 48000.0 * 0.2 / juce::MathConstants<double>::twoPi, 48000.0 / 512.0);
    // The two traces were read at different moments, hence a tolerance and not equality.
    EXPECT_NEAR (levels[peak], servedLevels[peak], 0.5) << "dB at the peak";
    EXPECT_EQ (trace->getSampleRate(), 48000.0f);
    EXPECT_EQ (trace->getFFTSize(), 4096);

    // Third-octave bands of the server's levels, the loudest one holding the sine.
    spectrum->setBanding (createBanding (4));
    // The condition stores the pointer on every pass, so the checks below use the bands that the
    // last update left.
    const IBands* bands = nullptr;
    ASSERT_TRUE (updateUntil (*trace, [&] { bands = spectrum->getBands (false); return bands != nullptr && bands->size() > 0; }));
    // Tells bands from bins: from 11.7 Hz to 24 kHz there are about 3.3 decades of ten
    // third-octave bands each, some 33 in all, against 2049 bins.
    EXPECT_LT (bands->size(), 40);
    int loudestBand = -1;
    double loudestPower = 0.0;
    // The value found is a power and not a level, so it is turned into dB before it is compared
    // with the bin's level.
    ASSERT_TRUE (bands->findMaxValue (loudestBand, loudestPower));
    const auto* band = bands->getBand (loudestBand);
    EXPECT_LE (band->lower, frequencies[peak]);
    EXPECT_GE (band->upper, frequencies[peak]);
    // The band sums the peak and its neighbours, so it may lie somewhat above the single bin; 3 dB
    // allows for a factor of two.
    EXPECT_NEAR (10.0 * std::log10 (loudestPower), levels[peak], 3.0) << "the band holds the sine's power";
}

TEST_F (RemoteTracesOnOwnServer, ARemoteTransferFunctionShowsTheServersMagnitudeAndPhase)
{
    startRemote ("TF");
    auto trace = manager().createLiveTrace (remoteId ("TF"), "TF", ITrace::responseKind, true, false);
    ASSERT_NE (trace, nullptr);
    EXPECT_TRUE (trace->isRemote());
    // Every input carries the same sine: H is 1 (0 dB, 0 degrees) where the sine is.
    ASSERT_TRUE (updateUntil (*trace, [&] { return trace->getNumBins() == 2049; }, 15000)) << trace->getNumBins();
    int count = 0, phaseCount = 0, coherenceCount = 0;
    const auto* magnitude = trace->getPlotData (ITrace::magnitudeData, count, false);
    const auto* phase = trace->getPlotData (ITrace::phaseData, phaseCount, false);
    const auto* coherence = trace->getPlotData (ITrace::coherenceData, coherenceCount, false);
    ASSERT_NE (magnitude, nullptr);
    ASSERT_NE (phase, nullptr);
    ASSERT_NE (coherence, nullptr);
    // The fed signal's strongest line, 1500 Hz (see above).
    const int sineBin = (int) std::round (1500.0 / (48000.0 / 4096.0));
    auto* response = dynamic_cast<CTraceResponse*> (trace.get());
    // 1500 Hz divided by the bin width of 48000 / 4096 = 11.71875 Hz is exactly bin 128. Its
    // validity is checked first because a blanked bin's magnitude would mean nothing.
    ASSERT_TRUE (response->isBinValid (ITrace::magnitudeData, sineBin, false));
    EXPECT_NEAR (magnitude[sineBin], 0.0, 0.1);
    EXPECT_NEAR (phase[sineBin], 0.0, 1.0);
    EXPECT_NEAR (coherence[sineBin], 1.0, 0.01);
    // A transfer function has a bin 0 that never carries a point; the scripted replies further
    // down show the same, with three points giving four bins.
    EXPECT_FALSE (response->isBinValid (ITrace::magnitudeData, 0, false)) << "0 Hz";
}

TEST_F (RemoteTracesOnOwnServer, ResetAveragesAndACaptureReachTheServerOrKeepWhatIsShown)
{
    startRemote ("Left");
    auto trace = manager().createLiveTrace (remoteId ("Left"), "Left", ITrace::spectrumKind, true, false);
    ASSERT_NE (trace, nullptr);
    // The capture below keeps what is shown, so the trace needs some data first.
    ASSERT_TRUE (updateUntil (*trace, [&] { return trace->getNumBins() > 0; }, 15000));
    EXPECT_TRUE (manager().resetAverages (remoteId ("Left")));

    // This server has no trace panel to file its capture: what the trace shows is kept here.
    auto captured = manager().captureTrace (trace->getId(), "Snap");
    ASSERT_NE (captured, nullptr);
    // The capture is an ordinary stored trace that the manager can find by its id, and no longer
    // follows the server.
    EXPECT_FALSE (captured->isRemote());
    EXPECT_EQ (captured->getName(), "Snap");
    EXPECT_EQ (captured->getNumBins(), trace->getNumBins());
    EXPECT_EQ (manager().findTrace (captured->getId()), captured);
}

//==============================================================================
juce::MemoryBlock floatBlocks (std::initializer_list<std::pair<juce::uint32, std::vector<float>>> blocks)
{
    // Builds the binary part of a data reply: the number of blocks, then for each block its tag,
    // its length and its values. A single block with tag 1 and the value 100 becomes the words 1,
    // 1, 4 and 0x42C80000.
    juce::MemoryBlock bytes;
    ApiWire::appendWord (bytes, (juce::uint32) blocks.size());
    for (const auto& [tag, values] : blocks)
    {
        ApiWire::appendWord (bytes, tag);
        // The length counts bytes and not values, so three floats give 12.
        ApiWire::appendWord (bytes, (juce::uint32) (values.size() * 4));
        for (auto value : values)
        {
            // The float's bit pattern is what goes into the word. A cast would convert the number
            // instead and turn 0.9 into 0.
            juce::uint32 bits;
            std::memcpy (&bits, &value, 4);
            ApiWire::appendWord (bytes, bits);
        }
    }
    return bytes;
}

/** A scripted server of our kind: data replies whose level at 1 kHz is the number of data
    requests so far, and whatever else the test sets. */
class RemoteTracesOnScriptedServer : public ::testing::Test
{
protected:
    // The traces were built with references to the connection and the worker, so they go first,
    // then the worker, then the connection, all while the server still stands.
    ~RemoteTracesOnScriptedServer() override
    {
        traces.clear();
        worker.reset();
        connection.reset();
    }

    void SetUp() override
    {
        ASSERT_TRUE (connection->connect ("127.0.0.1", server.getPort()));
        worker = std::make_unique<ApiConnectionWorker> (*connection);
    }

    // The list is a second owner, so a trace lives on after the test's own pointer has gone, until
    // the destructor clears the list.
    std::shared_ptr<TraceSpectrumRemote> spectrum()
    {
        traces.push_back (std::make_shared<TraceSpectrumRemote> (*connection, *worker, "R:Stage", "Mic", "1:SpectrumTrace", "Mic"));
        return std::static_pointer_cast<TraceSpectrumRemote> (traces.back());
    }

    // The name matters: the script recognises this trace's requests by "Meas:TF" in the payload.
    std::shared_ptr<TraceResponseRemote> response()
    {
        traces.push_back (std::make_shared<TraceResponseRemote> (*connection, *worker, "R:Stage", "TF", "2:ResponseTrace", "TF"));
        return std::static_pointer_cast<TraceResponseRemote> (traces.back());
    }

    // The payloads of code 203 from all traces of the test, oldest first, so that index 0 is the
    // first request and the last entry the newest.
    juce::StringArray dataRequests() const
    {
        juce::StringArray payloads;
        for (const auto& request : server.getRequests())
            if (request.code == 203)
                payloads.add (request.payload);
        return payloads;
    }

    std::atomic<bool> silent { false };
    // Counts the spectrum replies only; the script answers a transfer function before it gets to
    // the counter.
    std::atomic<int> dataReplies { 0 };
    juce::String responseText { "Timestamp:7\nInvalid:999999" };
    std::vector<float> magnitudes { -3.0f, 999999.0f, -6.0f };
    juce::MemoryBlock capturedFile;
    // Guards responseText, magnitudes and capturedFile, which a test changes while the server may
    // be building a reply from them. Like those, it is declared before the server because the
    // script uses it.
    juce::CriticalSection scriptLock;

    ScriptedApiServer server { ApiWire::frameMagicOwn, [this] (const ReceivedRequest& request)
    {
        // Checked before the lock is taken, as the flag is atomic and silence needs none of the
        // guarded values.
        if (silent)
            return ScriptedAnswer::silence();
        const juce::ScopedLock hold (scriptLock);
        if (request.code == 203 && request.payload.contains ("Meas:TF"))
            return ScriptedAnswer::reply (0, responseText, floatBlocks ({ { 1, { 100.0f, 200.0f, 400.0f } }, { 2, magnitudes },
                                                                          { 4, { 10.0f, 20.0f, 30.0f } }, { 8, { 0.9f, 0.8f, 0.7f } } }));
        // Whatever is left of code 203 is a spectrum, so this test has to follow the one for
        // "Meas:TF".
        if (request.code == 203)
        {
            // Counted up once and used twice: the fifth reply has timestamp 5 and level 5 at 1
            // kHz. Each reply therefore looks new, and the level shown tells which reply it came
            // from.
            const auto number = ++dataReplies;
            return ScriptedAnswer::reply (0, "Timestamp:" + juce::String (number),
                                          floatBlocks ({ { 1, { 0.0f, 1000.0f, 2000.0f } }, { 2, { -90.0f, (float) number, -80.0f } } }));
        }
        // With no file set, the reply names a trace id but carries no blocks; the capture test
        // uses both forms.
        if (request.code == 600 && capturedFile.isEmpty())
            return ScriptedAnswer::reply (0, "TraceId:T-7");
        if (request.code == 600)
        {
            // One file block: count, tag, length, bytes.
            juce::MemoryBlock file;
            ApiWire::appendWord (file, 1);
            ApiWire::appendWord (file, 16);
            ApiWire::appendWord (file, (juce::uint32) capturedFile.getSize());
            file.append (capturedFile.getData(), capturedFile.getSize());
            return ScriptedAnswer::reply (0, "TraceId:T-7", file);
        }
        // The format that the copy test reads back as a bit depth of 24 and an FFT size of 4096.
        if (request.code == 202)
            return ScriptedAnswer::reply (0, "State:1\nSR:48000\nBD:24\nFFT:4096");
        return ScriptedAnswer::reply (0);
    } };
    // Declared after the server, so it is closed before the server goes.
    std::unique_ptr<IApiConnection> connection { createApiConnection (0) };
    std::unique_ptr<ApiConnectionWorker> worker;
    std::vector<std::shared_ptr<ITrace>> traces;
};

TEST_F (RemoteTracesOnScriptedServer, APointWhoseMagnitudeIsTheInvalidValueIsBlanked)
{
    struct Case
    {
        const char* what;
        juce::String text;
        std::vector<float> magnitudes;
        std::vector<bool> valid;   // bins 1 to 3
    };
    // Without an Invalid key the value 0 itself is taken as invalid, so a level of 0 dB is blanked
    // and -1 is kept. NaN is blanked although the key names another value.
    const Case cases[] = {
        { "the reply's Invalid value", "Timestamp:7\nInvalid:999999", { -3.0f, 999999.0f, -6.0f }, { true, false, true } },
        { "no Invalid key: 0", "Timestamp:7", { 0.0f, -1.0f, -2.0f }, { false, true, true } },
        { "not a number", "Timestamp:7\nInvalid:999999", { std::nanf (""), -1.0f, -2.0f }, { false, true, true } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        {
            // The inner block releases the lock before the trace is made. The script takes the
            // same lock for its replies and could not answer while the test held it.
            const juce::ScopedLock hold (scriptLock);
            responseText = c.text;
            magnitudes = c.magnitudes;
        }
        // A new trace for each case, so that bins left from the case before cannot end the wait
        // early.
        auto trace = response();
        ASSERT_TRUE (updateUntil (*trace, [&] { return trace->getNumBins() == 4; }));
        // The three points received fill bins 1 to 3, behind the empty bin 0, so bin 1 belongs to
        // valid[0].
        for (int bin = 1; bin <= 3; ++bin)
            EXPECT_EQ (trace->isBinValid (ITrace::magnitudeData, bin, false), c.valid[(size_t) bin - 1]) << "bin " << bin;
        int count = 0;
        const auto* phase = trace->getPlotData (ITrace::phaseData, count, false);
        ASSERT_EQ (count, 4);
        // Bin 3 is valid in all three cases and holds the third value of the block with tag 4.
        EXPECT_NEAR (phase[3], 30.0, 1e-3) << "the phase of a valid point";
    }
    EXPECT_TRUE (dataRequests()[0].contains ("SmoothMag:0\nSmoothPhs:0")) << dataRequests()[0];
}

TEST_F (RemoteTracesOnScriptedServer, TheServerIsAskedForUnbandedLevelsWhicheverBandingTheTraceShows)
{
    auto trace = spectrum();
    // Plain pointers, because a unique_ptr cannot be moved out of a braced list; setBanding gets
    // ownership back two lines on. The cast gives both entries the same type.
    for (auto* banding : { createBanding (4).release(), static_cast<IBanding*> (nullptr) })
    {
        trace->setBanding (std::unique_ptr<IBanding> (banding));
        const auto before = dataRequests().size();
        // Waits for two more requests, not one: the first may have been under way before the
        // banding changed, while the second was made after it. From 3 requests it waits for 5.
        ASSERT_TRUE (updateUntil (*trace, [&] { return dataRequests().size() > before + 1; }));
        EXPECT_TRUE (dataRequests()[dataRequests().size() - 1].contains ("Band:0")) << dataRequests()[dataRequests().size() - 1];
    }
}

TEST_F (RemoteTracesOnScriptedServer, CopiesAreUnconnectedASpectrumsWithFreshDataATransferFunctionsWithTheLast)
{
    auto trace = spectrum();
    // This reply has a point at 0 Hz of its own, so three points give three bins here and not
    // four.
    ASSERT_TRUE (updateUntil (*trace, [&] { return trace->getNumBins() == 3; }));
    EXPECT_EQ (trace->getBitDepth(), 24) << "the format, asked once";
    EXPECT_EQ (trace->getFFTSize(), 4096);
    int count = 0;
    // The level at 1 kHz is the number of the reply on display, to be compared with the copy's.
    const double shown = trace->getPlotData (ITrace::levelData, count, false)[1];

    // Nothing fetches on: the copy's request is the only one.
    runMessageLoopFor ((int) RemoteTraceFeed::wantedForMs + 300);
    // The trace was not updated for longer than wantedForMs, so its feed has stopped asking and
    // the count stands still. A request still coming in by itself would be mistaken for the
    // copy's.
    const auto repliesBefore = dataReplies.load();
    auto copy = trace->clone();
    // The message loop has not run since the count was read, so clone itself waits for its reply.
    // With 4 replies before, the copy shows level 5, where the trace showed 4 at most.
    EXPECT_EQ (dataReplies.load(), repliesBefore + 1);
    EXPECT_TRUE (copy->isRemote());
    EXPECT_EQ (dynamic_cast<IRemoteTrace*> (copy.get())->getConnection(), nullptr);
    EXPECT_EQ (copy->getId(), trace->getId());
    EXPECT_NEAR (copy->getPlotData (ITrace::levelData, count, false)[1], (double) (repliesBefore + 1), 1e-3);
    EXPECT_GT (copy->getPlotData (ITrace::levelData, count, false)[1], shown);
    copy->update();
    EXPECT_EQ (dataReplies.load(), repliesBefore + 1) << "a copy never fetches";

    auto transfer = response();
    ASSERT_TRUE (updateUntil (*transfer, [&] { return transfer->getNumBins() == 4; }));
    runMessageLoopFor ((int) RemoteTraceFeed::wantedForMs + 300);
    // Requests are counted here and not replies, because dataReplies leaves transfer functions
    // out.
    const auto requestsBefore = dataRequests().size();
    auto transferCopy = transfer->clone();
    EXPECT_EQ (dataRequests().size(), requestsBefore);
    EXPECT_EQ (transferCopy->getNumBins(), 4);
    EXPECT_EQ (dynamic_cast<IRemoteTrace*> (transferCopy.get())->getConnection(), nullptr);
}

TEST_F (RemoteTracesOnScriptedServer, ACaptureIsTheServersTraceFileOrNothing)
{
    auto trace = spectrum();
    trace->setBanding (createBanding (4));
    // Stands in for the manager's way of making ids: a spectrum, kind 1, gets "1:Captured".
    const auto makeId = [] (int kind) { return juce::String (kind) + ":Captured"; };
    // The count before and after a capture shows whether a temporary file was left behind, both
    // when the capture fails and when it succeeds.
    const auto temporaryFiles = [] { return juce::File::getSpecialLocation (juce::File::tempDirectory).findChildFiles (juce::File::findFiles, false, "*temptrace*").size(); };
    const auto filesBefore = temporaryFiles();

    EXPECT_EQ (trace->captureRemote ("Snap", makeId), nullptr) << "a reply without a file";
    EXPECT_EQ (temporaryFiles(), filesBefore);

    // The server's file: a spectrum as the trace file writer writes it.
    ASSERT_TRUE (updateUntil (*trace, [&] { return trace->getNumBins() == 3; }));
    // Encoding the live trace gives file bytes that the capture can read back, with the three bins
    // checked below.
    auto bytes = CTraceFile::encodeTrace (*trace);
    ASSERT_FALSE (bytes.empty());
    {
        const juce::ScopedLock hold (scriptLock);
        // The block makes its own copy of the bytes, so it does not depend on the vector.
        capturedFile = juce::MemoryBlock (bytes.data(), bytes.size());
    }
    auto captured = trace->captureRemote ("Snap", makeId);
    ASSERT_NE (captured, nullptr);
    EXPECT_EQ (captured->getComment(), "T-7") << "the server's id, for renaming and moving it there";
    // The id comes from makeId on this side; the server's own id is kept in the comment only.
    EXPECT_EQ (captured->getId(), "1:Captured");
    EXPECT_FALSE (captured->isRemote());
    EXPECT_EQ (captured->getNumBins(), 3);
    // createBanding was given 4, yet the resolution reads 3: the argument is not the resolution.
    EXPECT_EQ (dynamic_cast<CTraceSpectrum*> (captured.get())->getBandingResolution(), 3) << "the trace's banding";
    EXPECT_EQ (temporaryFiles(), filesBefore);

    TraceSpectrumRemote unconnected;
    EXPECT_EQ (unconnected.captureRemote ("Snap", makeId), nullptr);
}

TEST_F (RemoteTracesOnScriptedServer, AServerThatFallsSilentNeverHoldsTheGraph)
{
    auto trace = spectrum();
    // Data must be on display before the silence, or the final check would have nothing to find.
    ASSERT_TRUE (updateUntil (*trace, [&] { return trace->getNumBins() == 3; }));
    silent = true;
    juce::uint32 longest = 0;
    // At 1000 / 24 = 41 ms per frame in whole numbers, this makes up to about 48 frames, paced as
    // a graph would draw them.
    const auto end = juce::Time::getMillisecondCounter() + 2000;
    while (juce::Time::getMillisecondCounter() < end)
    {
        const auto before = juce::Time::getMillisecondCounter();
        trace->update();
        int count = 0;
        trace->getPlotData (ITrace::levelData, count, false);
        trace->getBands (false);
        // Only the three calls on the trace are timed; the message loop runs after the
        // measurement.
        longest = juce::jmax (longest, juce::Time::getMillisecondCounter() - before);
        runMessageLoopFor (1000 / 24);
    }
    EXPECT_LT (longest, 50u) << "ms one frame's calls took";
    EXPECT_EQ (trace->getNumBins(), 3) << "the last data stay until a request fails";
}
}
}
