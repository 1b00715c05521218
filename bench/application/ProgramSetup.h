#pragma once

// The whole program set up as the program benchmarks run it: a stored tab "Main" of one live
// transfer function on the generator's loopback, shown in the transfer view with the generator's
// pink noise on. Needs the display and JACK server of the test command (see README).

#include "RunningApp.h"

#include <benchmark/benchmark.h>

namespace vantor::bench
{
using namespace vantor::test;

inline const juce::File artefacts { juce::File (VANTOR_ARTEFACT_DIR) };

// In the 900 x 600 window the program opens first: the view block's "Transfer" button, the
// transfer-function panel's start arrow for the whole tab and the spectrum panel's.
inline constexpr int firstWindowWidth = 900;
inline const juce::Point<int> transferButton { 795, 490 }, tabStartArrow { 744, 337 }, spectrumTabStartArrow { 838, 311 };
inline const juce::Colour traceColour { 0xffff00ff };

/** A point of the control bar, given in the first window, in the window as it is now: the bar
    keeps its width at the window's right edge, so a wider window moves it right. */
inline juce::Point<int> inControlBar (const juce::String& window, juce::Point<int> inFirstWindow)
{
    return { windowGeometry (window).getWidth() - (firstWindowWidth - inFirstWindow.x), inFirstWindow.y };
}

/** The working configuration the program keeps on that home. */
inline juce::File workingConfiguration (const ScopedFreshHome& home)
{
    return home.getDataFolder().getChildFile ("Config/VantorConfig.xml");
}

/** A tab "Main" with one live transfer function "TF 1" of that FFT size (1: multi-time window)
    drawn in the trace colour: reference and measurement on the generator's loopback (its two
    channels when it has two), the generator's pink noise at -12 dB. */
inline bool prepareTransferFunctionTab (const juce::File& working, int fftSize = 16384)
{
    return prepareTabWithGeneratorSpectrum (working, "Main", "TF 1", [fftSize] (juce::XmlElement& configuration)
    {
        auto* measurement = configuration.getChildByName ("Groups")->getChildByName ("Group-1")
                                ->getChildByName ("Measurements")->getChildByName ("Measurement1");
        const auto source = measurement->getChildElementAllSubText ("SourceMea", {});
        int generatorChannels = 0;
        for (auto* stored : configuration.getChildByName ("Sources")->getChildIterator())
            if (stored->getChildElementAllSubText ("Device", {}).contains ("Generator") && stored->getChildByName ("Channels") != nullptr)
                generatorChannels = stored->getChildByName ("Channels")->getNumChildElements();
        for (auto [key, value] : { std::pair<const char*, juce::String> { "Type", "1" }, { "SourceRef", source },
                                   { "ChRef", generatorChannels > 1 ? "1" : "0" }, { "FFT", juce::String (fftSize) },
                                   { "TraceColor", traceColour.toString() } })
        {
            measurement->deleteAllChildElementsWithTagName (key);
            measurement->createNewChildElement (key)->addTextElement (value);
        }
        // Pink noise at -12 dB: the reference stands well above the default magnitude threshold
        // in every bin, so the whole curve is drawn each frame.
        if (auto* generator = configuration.getChildByName ("SignalGenerator"))
        {
            generator->deleteAllChildElementsWithTagName ("Level");
            generator->createNewChildElement ("Level")->addTextElement ("-12");
        }
    });
}

/** Whether the graph shows the transfer function's curves: the measurement runs. */
inline bool curvesDrawn (const juce::String& window)
{
    const auto shot = screenshotOfWindow (window, artefacts, "curvesDrawn");
    return shot.isValid() && countPixelsOfColour (shot, graphArea, traceColour) > 100;
}

/** The view block's "Transfer" shown and the generator on (its button turns red): the tab is
    ready for its start arrow. */
inline bool showTransferViewWithGeneratorOn (const juce::String& window)
{
    const auto generatorIsOn = [&] {
        const auto shot = screenshotOfWindow (window, artefacts, "generatorButton");
        // Left of the button's white "On" text.
        const auto colour = shot.isValid() ? shot.getPixelAt (generatorOnButton.x - 20, generatorOnButton.y - 4) : juce::Colour();
        return colour.getRed() > 150 && colour.getGreen() < 80;
    };
    return waitFor ([&] {
        XDriver::xdotool ({ "windowfocus", "--sync", window });
        clickInWindow (window, transferButton);
        if (! generatorIsOn())
            clickInWindow (window, generatorOnButton);
        return waitFor (generatorIsOn, 8000);   // a click too soon would switch it off again
    }, 30000);
}

/** The main window once it is shown at the size the positions above are for; empty after the
    time-outs. */
inline juce::String waitForFirstMainWindow()
{
    const auto window = waitForMainWindow();
    if (window.isEmpty() || ! waitFor ([&] { return windowGeometry (window).getWidth() == firstWindowWidth; }, 10000))
        return {};
    return window;
}

/** Starts the measurement of the tab from its start arrow, until the graph draws its curves; false
    when it did not start (a picture of the screen is kept). */
inline bool startTransferFunction (const juce::String& window)
{
    const bool started = showTransferViewWithGeneratorOn (window)
        && XDriver::xdotool ({ "windowfocus", "--sync", window })
        && clickInWindow (window, tabStartArrow)   // a second click would stop the tab again
        && waitFor ([&] { return curvesDrawn (window); }, 20000);
    if (! started)
        screenshotOfWindow ("root", artefacts, "measurementNotStarted");
    return started;
}

/** In the program just started on the tab of prepareTransferFunctionTab: the main window, its
    measurement started. The window's id; empty, with the benchmark's error set, when a step
    failed. */
inline juce::String startTransferTab (benchmark::State& state)
{
    const auto window = waitForFirstMainWindow();
    if (window.isEmpty())
        state.SkipWithError ("no main window");
    else if (! startTransferFunction (window))
        state.SkipWithError ("the measurement did not start");
    else
        return window;
    return {};
}
}
