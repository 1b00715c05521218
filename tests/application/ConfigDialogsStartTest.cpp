// The configuration dialogs of the running program as a user reaches them from the "Config"
// menu: a microphone added in "Microphones..." is in "Mics.txt"; a stored configuration
// recalled in "Manage Configurations..." replaces the working one and the program starts
// again as a new process with it.

#include "RunningApp.h"

#include <sys/prctl.h>

namespace
{
using namespace vantor::test;

const juce::File artefacts { juce::File (VANTOR_ARTEFACT_DIR).getSiblingFile ("configurator") };

// The dialogs' own frames: one pixel of border around a 22-pixel title bar (the framework's
// 26 on "Config Management"), and the main window's menu bar below its title bar.
constexpr int frame = 1, titleBar = 22, frameworkTitleBar = 26;
const juce::Point<int> configMenu { 85, 38 };

juce::Point<int> inDialog (int x, int y, int titleHeight = titleBar) { return { frame + x, frame + titleHeight + y }; }

/** "Config" in the menu bar, then the keys that pick an entry, until a window of that title is
    there (a key lost while the menu opened is pressed again). */
juce::String openFromConfigMenu (const juce::String& mainWindow, const juce::StringArray& keys, const juce::String& title)
{
    juce::String window;
    waitFor ([&] {
        if ((window = findWindowTitled (title)).isNotEmpty())
            return true;
        XDriver::xdotool ({ "windowfocus", "--sync", mainWindow });
        clickInWindow (mainWindow, configMenu);
        waitForWindowTitled ("menu", 2000);   // the framework's pop-up menus carry that title
        for (const auto& key : keys)
            XDriver::xdotool ({ "key", key });
        return (window = waitForWindowTitled (title, 2000)).isNotEmpty();
    }, 30000);
    return window;
}

/** The X id of a shown window of that title other than the one given; empty when there is none. */
juce::String otherWindowTitled (const juce::String& title, const juce::String& except)
{
    juce::String ids;
    runProgram ({ "xdotool", "search", "--onlyvisible", "--name", "^" + title + "$" }, 10000, &ids);
    for (const auto& id : juce::StringArray::fromLines (ids.trim()))
        if (id.trim().isNotEmpty() && id.trim() != except)
            return id.trim();
    return {};
}

/** Whether the process has ended (a zombie counts: only its parent can reap it). */
bool processEnded (int pid)
{
    const auto stat = juce::File ("/proc/" + juce::String (pid) + "/stat").loadFileAsString();
    return stat.isEmpty() || stat.fromLastOccurrenceOf (")", false, false).trim().startsWith ("Z");
}

TEST (Application, MicrophonesFromTheConfigMenuAddsAMicrophoneToTheList)
{
    ScopedFreshHome home;
    RunningApp app;
    ASSERT_TRUE (app.started());
    const auto mainWindow = waitForMainWindow();
    ASSERT_TRUE (mainWindow.isNotEmpty()) << "no main window";

    // "Microphones..." is the last entry of the "Config" menu.
    const auto microphones = openFromConfigMenu (mainWindow, { "Up", "Return" }, "Microphones");
    ASSERT_TRUE (microphones.isNotEmpty()) << "no Microphones dialog";
    ASSERT_TRUE (XDriver::xdotool ({ "windowfocus", "--sync", microphones }));
    juce::String create;
    ASSERT_TRUE (waitFor ([&] {
        clickInWindow (microphones, inDialog (88 + 30, 327 + 9));   // "Add"
        return (create = waitForWindowTitled ("Create Microphone", 2000)).isNotEmpty();
    }, 20000)) << "no Create Microphone dialog";

    // The name has the focus; the sensitivity is the next field.
    ASSERT_TRUE (XDriver::xdotool ({ "windowfocus", "--sync", create }));
    settledScreenshotOfWindow (create, artefacts, "appCreateMicrophoneOpened");   // painted, and so focused, before typing
    ASSERT_TRUE (typeText ("  MKE 2 "));
    ASSERT_TRUE (XDriver::xdotool ({ "key", "Tab" }) && XDriver::xdotool ({ "key", "ctrl+a" }) && typeText ("12.5"));
    screenshotOfWindow (create, artefacts, "appCreateMicrophone");
    ASSERT_TRUE (XDriver::xdotool ({ "key", "Return" }));

    const auto micList = home.getDataFolder().getChildFile ("Mics/Mics.txt");
    ASSERT_TRUE (waitFor ([&] { return juce::StringArray::fromLines (micList.loadFileAsString()).contains ("MKE 2\t12.5"); }, 10000))
        << micList.loadFileAsString();
    ASSERT_TRUE (waitFor ([] { return findWindowTitled ("Create Microphone").isEmpty(); }, 10000));
    settledScreenshotOfWindow (microphones, artefacts, "appMicrophones");

    ASSERT_TRUE (keysToWindow (microphones, "Escape"));
    ASSERT_TRUE (waitFor ([] { return findWindowTitled ("Microphones").isEmpty(); }, 10000));
    app.requestQuit();
    ASSERT_EQ (app.waitForExit (20000), 0);
    EXPECT_TRUE (juce::StringArray::fromLines (micList.loadFileAsString()).contains ("MKE 2\t12.5"));
}

/** The program, its main window, and "Config Management" opened from the "Config" menu. The
    program started again by a restart is a child of the program that ends: this process becomes
    the reaper of its orphans, so that it can wait for it. */
class ConfigManagementRun
{
public:
    ConfigManagementRun()
    {
        ::prctl (PR_SET_CHILD_SUBREAPER, 1);
    }

    /** A program started again and left running by a failed step would hold the lock. */
    ~ConfigManagementRun()
    {
        juce::String pid;
        const auto window = findWindowTitled (mainWindowTitle);
        if (window.isNotEmpty() && runProgram ({ "xdotool", "getwindowpid", window }, 10000, &pid)
            && pid.trim().getIntValue() > 0 && pid.trim() != firstPid.trim())
            quit (pid.trim().getIntValue());
    }

    ::testing::AssertionResult open()
    {
        if (! app.started() || (mainWindow = waitForMainWindow()).isEmpty())
            return ::testing::AssertionFailure() << "no main window";
        runProgram ({ "xdotool", "getwindowpid", mainWindow }, 10000, &firstPid);
        // "Manage Configurations..." follows "I-O Config...", "Measurement Config...", "SPL
        // Config..." and "Command Bar Config..." in the "Config" menu.
        manager = openFromConfigMenu (mainWindow, { "Down", "Down", "Down", "Down", "Down", "Return" }, "Config Management");
        if (manager.isEmpty() || ! XDriver::xdotool ({ "windowfocus", "--sync", manager }))
            return ::testing::AssertionFailure() << "no Config Management";
        return ::testing::AssertionSuccess();
    }

    /** A click on the page's button at (x, y) until the program's question shows; its X id. */
    juce::String askWith (juce::Point<int> button)
    {
        juce::String question;
        waitFor ([&] {
            clickInWindow (manager, inDialog (button.x, button.y, frameworkTitleBar));
            return waitFor ([&] { return (question = otherWindowTitled ("Vantor v8", mainWindow)).isNotEmpty(); }, 2000);
        }, 20000);
        return question;
    }

    /** The process of the program started again once its main window shows; 0 after the timeout. */
    int startedAgain()
    {
        juce::String window, pid;
        if (! waitFor ([&] {
                window = findWindowTitled (mainWindowTitle);
                return window.isNotEmpty()
                       && runProgram ({ "xdotool", "getwindowpid", window }, 10000, &pid) && pid.trim() != firstPid.trim();
            }, 60000))
            return 0;
        return pid.trim().getIntValue();
    }

    /** Quits the program started again and waits until it has ended. */
    static bool quit (int pid)
    {
        ::kill (pid, SIGTERM);
        int status = 0;
        return waitFor ([&] { return ::waitpid (pid, &status, WNOHANG) == pid || processEnded (pid); }, 30000);
    }

    RunningApp app;
    juce::String mainWindow, firstPid, manager;
};

// The page's buttons (page coordinates, their centres).
const juce::Point<int> recallButton { 210 + 30, 138 + 9 }, restoreDefaultsButton { 130 + 50, 35 + 9 };

TEST (Application, RecallingAStoredConfigurationStartsTheProgramAgainWithIt)
{
    ScopedFreshHome home;
    const auto config = home.getDataFolder().getChildFile ("Config");
    config.createDirectory();
    config.getChildFile ("Stage B.xml").replaceWithText (
        "<Root><Vantor-Config><Info><ConfigVersion>1.0</ConfigVersion><Desc>Stage B</Desc></Info>"
        "<Groups><Group-1><Name>Recalled</Name><Measurements/></Group-1></Groups></Vantor-Config></Root>");

    ConfigManagementRun run;
    ASSERT_TRUE (run.open());
    // "Stage B" is the only stored configuration: row 0 of "ListConfigs", selected.
    ASSERT_TRUE (clickInWindow (run.manager, inDialog (25 + 40, 100 + 10, frameworkTitleBar)));
    settledScreenshotOfWindow (run.manager, artefacts, "appConfigManagement");

    // "Recall", then "Yes" (the question's Return).
    const auto question = run.askWith (recallButton);
    ASSERT_TRUE (question.isNotEmpty()) << "no question";
    screenshotOfWindow (question, artefacts, "appRecallQuestion");
    ASSERT_TRUE (keysToWindow (question, "Return"));

    // The old process ends without writing the working file, a new one starts with it.
    ASSERT_EQ (run.app.waitForExit (30000), 0);
    const auto working = config.getChildFile ("VantorConfig.xml");
    EXPECT_TRUE (working.loadFileAsString().contains ("<Name>Recalled</Name>"));

    const int newPid = run.startedAgain();
    ASSERT_GT (newPid, 0) << "the program did not start again";
    ASSERT_TRUE (waitForMainWindow().isNotEmpty()) << "no main window after the restart";
    settledScreenshotOfWindow ("root", artefacts, "appRestarted");

    // It holds the single-instance lock: one more start ends at once.
    {
        RunningApp third;
        ASSERT_TRUE (third.started());
        EXPECT_NE (third.waitForExit (20000), -1) << "a second instance kept running";
    }

    ASSERT_TRUE (ConfigManagementRun::quit (newPid));
    EXPECT_TRUE (working.loadFileAsString().contains ("<Name>Recalled</Name>")) << "the tab did not come back";
}

TEST (Application, RestoringTheDefaultsStartsTheProgramAgainWithAFreshConfiguration)
{
    ScopedFreshHome home;
    const auto working = home.getDataFolder().getChildFile ("Config/VantorConfig.xml");
    working.getParentDirectory().createDirectory();
    working.replaceWithText ("<Root><Vantor-Config><Info><ConfigVersion>1.0</ConfigVersion><Desc>Old show</Desc></Info>"
                             "<Groups><Group-1><Name>Old Tab</Name><Measurements/></Group-1></Groups></Vantor-Config></Root>");

    ConfigManagementRun run;
    ASSERT_TRUE (run.open());
    const auto question = run.askWith (restoreDefaultsButton);
    ASSERT_TRUE (question.isNotEmpty()) << "no question";
    ASSERT_TRUE (keysToWindow (question, "Return"));   // "Yes"

    ASSERT_EQ (run.app.waitForExit (30000), 0);
    const int newPid = run.startedAgain();
    ASSERT_GT (newPid, 0) << "the program did not start again";
    ASSERT_TRUE (ConfigManagementRun::quit (newPid));

    const auto text = working.loadFileAsString();
    EXPECT_TRUE (text.contains ("<Desc>Default config</Desc>")) << text;
    EXPECT_FALSE (text.contains ("Old Tab"));
}
}
