// The "SPL Config" page as a user sets up a show: Shift+Ctrl+E, a 2 x 2 grid, the venue and the
// logged channel in "Log Config", logging started and stopped, and what the program keeps.

#include "JackPorts.h"
#include "RunningApp.h"
#include "SplSeeds.h"

namespace
{
using namespace vantor::test;

const juce::File artefacts (VANTOR_ARTEFACT_DIR);

// The dialogs' own frames: one pixel of border around a title bar (22 pixels on the
// Configurator, the framework's 26 on "Log Config").
constexpr int frame = 1, configuratorTitleBar = 22, dialogTitleBar = 26;
// The page lies below the Configurator's 30-pixel tab bar and its outline.
const juce::Point<int> pageOrigin { frame + 1, frame + configuratorTitleBar + 31 };

juce::Point<int> onPage (int x, int y) { return pageOrigin + juce::Point<int> (x, y); }

/** The first element of that tag anywhere below the element, or null. */
const juce::XmlElement* findDeep (const juce::XmlElement& element, const juce::String& tag)
{
    for (auto* child : element.getChildIterator())
    {
        if (child->hasTagName (tag))
            return child;
        if (auto* found = findDeep (*child, tag))
            return found;
    }
    return nullptr;
}

TEST (Application, TheSplConfigPageSetsUpTheGridTheVenueAndALoggedChannel)
{
    ScopedFreshHome home;
    const auto dataFolder = home.getDataFolder();
    const auto logs = dataFolder.getChildFile ("Logs");
    writeDeskConfiguration (dataFolder, {});

    RunningSineClient sine;
    ASSERT_TRUE (sine.started);
    RunningApp app;
    ASSERT_TRUE (app.started());
    const auto mainWindow = waitForMainWindow();
    ASSERT_TRUE (mainWindow.isNotEmpty()) << "no main window";

    // Shift+Ctrl+E opens the Configurator on "SPL Config" (asked again until start-up is done).
    const auto configurator = openWindowWithKeys (mainWindow, "shift+ctrl+e", "Configurator");
    ASSERT_TRUE (configurator.isNotEmpty()) << "no Configurator";
    ASSERT_TRUE (XDriver::xdotool ({ "windowfocus", "--sync", configurator }));

    // The grid: 2 and 2, each taken with Return.
    ASSERT_TRUE (clickInWindow (configurator, onPage (10 + 131, 10 + 33)));
    ASSERT_TRUE (XDriver::xdotool ({ "key", "ctrl+a" }) && typeText ("2") && XDriver::xdotool ({ "key", "Return" }));
    ASSERT_TRUE (clickInWindow (configurator, onPage (10 + 195, 10 + 33)));
    ASSERT_TRUE (XDriver::xdotool ({ "key", "ctrl+a" }) && typeText ("2") && XDriver::xdotool ({ "key", "Return" }));
    screenshotOfWindow (configurator, artefacts, "splConfigPage");

    // "SPL Log Config": the venue typed, channel 1 ticked, OK.
    ASSERT_TRUE (clickInWindow (configurator, onPage (411 + 217 + 62, 10 + 93 + 9)));
    const auto dialog = waitForWindowTitled ("Log Config", 10000);
    ASSERT_TRUE (dialog.isNotEmpty()) << "no Log Config";
    const auto dialogSize = windowGeometry (dialog);
    // Its content is 280 pixels wider than the "Operator:" caption (W); editors start at W + 20.
    const int captionWidth = dialogSize.getWidth() - 2 * frame - 280;
    const auto inDialog = [&] (int x, int y) { return juce::Point<int> (frame + x, frame + dialogTitleBar + y); };
    ASSERT_TRUE (clickInWindow (dialog, inDialog (captionWidth + 20 + 100, 74 + 11)));
    ASSERT_TRUE (typeText ("Test Venue"));
    // Rows of 22 pixels from the list's top: the device, then its channel "Mic" (toggle at x 30).
    ASSERT_TRUE (clickInWindow (dialog, inDialog (captionWidth + 20 + 40, 138 + 22 + 11)));
    settledScreenshotOfWindow (dialog, artefacts, "logConfig");
    const int okWidth = 45;
    ASSERT_TRUE (clickInWindow (dialog, inDialog ((dialogSize.getWidth() - 2 * frame - okWidth) / 2 + 20,
                                                  dialogSize.getHeight() - 2 * frame - dialogTitleBar - 30 + 10)));
    ASSERT_TRUE (waitFor ([] { return findWindowTitled ("Log Config").isEmpty(); }, 10000)) << "Log Config stayed open";

    // "Start Logging": the logged input opens, rows go to a side file while the log is open.
    const auto startStop = onPage (628 + 62, 66 + 9);
    ASSERT_TRUE (clickInWindow (configurator, startStop));
    ASSERT_TRUE (waitFor (wireSineToOwnInput, 30000)) << "the sine was not wired to our input: " << listJackPorts();
    ASSERT_TRUE (waitFor ([&] { return logs.findChildFiles (juce::File::findFiles, false, "*_data.txt").size() == 1; }, 10000))
        << "no side file while logging";
    ASSERT_TRUE (waitFor ([&] { return rowsLogged (logs) >= 3; }, 20000)) << "no rows logged";
    screenshotOfWindow (configurator, artefacts, "splConfigLogging");

    // "Stop Logging": one final log with the venue in its header, no side file.
    ASSERT_TRUE (clickInWindow (configurator, startStop));
    juce::Array<juce::File> finals;
    ASSERT_TRUE (waitFor ([&] {
        finals = splLogFiles (logs);
        return finals.size() == 1 && ! finals[0].getFileName().contains ("_data") && ! finals[0].getFileName().contains ("_notes");
    }, 20000)) << "no final log";
    EXPECT_TRUE (juce::StringArray::fromLines (finals[0].loadFileAsString()).contains ("Venue:\tTest Venue"));

    ASSERT_TRUE (keysToWindow (configurator, "Escape"));
    ASSERT_TRUE (waitFor ([] { return findWindowTitled ("Configurator").isEmpty(); }, 10000));
    app.requestQuit();
    ASSERT_EQ (app.waitForExit (20000), 0);

    const auto document = juce::parseXML (dataFolder.getChildFile ("Config/VantorConfig.xml"));
    ASSERT_NE (document, nullptr);
    const auto* meters = findDeep (*document, "broadbandMeter");
    ASSERT_NE (meters, nullptr);
    EXPECT_EQ (meters->getChildElementAllSubText ("numberOfMetersWide", {}), "2");
    EXPECT_EQ (meters->getChildElementAllSubText ("numberOfMetersHigh", {}), "2");
    const auto* logger = findDeep (*document, "levelLogger");
    ASSERT_NE (logger, nullptr);
    EXPECT_EQ (logger->getChildElementAllSubText ("venue", {}), "Test Venue");
}
}
