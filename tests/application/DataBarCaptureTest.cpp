// Capturing in the running program as a sound engineer does: a tab with a spectrum of the
// generator's loopback, the generator switched on and the measurement started from the control
// bar, Space, a name, Return; the file in the session folder, its row, its curve, and the row
// again after a restart.

#include "RunningApp.h"
#include "TraceFileHeader.h"

namespace
{
using namespace vantor::test;

const juce::File artefacts { juce::File (VANTOR_ARTEFACT_DIR).getSiblingFile ("library") };

const juce::Rectangle<int> dataBarArea { 15, 110, 149, 369 };

TEST (Application, SpaceCapturesTheRunningSpectrumUnderTheTypedName)
{
    ScopedFreshHome home;
    const auto working = home.getDataFolder().getChildFile ("Config/VantorConfig.xml");
    const auto file = home.getDataFolder().getChildFile ("Traces/Spectrum/Session Data/FOH left.srf");
    ASSERT_TRUE (prepareTabWithGeneratorSpectrum (working, "Stage", "FOH"));
    juce::Colour traceColour;
    {
        RunningApp app;
        ASSERT_TRUE (app.started());
        const auto window = waitForMainWindow();
        ASSERT_TRUE (window.isNotEmpty());
        ASSERT_TRUE (waitFor ([&] { return windowGeometry (window).getWidth() == 900; }, 10000));

        // The generator on, then the row's start arrow; Space until the name prompt shows.
        juce::String prompt;
        ASSERT_TRUE (waitFor ([&] {
            XDriver::xdotool ({ "windowfocus", "--sync", window });
            clickInWindow (window, generatorOnButton);
            juce::Thread::sleep (500);
            clickInWindow (window, rowStartArrow);
            juce::Thread::sleep (1000);
            keysToWindow (window, "space");
            return (prompt = waitForWindowTitled ("Capture Trace", 2000)).isNotEmpty();
        }, 40000)) << "Space showed no prompt";
        screenshotOfWindow ("root", artefacts, "appCapturePrompt");
        XDriver::xdotool ({ "windowfocus", "--sync", prompt });
        XDriver::xdotool ({ "key", "ctrl+a" });
        XDriver::xdotool ({ "type", "--delay", "30", "--", "FOH left" });
        XDriver::xdotool ({ "key", "Return" });
        ASSERT_TRUE (waitFor ([&] { return file.existsAsFile(); }, 10000)) << "no capture file";

        CTraceInfo info;
        ASSERT_TRUE (CTraceFile::readTraceFileInfo (file, info));
        EXPECT_EQ (info.traceName, "FOH left");
        EXPECT_EQ (info.measurementName, "FOH");
        EXPECT_EQ (info.groupName, "Stage");
        traceColour = juce::Colour (info.colour);
        juce::Image shot;
        EXPECT_TRUE (waitFor ([&] {
            shot = screenshotOfWindow ("root", artefacts, "appCaptured");
            return shot.isValid() && pixelsOf (shot, traceColour, graphArea, window) > 50 && pixelsOf (shot, traceColour, dataBarArea, window) > 20;
        }, 10000)) << "the graph and the session tree show the capture in its colour";

        app.requestQuit();
        ASSERT_EQ (app.waitForExit (10000), 0);
    }

    // After a restart the session tree lists the capture again.
    RunningApp again;
    ASSERT_TRUE (again.started());
    const auto window = waitForMainWindow();
    ASSERT_TRUE (window.isNotEmpty());
    juce::Image shot;
    EXPECT_TRUE (waitFor ([&] {
        shot = screenshotOfWindow ("root", artefacts, "appCaptureRestarted");
        return shot.isValid() && pixelsOf (shot, traceColour, dataBarArea, window) > 20;
    }, 20000)) << "the row is gone after a restart";
    again.requestQuit();
    EXPECT_EQ (again.waitForExit (10000), 0);
}
}
