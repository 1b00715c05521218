// Two instances of the program on one machine, each with a HOME of its own: one serves its tab
// "Live" (a spectrum "Mic" of the generator's 1 kHz sine) over the API, the other connects to
// it with "Client Window..." and shows that spectrum in its "Client Window", starts it there,
// says so when the server is killed, and follows it again once it is started anew; the client
// window makes no measurements of its own on the server's tabs.

#include "../../application/RunningApp.h"
#include "../server/ApiServerTestSupport.h"

#include "api/client/IApiConnection.h"

#include <dirent.h>

namespace vantor::test
{
namespace
{
const juce::File artefacts { VANTOR_ARTEFACT_DIR };
/** The text of the client window's SPL readout (window coordinates, 900 x 600). */
const juce::Rectangle<int> readoutArea { 710, 88, 175, 70 };
const juce::String newSpectrumTitle { "New Spectrum Measurement" };

/** The program in the test's environment but for its HOME. */
pid_t startProgramWithHome (const juce::File& home)
{
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable)
        if (std::string (*variable).rfind ("HOME=", 0) != 0)
            variables.emplace_back (*variable);
    variables.push_back ("HOME=" + home.getFullPathName().toStdString());
    std::vector<char*> envp;
    for (auto& variable : variables)
        envp.push_back (variable.data());
    envp.push_back (nullptr);
    char* argv[] = { const_cast<char*> (VANTOR_APP_EXECUTABLE), nullptr };
    pid_t pid = -1;
    return ::posix_spawn (&pid, VANTOR_APP_EXECUTABLE, nullptr, nullptr, argv, envp.data()) == 0 ? pid : -1;
}

void endProgram (pid_t& pid)
{
    if (pid <= 0)
        return;
    ::kill (pid, SIGKILL);
    ::waitpid (pid, nullptr, 0);
    pid = -1;
}

/** The column (window x) of the highest pixel of that colour in the area; -1 when none. */
int peakColumn (const juce::Image& screen, juce::Colour colour, juce::Rectangle<int> inWindow, const juce::String& window)
{
    const auto area = (inWindow + windowGeometry (window).getPosition()).getIntersection (screen.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (screen.getPixelAt (x, y).getARGB() == colour.getARGB())
                return x - windowGeometry (window).getX();
    return -1;
}

/** Whether the process holds an established TCP connection to that port of the loopback: its
    socket descriptors looked up among the system's connections. */
bool holdsConnectionTo (pid_t pid, int port)
{
    juce::StringArray sockets;
    const auto folder = "/proc/" + std::to_string (pid) + "/fd";
    if (auto* descriptors = ::opendir (folder.c_str()))
    {
        while (const auto* entry = ::readdir (descriptors))
        {
            char target[64] {};
            if (::readlink ((folder + "/" + entry->d_name).c_str(), target, sizeof (target) - 1) > 0
                && juce::String (target).startsWith ("socket:["))
                sockets.add (juce::String (target).fromFirstOccurrenceOf ("[", false, false).upToFirstOccurrenceOf ("]", false, false));
        }
        ::closedir (descriptors);
    }
    // A line reads: "sl local rem st ... inode", addresses as hex "0100007F:1F90", state 01 established.
    const auto remote = ":" + juce::String::toHexString (port).paddedLeft ('0', 4).toUpperCase();
    for (const auto& line : juce::StringArray::fromLines (juce::File ("/proc/net/tcp").loadFileAsString()))
    {
        auto fields = juce::StringArray::fromTokens (line, " ", {});
        fields.removeEmptyStrings();
        if (fields.size() > 9 && fields[2].endsWith (remote) && fields[3] == "01" && sockets.contains (fields[9]))
            return true;
    }
    return false;
}

class TwoPrograms : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! canDriveDisplay())
            GTEST_SKIP() << "needs the display and xdotool that scripts/test.sh provides";
        ::setenv (ApiWire::portOffsetVariable, "-13000", 1);   // beside the other suites' ports
        ::setenv (ApiWire::broadcastAddressVariable, "127.0.0.1", 1);
        port = findFreePort();
        ASSERT_GT (port, 0);
        ASSERT_TRUE (clientHome.createDirectory());
    }

    void TearDown() override
    {
        probe.reset();
        endProgram (clientPid);
        server.reset();
        ::unsetenv (ApiWire::broadcastAddressVariable);
        ::unsetenv (ApiWire::portOffsetVariable);
        clientHome.deleteRecursively();
    }

    /** The serving program: the tab "Live" with "Mic", the generator a 1 kHz sine (off), the
        API on the port. Its main window's id (the client's main window has the same title). */
    juce::String startServer (const juce::String& clientMain = {})
    {
        server = std::make_unique<RunningApp>();
        if (! server->started())
            return {};
        juce::String window;
        waitFor ([&]
        {
            for (const auto& id : windowsTitled (mainWindowTitle))
                if (id != clientMain && windowGeometry (id).getWidth() >= 800)
                    window = id;
            return window.isNotEmpty();
        }, 60000);
        return window;
    }

    /** A connection of the test's own to the serving program, for probing it. */
    IApiConnection& probeServer()
    {
        if (probe == nullptr || ! probe->isConnected())
        {
            probe.reset (createApiConnection (0));
            waitFor ([&] { return probe->connect ("127.0.0.1", port); }, 30000);
        }
        return *probe;
    }

    /** The client window's readout as the screen shows it: the window is moved to the lower
        right of the screen, where the programs' other windows do not reach, and raised; the
        readout once two shots in a row agree. Invalid while there is no client window. */
    juce::Image clientReadout (const juce::String& name)
    {
        juce::Image last;
        for (int shots = 0; shots < 20; ++shots)
        {
            const auto window = findWindowTitled ("Client Window");
            if (window.isEmpty())
                return {};
            XDriver::xdotool ({ "windowmove", window, "700", "400" });
            XDriver::xdotool ({ "windowraise", window });
            const auto shot = screenshotOfWindow (window, artefacts, name);
            if (! shot.isValid())
                return {};
            auto readout = shot.getClippedImage (readoutArea).createCopy();
            if (sameImages (readout, last))
                return readout;
            last = readout;
        }
        return last;
    }

    ScopedFreshHome serverHome;
    juce::File clientHome { juce::File::createTempFile ("client-home") };
    std::unique_ptr<RunningApp> server;
    std::unique_ptr<IApiConnection> probe;
    pid_t clientPid = -1;
    int port = -1;
};

TEST_F (TwoPrograms, TheClientWindowShowsAndRunsTheServersSpectrumAndFollowsItAgainAfterARestart)
{
    const auto working = serverHome.getDataFolder().getChildFile ("Config/VantorConfig.xml");
    ASSERT_TRUE (prepareTabWithGeneratorSpectrum (working, "Live", "Mic", [this] (juce::XmlElement& configuration)
    {
        configuration.deleteAllChildElementsWithTagName ("API");
        auto* api = configuration.createNewChildElement ("API");
        api->createNewChildElement ("Port")->addTextElement (juce::String (port));
        api->createNewChildElement ("Enabled")->addTextElement ("1");
        api->createNewChildElement ("ApiPassword");
        auto* generator = configuration.getChildByName ("SignalGenerator");
        if (generator == nullptr)
            generator = configuration.createNewChildElement ("SignalGenerator");
        // A sine of 1 kHz, about 18 dB below full scale.
        for (auto [key, value] : { std::pair<const char*, const char*> { "Type", "2" }, { "Freq1", "1000" }, { "Level", "-12" },
                                   { "Level1", "-6" } })
        {
            generator->deleteAllChildElementsWithTagName (key);
            generator->createNewChildElement (key)->addTextElement (value);
        }
    }));
    const auto serverWindow = startServer();
    ASSERT_TRUE (serverWindow.isNotEmpty()) << "the serving program showed no window";
    EXPECT_FALSE (probeServer().isGeneratorOn());
    const auto traceColour = probeServer().getMeasurementColour ("R:Live", "Mic");

    // The client: Alt+R, the address, Tab, the port, Return, until the dialog has gone.
    clientPid = startProgramWithHome (clientHome);
    ASSERT_GT (clientPid, 0);
    juce::String clientMain;
    ASSERT_TRUE (waitFor ([&]
    {
        for (const auto& id : windowsTitled (mainWindowTitle))
            if (id != serverWindow && windowGeometry (id).getWidth() >= 800)
                clientMain = id;
        return clientMain.isNotEmpty();
    }, 60000)) << "the client showed no main window";
    const auto dialog = openWindowWithKeys (clientMain, "alt+r", "Connect To Vantor Server");
    ASSERT_TRUE (dialog.isNotEmpty()) << "Alt+R opened no connect dialog";
    ASSERT_TRUE (waitFor ([&]
    {
        XDriver::xdotool ({ "windowfocus", "--sync", dialog });
        XDriver::xdotool ({ "key", "ctrl+a" });
        typeText ("127.0.0.1");
        XDriver::xdotool ({ "key", "Tab" });
        XDriver::xdotool ({ "key", "ctrl+a" });
        typeText (juce::String (port));
        XDriver::xdotool ({ "key", "Return" });
        return waitFor ([] { return findWindowTitled ("Connect To Vantor Server").isEmpty(); }, 5000);
    }, 30000)) << "the dialog stayed";

    // "Client Window" with the tab and the row; the generator's On, then the row's arrow.
    const auto clientWindow = waitForShownWindowTitled ("Client Window", 15000);
    ASSERT_TRUE (clientWindow.isNotEmpty()) << "no client window";
    ASSERT_TRUE (waitFor ([&] { return windowGeometry (clientWindow).getWidth() == 900; }, 10000));
    screenshotOfWindow (clientWindow, artefacts, "TwoProgramsClientWindow");
    ASSERT_TRUE (waitFor ([&]
    {
        XDriver::xdotool ({ "windowfocus", "--sync", clientWindow });
        if (! probeServer().isGeneratorOn())
            clickInWindow (clientWindow, generatorOnButton);
        waitFor ([&] { return probeServer().isGeneratorOn(); }, 2000);
        if (! probeServer().isRunning ("R:Live", "Mic"))
            clickInWindow (clientWindow, rowStartArrow);
        return waitFor ([&] { return probeServer().isRunning ("R:Live", "Mic"); }, 3000);
    }, 40000)) << "the server's generator and measurement were not started from the client";
    EXPECT_TRUE (probeServer().isGeneratorOn());

    // Within 3 s the client's graph draws the server's spectrum, its peak in the column where
    // the server's own graph has it (both windows 900 x 600, one tab of one spectrum). Each
    // window is raised before its shot: the screen shows whichever lies on top, and the other
    // program's graph would show through at its own offset.
    juce::Image clientShot, serverShot;
    int clientPeak = -1, serverPeak = -1;
    EXPECT_TRUE (waitFor ([&]
    {
        XDriver::xdotool ({ "windowraise", clientWindow });
        clientShot = screenshotOfWindow ("root", artefacts, "TwoProgramsClientGraph");
        return clientShot.isValid() && pixelsOf (clientShot, traceColour, graphArea, clientWindow) > 50
            && (clientPeak = peakColumn (clientShot, traceColour, graphArea, clientWindow)) >= 0;
    }, 3000)) << "the client's graph shows no spectrum";
    XDriver::xdotool ({ "windowraise", serverWindow });
    EXPECT_TRUE (waitFor ([&]
    {
        serverShot = screenshotOfWindow ("root", artefacts, "TwoProgramsServerGraph");
        return serverShot.isValid() && (serverPeak = peakColumn (serverShot, traceColour, graphArea, serverWindow)) >= 0;
    }, 10000)) << "the server's graph shows no spectrum";
    EXPECT_NEAR (clientPeak, serverPeak, 8) << "the 1 kHz column; the client window at " << windowGeometry (clientWindow).toString()
                                            << ", the server's at " << windowGeometry (serverWindow).toString();
    RemoteTraceData data;
    ASSERT_TRUE (probeServer().getData ("R:Live", "Mic", probeServer().bandingField (-1), 3, data));
    int loudest = 1;
    for (int i = 2; i < data.count; ++i)
        if (data.levels[(size_t) i] > data.levels[(size_t) loudest])
            loudest = i;
    EXPECT_NEAR (data.frequencies[(size_t) loudest], 1000.0f, 48000.0f / 16384.0f) << "the server measures the 1 kHz sine: " << data.levels[(size_t) loudest] << " dB of " << data.count << " points";

    // The server is killed: the client's readout says so (screenshot); started again, the
    // client connects to it within 10 s of its serving, the readout shows the connection again,
    // and the row follows the server's measurement again.
    const auto connectedReadout = clientReadout ("TwoProgramsClientConnected");
    ASSERT_TRUE (connectedReadout.isValid());
    probe.reset();
    server.reset();
    EXPECT_TRUE (waitFor ([&] { return ! sameImages (clientReadout ("TwoProgramsServerGone"), connectedReadout); }, 10000))
        << "the readout does not tell that the server is gone";
    EXPECT_TRUE (findWindowTitled ("Client Window").isNotEmpty()) << "the window stays";
    EXPECT_TRUE (waitFor ([&] { return ! holdsConnectionTo (clientPid, port); }, 5000)) << "a connection to the killed server";
    const auto restartedWindow = startServer (clientMain);
    ASSERT_TRUE (restartedWindow.isNotEmpty()) << "the restarted server showed no window";
    ASSERT_TRUE (waitFor ([&] { return probeServer().isConnected(); }, 60000)) << "the restarted server does not serve";
    EXPECT_TRUE (waitFor ([&] { return holdsConnectionTo (clientPid, port); }, 10000))
        << "the client did not connect to the restarted server within 10 s of its serving";
    EXPECT_TRUE (waitFor ([&] { return sameImages (clientReadout ("TwoProgramsClientReconnected"), connectedReadout); }, 30000))
        << "the readout does not show the connection again";
    ASSERT_TRUE (waitFor ([&]
    {
        const auto window = findWindowTitled ("Client Window");
        if (window.isEmpty())
            return false;
        XDriver::xdotool ({ "windowfocus", "--sync", window });
        if (! probeServer().isGeneratorOn())
            clickInWindow (window, generatorOnButton);
        if (! probeServer().isRunning ("R:Live", "Mic"))
            clickInWindow (window, rowStartArrow);
        return waitFor ([&] { return probeServer().isRunning ("R:Live", "Mic"); }, 3000);
    }, 30000)) << "the client does not run the restarted server's measurement";
    screenshotOfWindow ("root", artefacts, "TwoProgramsReconnected");

    // The client window is bound to its server: what would make tabs or measurements of the
    // server's does nothing there. Ctrl+S opens "New Spectrum..." in the program's own window,
    // but not in the client window.
    const auto ownDialog = openWindowWithKeys (clientMain, "ctrl+s", newSpectrumTitle);
    ASSERT_TRUE (ownDialog.isNotEmpty()) << "Ctrl+S in the program's own window";
    ASSERT_TRUE (waitFor ([&]
    {
        keysToWindow (ownDialog, "Escape");
        return waitFor ([] { return findWindowTitled (newSpectrumTitle).isEmpty(); }, 1000);
    }, 10000));
    const auto boundWindow = findWindowTitled ("Client Window");
    for (int i = 0; i < 3; ++i)
        keysToWindow (boundWindow, "ctrl+s");
    EXPECT_TRUE (waitForWindowTitled (newSpectrumTitle, 2000).isEmpty()) << "Ctrl+S made a measurement dialog for the server's tab";
}
}
}
