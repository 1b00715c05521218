// The program meeting JACK as a user's set-up meets it: a server that offers no capture ports
// keeps the stored sources, their calibration and the measurements on them, and writes them
// back at quit; a fresh run's generator plays into the JACK server's playback ports.

#include "JackPorts.h"
#include "RunningApp.h"
#include "ScopedEnvironment.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace
{
using namespace vantor::test;

const juce::File artefacts (VANTOR_ARTEFACT_DIR);

/** A JACK dummy server of the test's own, without capture ports, that the programs and JACK
    tools started in the scope reach (JACK_DEFAULT_SERVER). */
class ScopedServerWithoutCapture
{
public:
    ScopedServerWithoutCapture()
    {
        const auto name = "vantor-no-capture-" + juce::String (::getpid());
        serverName = std::make_unique<ScopedEnvironment> ("JACK_DEFAULT_SERVER", name);
        const std::vector<std::string> arguments { "env", "JACK_NO_AUDIO_RESERVATION=1", "jackd", "--no-realtime", "-t", "10000",
                                                   "-n", name.toStdString(), "-d", "dummy", "-C", "0", "-P", "2",
                                                   "-r", "48000", "-p", "1024" };
        std::vector<char*> argv;
        for (const auto& argument : arguments)
            argv.push_back (const_cast<char*> (argument.c_str()));
        argv.push_back (nullptr);
        if (::posix_spawnp (&pid, "env", nullptr, nullptr, argv.data(), environ) != 0)
            pid = -1;
        ready = pid > 0 && runProgram ({ "jack_wait", "--wait", "--timeout", "20" }, 30000);
    }

    ~ScopedServerWithoutCapture()
    {
        if (pid > 0)
        {
            ::kill (pid, SIGTERM);
            ::waitpid (pid, nullptr, 0);
        }
    }

    bool ready = false;

private:
    pid_t pid = -1;
    std::unique_ptr<ScopedEnvironment> serverName;
};

/** A tab "Room" with a spectrum "Level" on the source's second input and a transfer function
    "Response" of the second input against the first. */
juce::String roomTabSection (int sourceId)
{
    const auto source = juce::String (sourceId);
    return "<Groups><Group-1><Name>Room</Name><HostWindow>Vantor</HostWindow><Measurements>"
           "<Measurement1><Name>Level</Name><Type>0</Type><FFT>16384</FFT><SourceMea>" + source + "</SourceMea>"
           "<ChMea>1</ChMea></Measurement1>"
           "<Measurement2><Name>Response</Name><Type>1</Type><FFT>16384</FFT><SourceMea>" + source + "</SourceMea>"
           "<SourceRef>" + source + "</SourceRef><ChMea>1</ChMea><ChRef>0</ChRef></Measurement2>"
           "</Measurements></Group-1></Groups>";
}

const juce::XmlElement* sourceOfDevice (const juce::XmlElement& config, const juce::String& device)
{
    if (const auto* sources = config.getChildByName ("Sources"))
        for (const auto* source : sources->getChildIterator())
            if (source->getChildElementAllSubText ("Device", {}) == device)
                return source;
    return nullptr;
}

TEST (Application, AJackServerWithoutCapturePortsKeepsTheStoredSourceItsCalibrationAndItsMeasurements)
{
    ScopedServerWithoutCapture server;
    ASSERT_TRUE (server.ready) << "the server without capture ports did not start";
    ASSERT_TRUE (findJackPort ("system:", "capture").isEmpty()) << listJackPorts();

    ScopedFreshHome home;
    const auto dataFolder = home.getDataFolder();
    dataFolder.getChildFile ("Config").createDirectory();
    const juce::String device = "JACK: system";
    dataFolder.getChildFile ("Config/VantorConfig.xml").replaceWithText (
        "<Root><Vantor-Config><Info><ConfigVersion>1.0</ConfigVersion></Info>"
        + deskSourcesSection ({ "In 1", "In 2" }, { "1.25", "1.25" }) + roomTabSection (device.hashCode())
        + "</Vantor-Config></Root>");

    {
        RunningApp app;
        ASSERT_TRUE (app.started());
        const auto window = waitForMainWindow();
        ASSERT_TRUE (window.isNotEmpty()) << "no main window";
        // Started up to its window: its title bar drawn.
        ASSERT_TRUE (waitFor ([&] { return windowGeometry (window).getWidth() == 900; }, 10000));
        ASSERT_TRUE (waitFor ([&] {
            const auto shot = screenshotOfWindow (window, artefacts, "JackWithoutCapture");
            return shot.isValid() && shot.getPixelAt (20, 11).getBrightness() > 0.1f;
        }, 20000)) << "the main window was not drawn";
        ASSERT_TRUE (app.quit()) << "the program did not end by itself";
    }

    const auto config = readConfig (dataFolder);
    ASSERT_NE (config, nullptr);
    const auto* source = sourceOfDevice (*config, device);
    ASSERT_NE (source, nullptr) << "the source of " << device << " is gone";
    EXPECT_EQ (source->getChildElementAllSubText ("Name", {}), "Desk");
    const auto* channels = source->getChildByName ("Channels");
    ASSERT_NE (channels, nullptr);
    ASSERT_EQ (channels->getNumChildElements(), 2);
    for (int position = 1; position <= 2; ++position)
    {
        const auto* channel = channels->getChildByName ("Channel" + juce::String (position));
        ASSERT_NE (channel, nullptr) << position;
        EXPECT_EQ (channel->getChildElementAllSubText ("Name", {}), "In " + juce::String (position));
        EXPECT_EQ (channel->getChildElementAllSubText ("Index", {}), juce::String (position - 1));
        EXPECT_EQ (channel->getChildElementAllSubText ("Offset", {}), "1.25");
    }
    EXPECT_EQ (storedTabs (*config), juce::StringArray ("Room: Level Response"));
}

/** The ports connected to the port, from `jack_lsp -c`. */
juce::StringArray connectionsOf (const juce::String& port)
{
    juce::String listing;
    if (! runProgram ({ "jack_lsp", "-c" }, 10000, &listing))
        return {};
    juce::StringArray connected;
    bool inPort = false;
    for (const auto& line : juce::StringArray::fromLines (listing))
    {
        if (! line.startsWithChar (' ') && line.isNotEmpty())
            inPort = line.trim() == port;
        else if (inPort && line.trim().isNotEmpty())
            connected.add (line.trim());
    }
    return connected;
}

/** RMS level (dB of full scale) of the first channel of a sound file; below -200 when unreadable. */
double rmsLevelDb (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr || reader->lengthInSamples <= 0)
        return -400.0;
    juce::AudioBuffer<float> samples (1, (int) reader->lengthInSamples);
    reader->read (&samples, 0, samples.getNumSamples(), 0, true, false);
    const auto rms = samples.getRMSLevel (0, 0, samples.getNumSamples());
    return rms > 0.0f ? 20.0 * std::log10 ((double) rms) : -400.0;
}

TEST (Application, AFreshRunsGeneratorPlaysIntoTheJackServersFirstPlaybackPort)
{
    ScopedFreshHome home;
    const auto working = home.getDataFolder().getChildFile ("Config/VantorConfig.xml");
    // A first run writes its configuration with the generator's output of a fresh run.
    ASSERT_TRUE (prepareTabWithGeneratorSpectrum (working, "Tab", "Loop"));
    {
        const auto config = readConfig (home.getDataFolder());
        ASSERT_NE (config, nullptr);
        const auto* generator = config->getChildByName ("SignalGenerator");
        ASSERT_NE (generator, nullptr);
        EXPECT_EQ (generator->getChildElementAllSubText ("Device", {}), juce::String (juce::String ("JACK: system").hashCode()))
            << "the generator's output is not JACK";
    }

    RunningApp app;
    ASSERT_TRUE (app.started());
    const auto window = waitForMainWindow();
    ASSERT_TRUE (window.isNotEmpty());
    ASSERT_TRUE (waitFor ([&] { return windowGeometry (window).getWidth() == 900; }, 10000));

    ASSERT_TRUE (switchGeneratorOn (window, artefacts, "FreshGeneratorOn")) << "the generator did not start";

    // Our output port on the server's first playback port.
    juce::String ourOutput;
    ASSERT_TRUE (waitFor ([&] {
        for (const auto& port : connectionsOf ("system:playback_1"))
            if (! port.startsWith ("system:"))
                return (ourOutput = port).isNotEmpty();
        return false;
    }, 20000)) << "nothing of ours reaches system:playback_1:\n" << listJackPorts();
    settledScreenshotOfWindow (window, artefacts, "FreshGeneratorOnJack");

    // What reaches the port: the generator's pink noise at its fresh level, -48 dB, not silence.
    const auto recording = home.getDataFolder().getChildFile ("playback_1.wav");
    ASSERT_TRUE (runProgram ({ "jack_rec", "-f", recording.getFullPathName(), "-d", "2", ourOutput }, 30000));
    const auto level = rmsLevelDb (recording);
    EXPECT_GT (level, -80.0) << "what reaches system:playback_1 is silent (16-bit silence reads below -90 dB)";
    EXPECT_LT (level, -40.0);

    EXPECT_TRUE (app.quit());
}
}
