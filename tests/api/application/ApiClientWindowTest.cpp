// The program as the remote of another instance: "Client Window..." (Alt+R) connects it to the
// server typed into the dialog, and it finds the server again after the server went away. The
// server is our own, in this test, serving the tab "Room"; the program has a HOME of its own.

#include "../ServedRoomTabTest.h"
#include "XDriver.h"
#include "XScreen.h"

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace vantor::test
{
namespace
{
bool waitFor (const std::function<bool()>& condition, int timeoutMs)
{
    return runMessageLoopUntil (condition, timeoutMs);
}

juce::String waitForWindow (const juce::String& title, int timeoutMs)
{
    juce::String id;
    waitFor ([&] { return (id = findWindowTitled (title)).isNotEmpty(); }, timeoutMs);
    return id;
}

/** Whether X shows the window now: a window is found by its title before it is mapped, and
    focusing it then fails. */
bool isViewable (const juce::String& window)
{
    juce::String info;
    return runProgram ({ "xwininfo", "-id", window }, 10000, &info) && info.contains ("IsViewable");
}

class ClientWindowProgram : public ServedRoomTabTest
{
protected:
    void SetUp() override
    {
        if (! canDriveDisplay())
            GTEST_SKIP() << "needs the display and xdotool that scripts/test.sh provides";
        ServedRoomTabTest::SetUp();
        ::setenv (ApiWire::broadcastAddressVariable, "127.0.0.1", 1);   // the program inherits both
        startServer();
    }

    void TearDown() override
    {
        if (pid > 0)
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, nullptr, 0);
        }
        ServedRoomTabTest::TearDown();
        ::unsetenv (ApiWire::broadcastAddressVariable);
        programHome.deleteRecursively();
    }

    /** The program, with the test's environment but for its HOME, and with freed memory
        overwritten (glibc's MALLOC_PERTURB_): a read of an object deleted before its time, such
        as a closing window's view reading a model that went before it at quit, then fails every
        time rather than now and then. */
    void startProgram()
    {
        std::vector<std::string> variables;
        for (char** variable = environ; *variable != nullptr; ++variable)
            if (std::string (*variable).rfind ("HOME=", 0) != 0 && std::string (*variable).rfind ("MALLOC_PERTURB_=", 0) != 0)
                variables.emplace_back (*variable);
        variables.push_back ("HOME=" + programHome.getFullPathName().toStdString());
        variables.push_back ("MALLOC_PERTURB_=165");
        std::vector<char*> envp;
        for (auto& variable : variables)
            envp.push_back (variable.data());
        envp.push_back (nullptr);
        char* argv[] = { const_cast<char*> (VANTOR_APP_EXECUTABLE), nullptr };
        ASSERT_EQ (::posix_spawn (&pid, VANTOR_APP_EXECUTABLE, nullptr, nullptr, argv, envp.data()), 0);
    }

    void restartServer()
    {
        server = std::make_unique<CAPIMgr> (&windows);
        ASSERT_TRUE (server->setPort (port));
        ASSERT_TRUE (server->start());
    }

    /** SIGTERM, then the program's exit code; -1, with the reason, when it did not exit by itself. */
    int quitProgram()
    {
        ::kill (pid, SIGTERM);
        int status = -1;
        if (! waitFor ([&] { return ::waitpid (pid, &status, WNOHANG) == pid; }, 20000))
        {
            ADD_FAILURE() << "the program still ran 20 s after SIGTERM";
            return -1;
        }
        pid = -1;
        if (WIFSIGNALED (status))
            ADD_FAILURE() << "the program ended by signal " << WTERMSIG (status) << (WCOREDUMP (status) ? " (core dumped)" : "");
        return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    }

    /** The program started in its own HOME and connected to the server through its dialog. */
    void startAndConnect()
    {
        ASSERT_TRUE (programHome.createDirectory());
        startProgram();
        const auto mainWindow = waitForWindow ("Vantor", 60000);
        ASSERT_TRUE (mainWindow.isNotEmpty()) << "no main window";
        connectThroughTheDialog (mainWindow);
    }

    /** The server goes away and comes back on its port; whether the program connected again. */
    bool dropOutAndReconnect()
    {
        shutDown (server);
        juce::Thread::sleep (500);
        restartServer();
        return waitFor ([&] { return server->getNumConnections() == 1; }, 15000);
    }

    /** Alt+R in the program's main window, the server's address and port typed into the
        connect dialog, Return: until the program holds the connection. */
    void connectThroughTheDialog (const juce::String& mainWindow)
    {
        // Alt+R until the dialog is there: keys sent while the program still starts go unheard.
        juce::String dialog;
        ASSERT_TRUE (waitFor ([&]
        {
            XDriver::xdotool ({ "windowfocus", "--sync", mainWindow });
            XDriver::xdotool ({ "key", "alt+r" });
            return (dialog = waitForWindow ("Connect To Vantor Server", 1500)).isNotEmpty();
        }, 45000)) << "Alt+R opened no connect dialog";

        // Into the address field (below the title bar), the address, Tab, the port, Return; again
        // while the dialog stays (a key lost on a loaded display leaves a wrong address).
        ASSERT_TRUE (waitFor ([&] { return isViewable (dialog); }, 15000)) << "the dialog was never shown";
        int attempts = 0;
        ASSERT_TRUE (waitFor ([&]
        {
            XDriver::xdotool ({ "windowfocus", "--sync", dialog });
            XDriver::xdotool ({ "mousemove", "--window", dialog, "280", "60" });
            XDriver::xdotool ({ "click", "1" });
            XDriver::xdotool ({ "key", "ctrl+a" });
            XDriver::xdotool ({ "type", "--delay", "40", "127.0.0.1" });
            XDriver::xdotool ({ "key", "Tab" });
            XDriver::xdotool ({ "key", "ctrl+a" });
            XDriver::xdotool ({ "type", "--delay", "40", juce::String (port) });
            if (attempts++ == 0)
                screenshotOfWindow (dialog, juce::File (VANTOR_ARTEFACT_DIR), "ClientConnectDialogFilledIn");
            XDriver::xdotool ({ "key", "Return" });
            return waitFor ([&] { return findWindowTitled ("Connect To Vantor Server").isEmpty(); }, 8000);
        }, 45000)) << "the dialog stayed";
        ASSERT_TRUE (waitFor ([&] { return server->getNumConnections() == 1; }, 10000));
        runMessageLoopFor (1500);
        EXPECT_EQ (server->getNumConnections(), 1) << "the program keeps the connection";
    }

    /** The configuration the program wrote when it quit; null when there is none. */
    std::unique_ptr<juce::XmlElement> storedConfiguration() const
    {
        return juce::parseXML (programHome.getChildFile ("Documents/Vantor v8/Config/VantorConfig.xml"));
    }

    /** Whether the stored groups (the program's own tabs) hold one of that name. */
    static bool storesGroup (const juce::XmlElement& document, const juce::String& name)
    {
        if (auto* configuration = document.getChildByName ("Vantor-Config"))
            if (auto* groups = configuration->getChildByName ("Groups"))
                for (auto* group : groups->getChildIterator())
                    if (group->getChildElementAllSubText ("Name", {}) == name)
                        return true;
        return false;
    }

    juce::File programHome { juce::File::createTempFile ("client-home") };
    pid_t pid = -1;
};

TEST_F (ClientWindowProgram, AltRConnectsToTheTypedServerAndTheLinkComesBackAfterADropout)
{
    startAndConnect();
    ASSERT_FALSE (HasFatalFailure());
    // The server's tab in a window of its own.
    const auto firstWindow = waitForWindow ("Client Window", 10000);
    EXPECT_TRUE (firstWindow.isNotEmpty()) << "no client window";
    screenshotOfWindow ("root", juce::File (VANTOR_ARTEFACT_DIR), "ClientConnected");

    // The server goes away and comes back on its port: the program finds it by discovery.
    EXPECT_TRUE (dropOutAndReconnect()) << "no reconnection";

    // Closing the client window ends the session: the connection goes and does not come back.
    // The window closed is the one the new session made: the first goes with the dropout.
    juce::String clientWindow;
    ASSERT_TRUE (waitFor ([&]
    {
        clientWindow = findWindowTitled ("Client Window");
        return clientWindow.isNotEmpty() && clientWindow != firstWindow && isViewable (clientWindow);
    }, 15000)) << "no new client window";
    ASSERT_TRUE (waitFor ([&]
    {
        const auto width = windowGeometry (clientWindow).getWidth();
        XDriver::xdotool ({ "mousemove", "--window", clientWindow, juce::String (width - 16), "11" });
        XDriver::xdotool ({ "click", "1" });
        return waitFor ([&] { return findWindowTitled ("Client Window").isEmpty(); }, 3000);
    }, 20000)) << "the client window stayed";
    EXPECT_TRUE (waitFor ([&] { return server->getNumConnections() == 0; }, 10000));
    runMessageLoopFor (5000);
    EXPECT_EQ (server->getNumConnections(), 0) << "nothing connects again after the window was closed";

    EXPECT_EQ (quitProgram(), 0);
    const auto configuration = storedConfiguration();
    ASSERT_NE (configuration, nullptr);
    EXPECT_TRUE (storesGroup (*configuration, "Default Tab"));
    EXPECT_FALSE (storesGroup (*configuration, "R:Room")) << "remote tabs are not kept as this program's tabs";
}

// The server's tab keeps the layout the user gave it in the client window: after a dropout the
// window made again for the server's tabs shows it, and quitting keeps it for the next session.
TEST_F (ClientWindowProgram, TheServersTabShowsItsLayoutAgainAfterADropoutAndKeepsItAtQuit)
{
    startAndConnect();
    ASSERT_FALSE (HasFatalFailure());

    const juce::File artefacts (VANTOR_ARTEFACT_DIR);
    juce::String detail;
    const auto showsPlots = [&] (const juce::String& window, int expected, const juce::String& shot)
    {
        detail.clear();
        return countPlotAreas (screenshotOfWindow (window, artefacts, shot), detail) == expected;
    };
    juce::String clientWindow;
    ASSERT_TRUE (waitFor ([&] { return (clientWindow = findWindowTitled ("Client Window")).isNotEmpty() && isViewable (clientWindow); }, 15000));
    EXPECT_TRUE (waitFor ([&] { return showsPlots (clientWindow, 1, "RemoteTabAtFirst"); }, 15000)) << detail;
    // "t": the transfer layout, phase over magnitude (a server's window adds no live impulse
    // response).
    ASSERT_TRUE (waitFor ([&]
    {
        XDriver::xdotool ({ "windowfocus", "--sync", clientWindow });
        XDriver::xdotool ({ "key", "t" });
        return waitFor ([&] { return showsPlots (clientWindow, 2, "RemoteTabTransfer"); }, 2000);
    }, 20000)) << detail;

    // The server goes away and comes back: the program's next session makes the server's tab
    // again, in a new client window.
    ASSERT_TRUE (dropOutAndReconnect()) << "no reconnection";
    juce::String again;
    ASSERT_TRUE (waitFor ([&]
    {
        again = findWindowTitled ("Client Window");
        return again.isNotEmpty() && again != clientWindow && isViewable (again);
    }, 15000)) << "no new client window";
    // Looked at once X shows it in its place, painted: a shot of a window still being placed
    // shows what lay under it.
    juce::Rectangle<int> placed;
    EXPECT_TRUE (waitFor ([&]
    {
        const auto before = windowGeometry (again);
        runMessageLoopFor (300);
        placed = windowGeometry (again);
        return ! placed.isEmpty() && placed == before;
    }, 15000)) << "the new client window never settled";
    EXPECT_TRUE (waitFor ([&]
    {
        detail.clear();
        return countPlotAreas (settledScreenshotOfWindow (again, artefacts, "RemoteTabAfterDropout"), detail) == 2;
    }, 15000)) << detail;

    EXPECT_EQ (quitProgram(), 0);
    const auto document = storedConfiguration();
    ASSERT_NE (document, nullptr);
    auto* configuration = document->getChildByName ("Vantor-Config");
    ASSERT_NE (configuration, nullptr);
    juce::StringArray kept;
    if (auto* cache = configuration->getChildByName ("TabViewCache"))
        for (auto* host : cache->getChildIterator())
            if (host->getChildElementAllSubText ("Name", {}) == "Client Window")
                for (auto* record : host->getChildIterator())
                    if (record->getTagName().startsWith ("TabView-"))
                        kept.add (record->getChildElementAllSubText ("Name", {}) + " " + record->getChildElementAllSubText ("LivePlots", {}));
    EXPECT_EQ (kept, juce::StringArray ("R:Room 3;2")) << "the server's tab's view, for the next session";
    EXPECT_TRUE (storesGroup (*document, "Default Tab"));
    EXPECT_FALSE (storesGroup (*document, "R:Room")) << "remote tabs are not kept as this program's tabs";
}
}
}
