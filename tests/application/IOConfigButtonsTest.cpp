// The Configurator's buttons that lead elsewhere, in the running program on a desk
// configuration with SPL meters that stay on top: "Show Meters" on "SPL Config" opens the meter
// window behind the Configurator, not over it; on "I-O Config" the channel panel's "Calibrate"
// opens the calibration dialog of the selected channel, "SPL Log Config" the log settings, and
// "Clear Settings" (after its question) gives the channels back their device names and no offset.

#include "RunningApp.h"

namespace
{
using namespace vantor::test;

const juce::File artefacts { juce::File (VANTOR_ARTEFACT_DIR).getSiblingFile ("configurator") };

// The Configurator's page below its 22-pixel title bar, 30-pixel tab bar and outlines.
const juce::Point<int> pageOrigin { 2, 54 };
// The channel panel at (23, 263) of the page: a 26-pixel header, 22-pixel rows; "Ch" at 30-50.
const juce::Point<int> firstChannelRow = pageOrigin + juce::Point<int> (23 + 1 + 40, 263 + 1 + 26 + 11);
// The panel's buttons along the page's bottom, and "Show Meters" on "SPL Config".
const juce::Point<int> clearSettings { 70, 567 }, calibrate { 155, 567 }, splLogConfig { 477, 567 };
const juce::Point<int> ioConfigTab { 50, 40 }, showMeters { 143, 129 };

/** The desk's two inputs; two meters on "Mic", their window hidden but kept on top. */
juce::String deskWithMeters()
{
    const int deviceId = juce::String ("JACK: system").hashCode();
    juce::String meters;
    for (int metric : { 8, 512 })
        meters << "<meter><deviceId>" << deviceId << "</deviceId><channelIndex>0</channelIndex><name>Mic</name><splMetricId>"
               << metric << "</splMetricId></meter>";
    return "<Root><Vantor-Config><Info><ConfigVersion>1.0</ConfigVersion></Info>"
           + deskSourcesSection ({ "Mic", "Snare" }, { "94.00", "3.50" })
           + "<broadbandMeter><windowBounds>120 120 400 222</windowBounds><visible>0</visible>"
             "<numberOfMetersWide>2</numberOfMetersWide><numberOfMetersHigh>1</numberOfMetersHigh>"
             "<alwaysOnTop>1</alwaysOnTop><displayMam>0</displayMam><meters>" + meters + "</meters></broadbandMeter>"
             "</Vantor-Config></Root>";
}

/** Children of the root window as xwininfo lists them, the topmost first, as decimal ids (xdotool's form). */
juce::StringArray stackingOrder()
{
    juce::String children;
    juce::StringArray ids;
    if (runProgram ({ "xwininfo", "-root", "-children" }, 10000, &children))
        for (const auto& line : juce::StringArray::fromLines (children))
            if (line.trim().startsWith ("0x"))
                ids.add (juce::String (line.trim().upToFirstOccurrenceOf (" ", false, false).substring (2).getHexValue64()));
    return ids;
}

bool closeWithEscape (const juce::String& window, const juce::String& title)
{
    return waitFor ([&] {
        keysToWindow (window, "Escape");
        return waitFor ([&] { return findWindowTitled (title).isEmpty(); }, 1000);
    }, 10000);
}

TEST (Application, TheConfiguratorKeepsTheMetersBehindAndItsChannelButtonsCalibrateLogAndClear)
{
    ScopedFreshHome home;
    const auto working = home.getDataFolder().getChildFile ("Config/VantorConfig.xml");
    working.getParentDirectory().createDirectory();
    working.replaceWithText (deskWithMeters());
    {
        RunningApp app;
        ASSERT_TRUE (app.started());
        const auto mainWindow = waitForMainWindow();
        ASSERT_TRUE (mainWindow.isNotEmpty());
        ASSERT_TRUE (waitFor ([] { return findWindowTitled (alertTitle).isEmpty(); }, 30000)) << "the splash stays";

        // "SPL Config...", then "Show Meters": the meter window opens below the Configurator.
        const auto configurator = pressUntilWindow (mainWindow, "shift+ctrl+e", "Configurator");
        ASSERT_TRUE (configurator.isNotEmpty());
        const auto meters = clickUntilWindow (configurator, showMeters, "SPL Meters");
        ASSERT_TRUE (meters.isNotEmpty()) << "Show Meters opened nothing";
        ASSERT_TRUE (waitFor ([&] {
            const auto order = stackingOrder();
            return order.indexOf (configurator) >= 0 && order.indexOf (configurator) < order.indexOf (meters);
        }, 10000)) << "the meter window covers the Configurator";
        settledScreenshotOfWindow ("root", artefacts, "metersBehindConfigurator");

        // "I-O Config": the desk's first channel, then "Calibrate".
        ASSERT_TRUE (clickInWindow (configurator, ioConfigTab));
        ASSERT_TRUE (waitFor ([&] {
            clickInWindow (configurator, firstChannelRow);
            return settledScreenshotOfWindow (configurator, artefacts, "ioConfigDeskChannel").isValid();
        }, 10000));
        const auto calibration = clickUntilWindow (configurator, calibrate, "Amplitude Calibration");
        ASSERT_TRUE (calibration.isNotEmpty()) << "Calibrate opened nothing";
        settledScreenshotOfWindow (calibration, artefacts, "calibrateFromIOConfig");
        ASSERT_TRUE (closeWithEscape (calibration, "Amplitude Calibration"));

        // "SPL Log Config": the log settings over "SPL Config".
        const auto logConfig = clickUntilWindow (configurator, splLogConfig, "Log Config");
        ASSERT_TRUE (logConfig.isNotEmpty()) << "SPL Log Config opened nothing";
        settledScreenshotOfWindow ("root", artefacts, "splLogConfigFromIOConfig");
        ASSERT_TRUE (closeWithEscape (logConfig, "Log Config"));

        // Back on "I-O Config": "Clear Settings", "Yes".
        ASSERT_TRUE (clickInWindow (configurator, ioConfigTab));
        ASSERT_TRUE (clickInWindow (configurator, firstChannelRow));
        juce::String question;
        ASSERT_TRUE (waitFor ([&] {
            clickInWindow (configurator, clearSettings);
            return (question = waitForAlert (1500)).isNotEmpty();
        }, 15000)) << "Clear Settings asked nothing";
        settledScreenshotOfWindow (question, artefacts, "clearSettingsQuestion");
        ASSERT_TRUE (waitFor ([&] {
            keysToWindow (question, "Return");
            return waitFor ([] { return findWindowTitled (alertTitle).isEmpty(); }, 1000);
        }, 10000));
        settledScreenshotOfWindow (configurator, artefacts, "ioConfigCleared");
        ASSERT_TRUE (closeWithEscape (configurator, "Configurator"));

        app.requestQuit();
        ASSERT_EQ (app.waitForExit (15000), 0);
    }
    auto document = juce::parseXML (working);
    auto* config = document != nullptr ? document->getChildByName ("Vantor-Config") : nullptr;
    auto* sources = config != nullptr ? config->getChildByName ("Sources") : nullptr;
    auto* desk = sources != nullptr ? sources->getChildByName ("Source1") : nullptr;
    auto* channels = desk != nullptr ? desk->getChildByName ("Channels") : nullptr;
    ASSERT_NE (channels, nullptr);
    juce::StringArray stored;
    for (auto* channel : channels->getChildIterator())
        stored.add (channel->getChildElementAllSubText ("Name", {}) + " " + channel->getChildElementAllSubText ("Offset", {}));
    // The JACK dummy's capture ports, without an offset.
    EXPECT_EQ (stored, juce::StringArray ({ "capture_1 0.00", "capture_2 0.00" }));
}
}
