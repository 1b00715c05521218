// The input meters of the program on the JACK server: a configuration whose input-meters
// section says visible opens the "Input Meters" window at start-up with one strip per JACK
// input; a sine on input 1 lights only strip 1; the polarity button, a drag of the title bar
// and its close button are used with xdotool, and the configuration written at quit keeps them.

#include "JackPorts.h"
#include "RunningApp.h"
#include "XDriver.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
using namespace vantor::test;

const juce::File artefacts (VANTOR_ARTEFACT_DIR);

/** The lowest zone of a lit meter: dark green. */
bool isLit (juce::Colour c)
{
    return std::abs ((int) c.getRed()) < 30 && std::abs ((int) c.getGreen() - 100) < 30 && c.getBlue() < 30;
}

TEST (Application, OpensTheInputMetersOfTheJackInputsAndKeepsTheirPlace)
{
    ScopedFreshHome home;
    const auto dataFolder = home.getDataFolder();
    dataFolder.getChildFile ("Config").createDirectory();
    dataFolder.getChildFile ("Config/VantorConfig.xml").replaceWithText (
        "<Root><Vantor-Config><Info><ConfigVersion>1.0</ConfigVersion></Info>"
        + deskSourcesSection ({ "In 1", "In 2" }, { "0.00", "0.00" }) +
        "<inputMetersModel><windowVisible>1</windowVisible><verticalOrientation>1</verticalOrientation>"
        "<windowPositionX>100</windowPositionX><windowPositionY>120</windowPositionY>"
        "<meterWidth>100</meterWidth><meterHeight>200</meterHeight></inputMetersModel>"
        "</Vantor-Config></Root>");

    RunningSineClient sine;
    ASSERT_TRUE (sine.started);
    RunningApp app;
    ASSERT_TRUE (app.started());

    juce::String id;
    ASSERT_TRUE (waitFor ([&] { return (id = findWindowTitled ("Input Meters")).isNotEmpty(); }, 30000)) << "no input-meter window";
    // Two strips of 100 x 200 in a frame of equal left, right and bottom borders.
    juce::Rectangle<int> frame;
    ASSERT_TRUE (waitFor ([&] { frame = windowGeometry (id); return frame.getPosition() == juce::Point<int> (100, 120); }, 10000))
        << frame.toString();
    const int side = (frame.getWidth() - 200) / 2;
    const int top = frame.getHeight() - 200 - side;
    ASSERT_GE (side, 0);
    ASSERT_GT (top, side) << "a title bar above the strips";
    const juce::Point<int> content (side, top);

    // The generator's sine on our input 1 only.
    ASSERT_TRUE (waitFor (wireSineToOwnInput, 30000)) << "the sine was not wired to our input: " << listJackPorts();

    // The bottom of each upright meter (its well at x 37, 26 wide; the meter 96 high from y 65).
    const auto meterBottom = [&] (int strip) { return content + juce::Point<int> (strip * 100 + 50, 65 + 96 - 4); };
    juce::Image shot;
    ASSERT_TRUE (waitFor ([&] {
        shot = screenshotOfWindow (id, artefacts, "InputMetersJackLit");
        return shot.isValid() && isLit (shot.getPixelAt (meterBottom (0).x, meterBottom (0).y));
    }, 20000)) << "strip 1's meter does not light";
    EXPECT_FALSE (isLit (shot.getPixelAt (meterBottom (1).x, meterBottom (1).y))) << "strip 2 lights without a signal";

    // Strip 2's polarity button (45 x 19 at x 28, y 176 in the strip).
    const auto polarity = content + juce::Point<int> (100 + 28 + 22, 176 + 9);
    ASSERT_TRUE (XDriver::xdotool ({ "mousemove", "--window", id, juce::String (polarity.x), juce::String (polarity.y) }));
    ASSERT_TRUE (XDriver::xdotool ({ "click", "1" }));
    ASSERT_TRUE (waitFor ([&] {
        shot = screenshotOfWindow (id, artefacts, "InputMetersJackPolarity");
        const auto c = shot.getPixelAt (polarity.x + 18, polarity.y + 6);
        return c.getRed() > 180 && c.getGreen() < 60;   // the button's "on" red
    }, 10000)) << "the polarity button did not turn on";

    // Dragged by its title bar 150 right and 80 down.
    const juce::Point<int> grip (frame.getX() + 40, frame.getY() + top / 2);
    ASSERT_TRUE (XDriver::xdotool ({ "mousemove", juce::String (grip.x), juce::String (grip.y) }));
    ASSERT_TRUE (XDriver::xdotool ({ "mousedown", "1" }));
    for (int step = 1; step <= 5; ++step)
        ASSERT_TRUE (XDriver::xdotool ({ "mousemove", juce::String (grip.x + 30 * step), juce::String (grip.y + 16 * step) }));
    ASSERT_TRUE (XDriver::xdotool ({ "mouseup", "1" }));
    ASSERT_TRUE (waitFor ([&] { return windowGeometry (id).getPosition() == juce::Point<int> (250, 200); }, 10000))
        << windowGeometry (id).toString();
    screenshotOfWindow (id, artefacts, "InputMetersJackMoved");

    // Closed by the title bar's close button, the rightmost one.
    ASSERT_TRUE (XDriver::xdotool ({ "mousemove", "--window", id, juce::String (frame.getWidth() - side - top / 2 - 2), juce::String (top / 2) }));
    ASSERT_TRUE (XDriver::xdotool ({ "click", "1" }));
    ASSERT_TRUE (waitFor ([&] { return findWindowTitled ("Input Meters").isEmpty(); }, 10000)) << "the window stays open";

    app.requestQuit();
    ASSERT_EQ (app.waitForExit (20000), 0);

    const auto document = juce::parseXML (dataFolder.getChildFile ("Config/VantorConfig.xml"));
    ASSERT_NE (document, nullptr);
    const auto* config = document->getChildByName ("Vantor-Config");
    const auto* meters = config->getChildByName ("inputMetersModel");
    ASSERT_NE (meters, nullptr);
    EXPECT_EQ (meters->getChildElementAllSubText ("windowVisible", {}), "0");
    EXPECT_EQ (meters->getChildElementAllSubText ("windowPositionX", {}), "250");
    EXPECT_EQ (meters->getChildElementAllSubText ("windowPositionY", {}), "200");
    EXPECT_EQ (meters->getChildElementAllSubText ("meterWidth", {}), "100");
    EXPECT_EQ (meters->getChildElementAllSubText ("meterHeight", {}), "200");
    const auto* channels = config->getChildByName ("Sources")->getChildByName ("Source1")->getChildByName ("Channels");
    EXPECT_EQ (channels->getChildByName ("Channel1")->getChildElementAllSubText ("invertPolarity", "0"), "0");
    EXPECT_EQ (channels->getChildByName ("Channel2")->getChildElementAllSubText ("invertPolarity", {}), "1");
}
}
