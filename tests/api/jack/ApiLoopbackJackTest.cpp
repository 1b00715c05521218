// A peer reads live data of measurements on the generator's loopback: the generator plays a
// 1 kHz sine on the JACK dummy server's output and its loopback input carries it back.

#include "ApiServerRequestsFixture.h"
#include "GeneratorLoopbackFixture.h"

#include "app/ConfigKeys.h"
#include "traces/ITrace.h"

#include <cmath>

using namespace vantor::test;

namespace
{
// At 48000 Hz a bin is 48000 / 16384 = 2.93 Hz wide. The calculation relies on the JACK server
// running at that rate.
constexpr int fftSize = 16384;
constexpr float binWidth = 48000.0f / (float) fftSize;
/** The bin of 1 kHz (341.33 bins: the sine's peak lies in bin 341). */
const int sineBin = (int) std::lround (1000.0f / binWidth);

/** A spectrum "Analyser" and a transfer function "Pair" (the loopback against itself) in the tab
    "Tab" of the active window, the generator set to a 1 kHz sine at -12 dB, our server and a
    connected peer. */
class ApiOnTheLoopback : public GeneratorLoopbackFixture
{
protected:
    void SetUp() override
    {
        GeneratorLoopbackFixture::SetUp();
        // A skip or a fatal failure in the base SetUp() returns from that function alone, so it is
        // checked here before the engine is used.
        if (IsSkipped() || HasFatalFailure())
            return;

        namespace Keys = ConfigKeys::SignalGenerator;
        // The settings have to be stored before the engine loads them.
        storeGeneratorSettings ({ { Keys::type, "2" }, { Keys::level, "0" }, { Keys::level1, "-12" }, { Keys::freq1, "1000" } });
        engine->loadFromSettings();
        ConfigStore::getInstance()->setValue ({ ConfigKeys::DelaySettings::section }, ConfigKeys::DelaySettings::fftSize, "16384");

        ASSERT_TRUE (manager().createMeasurement ("Tab", 0, fftSize, "Analyser", generatorSource, loopbackChannel, {}, {}));
        // Both sides of the pair are the same source and channel, so the tests know the result
        // beforehand: 0 dB, a coherence of 1 and no delay.
        ASSERT_TRUE (manager().createMeasurement ("Tab", 1, fftSize, "Pair", generatorSource, loopbackChannel,
                                                  generatorSource, loopbackChannel));
        // The tests' requests name a measurement but no group, so the controller has to say which
        // window is active and which tab it holds.
        windows.windowNames = { "Vantor" };
        windows.activeWindow = "Vantor";
        windows.tabs["Vantor"] = { "Tab" };
        server = startServerOnFreePort (windows, {}, port);
        ASSERT_NE (server, nullptr);
        peer = std::make_unique<ApiTestClient> (port);

        ASSERT_EQ (ask (501).result, 0);
        // The answer to 501 can arrive before the engine runs, and the message loop has to turn
        // meanwhile.
        ASSERT_TRUE (runMessageLoopUntil ([this] { return engine->isRunning(); }, 10000));
    }

    // The peer goes first, then the server. The server may be null when SetUp() left early. The
    // message loop runs briefly afterwards, so what is still queued is handled before the base
    // fixture is taken down.
    void TearDown() override
    {
        peer.reset();
        if (server != nullptr)
            server->shutdown();
        server.reset();
        runMessageLoopFor (20);
        GeneratorLoopbackFixture::TearDown();
    }

    ApiAnswer ask (juce::uint32 code, const juce::String& payload = {})
    {
        return askServer (*peer, code, payload);
    }

    // The name must be one of the measurements made in SetUp(), since the result is used without a
    // check.
    juce::String idOf (const juce::String& name) { return group->findMeasurementByName (name)->getId(); }

    FakeWindowController windows;
    std::unique_ptr<CAPIMgr> server;
    std::unique_ptr<ApiTestClient> peer;
    int port = -1;
};

TEST_F (ApiOnTheLoopback, ASpectrumsBlocksHoldEveryBinAtTheLevelTheUsersTraceShows)
{
    ASSERT_EQ (ask (201, "Meas:Analyser").result, 0);
    auto userTrace = manager().createLiveTrace (idOf ("Analyser"), "Analyser", ITrace::spectrumKind, true, false);
    ASSERT_NE (userTrace, nullptr);

    // Both read the module's newest averaged frame; once the sine has filled the average they agree.
    ApiAnswer answer;
    double served = 0.0, shown = 0.0;
    // Either side may have no frame yet, so the counts are checked before bin 341 is read. The
    // limit of -40 dB keeps two equally quiet frames at the start from passing as agreement; after
    // that the levels may differ by 0.01 dB.
    const bool agreed = waitUntil ([&]
    {
        answer = ask (203, "Meas:Analyser\nType:1");
        userTrace->update();
        int count = 0;
        const auto* levels = userTrace->getPlotData (ITrace::levelData, count, false);
        if (answer.result != 0 || levels == nullptr || count <= sineBin || answer.floats (2).size() <= (size_t) sineBin)
            return false;
        served = answer.floats (2)[(size_t) sineBin];
        shown = levels[sineBin];
        return served > -40.0 && std::abs (served - shown) <= 0.01;
    }, 20000);
    EXPECT_TRUE (agreed) << "served " << served << " dB, shown " << shown << " dB";

    EXPECT_EQ (answer.tags, (std::vector<juce::uint32> { 1, 2 }));
    // 16384 / 2 + 1 = 8193 bins of 4 bytes each make 32772 bytes.
    EXPECT_EQ (answer.blocks.at (1).getSize(), (size_t) (fftSize / 2 + 1) * 4) << "one little-endian float32 per bin";
    EXPECT_EQ (answer.blocks.at (2).getSize(), answer.blocks.at (1).getSize());
    const auto frequencies = answer.floats (1);
    // 341 * 2.9296875 = 999.02 Hz, the bin's own frequency and not the sine's 1000 Hz.
    EXPECT_FLOAT_EQ (frequencies[(size_t) sineBin], (float) sineBin * binWidth);
    const auto levels = answer.floats (2);
    EXPECT_EQ ((int) (std::max_element (levels.begin(), levels.end()) - levels.begin()), sineBin);
}

TEST_F (ApiOnTheLoopback, TheLoopbacksTransferFunctionIsFlatAndCoherentWithoutItsFirstBin)
{
    ASSERT_EQ (ask (201, "Meas:Pair").result, 0);
    ApiAnswer answer;
    const bool settled = waitUntil ([&]
    {
        answer = ask (203, "Meas:Pair\nType:4");
        const auto magnitude = answer.floats (2);
        // Without the first bin every index moves down by one, so bin 341 is at 340. The sine's
        // bin is the one checked, because that is where the loopback carries a signal.
        return answer.result == 0 && magnitude.size() > (size_t) sineBin && std::abs (magnitude[(size_t) sineBin - 1]) <= 0.1f;
    }, 20000);
    ASSERT_TRUE (settled);

    const auto frequencies = answer.floats (1);
    // 8192 values, one fewer than the spectrum of the same FFT size has.
    ASSERT_EQ (frequencies.size(), (size_t) fftSize / 2);
    EXPECT_FLOAT_EQ (frequencies[0], binWidth) << "the first bin is left out";
    const auto index = (size_t) sineBin - 1;
    EXPECT_FLOAT_EQ (frequencies[index], (float) sineBin * binWidth);
    EXPECT_NEAR (answer.floats (2)[index], 0.0f, 0.1f);
    // Tag 8 holds the coherence, close to 1 because both inputs carry the same signal.
    EXPECT_NEAR (answer.floats (8)[index], 1.0f, 0.01f);
    EXPECT_EQ (answer.tags, (std::vector<juce::uint32> { 1, 2, 4, 8 }));
}

TEST_F (ApiOnTheLoopback, FindingTheDelayStartsAppliesAndStopsWhenAskedTo)
{
    // A wrong delay is set first, so that the 0 read from the measurement at the end can only come
    // from the delay that was found.
    manager().setDelay (7.0f, idOf ("Pair"));
    EXPECT_EQ (ask (401, "Meas:Pair\nAuto:0").result, 105) << "stopped, and not to be started";

    // The same request with 7 in place of 0 succeeds on the stopped measurement. The test never
    // starts it, so the request has to start it and stop it again.
    const auto found = ask (401, "Meas:Pair\nAuto:7");
    EXPECT_EQ (found.result, 0);
    EXPECT_EQ (found.keys, juce::StringArray ({ "Meas", "Delay" }));
    EXPECT_NEAR (found["Delay"].getFloatValue(), 0.0f, 0.05f) << "the loopback has no delay";
    EXPECT_NEAR (dynamic_cast<CMeasurementLive*> (group->findMeasurementByName ("Pair"))->getDelay(), 0.0f, 0.05f) << "applied";
    EXPECT_FALSE (group->findMeasurementByName ("Pair")->isRunning()) << "stopped again";
}
}
