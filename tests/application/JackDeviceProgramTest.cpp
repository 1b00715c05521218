// The JACK device in the running program as a sound engineer patches it: the wiring stays the
// user's across Stop and Start and across a restart, and an input whose cable is pulled goes on
// being measured (it reads silence).

#include "JackPorts.h"
#include "RunningApp.h"
#include "ScopedEnvironment.h"
#include "SplSeeds.h"

namespace
{
using namespace vantor::test;

const juce::File artefacts { VANTOR_ARTEFACT_DIR };
// The view block's "Spectrum" and "Impulse" buttons in the 900 x 600 window.
const juce::Point<int> spectrumViewButton { 736, 490 }, impulseViewButton { 850, 514 };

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
