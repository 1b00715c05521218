// The first impulse response a user captures in the running program: a tab with a transfer
// function of the generator's loopback, the generator on, "i" for the impulse view, Start: the
// status line counts the frames, then "Ready", and "impulse.wav" holds the capture's settings.

#include "RunningApp.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
using namespace vantor::test;

const juce::File artefacts { juce::File (VANTOR_ARTEFACT_DIR) };
// The window's frame: a 1-pixel border, the 22-pixel title bar and the 20-pixel menu bar.
const juce::Point<int> contentOrigin { 1, 1 + 22 + 20 };

void setChild (juce::XmlElement& parent, const juce::String& tag, const juce::String& text)
{
    parent.deleteAllChildElementsWithTagName (tag);
    parent.createNewChildElement (tag)->addTextElement (text);
}

// In the 900 x 600 window (window pixels): the impulse panel's Start, its status line and the
// impulse view's log plot.
const juce::Point<int> startButton { 733, 335 };
const juce::Rectangle<int> statusLine { 716, 350, 152, 17 }, logPlot { 48, 200, 640, 300 };

/** Pixels of the impulse trace's green. */
int greenPixels (const juce::Image& shot, juce::Rectangle<int> inWindow)
{
    int count = 0;
    const auto area = inWindow.getIntersection (shot.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = shot.getPixelAt (x, y);
            count += c.getGreen() > 120 && c.getRed() < 60 && c.getBlue() < 60 ? 1 : 0;
        }
    return count;
}

/** Pixels clearly lighter than the status line's background: its text. */
int textPixels (const juce::Image& shot, juce::Rectangle<int> inWindow)
{
    int count = 0;
    const auto area = inWindow.getIntersection (shot.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += shot.getPixelAt (x, y).getBrightness() > 0.5f ? 1 : 0;
    return count;
}

TEST (Application, TheFirstImpulseIsCapturedInTheImpulseViewAndWrittenWithItsSettings)
{
    ScopedFreshHome home;
    const auto working = home.getDataFolder().getChildFile ("Config/VantorConfig.xml");
    ASSERT_TRUE (prepareTabWithGeneratorSpectrum (working, "Stage", "Loop", [] (juce::XmlElement& configuration) {
        // The measurement becomes a transfer function of the loopback against itself; the
        // impulse panel offers 64k and 4 averages.
        auto* measurement = configuration.getChildByName ("Groups")->getChildByName ("Group-1")
                                ->getChildByName ("Measurements")->getChildByName ("Measurement1");
        setChild (*measurement, "Type", "1");
        setChild (*measurement, "SourceRef", measurement->getChildElementAllSubText ("SourceMea", {}));
        setChild (*measurement, "ChRef", "0");
        auto* analysis = configuration.getChildByName ("IRAnalysis");
        if (analysis == nullptr)
            analysis = configuration.createNewChildElement ("IRAnalysis");
        setChild (*analysis, "FFT", "65536");
        setChild (*analysis, "Avg", "4");
    }));
    const auto impulseFile = home.getDataFolder().getChildFile ("Impulse/impulse.wav");

    RunningApp app;
    ASSERT_TRUE (app.started());
    const auto window = waitForMainWindow();
    ASSERT_TRUE (window.isNotEmpty());
    ASSERT_TRUE (waitFor ([&] { return windowGeometry (window).getWidth() == 900; }, 10000));
    juce::Thread::sleep (1000);
    XDriver::xdotool ({ "windowfocus", "--sync", window });
    clickInWindow (window, generatorOnButton);
    juce::Thread::sleep (500);

    // "i": the impulse view in place of the live view.
    const auto live = screenshotOfWindow (window, artefacts, "impulseProgramLive");
    const auto viewArea = juce::Rectangle<int> (10, 40, 160, 400) + contentOrigin;
    juce::Image shot;
    ASSERT_TRUE (waitFor ([&] {
        keysToWindow (window, "i");
        return waitFor ([&] { shot = screenshotOfWindow (window, artefacts, "impulseProgramView");
                              return shot.isValid() && changedPixels (live, shot, viewArea) > 5000; }, 2000);
    }, 20000)) << "i showed no impulse view";
    shot = settledScreenshotOfWindow (window, artefacts, "impulseProgramView");
    const int readyPixels = textPixels (shot, statusLine);
    ASSERT_GT (readyPixels, 20) << "the status line shows no \"Ready\"";
    EXPECT_EQ (greenPixels (shot, logPlot), 0);

    // Start: the status line shows the frames ("Processing frame n of 4" is far longer than
    // "Ready"), then "Ready" again once the file is written.
    int longest = 0;
    juce::Image framesShot;
    ASSERT_TRUE (waitFor ([&] {
        clickInWindow (window, startButton);
        return waitFor ([&] {
            shot = screenshotOfWindow (window, artefacts, "impulseProgramCapturing");
            const int pixels = textPixels (shot, statusLine);
            if (pixels > longest)
            {
                longest = pixels;
                framesShot = shot;
            }
            return pixels > readyPixels * 3 / 2 || impulseFile.existsAsFile();
        }, 3000);
    }, 20000)) << "Start showed no progress";
    ASSERT_TRUE (waitFor ([&] {
        shot = screenshotOfWindow (window, artefacts, "impulseProgramCapturing");
        const int pixels = textPixels (shot, statusLine);
        if (pixels > longest)
        {
            longest = pixels;
            framesShot = shot;
        }
        return impulseFile.existsAsFile() && std::abs (pixels - readyPixels) <= readyPixels / 5;
    }, 60000)) << "the capture did not end with \"Ready\" and the file";
    EXPECT_GT (longest, readyPixels * 2) << "no frame line was shown";
    {
        const auto framesFile = artefacts.getChildFile ("impulseProgramFrames.png");
        framesFile.deleteFile();
        juce::FileOutputStream out (framesFile);
        juce::PNGImageFormat().writeImageToStream (framesShot, out);
    }

    // The impulse shows in the log plot, and the file holds the capture's settings.
    shot = settledScreenshotOfWindow (window, artefacts, "impulseProgramCaptured");
    EXPECT_GT (greenPixels (shot, logPlot), 50) << "the log plot shows no impulse";
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (impulseFile), true));
    ASSERT_NE (reader, nullptr);
    const auto description = reader->metadataValues[juce::WavAudioFormat::bwavDescription];
    EXPECT_TRUE (description.startsWith ("FFT: 65536,")) << description;
    EXPECT_TRUE (description.contains (",Avgs: 4,")) << description;
    EXPECT_TRUE (description.contains (",Meas: Loop,")) << description;
    EXPECT_EQ (reader->sampleRate, 48000.0);
    EXPECT_EQ ((int) reader->lengthInSamples, 65536);

    app.requestQuit();
    EXPECT_EQ (app.waitForExit (20000), 0);
}
}
