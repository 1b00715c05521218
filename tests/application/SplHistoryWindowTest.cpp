// The "SPL History" window as a user follows a logged channel live: Alt+H, the channel chosen,
// its level drawn, a note taken, logging stopped on the "SPL Config" page (Shift+Ctrl+E), the
// note kept in the final log, and a file that is no log refused.

#include "JackPorts.h"
#include "RunningApp.h"
#include "SplSeeds.h"

namespace
{
using namespace vantor::test;

const juce::File artefacts (VANTOR_ARTEFACT_DIR);

/** The history window closed, 900 x 600 at (120, 80) when it opens, one graph. */
const juce::String seededHistory { R"(<splHistoryController windowVisible="0" windowState="120 80 900 600" )"
                                   R"(windowReference="0 0 1600 1000"><splHistoryWindow>)"
                                   R"(<splHistoryContent secondaryPlotVisible="0"/></splHistoryWindow></splHistoryController>)" };

// The windows' own frames: one pixel of border around a title bar of 22 pixels.
constexpr int frame = 1, titleBar = 22;
// Where the "SPL Config" page lies in the Configurator: below its 30-pixel tab bar and outline.
const juce::Point<int> pageOrigin { frame + 1, frame + titleBar + 31 };

/** A point of a window's content, given the content's size from the window's own. */
juce::Point<int> inContent (int x, int y) { return { frame + x, frame + titleBar + y }; }

/** The windows the X server has on its root now. */
juce::StringArray topLevelWindows()
{
    juce::String children;
    runProgram ({ "xwininfo", "-root", "-children" }, 10000, &children);
    juce::StringArray windows;
    for (const auto& line : juce::StringArray::fromLines (children))
        if (line.trim().startsWith ("0x"))
            windows.add (line.trim().upToFirstOccurrenceOf (" ", false, false));
    return windows;
}

/** Opens the combo box at that point of the window and clicks the first entry of its list,
    which opens below the box (its bottom at that height) and starts with a section heading:
    one row of the box's height each. True once the list has gone after the click. */
bool chooseFirstEntry (const juce::String& window, juce::Point<int> combo, int comboBottom)
{
    const auto before = topLevelWindows();
    juce::String list;
    const auto listShown = [&] {
        for (const auto& shown : topLevelWindows())
            if (! before.contains (shown) && windowIsViewable (shown))
                return (list = shown).isNotEmpty();
        return false;
    };
    if (! (clickInWindow (window, combo) && waitFor (listShown, 10000)))
        return false;
    // The list takes a press only from a quarter of a second after it opened, and sees the
    // button by looking now and then: the entry is held a moment, and pressed again while the
    // list stays.
    const juce::Point<int> entry { combo.x, comboBottom + 4 + 22 + 11 };
    return waitFor ([&] {
        XDriver::xdotool ({ "mousemove", "--window", window, juce::String (entry.x), juce::String (entry.y), "mousedown", "1",
                            "sleep", "0.3", "mouseup", "1" });
        return waitFor ([&] { return ! windowIsViewable (list); }, 2000);
    }, 20000);
}

TEST (Application, TheHistoryFollowsALoggedChannelAndItsNoteReachesTheFinalLog)
{
    ScopedFreshHome home;
    const auto dataFolder = home.getDataFolder();
    const auto logs = dataFolder.getChildFile ("Logs");
    const int deviceId = juce::String ("JACK: system").hashCode();
    writeDeskConfiguration (dataFolder, seededLoggingEngine (deviceId)->toString (juce::XmlElement::TextFormat().withoutHeader())
                                            + seededHistory);

    RunningSineClient sine;
    ASSERT_TRUE (sine.started);
    RunningApp app;
    ASSERT_TRUE (app.started());
    const auto mainWindow = waitForMainWindow();
    ASSERT_TRUE (mainWindow.isNotEmpty()) << "no main window";
    ASSERT_TRUE (waitFor (wireSineToOwnInput, 30000)) << "the sine was not wired to our input: " << listJackPorts();
    ASSERT_TRUE (waitFor ([&] { return logs.findChildFiles (juce::File::findFiles, false, "*_data.txt").size() == 1; }, 20000))
        << "no log opened";

    // Alt+H in the main window (asked again until start-up has finished).
    const auto history = openWindowWithKeys (mainWindow, "alt+h", "SPL History");
    ASSERT_TRUE (history.isNotEmpty()) << "no SPL History window";
    const auto size = windowGeometry (history);
    ASSERT_FALSE (size.isEmpty());
    const int w = size.getWidth() - 2 * frame, h = size.getHeight() - 2 * frame - titleBar;

    // The logged channel, the first entry of the source list; its front metric (SPL Fast) is
    // drawn in the primary plot as its rows arrive.
    ASSERT_TRUE (XDriver::xdotool ({ "windowfocus", "--sync", history }));
    ASSERT_TRUE (chooseFirstEntry (history, inContent (100, 32), inContent (0, 43).y));
    const juce::Colour fastColour (0xff3264f5);
    int drawn = 0;
    ASSERT_TRUE (waitFor ([&] {
        const auto shot = screenshotOfWindow (history, artefacts, "splHistoryLive");
        drawn = shot.isValid() ? countPixelsOfColour (shot, { inContent (10, 86), inContent (w - 10, h - 60) }, fastColour) : 0;
        return drawn > 20;
    }, 20000)) << drawn;

    // "Add Note" left with one Escape from the note being typed: the dialog goes, the note is
    // never stored.
    ASSERT_TRUE (clickInWindow (history, inContent (w - 165, h - 31)));
    const auto dropped = waitForWindowTitled ("Add Note", 10000);
    ASSERT_TRUE (dropped.isNotEmpty()) << "no note dialog";
    ASSERT_TRUE (XDriver::xdotool ({ "windowfocus", "--sync", dropped }));
    ASSERT_TRUE (clickInWindow (dropped, { 190, 107 }));
    ASSERT_TRUE (typeText ("never kept"));
    screenshotOfWindow (dropped, artefacts, "splHistoryNoteBeforeEscape");
    ASSERT_TRUE (XDriver::xdotool ({ "key", "Escape" }));
    ASSERT_TRUE (waitFor ([] { return findWindowTitled ("Add Note").isEmpty(); }, 5000)) << "Escape left the note dialog open";
    ASSERT_TRUE (XDriver::xdotool ({ "windowfocus", "--sync", history }));

    // "Add Note": the note dialog takes the text, Return stores it.
    ASSERT_TRUE (clickInWindow (history, inContent (w - 165, h - 31)));
    const auto note = waitForWindowTitled ("Add Note", 10000);
    ASSERT_TRUE (note.isNotEmpty()) << "no note dialog";
    ASSERT_TRUE (XDriver::xdotool ({ "windowfocus", "--sync", note }));
    ASSERT_TRUE (clickInWindow (note, { 190, 107 }));   // into the note's editor
    ASSERT_TRUE (XDriver::xdotool ({ "key", "ctrl+a" }));
    ASSERT_TRUE (typeText ("door opened"));
    screenshotOfWindow (note, artefacts, "splHistoryNote");
    ASSERT_TRUE (XDriver::xdotool ({ "key", "Return" }));
    ASSERT_TRUE (waitFor ([] { return findWindowTitled ("Add Note").isEmpty(); }, 10000));

    // Shift+Ctrl+E: the "SPL Config" page; "Stop Logging" closes the log.
    ASSERT_TRUE (keysToWindow (mainWindow, "shift+ctrl+e"));
    const auto configurator = waitForWindowTitled ("Configurator", 10000);
    ASSERT_TRUE (configurator.isNotEmpty()) << "no Configurator";
    settledScreenshotOfWindow (configurator, artefacts, "splConfigWhileLogging");
    ASSERT_TRUE (clickInWindow (configurator, pageOrigin + juce::Point<int> (628 + 62, 66 + 9)));
    juce::Array<juce::File> finals;
    ASSERT_TRUE (waitFor ([&] {
        finals = splLogFiles (logs);
        return finals.size() == 1 && ! finals[0].getFileName().endsWith ("_data.txt") && ! finals[0].getFileName().endsWith ("_notes.txt");
    }, 20000)) << "logging did not stop";
    const auto text = finals[0].loadFileAsString();
    EXPECT_TRUE (text.contains ("\tdoor opened\r\n")) << text.substring (0, 2000);
    EXPECT_FALSE (text.contains ("never kept")) << "the note left with Escape was stored";
    ASSERT_TRUE (keysToWindow (configurator, "Escape"));
    ASSERT_TRUE (waitFor ([] { return findWindowTitled ("Configurator").isEmpty(); }, 10000));

    // The closed log now shows as a file ("File..." chosen): "Browse..." picks another one, a
    // text file that is no log, and the warning comes.
    const auto notALog = dataFolder.getChildFile ("notes.txt");
    ASSERT_TRUE (notALog.replaceWithText ("shopping list\r\n"));
    ASSERT_TRUE (XDriver::xdotool ({ "windowfocus", "--sync", history }));
    ASSERT_TRUE (clickInWindow (history, inContent (w - 50, 32)));
    const auto chooser = waitForWindowTitled ("SPL History Log", 10000);
    ASSERT_TRUE (chooser.isNotEmpty()) << "no file chooser";
    const auto chooserSize = windowGeometry (chooser);
    settledScreenshotOfWindow (chooser, artefacts, "splHistoryChooser");
    // The chooser's file name box lies in its last row above the buttons.
    ASSERT_TRUE (clickInWindow (chooser, { chooserSize.getWidth() / 2, chooserSize.getHeight() - 62 }));
    ASSERT_TRUE (XDriver::xdotool ({ "key", "ctrl+a" }));
    ASSERT_TRUE (typeText (notALog.getFullPathName()));
    // Return takes the typed name, Return again opens it.
    ASSERT_TRUE (XDriver::xdotool ({ "key", "Return" }) && XDriver::xdotool ({ "key", "Return" }));
    ASSERT_TRUE (waitFor ([] { return findWindowTitled ("SPL History Log").isEmpty(); }, 10000)) << "the chooser stayed open";
    // The warning is a small window with the program's title beside the main window.
    juce::String alert;
    ASSERT_TRUE (waitFor ([&] {
        juce::String tree;
        runProgram ({ "xwininfo", "-root", "-tree" }, 10000, &tree);
        for (const auto& line : juce::StringArray::fromLines (tree))
            if (line.contains ("\"Vantor v8\":") && ! line.contains (mainWindow))
                for (const auto& token : juce::StringArray::fromTokens (line.fromLastOccurrenceOf (")", false, false), " ", {}))
                    if (token.containsChar ('x') && token.upToFirstOccurrenceOf ("x", false, false).getIntValue() < 900)
                        alert = line.trim().upToFirstOccurrenceOf (" ", false, false);
        return alert.isNotEmpty();
    }, 10000)) << "no warning";
    screenshotOfWindow (alert, artefacts, "splHistoryNotALog");

    app.requestQuit();
    ASSERT_EQ (app.waitForExit (20000), 0);
}
}
