// The requests that lead into the Configurator, in the running program on a fresh
// configuration (its JACK device switched off): "SPL Meters" without meters says so and opens
// "SPL Config"; "Input Meters" without an input asks to open "I-O Config", where the user
// switches the JACK device on, and the meters open when it is closed; "Input Meter
// Orientation" does nothing while the meters are hidden; Alt+G opens "Measurement Config".

#include "RunningApp.h"

namespace
{
using namespace vantor::test;

const juce::File artefacts { VANTOR_ARTEFACT_DIR };

// The Configurator's page below its 22-pixel title bar, 30-pixel tab bar and outlines; the
// input device table at (13, 38) with a 26-pixel header and 22-pixel rows: "Use" is 30 wide.
const juce::Point<int> pageOrigin { 2, 54 };
juce::Point<int> deviceUseCell (int row) { return pageOrigin + juce::Point<int> (13 + 1 + 15, 38 + 1 + 26 + row * 22 + 11); }

/** The I-O page's OK, at the bottom right of the page. */
bool closeWithOk (const juce::String& configurator)
{
    const auto size = windowGeometry (configurator);
    return waitFor ([&] {
        clickInWindow (configurator, { size.getWidth() - 2 - 10 - 22, size.getHeight() - 2 - 10 - 9 });
        return waitFor ([] { return findWindowTitled ("Configurator").isEmpty(); }, 1000);
    }, 10000);
}

/** Escape until the Configurator goes. */
bool closeWithEscape (const juce::String& configurator)
{
    return waitFor ([&] {
        keysToWindow (configurator, "Escape");
        return waitFor ([] { return findWindowTitled ("Configurator").isEmpty(); }, 1000);
    }, 10000);
}

juce::String storedInputMeters (const juce::File& dataFolder, const juce::String& key)
{
    auto document = juce::parseXML (dataFolder.getChildFile ("Config/VantorConfig.xml"));
    auto* config = document != nullptr ? document->getChildByName ("Vantor-Config") : nullptr;
    auto* meters = config != nullptr ? config->getChildByName ("inputMetersModel") : nullptr;
    return meters != nullptr ? meters->getChildElementAllSubText (key, {}) : juce::String();
}

TEST (Application, SplMetersWithoutMetersLeadToSplConfigAndAltGOpensMeasurementConfig)
{
    ScopedFreshHome home;
    RunningApp app;
    ASSERT_TRUE (app.started());
    const auto mainWindow = waitForMainWindow();
    ASSERT_TRUE (mainWindow.isNotEmpty());

    juce::String alert;
    ASSERT_TRUE (waitFor ([&] {
        keysToWindow (mainWindow, "e");
        return (alert = waitForAlert (1000)).isNotEmpty();
    }, 30000)) << "no alert for the missing meters";
    settledScreenshotOfWindow (alert, artefacts, "noMetersAlert");
    const auto splConfig = pressUntilWindow (alert, "Return", "Configurator");
    ASSERT_TRUE (splConfig.isNotEmpty()) << "no SPL Config";
    const auto splPage = settledScreenshotOfWindow (splConfig, artefacts, "noMetersSplConfig");
    EXPECT_TRUE (findWindowTitled ("SPL Meters").isEmpty()) << "an empty meter window";

    // The meter table's "I-O Config" turns this Configurator to its first page; no second one opens.
    const auto changedPixels = [&] (const juce::Image& shot)
    {
        int changed = 0;
        for (int y = 60; y < 220; ++y)
            for (int x = 20; x < 520; ++x)
                changed += shot.getPixelAt (x, y) != splPage.getPixelAt (x, y) ? 1 : 0;
        return changed;
    };
    ASSERT_TRUE (clickInWindow (splConfig, { 118, 331 }));
    ASSERT_TRUE (waitFor ([&] {
        const auto shot = screenshotOfWindow (splConfig, artefacts, "splConfigToIOConfig");
        return shot.isValid() && changedPixels (shot) > 5000;
    }, 10000)) << "the page did not turn";
    EXPECT_EQ (windowsTitled ("Configurator").size(), 1);
    ASSERT_TRUE (closeWithEscape (splConfig));

    const auto measurementConfig = pressUntilWindow (mainWindow, "alt+g", "Configurator");
    ASSERT_TRUE (measurementConfig.isNotEmpty()) << "Alt+G opened nothing";
    settledScreenshotOfWindow (measurementConfig, artefacts, "measurementConfigOpened");
    ASSERT_TRUE (closeWithEscape (measurementConfig));

    app.requestQuit();
    EXPECT_EQ (app.waitForExit (15000), 0);
}

TEST (Application, InputMetersWithoutAnInputAskForIOConfigAndOpenOnceTheUserSwitchedOneOn)
{
    ScopedFreshHome home;
    {
        RunningApp app;
        ASSERT_TRUE (app.started());
        const auto mainWindow = waitForMainWindow();
        ASSERT_TRUE (mainWindow.isNotEmpty());
        ASSERT_TRUE (waitFor ([] { return findWindowTitled (alertTitle).isEmpty(); }, 30000)) << "the splash stays";
        // Hidden meters keep their orientation.
        ASSERT_TRUE (keysToWindow (mainWindow, "shift+alt+e"));

        juce::String question;
        ASSERT_TRUE (waitFor ([&] {
            keysToWindow (mainWindow, "shift+e");
            return (question = waitForAlert (1000)).isNotEmpty();
        }, 30000)) << "no question";
        settledScreenshotOfWindow (question, artefacts, "noInputsQuestion");
        // "Yes" is the first button.
        const auto configurator = pressUntilWindow (question, "Return", "Configurator");
        ASSERT_TRUE (configurator.isNotEmpty()) << "no I-O Config";

        // Row 0 is the generator, row 1 the JACK device: its "Use" box.
        ASSERT_TRUE (XDriver::xdotool ({ "windowfocus", "--sync", configurator }));
        ASSERT_TRUE (clickInWindow (configurator, deviceUseCell (1)));
        settledScreenshotOfWindow (configurator, artefacts, "noInputsJackSwitchedOn");
        ASSERT_TRUE (closeWithOk (configurator));
        EXPECT_TRUE (waitForWindowTitled ("Input Meters", 15000).isNotEmpty()) << "the meters did not open";

        app.requestQuit();
        ASSERT_EQ (app.waitForExit (15000), 0);
    }
    EXPECT_EQ (storedInputMeters (home.getDataFolder(), "windowVisible"), "1");
    EXPECT_EQ (storedInputMeters (home.getDataFolder(), "verticalOrientation"), "1") << "turned while hidden";
}
}
