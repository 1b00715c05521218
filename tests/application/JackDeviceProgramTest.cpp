// The JACK device in the running program as a sound engineer patches it: the wiring stays the
// user's across Stop and Start and across a restart, an input whose cable is pulled goes on
// being measured (it reads silence), and a transfer function whose measurement input is
// re-patched while it runs settles flat and coherent every time.

#include "ImpulseReport.h"
#include "JackPorts.h"
#include "RunningApp.h"
#include "ScopedEnvironment.h"
#include "SplSeeds.h"
#include "server/ApiServerTestSupport.h"

namespace
{
using namespace vantor::test;

const juce::File artefacts { VANTOR_ARTEFACT_DIR };
// The view block's "Spectrum", "Transfer" and "Impulse" buttons in the 900 x 600 window.
const juce::Point<int> spectrumViewButton { 736, 490 }, transferViewButton { 795, 490 }, impulseViewButton { 850, 514 };
// The transfer view's panel: its title, and the start arrow of the whole tab.
const juce::Rectangle<int> transferPanelTitle { 710, 175, 170, 25 };
const juce::Point<int> transferTabStartArrow { 744, 337 };

/** A tab with a spectrum of the server's second input, started from its row. */
bool prepareJackSpectrumTab (const juce::File& working)
{
    return prepareTabWithGeneratorSpectrum (working, "Stage", "FOH", [] (juce::XmlElement& configuration)
    {
        auto* measurement = configuration.getChildByName ("Groups")->getChildByName ("Group-1")
                                ->getChildByName ("Measurements")->getChildByName ("Measurement1");
        for (auto [key, value] : { std::pair<const char*, juce::String> { "SourceMea", juce::String (juce::String ("JACK: system").hashCode()) },
                                   { "ChMea", "1" } })
        {
            measurement->deleteAllChildElementsWithTagName (key);
            measurement->createNewChildElement (key)->addTextElement (value);
        }
    });
}

/** The main window once it has its size and the splash has gone; empty when it does not come. */
juce::String waitForReadyMainWindow()
{
    const auto window = waitForMainWindow();
    if (window.isEmpty() || ! waitFor ([&] { return windowGeometry (window).getWidth() == 900 && findWindowTitled (alertTitle).isEmpty(); }, 20000))
        return {};
    return window;
}

/** True when the wiring differs from the expected one at some moment of the next half second. */
bool wiringChangesSoon (const juce::String& expected)
{
    return waitFor ([&] { return ourWiring() != expected; }, 500);
}

/** The "Peak C Max" of the newest row of the open log's side file (the peak of that interval,
    the column after the time); nothing without a row. */
std::optional<double> peakOfNewestRow (const juce::File& logs)
{
    for (const auto& file : logs.findChildFiles (juce::File::findFiles, false, "*_data.txt"))
    {
        auto lines = juce::StringArray::fromLines (file.loadFileAsString());
        lines.removeEmptyStrings();
        const auto fields = juce::StringArray::fromTokens (lines[lines.size() - 1], "\t", {});
        if (fields.size() > 1 && fields[1].containsAnyOf ("0123456789"))
            return fields[1].getDoubleValue();
    }
    return {};
}
}

TEST (Application, TheUsersJackWiringStaysAcrossStopStartAndARestart)
{
    ScopedFreshHome home;
    const auto working = home.getDataFolder().getChildFile ("Config/VantorConfig.xml");
    ASSERT_TRUE (prepareJackSpectrumTab (working));

    juce::String patched;
    {
        RunningApp app;
        ASSERT_TRUE (app.started());
        const auto window = waitForReadyMainWindow();
        ASSERT_TRUE (window.isNotEmpty());
        ASSERT_TRUE (waitFor ([] { return isConnected ("system:capture_2", "Vantor:in_2"); }, 20000)) << ourWiring();

        // Our first output on the second input, in place of the physical port.
        ASSERT_TRUE (runJackTool ("jack_disconnect", "system:capture_2", "Vantor:in_2"));
        ASSERT_TRUE (runJackTool ("jack_connect", "Vantor:out_1", "Vantor:in_2"));
        patched = ourWiring();

        XDriver::xdotool ({ "windowfocus", "--sync", window });
        for (int click = 0; click < 40; ++click)   // Start and Stop, 20 times
        {
            ASSERT_TRUE (clickInWindow (window, rowStartArrow));
            EXPECT_FALSE (wiringChangesSoon (patched)) << "click " << click << ":\n" << ourWiring();
        }
        screenshotOfWindow ("root", artefacts, "jackWiringAfterStopStart");

        // The impulse view and back to the spectrum, with the measurement running.
        ASSERT_TRUE (clickInWindow (window, rowStartArrow));
        ASSERT_TRUE (clickInWindow (window, impulseViewButton));
        EXPECT_FALSE (wiringChangesSoon (patched)) << "in the impulse view:\n" << ourWiring();
        screenshotOfWindow ("root", artefacts, "jackWiringInImpulseView");
        ASSERT_TRUE (clickInWindow (window, spectrumViewButton));
        EXPECT_FALSE (wiringChangesSoon (patched)) << "back in the spectrum view:\n" << ourWiring();
        app.requestQuit();
        ASSERT_EQ (app.waitForExit (20000), 0);
    }
    EXPECT_TRUE (findOwnPort (":in_2").isEmpty()) << "our client outlived the program";

    RunningApp again;
    ASSERT_TRUE (again.started());
    ASSERT_TRUE (waitForMainWindow().isNotEmpty());
    EXPECT_TRUE (waitFor ([&] { return ourWiring() == patched; }, 20000)) << "after the restart:\n" << ourWiring() << "\nwanted:\n" << patched;
    again.requestQuit();
    EXPECT_EQ (again.waitForExit (20000), 0);
}

TEST (Application, AnInputWhoseCableIsPulledIsMeasuredAndLoggedAsSilence)
{
    ScopedFreshHome home;
    const auto dataFolder = home.getDataFolder();
    const auto logs = dataFolder.getChildFile ("Logs");
    const auto engine = seededLoggingEngine (juce::String ("JACK: system").hashCode());
    writeDeskConfiguration (dataFolder, engine->toString (juce::XmlElement::TextFormat().withoutHeader()));

    RunningSineClient sine;
    ASSERT_TRUE (sine.started);
    RunningApp app;
    ASSERT_TRUE (app.started());
    ASSERT_TRUE (waitFor (wireSineToOwnInput, 30000)) << "the sine was not wired to our input: " << listJackPorts();
    ASSERT_TRUE (waitFor ([&] { return rowsLogged (logs) >= 3; }, 30000)) << "no rows logged";
    std::optional<double> withSine;
    ASSERT_TRUE (waitFor ([&] { return (withSine = peakOfNewestRow (logs)).has_value(); }, 5000));

    // The cable pulled: nothing on our input any more.
    ASSERT_TRUE (runJackTool ("jack_disconnect", findJackPort ("jack_simple_client:", "output1"), findOwnPort (":in_1")));
    const int rowsAtPull = rowsLogged (logs);
    // The row after the one the pull fell into is a whole interval of silence.
    ASSERT_TRUE (waitFor ([&] { return rowsLogged (logs) >= rowsAtPull + 2; }, 10000)) << "the log stopped when the cable was pulled";
    const auto silent = peakOfNewestRow (logs);
    ASSERT_TRUE (silent.has_value());
    EXPECT_LT (*silent, *withSine - 30.0) << "the level did not fall to silence";

    // And it goes on, one row an interval.
    const int rowsBefore = rowsLogged (logs);
    const auto started = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (waitFor ([&] { return rowsLogged (logs) >= rowsBefore + 5; }, 15000)) << "the log stopped";
    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    EXPECT_LT (seconds, 8.0) << "five rows took " << seconds << " s";

    app.requestQuit();
    ASSERT_EQ (app.waitForExit (20000), 0);
}

namespace
{
/** Starts the row's measurement, then kills the server: the program's one alert, or empty. */
juce::String alertAfterTheServerDies (const juce::String& window, OwnJackServer& server)
{
    XDriver::xdotool ({ "windowfocus", "--sync", window });
    clickInWindow (window, rowStartArrow);
    screenshotOfWindow ("root", artefacts, "jackMeasuring");
    server.stop();
    return waitForAlert (20000);
}
}

TEST (Application, AKilledJackServerStopsTheMeasurementWithOneMessageAndANewServerMeasuresAgain)
{
    OwnJackServer server;
    ScopedEnvironment useIt ("JACK_DEFAULT_SERVER", server.name);
    ASSERT_TRUE (server.start());
    ScopedFreshHome home;
    ASSERT_TRUE (prepareJackSpectrumTab (home.getDataFolder().getChildFile ("Config/VantorConfig.xml")));

    RunningApp app;
    ASSERT_TRUE (app.started());
    const auto window = waitForReadyMainWindow();
    ASSERT_TRUE (window.isNotEmpty());
    ASSERT_TRUE (waitFor ([] { return findOwnPort (":in_2").isNotEmpty(); }, 20000)) << listJackPorts();

    const auto alert = alertAfterTheServerDies (window, server);
    ASSERT_TRUE (alert.isNotEmpty()) << "no message when the server died";
    screenshotOfWindow ("root", artefacts, "jackServerLost");
    EXPECT_FALSE (waitFor ([] { return windowsTitled (alertTitle).size() > 1; }, 3000)) << "more than one message";
    EXPECT_EQ (app.waitForExit (200), -1) << "the program is gone";

    XDriver::xdotool ({ "windowfocus", "--sync", alert });
    XDriver::xdotool ({ "key", "Return" });
    ASSERT_TRUE (waitFor ([] { return findWindowTitled (alertTitle).isEmpty(); }, 10000));

    // A server again: the device comes back, and Start measures on it (its loss says so again).
    ASSERT_TRUE (server.start());
    ASSERT_TRUE (waitFor ([] { return findOwnPort (":in_2").isNotEmpty(); }, 20000)) << "the device did not come back: " << listJackPorts();
    EXPECT_TRUE (isConnected ("system:capture_2", findOwnPort (":in_2"))) << ourWiring();
    EXPECT_TRUE (alertAfterTheServerDies (window, server).isNotEmpty()) << "Start did not measure on the new server";

    app.requestQuit();
    EXPECT_EQ (app.waitForExit (20000), 0);
}

namespace
{
/** The program serving the API on that port of the loopback (no password: no other host), with
    a tab "Stage" holding the 8k transfer function "Loop" of the server's second input (the
    measurement) against its first (the reference), and the generator's pink noise on our first
    output. */
bool prepareJackTransferFunctionTab (const juce::File& working, int apiPort)
{
    return prepareTabWithGeneratorSpectrum (working, "Stage", "Loop", [apiPort] (juce::XmlElement& configuration)
    {
        const auto jack = juce::String (juce::String ("JACK: system").hashCode());
        auto* measurement = configuration.getChildByName ("Groups")->getChildByName ("Group-1")
                                ->getChildByName ("Measurements")->getChildByName ("Measurement1");
        for (auto [key, value] : { std::pair<const char*, juce::String> { "Type", "1" }, { "FFT", "8192" },
                                   { "SourceMea", jack }, { "ChMea", "1" }, { "SourceRef", jack }, { "ChRef", "0" } })
            setChild (*measurement, key, value);
        for (auto [key, value] : { std::pair<const char*, juce::String> { "Type", "5" }, { "Random", "1" }, { "Level", "-12" },
                                   { "Device", jack }, { "Ch1", "0" } })
            setSetting (configuration, "SignalGenerator", key, value);
        for (auto [key, value] : { std::pair<const char*, juce::String> { "Port", juce::String (apiPort) }, { "ApiPassword", {} },
                                   { "Enabled", "1" } })
            setSetting (configuration, "API", key, value);
    });
}

/** One frame of the transfer function as a peer of the API reads it (unsmoothed, as the tab
    shows it): its time, and its worst phase and coherence from 100 Hz to 10 kHz. */
struct ServedFrame
{
    juce::String time;
    double worstPhaseDegrees = 180.0, worstCoherence = 0.0;

    bool isFlatAndCoherent() const { return worstPhaseDegrees <= 1.0 && worstCoherence >= 0.99; }
};

/** The measurement's newest frame; no time while it serves none (not running). A bin without a
    valid value counts as the worst phase and coherence there can be. */
ServedFrame readServedFrame (ApiTestClient& peer)
{
    const auto answer = askServer (peer, 203, "Group:Stage\nMeas:Loop\nType:4");
    ServedFrame frame;
    const auto frequencies = answer.floats (1), phases = answer.floats (4), coherences = answer.floats (8);
    if (answer.result != 0 || frequencies.empty() || phases.size() != frequencies.size() || coherences.size() != frequencies.size())
        return frame;
    frame.time = answer["Timestamp"];
    frame.worstPhaseDegrees = 0.0;
    frame.worstCoherence = 1.0;
    const auto invalid = answer["Invalid"].getFloatValue();
    for (size_t i = 0; i < frequencies.size(); ++i)
    {
        if (frequencies[i] < 100.0f || frequencies[i] > 10000.0f)
            continue;
        const bool valid = phases[i] != invalid && coherences[i] != invalid;
        frame.worstPhaseDegrees = std::max (frame.worstPhaseDegrees, valid ? std::abs ((double) phases[i]) : 180.0);
        frame.worstCoherence = std::min (frame.worstCoherence, valid ? (double) coherences[i] : 0.0);
    }
    return frame;
}

/** The transfer view's own panel (its title) shows in place of the spectrum's. */
bool transferViewShown (const juce::String& window, const juce::Image& spectrumView)
{
    return changedPixels (spectrumView, screenshotOfWindow (window, artefacts, "jackTransferView"), transferPanelTitle) > 100;
}

/** Re-patches the measurement input that many times while the transfer function runs; after
    each patch, waits for the frames to settle (the frames that held the moment of the patch,
    and the average's memory of them, pass) and expects them flat and coherent again. */
class RepatchedJackTransferFunction : public testing::TestWithParam<int>
{
};
}

TEST_P (RepatchedJackTransferFunction, SettlesFlatInPhaseAndFullyCoherentAfterEveryRepatch)
{
    const int repatches = GetParam();
    ScopedFreshHome home;
    const auto apiPort = findFreePort();
    ASSERT_GT (apiPort, 0);
    ASSERT_TRUE (prepareJackTransferFunctionTab (home.getDataFolder().getChildFile ("Config/VantorConfig.xml"), apiPort));

    RunningApp app;
    ASSERT_TRUE (app.started());
    const auto window = waitForReadyMainWindow();
    ASSERT_TRUE (window.isNotEmpty());

    // Our first output on both inputs, in place of the server's (silent) capture.
    ASSERT_TRUE (waitFor ([] { return findOwnPort (":in_2").isNotEmpty(); }, 20000)) << listJackPorts();
    for (const auto* input : { "1", "2" })
    {
        runJackTool ("jack_disconnect", juce::String ("system:capture_") + input, juce::String ("Vantor:in_") + input);
        ASSERT_TRUE (runJackTool ("jack_connect", "Vantor:out_1", juce::String ("Vantor:in_") + input)) << ourWiring();
    }

    // The transfer view, whose panel holds the tab's start arrow.
    const auto spectrumView = screenshotOfWindow (window, artefacts, "jackTransferView");
    ASSERT_TRUE (waitFor ([&] {
        XDriver::xdotool ({ "windowfocus", "--sync", window });
        clickInWindow (window, transferViewButton);
        return waitFor ([&] { return transferViewShown (window, spectrumView); }, 3000);
    }, 30000)) << "no transfer view";
    ASSERT_TRUE (switchGeneratorOn (window, artefacts, "jackTransferGenerator"));
    std::unique_ptr<ApiTestClient> peer;
    ASSERT_TRUE (waitFor ([&] { return (peer = std::make_unique<ApiTestClient> (apiPort))->isConnected(); }, 20000))
        << "nothing listens on port " << apiPort;
    // The tab's start arrow, clicked again only while no frame is served (a click is lost now
    // and then on a loaded display; a second one would stop the tab again).
    ServedFrame frame;
    const bool started = waitFor ([&] {
        XDriver::xdotool ({ "windowfocus", "--sync", window });
        clickInWindow (window, transferTabStartArrow);
        return waitFor ([&] { return (frame = readServedFrame (*peer)).time.isNotEmpty(); }, 10000);
    }, 40000);
    screenshotOfWindow ("root", artefacts, "jackTransferRunning");
    ASSERT_TRUE (started) << "the transfer function did not start";
    ASSERT_TRUE (waitFor ([&] { return (frame = readServedFrame (*peer)).isFlatAndCoherent(); }, 20000))
        << "not flat before any patch: phase within " << frame.worstPhaseDegrees << " degrees, coherence down to " << frame.worstCoherence;

    double settledPhase = 0.0, settledCoherence = 1.0;
    for (int round = 0; round < repatches; ++round)
    {
        ASSERT_TRUE (runJackTool ("jack_disconnect", "Vantor:out_1", "Vantor:in_2")) << "round " << round;
        ASSERT_TRUE (runJackTool ("jack_connect", "Vantor:out_1", "Vantor:in_2")) << "round " << round;

        // The first new frames may have been computed before the patch.
        auto lastTime = readServedFrame (*peer).time;
        int framesAfterPatch = 0;
        const bool settled = waitFor ([&] {
            frame = readServedFrame (*peer);
            if (frame.time.isEmpty() || frame.time == lastTime)
                return false;
            lastTime = frame.time;
            return ++framesAfterPatch >= 3 && frame.isFlatAndCoherent();
        }, 10000);
        ASSERT_TRUE (settled) << "round " << round << ": phase within " << frame.worstPhaseDegrees << " degrees, coherence down to "
                              << frame.worstCoherence << " after " << framesAfterPatch << " frames";
        settledPhase = std::max (settledPhase, frame.worstPhaseDegrees);
        settledCoherence = std::min (settledCoherence, frame.worstCoherence);
    }
    std::cout << "[ settled  ] " << repatches << " re-patches: phase within " << settledPhase << " degrees, coherence at least "
              << settledCoherence << " from 100 Hz to 10 kHz" << std::endl;
    EXPECT_TRUE (isConnected ("Vantor:out_1", "Vantor:in_1")) << ourWiring();

    peer.reset();
    app.requestQuit();
    EXPECT_EQ (app.waitForExit (20000), 0);
}

// A hundred re-patches in two programs side by side: one program takes a minute for them all.
INSTANTIATE_TEST_SUITE_P (Application, RepatchedJackTransferFunction, testing::Values (50, 50));
