// The first impulse response a user captures in the running program: a tab with a transfer
// function of the generator's loopback, the generator on, "i" for the impulse view, Start: the
// status line counts the frames, then "Ready", and "impulse.wav" holds the capture's settings.

#include "ImpulseReport.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
using namespace vantor::test;

const juce::File artefacts { juce::File (VANTOR_ARTEFACT_DIR) };
// The window's frame: a 1-pixel border, the 22-pixel title bar and the 20-pixel menu bar.
const juce::Point<int> contentOrigin { 1, 1 + 22 + 20 };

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

/** The program's main window once shown, with the generator switched on in the live view and
    then "i" pressed until the impulse view shows; empty on failure. */
juce::String openImpulseViewWithGeneratorOn (const juce::String& prefix)
{
    const auto window = waitForMainWindow();
    if (window.isEmpty() || ! waitFor ([&] { return windowGeometry (window).getWidth() == 900; }, 10000))
        return {};
    juce::Thread::sleep (1000);
    XDriver::xdotool ({ "windowfocus", "--sync", window });
    clickInWindow (window, generatorOnButton);
    juce::Thread::sleep (500);

    const auto live = screenshotOfWindow (window, artefacts, prefix + "Live");
    const auto viewArea = juce::Rectangle<int> (10, 40, 160, 400) + contentOrigin;
    const bool shown = waitFor ([&] {
        keysToWindow (window, "i");
        return waitFor ([&] { const auto shot = screenshotOfWindow (window, artefacts, prefix + "View");
                              return shot.isValid() && changedPixels (live, shot, viewArea) > 5000; }, 3000);
    }, 40000);
    return shown ? window : juce::String();
}

TEST (Application, TheFirstImpulseIsCapturedInTheImpulseViewAndWrittenWithItsSettings)
{
    ScopedFreshHome home;
    ASSERT_TRUE (prepareLoopbackPair (home));
    const auto impulseFile = home.getDataFolder().getChildFile ("Impulse/impulse.wav");

    RunningApp app;
    ASSERT_TRUE (app.started());
    const auto window = openImpulseViewWithGeneratorOn ("impulseProgram");
    ASSERT_TRUE (window.isNotEmpty()) << "no impulse view";
    juce::Image shot;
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

namespace
{
// The impulse view block's "All Bands" (window pixels), and the dialogs' content origin inside
// their windows (the framework's 22-pixel title bar).
const juce::Point<int> allBandsButton { 738, 490 };
const juce::Point<int> dialogOrigin { 0, 22 };
// The framework's file chooser: its "file:" box (window pixels).
const juce::Point<int> chooserFileBox { 320, 438 };

juce::Point<int> inDialog (juce::Rectangle<int> bounds) { return dialogOrigin + bounds.getCentre(); }

/** Pixels darker than an editor's white background: its text. */
int darkPixels (const juce::Image& shot, juce::Rectangle<int> area)
{
    int count = 0;
    area = area.getIntersection (shot.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += shot.getPixelAt (x, y).getBrightness() < 0.4f ? 1 : 0;
    return count;
}

}

TEST (Application, AllBandsOfACapturedImpulseSavesItsReportAndTheSTIDetailKeepsTheCalibrationOffset)
{
    ScopedFreshHome home;
    ASSERT_TRUE (prepareLoopbackPair (home));
    const auto impulseFile = home.getDataFolder().getChildFile ("Impulse/impulse.wav");
    RunningApp app;
    ASSERT_TRUE (app.started());
    const auto window = openImpulseViewWithGeneratorOn ("allBandsProgram");
    ASSERT_TRUE (window.isNotEmpty()) << "no impulse view";

    // A capture, then "All Bands".
    ASSERT_TRUE (waitFor ([&] {
        clickInWindow (window, startButton);
        return waitFor ([&] { return impulseFile.existsAsFile(); }, 30000);
    }, 60000)) << "no capture";
    juce::Thread::sleep (500);
    const auto allBands = clickUntilWindow (window, allBandsButton, "All Bands");
    ASSERT_TRUE (allBands.isNotEmpty()) << "\"All Bands\" did not open";
    settledScreenshotOfWindow (allBands, artefacts, "allBandsProgramDialog");

    // "Save": the framework's chooser, a path typed, Return.
    const auto report = home.getHome().getChildFile ("metrics.csv");
    const auto chooser = clickUntilWindow (allBands, inDialog ({ 330, 361, 60, 19 }), "Save");
    ASSERT_TRUE (chooser.isNotEmpty()) << "\"Save\" opened no chooser";
    settledScreenshotOfWindow (chooser, artefacts, "allBandsProgramChooser");
    ASSERT_TRUE (waitFor ([&] {
        if (findWindowTitled ("Save").isNotEmpty())
        {
            XDriver::xdotool ({ "windowfocus", "--sync", chooser });
            clickInWindow (chooser, chooserFileBox);
            XDriver::xdotool ({ "key", "ctrl+a" });
            XDriver::xdotool ({ "type", "--delay", "20", "--", home.getHome().getChildFile ("metrics").getFullPathName() });
            XDriver::xdotool ({ "key", "Return" });
            juce::Thread::sleep (500);
            if (findWindowTitled ("Save").isNotEmpty())
                XDriver::xdotool ({ "key", "Return" });
        }
        return waitFor ([&] { return report.existsAsFile(); }, 3000);
    }, 30000)) << "no report written";
    screenshotOfWindow ("root", artefacts, "allBandsProgramSaved");
    juce::MemoryBlock bytes;
    ASSERT_TRUE (report.loadFileAsData (bytes));
    const auto text = bytes.toString();
    EXPECT_TRUE (text.startsWith ("Date\t"));
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\n'), -1) << "every line ends with CRLF";
    EXPECT_TRUE (text.contains ("\r\n%Alcons (S)\t"));
    EXPECT_TRUE (text.contains ("\r\nOct\t1kHz\t"));

    // "Detail": tick "ChkAcoustic", type 90 in the offset, Return, OK; opened again it keeps both.
    const juce::Rectangle<int> acoustic { 35, 205, 40, 30 }, offset { 195, 239, 55, 20 }, ok { 276, 311, 50, 19 };
    auto detail = clickUntilWindow (allBands, inDialog ({ 60, 350, 50, 19 }), "STI Detail");
    ASSERT_TRUE (detail.isNotEmpty()) << "\"Detail\" opened nothing";
    const auto before = settledScreenshotOfWindow (detail, artefacts, "stiDetailProgramOpened");
    XDriver::xdotool ({ "windowfocus", "--sync", detail });
    clickInWindow (detail, dialogOrigin + acoustic.getPosition() + juce::Point<int> (10, 15));
    juce::Thread::sleep (300);
    clickInWindow (detail, inDialog (offset));
    XDriver::xdotool ({ "key", "ctrl+a" });
    XDriver::xdotool ({ "type", "--delay", "30", "--", "90" });
    XDriver::xdotool ({ "key", "Return" });
    juce::Thread::sleep (500);
    const auto typed = settledScreenshotOfWindow (detail, artefacts, "stiDetailProgramTyped");
    const auto toggleArea = acoustic + dialogOrigin, offsetArea = offset.reduced (2) + dialogOrigin;
    EXPECT_GT (changedPixels (before, typed, toggleArea), 5) << "the tick did not show";
    clickInWindow (detail, inDialog (ok));
    ASSERT_TRUE (waitFor ([&] { return findWindowTitled ("STI Detail").isEmpty(); }, 10000)) << "OK did not close it";

    detail = clickUntilWindow (allBands, inDialog ({ 60, 350, 50, 19 }), "STI Detail");
    ASSERT_TRUE (detail.isNotEmpty()) << "\"Detail\" did not open again";
    const auto reopened = settledScreenshotOfWindow (detail, artefacts, "stiDetailProgramReopened");
    EXPECT_LE (changedPixels (typed, reopened, toggleArea), 2) << "the flag is not on again";
    EXPECT_GT (changedPixels (before, reopened, toggleArea), 5);
    // "90.00" has a glyph more than "0.00", and the field shows the same as it did after typing
    // 90 and Return.
    EXPECT_GT (darkPixels (reopened, offsetArea), darkPixels (before, offsetArea));
    EXPECT_LE (changedPixels (typed, reopened, offsetArea), 2) << "the offset is not 90.00 again";

    app.requestQuit();
    EXPECT_EQ (app.waitForExit (20000), 0);
}
