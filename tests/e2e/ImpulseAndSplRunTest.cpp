// Impulse and SPL in one run of the built program, as a user works a show: pink noise on, "i" for
// the impulse view, a capture of the generator's loopback (its decay in the log plot, "All Bands"
// with figures), then "SPL Meters", which on a fresh run leads to "SPL Config" where the user sets
// a meter and a logged channel up; the meter shows the noise's level; the menu's Quit. Then
// everything the run started is written and nothing is left in the temporary folders.
//
// The tab with the transfer function of the generator's loopback comes from a stored
// configuration, as in the other program tests (adding it through "New TF" is the main road's
// walk); everything of the SPL meter is set up through the program's dialogs.

#include "ImpulseReport.h"
#include "MenuBarLayout.h"
#include "ScopedEnvironment.h"
#include "SplSeeds.h"

#include <set>
#include <sys/stat.h>

namespace
{
using namespace vantor::test;

const juce::File artefacts { juce::File (VANTOR_ARTEFACT_DIR) };

// The 900 x 600 main window (window pixels): the impulse block's Start and "All Bands", the
// impulse view's log plot, and the File menu's last entry "Quit" once the menu is open.
const juce::Point<int> impulseStart { 733, 335 }, allBandsButton { 738, 490 }, quitEntry { 42, 259 };
const juce::Rectangle<int> logPlot { 48, 200, 640, 300 };
// "All Bands" OK (its window pixels).
const juce::Point<int> allBandsOk { 490, 393 };

// The Configurator (window pixels): its tabs, and its pages below a 1-pixel frame, the 22-pixel
// title bar and the 31 pixels of tab bar and outline.
const juce::Point<int> ioConfigTab { 45, 31 }, splConfigTab { 298, 36 }, configuratorOk { 780, 578 };
juce::Point<int> onPage (int x, int y) { return juce::Point<int> (2, 54) + juce::Point<int> (x, y); }
// "I-O Config": the first input device's "Use" tick (the generator's loopback comes first).
const auto generatorUse = onPage (26, 74);
// "SPL Config": the grid's columns, the meter table's first row (its device, calibration and
// type cells), the entry "SPL A Fast" of the type list, "SPL Log Config" and "Start Logging".
const auto gridColumns = onPage (141, 43), firstMeterDevice = onPage (319, 191), firstMeterCalibration = onPage (607, 191),
           firstMeterType = onPage (705, 191), splAFastEntry = onPage (697, 281), logConfigButton = onPage (690, 112),
           startLogging = onPage (690, 75);
const juce::Rectangle<int> firstMeterRow { 12, 236, 760, 18 };
// "Log Config" is 344 pixels wide: its "Venue:" box, the first channel's tick, OK.
const juce::Point<int> venueBox { 183, 112 }, firstChannelTick { 123, 198 }, logConfigOk { 169, 263 };

/** Pixels of the impulse trace's green. */
bool isTraceGreen (juce::Colour c) { return c.getGreen() > 120 && c.getRed() < 60 && c.getBlue() < 60; }

/** The highest row of the trace in 40 columns of the log plot from x0 (the plot's bottom when
    it draws nothing there). */
int traceTop (const juce::Image& shot, int x0)
{
    for (int y = logPlot.getY() + 15; y < logPlot.getBottom(); ++y)
        for (int x = x0; x < x0 + 40; ++x)
            if (isTraceGreen (shot.getPixelAt (x, y)))
                return y;
    return logPlot.getBottom();
}

/** Pixels of the area whose brightness lies on that side of the threshold: text on a dark
    background (lighter) or on a light one (darker). */
int pixelsBrighterThan (const juce::Image& shot, juce::Rectangle<int> area, float threshold, bool brighter = true)
{
    int count = 0;
    area = area.getIntersection (shot.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += (shot.getPixelAt (x, y).getBrightness() > threshold) == brighter ? 1 : 0;
    return count;
}

/** Clicks the point of the window until the area of its screenshot changes (a click now and then
    goes astray on a loaded display); only for clicks that do no harm a second time or do
    nothing when they miss. */
bool clickUntilChanged (const juce::String& window, juce::Point<int> point, juce::Rectangle<int> area, const juce::String& shotName,
                       int pixels = 100)
{
    const auto before = screenshotOfWindow (window, artefacts, shotName);
    return waitFor ([&] {
        XDriver::xdotool ({ "windowfocus", "--sync", window });
        clickInWindow (window, point);
        return waitFor ([&] { const auto after = screenshotOfWindow (window, artefacts, shotName);
                              return after.isValid() && changedPixels (before, after, area) > pixels; }, 3000);
    }, 20000);
}

/** Opens a list of the window with a click and clicks its entry, until the list has closed. */
bool chooseFromList (const juce::String& window, juce::Point<int> box, juce::Point<int> entry)
{
    return waitFor ([&] {
        XDriver::xdotool ({ "windowfocus", "--sync", window });
        clickInWindow (window, box);
        if (waitForWindowTitled ("menu", 3000).isEmpty())
            return false;
        juce::Thread::sleep (700);   // a list takes clicks only a moment after it opened
        clickInWindow (window, entry);
        return waitFor ([] { return findWindowTitled ("menu").isEmpty(); }, 3000);
    }, 30000);
}

/** Names of the folder's entries. */
std::set<juce::String> entriesOf (const juce::File& folder)
{
    std::set<juce::String> names;
    for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false))
        names.insert (entry.getFileName());
    for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, false, ".*"))
        names.insert (entry.getFileName());
    return names;
}

/** Files under the folder that a write in progress leaves behind: the framework's and the
    program's temporary files, an SPL log's side files. */
juce::StringArray leftoversUnder (const juce::File& folder)
{
    juce::StringArray found;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, true, "*"))
    {
        const auto name = file.getFileName();
        if (name.endsWith (".tmp") || name.contains ("_temp") || name.endsWith ("_data.txt") || name.contains ("_notes"))
            found.add (file.getRelativePathFrom (folder));
    }
    return found;
}

TEST (EndToEnd, ImpulseAndSplInOneRunWriteEveryLogAndLeaveNoTemporaryFiles)
{
    ScopedFreshHome home;
    const auto dataFolder = home.getDataFolder();
    const auto logs = dataFolder.getChildFile ("Logs");
    // The run's own runtime and temporary folders, private as the system makes them.
    const auto runtime = home.getHome().getChildFile ("run"), temporary = home.getHome().getChildFile ("tmp");
    ASSERT_TRUE (runtime.createDirectory());
    ASSERT_EQ (::chmod (runtime.getFullPathName().toRawUTF8(), 0700), 0);
    ASSERT_TRUE (temporary.createDirectory());
    ScopedEnvironment runtimeVariable ("XDG_RUNTIME_DIR", runtime.getFullPathName());
    ScopedEnvironment temporaryVariable ("TMPDIR", temporary.getFullPathName());
    const juce::File systemTemporary ("/var/tmp");
    const auto systemTemporaryBefore = entriesOf (systemTemporary);

    // A tab "Stage" with the transfer function "Loop" of the generator's loopback against itself,
    // the impulse block on 64k and 4 averages, the generator's pink noise at -12 dB.
    ASSERT_TRUE (prepareLoopbackPair (home, [] (juce::XmlElement& configuration) {
        setSetting (configuration, "SignalGenerator", "Level", "-12");
    }));
    const auto impulseFile = dataFolder.getChildFile ("Impulse/impulse.wav");

    RunningApp app;
    ASSERT_TRUE (app.started());
    const auto window = waitForMainWindow();
    ASSERT_TRUE (window.isNotEmpty()) << "no main window";
    ASSERT_TRUE (waitFor ([&] { return windowGeometry (window).getWidth() == 900; }, 10000));
    juce::Thread::sleep (1000);

    // 1. Pink noise on: the generator's "On" turns red.
    ASSERT_TRUE (switchGeneratorOn (window, artefacts, "irsplGeneratorOn")) << "the generator did not start";

    // 2. "i": the impulse view; Start: a capture of the loopback, its decay in the log plot.
    const auto live = screenshotOfWindow (window, artefacts, "irsplLive");
    ASSERT_TRUE (waitFor ([&] {
        keysToWindow (window, "i");
        return waitFor ([&] { const auto shot = screenshotOfWindow (window, artefacts, "irsplImpulseView");
                              return shot.isValid() && changedPixels (live, shot, { 11, 83, 160, 400 }) > 5000; }, 3000);
    }, 40000)) << "i showed no impulse view";
    ASSERT_TRUE (waitFor ([&] {
        clickInWindow (window, impulseStart);
        return waitFor ([&] { return impulseFile.existsAsFile(); }, 30000);
    }, 90000)) << "no capture";
    juce::Image captured;
    ASSERT_TRUE (waitFor ([&] {
        captured = settledScreenshotOfWindow (window, artefacts, "irsplDecay");
        return captured.isValid() && traceTop (captured, 400) < logPlot.getBottom();
    }, 20000)) << "the log plot shows no impulse";
    // From the loopback's single peak the curve falls to the floor: its top lies lower further right.
    EXPECT_LT (traceTop (captured, 60), traceTop (captured, 200));
    EXPECT_LT (traceTop (captured, 200), traceTop (captured, 400));

    // 3. "All Bands": the per-band table, its figures kept in the saved report.
    const auto allBands = clickUntilWindow (window, allBandsButton, "All Bands");
    ASSERT_TRUE (allBands.isNotEmpty()) << "\"All Bands\" did not open";
    settledScreenshotOfWindow (allBands, artefacts, "irsplAllBands");
    const auto report = saveReport (allBands, home.getHome(), "bands");
    ASSERT_TRUE (report.existsAsFile()) << "no report";
    const auto bands = octaveRows (report.loadFileAsString());
    for (const auto* band : { "63Hz", "125Hz", "250Hz", "500Hz", "1kHz", "2kHz", "4kHz", "8kHz" })
    {
        ASSERT_EQ (bands.count (band), 1u) << band;
        ASSERT_EQ (bands.at (band).size(), 7u) << band;
        // A loopback has no room: its decay times are short.
        EXPECT_GE (bands.at (band)[0], 0.0) << band;
        EXPECT_LT (bands.at (band)[0], 0.3) << band << " RT60";
    }
    ASSERT_TRUE (waitFor ([&] {
        if (findWindowTitled ("All Bands").isNotEmpty())
            clickInWindow (allBands, allBandsOk);
        return waitFor ([] { return findWindowTitled ("All Bands").isEmpty(); }, 3000);
    }, 20000)) << "\"All Bands\" stayed open";

    // 4. "SPL Meters" (key E) without meters: the program's note, then "SPL Config".
    const auto note = pressUntilWindow (window, "e", alertTitle);
    ASSERT_TRUE (note.isNotEmpty()) << "E showed nothing";
    settledScreenshotOfWindow (note, artefacts, "irsplNoMeters");
    juce::String configurator;
    ASSERT_TRUE (waitFor ([&] {
        if (findWindowTitled (alertTitle).isNotEmpty())
            keysToWindow (note, "Return");
        return (configurator = waitForWindowTitled ("Configurator", 3000)).isNotEmpty();
    }, 30000)) << "the note did not lead to the SPL configuration";
    ASSERT_TRUE ((configurator = waitForShownWindowTitled ("Configurator", 10000)).isNotEmpty());
    settledScreenshotOfWindow (configurator, artefacts, "irsplSplConfigOpened");

    // 5. "I-O Config": the generator's loopback ticked for use; back on "SPL Config": a grid of one
    //    meter, on that input, calibrated at 100 dB, showing "SPL A Fast".
    const juce::Rectangle<int> page { 2, 54, 810, 500 };
    ASSERT_TRUE (clickUntilChanged (configurator, ioConfigTab, page, "irsplIoConfigPage")) << "no I-O Config";
    ASSERT_TRUE (clickUntilChanged (configurator, generatorUse, { 12, 280, 790, 120 }, "irsplIoConfigGenerator"))
        << "the generator's input was not taken into use";
    ASSERT_TRUE (clickUntilChanged (configurator, splConfigTab, page, "irsplSplConfigPage")) << "no SPL Config";
    ASSERT_TRUE (waitFor ([&] {
        clickInWindow (configurator, gridColumns);
        XDriver::xdotool ({ "key", "ctrl+a" });
        typeText ("1");
        XDriver::xdotool ({ "key", "Return" });
        return waitFor ([&] {
            return pixelsBrighterThan (screenshotOfWindow (configurator, artefacts, "irsplGrid"), firstMeterRow, 0.4f, false) > 50;
        }, 3000);
    }, 30000)) << "no meter row";
    ASSERT_TRUE (chooseFromList (configurator, firstMeterDevice, firstMeterDevice + juce::Point<int> (-20, 20)))
        << "no device list";
    // "100.00" in place of "0.00": more text in the cell.
    const auto calibrationCell = juce::Rectangle<int> (50, 16).withCentre (firstMeterCalibration);
    const auto cellText = [&] { return pixelsBrighterThan (screenshotOfWindow (configurator, artefacts, "irsplCalibrated"),
                                                           calibrationCell, 0.4f, false); };
    const int uncalibratedText = cellText();
    ASSERT_TRUE (waitFor ([&] {
        clickInWindow (configurator, firstMeterCalibration);
        juce::Thread::sleep (500);
        XDriver::xdotool ({ "key", "ctrl+a" });
        typeText ("100");
        XDriver::xdotool ({ "key", "Return" });
        return waitFor ([&] { return cellText() > uncalibratedText + 15; }, 3000);
    }, 30000)) << "the calibration was not taken";
    ASSERT_TRUE (chooseFromList (configurator, firstMeterType, splAFastEntry)) << "no metric list";
    settledScreenshotOfWindow (configurator, artefacts, "irsplMeterSet");

    // 6. "SPL Log Config": the venue and the calibrated channel; "Start Logging".
    const auto logConfig = clickUntilWindow (configurator, logConfigButton, "Log Config");
    ASSERT_TRUE (logConfig.isNotEmpty()) << "no Log Config";
    const auto emptyLogConfig = screenshotOfWindow (logConfig, artefacts, "irsplLogConfig");
    ASSERT_TRUE (waitFor ([&] {
        XDriver::xdotool ({ "windowfocus", "--sync", logConfig });
        clickInWindow (logConfig, venueBox);
        XDriver::xdotool ({ "key", "ctrl+a" });
        typeText ("Hall 82");
        return waitFor ([&] { return changedPixels (emptyLogConfig, screenshotOfWindow (logConfig, artefacts, "irsplLogConfig"),
                                                    juce::Rectangle<int> (200, 16).withCentre (venueBox)) > 50; }, 3000);
    }, 30000)) << "the venue was not typed";
    ASSERT_TRUE (clickUntilChanged (logConfig, firstChannelTick, juce::Rectangle<int> (20, 20).withCentre (firstChannelTick),
                                    "irsplLogConfig", 10)) << "the channel was not ticked";
    settledScreenshotOfWindow (logConfig, artefacts, "irsplLogConfig");
    ASSERT_TRUE (waitFor ([&] {
        clickInWindow (logConfig, logConfigOk);
        return waitFor ([] { return findWindowTitled ("Log Config").isEmpty(); }, 3000);
    }, 20000)) << "Log Config stayed open";
    const auto logOpen = [&] { return logs.findChildFiles (juce::File::findFiles, false, "*_data.txt").size() == 1; };
    ASSERT_TRUE (waitFor ([&] {
        XDriver::xdotool ({ "windowfocus", "--sync", configurator });
        clickInWindow (configurator, startLogging);
        return waitFor (logOpen, 10000);   // a second click would stop the log again
    }, 40000)) << "Start Logging opened no log";
    settledScreenshotOfWindow (configurator, artefacts, "irsplLogging");

    // 7. OK: the meters the user asked for open; E closes and opens them again.
    ASSERT_TRUE (waitFor ([&] {
        if (findWindowTitled ("Configurator").isNotEmpty())
            clickInWindow (configurator, configuratorOk);
        return waitFor ([] { return findWindowTitled ("Configurator").isEmpty(); }, 3000);
    }, 20000)) << "the Configurator stayed open";
    // E switches the window: it is pressed again only when the window has not followed within a
    // generous while (the window takes seconds to build on a busy display).
    const auto metersShown = [] { const auto id = findWindowTitled ("SPL Meters"); return id.isNotEmpty() && windowIsViewable (id); };
    const auto switchMeters = [&] (bool show) {
        return waitFor ([&] {
            if (metersShown() != show)
                keysToWindow (window, "e");
            return waitFor ([&] { return metersShown() == show; }, 8000);
        }, 40000);
    };
    ASSERT_TRUE (waitFor (metersShown, 10000) || switchMeters (true)) << "no SPL Meters window";
    ASSERT_TRUE (switchMeters (false)) << "E did not close the meters";
    ASSERT_TRUE (switchMeters (true)) << "E did not open the meters again";
    const auto meters = findWindowTitled ("SPL Meters");

    // 8. The tile's level while the noise plays: large light digits (a "-" is a few pixels) that
    //    change as the level moves.
    const auto valueBand = [] (const juce::Image& shot) { return juce::Rectangle<int> (0, 45, shot.getWidth(), 65); };
    juce::Image first, later;
    ASSERT_TRUE (waitFor ([&] {
        first = screenshotOfWindow (meters, artefacts, "irsplMeterLevel");
        return first.isValid() && pixelsBrighterThan (first, valueBand (first), 0.7f) > 400;
    }, 20000)) << "the meter shows no level: " << (first.isValid() ? pixelsBrighterThan (first, valueBand (first), 0.7f) : -1);
    EXPECT_TRUE (waitFor ([&] {
        later = screenshotOfWindow (meters, artefacts, "irsplMeterLevelLater");
        return later.isValid() && changedPixels (first, later, valueBand (first)) > 20;
    }, 15000)) << "the level stands still";
    ASSERT_TRUE (waitFor ([&] { return rowsLogged (logs) >= 2; }, 20000)) << "no rows logged";

    // 9. Quit from the File menu, the SPL log still running.
    screenshotOfWindow ("root", artefacts, "irsplBeforeQuit");
    int exitCode = -1;
    ASSERT_TRUE (waitFor ([&] {
        XDriver::xdotool ({ "windowfocus", "--sync", window });
        clickInWindow (window, menuTitle ("File"));
        if (waitForWindowTitled ("menu", 3000).isNotEmpty())
        {
            juce::Thread::sleep (700);
            screenshotOfWindow ("root", artefacts, "irsplFileMenu");
            clickInWindow (window, quitEntry);
        }
        return (exitCode = app.waitForExit (5000)) >= 0;
    }, 60000)) << "Quit did not end the program";
    EXPECT_EQ (exitCode, 0);

    // Every log the run started is written: the SPL log, closed, with its venue and rows of the
    // noise's level (-12 dB peak pink noise on a channel calibrated at 100 dB); the device log;
    // the capture.
    const auto finals = logs.findChildFiles (juce::File::findFiles, false, "*.Generator.Generator.txt");
    ASSERT_EQ (finals.size(), 1) << "no closed SPL log";
    const auto lines = juce::StringArray::fromLines (finals[0].loadFileAsString());
    EXPECT_TRUE (lines.contains ("Venue:\tHall 82"));
    int header = 0;
    while (header < lines.size() && ! lines[header].startsWith ("Time\t"))
        ++header;
    ASSERT_TRUE (lines[header].startsWith ("Time\tPeak C Max\tSPL Fast Max\tSPL A Fast Max"));
    int rows = 0;
    for (int i = header + 1; i < lines.size(); ++i)
        if (const auto fields = juce::StringArray::fromTokens (lines[i], "\t", {}); fields.size() > 3)
        {
            ++rows;
            EXPECT_GT (fields[3].getDoubleValue(), 60.0) << lines[i];
            EXPECT_LT (fields[3].getDoubleValue(), 85.0) << lines[i];
        }
    EXPECT_GE (rows, 2);
    EXPECT_GT (logs.getChildFile ("devices.txt").getSize(), 0);
    EXPECT_TRUE (impulseFile.existsAsFile());

    // The configuration holds what was set.
    const auto config = readConfig (dataFolder);
    ASSERT_NE (config, nullptr);
    // Taking the generator's input into use added its spectrum to the tab.
    EXPECT_EQ (storedTabs (*config).joinIntoString ("|"), "Stage: Generator Loop");
    const juce::XmlElement* generatorSource = nullptr;
    for (auto* source : config->getChildByName ("Sources")->getChildIterator())
        if (source->getChildElementAllSubText ("Device", {}) == "Generator")
            generatorSource = source;
    ASSERT_NE (generatorSource, nullptr);
    EXPECT_EQ (generatorSource->getChildElementAllSubText ("Ignore", {}), "0");
    EXPECT_EQ (generatorSource->getChildByName ("Channels")->getChildElement (0)->getChildElementAllSubText ("Offset", {}), "100.00");
    const auto* meterSection = config->getChildByName ("broadbandMeter");
    ASSERT_NE (meterSection, nullptr);
    EXPECT_EQ (meterSection->getChildElementAllSubText ("numberOfMetersWide", {}), "1");
    EXPECT_EQ (meterSection->getChildElementAllSubText ("visible", {}), "1");
    const auto* meter = meterSection->getChildByName ("meters") != nullptr ? meterSection->getChildByName ("meters")->getChildElement (0) : nullptr;
    ASSERT_NE (meter, nullptr);
    EXPECT_EQ (meter->getChildElementAllSubText ("deviceId", {}), juce::String (juce::String ("Generator").hashCode()));
    EXPECT_EQ (meter->getChildElementAllSubText ("channelIndex", {}), "0");
    EXPECT_EQ (meter->getChildElementAllSubText ("splMetricId", {}), "8");
    const auto* logger = config->getChildByName ("splEngine")->getChildByName ("levelLedger")->getChildByName ("levelLogger");
    ASSERT_NE (logger, nullptr);
    EXPECT_EQ (logger->getChildElementAllSubText ("venue", {}), "Hall 82");
    EXPECT_EQ (logger->getChildElementAllSubText ("enabled", {}), "1");

    // Nothing is left in the temporary folders: the run's own, the system's (a file another test
    // has open there goes away by itself) and beside the files the program wrote.
    // The desktop's settings library keeps its "dconf" there for the whole session by design.
    for (const auto& folder : { runtime, temporary })
        for (const auto& name : entriesOf (folder))
            if (name != "dconf")
                ADD_FAILURE() << "left in " << folder.getFileName() << ": " << name;
    std::set<juce::String> added;
    waitFor ([&] {
        added.clear();
        for (const auto& name : entriesOf (systemTemporary))
            if (systemTemporaryBefore.count (name) == 0)
                added.insert (name);
        return added.empty();
    }, 10000);
    juce::StringArray addedNames;
    for (const auto& name : added)
        addedNames.add (name);
    EXPECT_TRUE (added.empty()) << "left in /var/tmp: " << addedNames.joinIntoString (", ");
    const auto leftovers = leftoversUnder (home.getHome());
    EXPECT_TRUE (leftovers.isEmpty()) << leftovers.joinIntoString (", ");
}
}
