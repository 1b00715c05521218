// A calibrated 10EaZy meter as a user plugs it in: the program loads the stand-in libftdi1
// (LD_LIBRARY_PATH), finds the meter with its EEPROM calibration and streams its steady 1 kHz
// tone. "SPL Meters" then opens even without meter tiles, with the meter's average display;
// the level it shows, its tiles and its log agree with the tone's known level.

#include "RunningApp.h"
#include "ScopedEnvironment.h"
#include "SplSeeds.h"
#include "TenEaZyStream.h"

#include <cmath>

namespace
{
using namespace vantor::test;
namespace meter = vantor::test::tenEaZy;

const juce::File artefacts (VANTOR_ARTEFACT_DIR);

/** The average display's colours: its level text, and its squares, which a lit square fills
    with a gradient around its colour. */
const juce::Colour levelGreen (0xff009934);

enum class Square { dark, green, red };

// A lit square runs from its colour brightened to its colour darkened: its own channel
// always leads the others by far; a dark square is near black inside a grey frame.
Square classify (juce::Colour pixel)
{
    const int r = pixel.getRed(), g = pixel.getGreen(), b = pixel.getBlue();
    if (g > 120 && g > r + 60 && g > b + 60)
        return Square::green;
    if (r > 120 && r > g + 60 && r > b + 60)
        return Square::red;
    return Square::dark;
}

/** The twelve squares of the average display that fills this area of the screenshot, read as
    a user reads them: what the middle of each square shows. */
std::vector<Square> readSquares (const juce::Image& shot, juce::Rectangle<int> display)
{
    // The display's own layout: margin 2, unit d = (H - 4) / 8, squares in the last two units.
    const int margin = 2, d = (display.getHeight() - 2 * margin) / 8, inset = 2 * d / 10;
    const auto row = juce::Rectangle<int> (display.getX() + margin + inset, display.getY() + margin + 6 * d + inset,
                                           display.getWidth() - 2 * margin - 2 * inset, 2 * d - 2 * inset);
    const int width = row.getWidth() / 12, first = row.getX() + (row.getWidth() % 12) / 2;
    std::vector<Square> squares;
    for (int i = 0; i < 12; ++i)
    {
        int counts[3] {};
        const auto middle = juce::Rectangle<int> (first + i * width + width / 4, row.getCentreY() - width / 4, width / 2, width / 2);
        for (int y = middle.getY(); y < middle.getBottom(); ++y)
            for (int x = middle.getX(); x < middle.getRight(); ++x)
                ++counts[(int) classify (shot.getPixelAt (x, y))];
        squares.push_back (counts[1] > middle.getWidth() * middle.getHeight() / 2   ? Square::green
                           : counts[2] > middle.getWidth() * middle.getHeight() / 2 ? Square::red
                                                                                    : Square::dark);
    }
    return squares;
}

juce::String describe (const std::vector<Square>& squares)
{
    juce::String text;
    for (auto square : squares)
        text << (square == Square::green ? "G" : square == Square::red ? "R" : ".");
    return text;
}

/** With the default limit of 103 dB, a level within 0.5 dB of 101.5 dB leaves room for one
    whole dB: only the green square left of the middle is lit. */
const juce::String oneDbBelowTheLimit { ".....G......" };

/** The program with the stand-in libftdi1 in place of the system's; the meter is unplugged
    while the flag file exists. */
struct ProgramWithMeter
{
    juce::TemporaryFile unpluggedFlag;
    ScopedEnvironment library { "LD_LIBRARY_PATH", VANTOR_FAKE_LIBFTDI_DIR };
    ScopedEnvironment unplugged { "VANTOR_FAKE_10EAZY_UNPLUGGED", unpluggedFlag.getFile().getFullPathName() };
    RunningApp app;

    /** Key E in the main window: the id of "SPL Meters" once it shows, else empty. */
    juce::String openSplMeters()
    {
        const auto mainWindow = app.started() ? waitForMainWindow() : juce::String();
        return mainWindow.isNotEmpty() ? openWindowWithKeys (mainWindow, "e", "SPL Meters") : juce::String();
    }
};

/** The average display at the bottom of the window's content, a given share of its height. */
juce::Rectangle<int> averageDisplayOf (const juce::Image& shot, int rowsAbove)
{
    const auto content = shot.getBounds().withTrimmedTop (23);
    return content.withTrimmedTop (content.getHeight() * rowsAbove / (rowsAbove + 1));
}

// The Configurator's page below its title bar, tab bar and outlines; the input device table
// with a 26-pixel header and 22-pixel rows, "Use" in its first 30 pixels.
juce::Point<int> deviceUseCell (int row) { return { 2 + 13 + 1 + 15, 54 + 38 + 1 + 26 + row * 22 + 11 }; }

/** The row of the meter in "I-O Config": after the generator, the JACK and the Wave device. */
constexpr int meterRow = 3;

TEST (Application, APluggedInMeterSwitchedOnShowsItsAverageInSplMetersAtItsLevel)
{
    ASSERT_NEAR (meter::expectedToneLevel(), 101.5, 0.01);
    ScopedFreshHome home;
    const auto dataFolder = home.getDataFolder();

    ProgramWithMeter program;
    ASSERT_TRUE (program.app.started());
    const auto mainWindow = waitForMainWindow();
    ASSERT_TRUE (mainWindow.isNotEmpty()) << "no main window";
    ASSERT_TRUE (waitFor ([] { return findWindowTitled (alertTitle).isEmpty(); }, 30000)) << "the splash stays";

    // A new input is off until the user switches it on: Alt+A, the meter's "Use", OK.
    const auto configurator = pressUntilWindow (mainWindow, "alt+a", "Configurator");
    ASSERT_TRUE (configurator.isNotEmpty()) << "no I-O Config";
    ASSERT_TRUE (XDriver::xdotool ({ "windowfocus", "--sync", configurator }));
    ASSERT_TRUE (clickInWindow (configurator, deviceUseCell (meterRow)));
    settledScreenshotOfWindow (configurator, artefacts, "calibratedMeterSwitchedOn");
    const auto size = windowGeometry (configurator);
    ASSERT_TRUE (waitFor ([&] {
        clickInWindow (configurator, { size.getWidth() - 2 - 10 - 22, size.getHeight() - 2 - 10 - 9 });
        return waitFor ([] { return findWindowTitled ("Configurator").isEmpty(); }, 1000);
    }, 10000)) << "I-O Config stayed open";

    // No tiles are configured, but the meter's average display is on: "SPL Meters" opens.
    const auto meters = openWindowWithKeys (mainWindow, "e", "SPL Meters");
    ASSERT_TRUE (meters.isNotEmpty()) << "no SPL Meters window";
    EXPECT_TRUE (findWindowTitled (alertTitle).isEmpty()) << "the no-meters alert showed";

    juce::Image shot;
    juce::String squares;
    int levelText = 0;
    EXPECT_TRUE (waitFor ([&] {
        shot = screenshotOfWindow (meters, artefacts, "calibratedMeterAverage");
        if (! shot.isValid())
            return false;
        const auto display = averageDisplayOf (shot, 0);
        levelText = countPixelsOfColour (shot, display, levelGreen);
        squares = describe (readSquares (shot, display));
        return levelText > 20 && squares == oneDbBelowTheLimit;
    }, 30000)) << "level text pixels " << levelText << ", squares " << squares;

    ASSERT_TRUE (program.app.quit());

    // The program took the meter's own calibration for its new source.
    const auto config = readConfig (dataFolder);
    ASSERT_NE (config, nullptr);
    const juce::XmlElement* source = nullptr;
    if (auto* sources = config->getChildByName ("Sources"))
        for (auto* candidate : sources->getChildIterator())
            if (candidate->getChildElementAllSubText ("Device", {}) == meter::fullDeviceName)
                source = candidate;
    ASSERT_NE (source, nullptr) << "no source on the meter";
    EXPECT_EQ (source->getChildElementAllSubText ("Ignore", {}), "0");
    const auto* channel = source->getChildByName ("Channels") != nullptr ? source->getChildByName ("Channels")->getFirstChildElement() : nullptr;
    ASSERT_NE (channel, nullptr);
    EXPECT_NEAR (channel->getChildElementAllSubText ("Offset", {}).getDoubleValue(), meter::levelOfWord (meter::calibrationWord), 0.01);
    const auto* window = config->getChildByName ("broadbandMeter");
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getChildElementAllSubText ("numberOfMetersWide", {}), "0");
    EXPECT_EQ (window->getChildElementAllSubText ("displayMam", {}), "1");
}

/** A source "Meter" on the 10EaZy as the program stores it, but with an offset out of date
    (94 dB): the meter's own calibration must win. */
juce::String meterSourceSection()
{
    return juce::String ("<Sources><Source1><Name>Meter</Name><Desc/><Device>") + meter::fullDeviceName
           + "</Device><SampleRate>48000</SampleRate><BitDepth>16</BitDepth><Ignore>0</Ignore><calibratedDevice>1</calibratedDevice>"
             "<Channels>"
             "<Channel1><Name>Mic</Name><Index>0</Index><Offset>94.00</Offset><Ignored>0</Ignored></Channel1>"
             "</Channels></Source1></Sources>";
}

/** The working configuration: the meter's source, logged once a second with logging on, and
    the given "broadbandMeter" section (none: the defaults, no tiles and the average display on). */
void writeLoggedMeterConfiguration (const juce::File& dataFolder, const juce::String& meterSection = {})
{
    const auto engine = seededLoggingEngine (juce::String (meter::fullDeviceName).hashCode());
    dataFolder.getChildFile ("Config").createDirectory();
    dataFolder.getChildFile ("Config/VantorConfig.xml").replaceWithText (
        "<Root><Vantor-Config><Info><ConfigVersion>1.0</ConfigVersion></Info>" + meterSourceSection()
        + engine->toString (juce::XmlElement::TextFormat().withoutHeader()) + meterSection + "</Vantor-Config></Root>");
}

/** One SPL A Slow tile on the meter, green from 101 dB, yellow from 102 dB. */
juce::String seededTile (int deviceId)
{
    return "<broadbandMeter><windowBounds>200 150 220 400</windowBounds><visible>0</visible>"
           "<numberOfMetersWide>1</numberOfMetersWide><numberOfMetersHigh>1</numberOfMetersHigh>"
           "<alwaysOnTop>0</alwaysOnTop><displayMam>1</displayMam><redLimit>110</redLimit>"
           "<yellowLimit>102</yellowLimit><greenLimit>101</greenLimit><meters><meter><deviceId>"
           + juce::String (deviceId) + "</deviceId><channelIndex>0</channelIndex><name>Mic</name>"
           "<splMetricId>64</splMetricId></meter></meters></broadbandMeter>";
}

/** The values of the named columns in the last row of the log's table. */
std::map<juce::String, double> lastLoggedValues (const juce::File& log, const juce::StringArray& columns)
{
    const auto lines = juce::StringArray::fromLines (log.loadFileAsString());
    juce::StringArray header, last;
    for (const auto& line : lines)
    {
        if (line.startsWith ("Time\t"))
            header = juce::StringArray::fromTokens (line, "\t", {});
        else if (! header.isEmpty() && line.trim().isNotEmpty())
            last = juce::StringArray::fromTokens (line, "\t", {});
    }
    std::map<juce::String, double> values;
    for (const auto& column : columns)
        if (const int index = header.indexOf (column); index >= 0 && index < last.size())
            values[column] = last[index].getDoubleValue();
    return values;
}

TEST (Application, TheMetersTileAverageAndLogShowItsCalibratedLevel)
{
    ScopedFreshHome home;
    const auto dataFolder = home.getDataFolder();
    const auto logs = dataFolder.getChildFile ("Logs");
    writeLoggedMeterConfiguration (dataFolder, seededTile (juce::String (meter::fullDeviceName).hashCode()));

    ProgramWithMeter program;
    const auto meters = program.openSplMeters();
    ASSERT_TRUE (meters.isNotEmpty()) << "no SPL Meters window";

    // The tile above, green (between 101 and 102 dB); the average display below it.
    const juce::Colour tileGreen (0xff009934);
    juce::Image shot;
    int tileText = 0, levelText = 0;
    juce::String squares;
    EXPECT_TRUE (waitFor ([&] {
        shot = screenshotOfWindow (meters, artefacts, "calibratedMeterTileAndAverage");
        if (! shot.isValid())
            return false;
        const auto display = averageDisplayOf (shot, 1);
        tileText = countPixelsOfColour (shot, shot.getBounds().withTrimmedTop (23).withBottom (display.getY()), tileGreen);
        levelText = countPixelsOfColour (shot, display, levelGreen);
        squares = describe (readSquares (shot, display));
        return tileText > 20 && levelText > 20 && squares == oneDbBelowTheLimit;
    }, 30000)) << "tile " << tileText << ", level text " << levelText << ", squares " << squares;

    ASSERT_TRUE (waitFor ([&] { return rowsLogged (logs) >= 4; }, 30000)) << "no rows logged";
    ASSERT_TRUE (program.app.quit());

    const auto splLogs = splLogFiles (logs);
    ASSERT_EQ (splLogs.size(), 1);
    const auto& log = splLogs.getReference (0);
    EXPECT_TRUE (log.getFileName().endsWith (".Meter.Mic.txt")) << log.getFileName();
    const juce::StringArray columns { "10EaZy LAeq 15", "SPL A Slow Max", "LAeq 1" };
    const auto values = lastLoggedValues (log, columns);
    for (const auto& column : columns)
    {
        SCOPED_TRACE (column);
        ASSERT_EQ (values.count (column), 1u) << log.loadFileAsString();
        EXPECT_NEAR (values.at (column), meter::expectedToneLevel(), 0.5);
    }
}

// The cable is pulled while the meter is logged and its average shows: the program drops the
// meter, closes its log with "Device Removed" and goes on.
TEST (Application, AMeterUnpluggedWhileLoggedClosesItsLogAndTheProgramGoesOn)
{
    ScopedFreshHome home;
    const auto dataFolder = home.getDataFolder();
    const auto logs = dataFolder.getChildFile ("Logs");
    writeLoggedMeterConfiguration (dataFolder);

    ProgramWithMeter program;
    const auto meters = program.openSplMeters();
    ASSERT_TRUE (meters.isNotEmpty()) << "no SPL Meters window";
    juce::String squares;
    ASSERT_TRUE (waitFor ([&] {
        const auto shot = screenshotOfWindow (meters, artefacts, "calibratedMeterBeforeUnplug");
        squares = shot.isValid() ? describe (readSquares (shot, averageDisplayOf (shot, 0))) : juce::String();
        return squares == oneDbBelowTheLimit;
    }, 30000)) << "squares " << squares;
    ASSERT_TRUE (waitFor ([&] { return rowsLogged (logs) >= 2; }, 30000)) << "no rows logged";

    ASSERT_TRUE (program.unpluggedFlag.getFile().create());
    juce::String closedLog;
    EXPECT_TRUE (waitFor ([&] {
        for (const auto& file : splLogFiles (logs))
            if (! file.getFileName().endsWith ("_data.txt") && ! file.getFileName().endsWith ("_notes.txt"))
                closedLog = file.loadFileAsString();
        return closedLog.contains ("Device Removed");
    }, 20000)) << "the log was not closed: " << closedLog;
    EXPECT_TRUE (closedLog.contains ("Time\t10EaZy LAeq 15\t"));

    // Still running and answering: the window shows what it last knew and closes as asked.
    EXPECT_EQ (program.app.waitForExit (0), -1) << "the program ended";
    settledScreenshotOfWindow (meters, artefacts, "calibratedMeterUnplugged");
    bool closed = false;
    for (int attempt = 0; attempt < 3 && ! closed; ++attempt)
    {
        keysToWindow (meters, "alt+F4");
        closed = waitFor ([] { return findWindowTitled ("SPL Meters").isEmpty(); }, 5000);
    }
    EXPECT_TRUE (closed);
    ASSERT_TRUE (program.app.quit());
}
}
