// The "SPL Meters" window as a user opens it: key E in the main window, two tiles on a
// calibrated JACK input carrying a sine, green values, the Leq buffer reset from a tile's menu,
// and Alt+F4 closing the window, which the configuration then remembers.

#include "JackPorts.h"
#include "RunningApp.h"
#include "XDriver.h"

#include <juce_graphics/juce_graphics.h>

namespace
{
using namespace vantor::test;

const juce::File artefacts (VANTOR_ARTEFACT_DIR);

/** Two tiles on input 1 of the JACK source: SPL A Fast and LAeq 1, green from 40 dB. */
juce::String seededMeters (int deviceId)
{
    juce::String meters;
    for (int metric : { 8, 512 })
        meters << "<meter><deviceId>" << deviceId << "</deviceId><channelIndex>0</channelIndex><name>Mic</name><splMetricId>"
               << metric << "</splMetricId></meter>";
    return "<broadbandMeter><windowBounds>200 150 400 222</windowBounds><visible>0</visible>"
           "<numberOfMetersWide>2</numberOfMetersWide><numberOfMetersHigh>1</numberOfMetersHigh>"
           "<alwaysOnTop>0</alwaysOnTop><displayMam>1</displayMam><redLimit>110</redLimit>"
           "<yellowLimit>100</yellowLimit><greenLimit>40</greenLimit><meters>" + meters + "</meters></broadbandMeter>";
}

TEST (Application, KeyEShowsTheSplMetersWithGreenLevelsAndAltF4ClosesThem)
{
    ScopedFreshHome home;
    const auto dataFolder = home.getDataFolder();
    const int deviceId = juce::String ("JACK: system").hashCode();
    dataFolder.getChildFile ("Config").createDirectory();
    dataFolder.getChildFile ("Config/VantorConfig.xml").replaceWithText (
        "<Root><Vantor-Config><Info><ConfigVersion>1.0</ConfigVersion></Info>"
        "<Sources><Source1><Name>Desk</Name><Desc/><Device>JACK: system</Device><SampleRate>48000</SampleRate>"
        "<BitDepth>24</BitDepth><Ignore>0</Ignore><Channels>"
        "<Channel1><Name>Mic</Name><Index>0</Index><Offset>94.00</Offset><Ignored>0</Ignored></Channel1>"
        "<Channel2><Name>In 2</Name><Index>1</Index><Offset>0.00</Offset><Ignored>0</Ignored></Channel2>"
        "</Channels></Source1></Sources>"
        + seededMeters (deviceId) + "</Vantor-Config></Root>");

    RunningSineClient sine;
    ASSERT_TRUE (sine.started);
    RunningApp app;
    ASSERT_TRUE (app.started());
    const auto mainWindow = waitForMainWindow();
    ASSERT_TRUE (mainWindow.isNotEmpty()) << "no main window";
    ASSERT_TRUE (mainWindow.isNotEmpty());

    // Key E in the main window opens the meters (asked again until start-up has finished).
    const auto meters = openWindowWithKeys (mainWindow, "e", "SPL Meters");
    ASSERT_TRUE (meters.isNotEmpty()) << "no SPL Meters window";
    ASSERT_TRUE (waitFor (wireSineToOwnInput, 30000)) << "the sine was not wired to our input: " << listJackPorts();

    // Both values green: the sine's level lies between the green (40) and yellow (100) limits.
    const juce::Colour green (0xff009934);
    juce::Image shot;
    int leftGreen = 0, rightGreen = 0;
    ASSERT_TRUE (waitFor ([&] {
        shot = screenshotOfWindow (meters, artefacts, "splMeters");
        if (! shot.isValid())
            return false;
        const auto content = shot.getBounds().withTrimmedTop (23);
        leftGreen = countPixelsOfColour (shot, content.withWidth (content.getWidth() / 2), green);
        rightGreen = countPixelsOfColour (shot, content.withTrimmedLeft (content.getWidth() / 2), green);
        return leftGreen > 50 && rightGreen > 50;
    }, 20000)) << leftGreen << " " << rightGreen;

    // Tile 2 (LAeq 1): its Leq buffer bar grows; the tile's menu resets it.
    const juce::Colour bar (0xffffff00);
    const auto tile2 = [&] (const juce::Image& image) { return image.getBounds().withTrimmedTop (23).withTrimmedLeft (image.getWidth() / 2); };
    int grown = 0;
    ASSERT_TRUE (waitFor ([&] {
        shot = screenshotOfWindow (meters, artefacts, "splMetersLeqBar");
        grown = shot.isValid() ? countPixelsOfColour (shot, tile2 (shot), bar) : 0;
        return grown >= 6;
    }, 30000)) << grown;
    const auto valuePoint = juce::Point<int> (shot.getWidth() * 3 / 4, 23 + (shot.getHeight() - 23) / 2);
    ASSERT_TRUE (XDriver::xdotool ({ "mousemove", "--window", meters, juce::String (valuePoint.x), juce::String (valuePoint.y) }));
    ASSERT_TRUE (XDriver::xdotool ({ "click", "3" }));
    // The menu opens under the mouse: its item lies just below and right. A menu only takes
    // clicks a moment after it opened: the click is repeated until the menu has gone.
    ASSERT_TRUE (waitForWindowTitled ("menu", 10000).isNotEmpty()) << "no menu";
    ASSERT_TRUE (waitFor ([&] {
        XDriver::xdotool ({ "mousemove", "--window", meters, juce::String (valuePoint.x + 30), juce::String (valuePoint.y + 12) });
        XDriver::xdotool ({ "click", "1" });
        return waitFor ([] { return findWindowTitled ("menu").isEmpty(); }, 1000);
    }, 10000)) << "the menu stayed open";
    int shrunk = grown;
    EXPECT_TRUE (waitFor ([&] {
        auto after = screenshotOfWindow (meters, artefacts, "splMetersLeqReset");
        shrunk = after.isValid() ? countPixelsOfColour (after, tile2 (after), bar) : grown;
        return shrunk < grown;
    }, 10000)) << grown << " -> " << shrunk;

    // Alt+F4 closes the window; the configuration keeps it closed, at the size it had.
    const int width = shot.getWidth(), height = shot.getHeight();
    // On a loaded display the focus can still be on its way when the key arrives: a user
    // would focus the window and press again.
    bool closed = false;
    for (int attempt = 0; attempt < 3 && ! closed; ++attempt)
    {
        ASSERT_TRUE (XDriver::xdotool ({ "windowfocus", "--sync", meters }));
        ASSERT_TRUE (XDriver::xdotool ({ "key", "alt+F4" }));
        closed = waitFor ([] { return findWindowTitled ("SPL Meters").isEmpty(); }, 5000);
    }
    EXPECT_TRUE (closed);
    app.requestQuit();
    ASSERT_EQ (app.waitForExit (20000), 0);

    const auto document = juce::parseXML (dataFolder.getChildFile ("Config/VantorConfig.xml"));
    ASSERT_NE (document, nullptr);
    const auto* written = document->getChildByName ("Vantor-Config")->getChildByName ("broadbandMeter");
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (written->getChildElementAllSubText ("visible", {}), "0");
    const auto bounds = juce::StringArray::fromTokens (written->getChildElementAllSubText ("windowBounds", {}), " ", {});
    ASSERT_EQ (bounds.size(), 4);
    EXPECT_EQ (bounds[2].getIntValue(), width);
    EXPECT_EQ (bounds[3].getIntValue(), height);
}
}
