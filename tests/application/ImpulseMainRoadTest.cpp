// The impulse main road in the running program: pink noise on the JACK output goes through a
// room of the tests' own (a JACK client: 10 ms, then a decay of T = 0.8 s) to the second input,
// and straight to the first; the user captures in the impulse view, reads "All Bands", saves
// and loads the impulse through the File menu and saves the metrics.

#include "ImpulseReport.h"
#include "JackPorts.h"
#include "RoomImpulse.h"

#include "engine/CImpulseAnalysis.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
using namespace vantor::test;

const juce::File artefacts { juce::File (VANTOR_ARTEFACT_DIR) };
const juce::Point<int> startButton { 733, 335 }, allBandsButton { 738, 490 };

/** The program's own JACK port ending with the suffix (not the server's, not the room's). */
juce::String programPort (const juce::String& suffix)
{
    for (const auto& port : juce::StringArray::fromLines (jackToolOutput ({ "jack_lsp" })))
        if (! port.startsWith ("system:") && ! port.startsWith ("room:") && port.trim().endsWith (suffix))
            return port.trim();
    return {};
}

/** Output 1 into the room; the room's direct sound to input 1, its reverberant sound to input 2,
    the server's (silent) capture taken off both. True once all three are connected. */
bool wireRoom()
{
    const auto out = programPort (":out_1"), in1 = programPort (":in_1"), in2 = programPort (":in_2");
    if (out.isEmpty() || in1.isEmpty() || in2.isEmpty())
        return false;
    runJackTool ("jack_disconnect", "system:capture_1", in1);
    runJackTool ("jack_disconnect", "system:capture_2", in2);
    runJackTool ("jack_connect", out, "room:in");
    runJackTool ("jack_connect", "room:direct", in1);
    runJackTool ("jack_connect", "room:room", in2);
    return jackToolOutput ({ "jack_lsp", "-c", "room:in" }).contains (out);
}

TEST (Application, TheImpulseMainRoadThroughARoomOfKnownReverberation)
{
    ScopedFreshHome home;
    const auto working = home.getDataFolder().getChildFile ("Config/VantorConfig.xml");
    ASSERT_TRUE (prepareTabWithGeneratorSpectrum (working, "Room", "TF1", [] (juce::XmlElement& configuration) {
        const auto jack = juce::String (juce::String ("JACK: system").hashCode());
        auto* measurement = configuration.getChildByName ("Groups")->getChildByName ("Group-1")
                                ->getChildByName ("Measurements")->getChildByName ("Measurement1");
        setChild (*measurement, "Type", "1");
        setChild (*measurement, "SourceMea", jack);
        setChild (*measurement, "ChMea", "1");
        setChild (*measurement, "SourceRef", jack);
        setChild (*measurement, "ChRef", "0");
        setSetting (configuration, "IRAnalysis", "FFT", "65536");
        setSetting (configuration, "IRAnalysis", "Avg", "4");
        auto* generator = configuration.getChildByName ("SignalGenerator");
        if (generator == nullptr)
            generator = configuration.createNewChildElement ("SignalGenerator");
        // Periodic pink noise of the capture's length with "DropIRWindow": rectangular frames
        // that take the room's whole response, as a user sets it up for a room this long.
        setChild (*generator, "Type", "5");
        setChild (*generator, "Random", "0");
        setChild (*generator, "Cycles", "65536");
        setChild (*generator, "DropIRWindow", "1");
        setChild (*generator, "Device", jack);
        setChild (*generator, "Ch1", "0");
    }));
    const auto impulseFile = home.getDataFolder().getChildFile ("Impulse/impulse.wav");

    const auto xrunFile = home.getHome().getChildFile ("room-xruns.txt");
    const auto xruns = [&] { return xrunFile.loadFileAsString().getIntValue(); };
    juce::ChildProcess roomClient;
    ASSERT_TRUE (roomClient.start (juce::StringArray { VANTOR_ROOM_CLIENT_EXECUTABLE, xrunFile.getFullPathName() }));
    ASSERT_TRUE (waitFor ([] { return findJackPort ("room:", "in").isNotEmpty(); }, 10000)) << listJackPorts();

    RunningApp app;
    ASSERT_TRUE (app.started());
    const auto window = waitForMainWindow();
    ASSERT_TRUE (window.isNotEmpty());
    ASSERT_TRUE (waitFor ([&] { return windowGeometry (window).getWidth() == 900; }, 10000));
    juce::Thread::sleep (1000);
    XDriver::xdotool ({ "windowfocus", "--sync", window });
    clickInWindow (window, generatorOnButton);
    ASSERT_TRUE (waitFor ([] { return wireRoom(); }, 20000)) << listJackPorts();

    // 1. "i", Start, "Ready": the log plot shows the decay.
    const auto live = screenshotOfWindow (window, artefacts, "mainRoadLive");
    const auto viewArea = juce::Rectangle<int> (11, 83, 160, 400);
    ASSERT_TRUE (waitFor ([&] {
        keysToWindow (window, "i");
        return waitFor ([&] { const auto shot = screenshotOfWindow (window, artefacts, "mainRoadView");
                              return shot.isValid() && changedPixels (live, shot, viewArea) > 5000; }, 3000);
    }, 40000)) << "i showed no impulse view";
    // A capture the server ran late in is taken again (a few times at most): its frames may
    // hold a broken signal.
    bool clean = false;
    for (int attempt = 0; attempt < 4 && ! clean; ++attempt)
    {
        impulseFile.deleteFile();
        const int before = xruns();
        ASSERT_TRUE (waitFor ([&] {
            clickInWindow (window, startButton);
            return waitFor ([&] { wireRoom(); return impulseFile.existsAsFile(); }, 30000);
        }, 60000)) << "no capture";
        // The room rewrites its count every 100 ms: one written after the capture ended holds
        // every xrun the capture ran through.
        const auto captured = juce::Time::getCurrentTime();
        waitFor ([&] { return xrunFile.getLastModificationTime() > captured + juce::RelativeTime::milliseconds (150); }, 5000);
        clean = xruns() == before;
    }
    // On a machine so loaded that the server never kept time, cycles it ran late in break the
    // signal the program measured (reverberation times came out up to 20 % short at a load of
    // 30 on 8 cores): the figures are then only checked to be those of a room of about that
    // reverberation, and step 4 still checks that the program's figures are its impulse's.
    const double tolerance = clean ? 0.03 : 0.30;
    const double clarityTolerance = clean ? 0.5 : 3.0;
    if (! clean)
        std::printf ("note: every capture had xruns; figures checked loosely\n");
    juce::Thread::sleep (1000);
    const auto captured = settledScreenshotOfWindow (window, artefacts, "mainRoadCaptured");
    // The decay in the log plot: the trace's top falls from left to right.
    const auto traceTop = [&] (int x0)
    {
        for (int y = 215; y < 500; ++y)
            for (int x = x0; x < x0 + 40; ++x)
            {
                const auto c = captured.getPixelAt (x, y);
                if (c.getGreen() > 120 && c.getRed() < 60 && c.getBlue() < 60)
                    return y;
            }
        return 500;
    };
    EXPECT_LT (traceTop (60), traceTop (200));
    EXPECT_LT (traceTop (200), traceTop (400));

    // 2. "All Bands", its report saved: the octaves' figures against the room's own impulse.
    const auto allBands = clickUntilWindow (window, allBandsButton, "All Bands");
    ASSERT_TRUE (allBands.isNotEmpty());
    settledScreenshotOfWindow (allBands, artefacts, "mainRoadAllBands");
    const auto report = saveReport (allBands, home.getHome(), "metrics");
    ASSERT_TRUE (report.existsAsFile()) << "no report";
    const auto measured = octaveRows (report.loadFileAsString());

    CImpulseAnalysis reference;
    reference.setComputeBands (true);
    reference.setComputeSti (true);
    reference.setComputeAlcons (true);
    reference.setComputeBassRatio (true);
    const auto h = roomImpulse (48000.0);
    ASSERT_TRUE (reference.loadImpulse (48000.0f, h.data(), (int) h.size(), 32));
    ASSERT_TRUE (reference.computeAllBands());
    std::vector<CImpulseAnalysisDataSet> sets;
    ASSERT_TRUE (reference.copyBandDataSets (sets));
    for (const float centre : { 250.0f, 500.0f, 1000.0f, 2000.0f, 4000.0f })
    {
        const auto band = std::find_if (sets.begin(), sets.end(), [centre] (const auto& s) { return s.tag == 1 && s.centre == centre; });
        ASSERT_NE (band, sets.end());
        const auto label = centre >= 1000.0f ? juce::String ((int) centre / 1000) + "kHz" : juce::String ((int) centre) + "Hz";
        ASSERT_TRUE (measured.count (label) > 0) << label;
        const auto& row = measured.at (label);
        EXPECT_NEAR (row[0], band->rt60, tolerance * band->rt60) << label << " RT60";
        EXPECT_NEAR (row[1], band->edt, tolerance * band->edt) << label << " EDT";
        EXPECT_NEAR (row[6], band->getClarity (80.0f), clarityTolerance) << label << " C80";
        EXPECT_NEAR (row[0], 0.8, 0.8 * (tolerance + 0.03)) << label;
    }
    double sti = 0.0, stipa = 0.0, cis = 0.0;
    ASSERT_TRUE (reference.getSti (sti, stipa, cis));
    const auto reportText = report.loadFileAsString();
    EXPECT_NEAR (reportText.fromFirstOccurrenceOf ("\r\nSTI\t", false, false).getDoubleValue(), sti, clean ? 0.02 : 0.1);
    // 5. The report as a user reads it.
    EXPECT_TRUE (reportText.startsWith ("Date\t"));
    EXPECT_EQ (reportText.replace ("\r\n", "").indexOfChar ('\n'), -1) << "every line ends with CRLF";
    EXPECT_TRUE (reportText.contains ("\r\n%Alcons (S)\t"));
    EXPECT_TRUE (reportText.contains ("\r\nFilter\tBand\tRT60\tEDT\tD/R\tC10\tC35\tC50\tC80\r\n"));
    EXPECT_TRUE (reportText.contains ("\r\nOct\t1kHz\t"));
    EXPECT_GT (measured.at ("1kHz")[0], 0.7);

    // 3. "File" > "Save Impulse Response...": a WAV at 48 kHz in the capture's bit depth with its
    //    description and originator.
    const auto saved = home.getHome().getChildFile ("ir1.wav");
    ASSERT_TRUE (fileMenuItem (window, 173, "Save Impulse").isNotEmpty()) << "no chooser";
    ASSERT_TRUE (answerChooser ("Save Impulse", saved.getFullPathName(), [&] { return saved.existsAsFile(); })) << "not saved";
    juce::Thread::sleep (500);
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (saved), true));
        ASSERT_NE (reader, nullptr);
        const auto description = reader->metadataValues[juce::WavAudioFormat::bwavDescription];
        EXPECT_EQ ((int) reader->bitsPerSample, description.fromFirstOccurrenceOf ("Bit Depth: ", false, false).getIntValue());
        EXPECT_EQ (reader->sampleRate, 48000.0);
        EXPECT_EQ ((int) reader->lengthInSamples, 65536);
        EXPECT_TRUE (reader->metadataValues[juce::WavAudioFormat::bwavDescription].startsWith ("FFT: 65536,Delay: "))
            << reader->metadataValues[juce::WavAudioFormat::bwavDescription];
        EXPECT_EQ (reader->metadataValues[juce::WavAudioFormat::bwavOriginator], "Vantor v8 8.2.2.1");
    }

    // 4. "File" > "Load Impulse Response...": "All Bands" shows the same figures.
    ASSERT_TRUE (fileMenuItem (window, 119, "Load Impulse").isNotEmpty()) << "no chooser";
    ASSERT_TRUE (answerChooser ("Load Impulse", saved.getFullPathName(), [&] { return findWindowTitled ("Load Impulse").isEmpty(); }));
    juce::Thread::sleep (1500);
    screenshotOfWindow ("root", artefacts, "mainRoadLoaded");
    // "All Bands" again computes every band of the loaded impulse.
    ASSERT_TRUE (clickUntilWindow (window, allBandsButton, "All Bands").isNotEmpty());
    juce::Thread::sleep (500);
    const auto reloaded = saveReport (allBands, home.getHome(), "metrics-loaded");
    ASSERT_TRUE (reloaded.existsAsFile()) << "no second report";
    const auto again = octaveRows (reloaded.loadFileAsString());
    for (const auto& [label, row] : measured)
    {
        ASSERT_TRUE (again.count (label) > 0) << label;
        for (size_t i = 0; i < row.size() && i < again.at (label).size(); ++i)
            EXPECT_NEAR (again.at (label)[i], row[i], 0.01) << label << " column " << i;
    }

    roomClient.kill();
    app.requestQuit();
    EXPECT_EQ (app.waitForExit (20000), 0);
}
}
