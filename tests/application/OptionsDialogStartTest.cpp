// The "Options" dialog of the running program as a user works it: Alt+O, metric speed of sound
// at 25 degrees, OK; Alt+Z, the first frequency zoom 30 to 300 Hz, OK; the API tab's Enabled
// box switching the server on. Checked by the configuration the dialog saves, an API client
// on this machine and a screenshot of every page.

#include "RunningApp.h"
#include "XDriver.h"
#include "server/ApiServerTestSupport.h"

#include "api/CAPIMgr.h"
#include "app/CLookAndFeel.h"
#include "app/ColorSchemeController.h"
#include "app/ConfigStore.h"
#include "data/CDataMgr.h"
#include "ui/options/COptions.h"
#include "ui/widgets/ComponentLookup.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
using namespace vantor::test;

const juce::File artefacts (VANTOR_ARTEFACT_DIR);
constexpr int defaultApiPort = 26000;

bool portIsFree (int port)
{
    const int fd = ::socket (AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    address.sin_port = htons ((uint16_t) port);
    const bool free = ::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0;
    ::close (fd);
    return free;
}

/** Where the program's dialog shows its controls: the same dialog made in this process with
    the program's look-and-feel and colours, never shown. Points are in the window's own
    coordinates. */
class OptionsLayout
{
public:
    OptionsLayout()
    {
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        juce::Typeface::clearTypefaceCache();
        for (int page : { COptions::generalPage, COptions::zoomPage, COptions::spectrumPage, COptions::transferFunctionPage })
        {
            auto dialog = createOptionsDialog (commands, nullptr, schemes, api, nullptr, page);
            auto& options = *dynamic_cast<COptions*> (dialog->getContentComponent());
            for (int tab = 0; tab < options.getTabs().getNumTabs(); ++tab)
                tabs.set (tab, centreOf (*dialog, options.getTabs().getTabbedButtonBar().getTabButton (tab), false));
            okButton = centreOf (*dialog, findChildByName (&options, "OK"), false);
            applyButton = centreOf (*dialog, findChildByName (&options, "Apply"), false);
            auto* shown = options.getTabs().getCurrentContentComponent();
            for (const auto& name : { "ChkMetric", "TxtTemperature", "Frequency0Min", "Frequency0Max", "TxtDbMax", "TxtDbMin", "TxtMagThresh" })
                if (auto* control = findChildByName (shown, name))
                    controls.set (name, centreOf (*dialog, control, dynamic_cast<juce::ToggleButton*> (control) != nullptr));
        }
        {
            auto dialog = createOptionsDialog (commands, nullptr, schemes, api, nullptr, COptions::apiPage);
            auto& options = *dynamic_cast<COptions*> (dialog->getContentComponent());
            for (auto* child : options.getTabs().getCurrentContentComponent()->getChildren())
                if (auto* toggle = dynamic_cast<juce::ToggleButton*> (child))
                {
                    controls.set ("ApiEnabled", centreOf (*dialog, toggle, true));
                    break;
                }
        }
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        CDataMgr::deleteInstance();
        ConfigStore::deleteInstance();
    }

    juce::Point<int> tab (int index) const { return tabs[index]; }
    juce::Point<int> control (const juce::String& name) const
    {
        EXPECT_TRUE (controls.contains (name)) << name;
        return controls[name];
    }
    juce::Point<int> ok() const { return okButton; }
    juce::Point<int> apply() const { return applyButton; }

private:
    static juce::Point<int> centreOf (juce::Component& window, juce::Component* control, bool onToggleBox)
    {
        const auto point = onToggleBox ? juce::Point<int> (12, control->getHeight() / 2) : control->getLocalBounds().getCentre();
        return window.getLocalPoint (control, point);
    }

    CLookAndFeel lookAndFeel;
    ColorSchemeController schemes { lookAndFeel };
    juce::ApplicationCommandManager commands;
    CAPIMgr api { nullptr };
    juce::Array<juce::Point<int>> tabs;
    juce::HashMap<juce::String, juce::Point<int>> controls;
    juce::Point<int> okButton, applyButton;
};

/** The program's windows, driven with X input. */
struct ProgramWindows
{
    juce::String main;

    /** Presses the keys in the main window until the "Options" window is there. */
    juce::String openOptions (const juce::String& keys) const { return openWindow ("Options", keys); }

    /** Presses the keys in the main window until a window of that title is there. */
    juce::String openWindow (const juce::String& title, const juce::String& keys) const
    {
        const auto window = openWindowWithKeys (main, keys, title);
        if (window.isNotEmpty())
            XDriver::xdotool ({ "windowfocus", "--sync", window });
        return window;
    }

    static bool click (const juce::String& window, juce::Point<int> point)
    {
        return XDriver::xdotool ({ "mousemove", "--window", window, juce::String (point.x), juce::String (point.y) })
            && XDriver::xdotool ({ "click", "1" });
    }

    /** Clicks into an editor, selects its text and types the new text. */
    static bool typeInto (const juce::String& window, juce::Point<int> point, const juce::String& text)
    {
        return click (window, point) && XDriver::xdotool ({ "key", "ctrl+a" })
            && XDriver::xdotool ({ "type", "--delay", "50", "--", text });
    }

    static bool closed (const juce::String& window, int timeoutMs = 10000)
    {
        return waitFor ([&] { return windowGeometry (window).isEmpty(); }, timeoutMs);
    }

    /** Clicks a button that closes the window (OK), again while the window stays: on a loaded
        display a click now and then never reaches the program. */
    static bool clickToClose (const juce::String& window, juce::Point<int> point)
    {
        for (int attempt = 0; attempt < 3; ++attempt)
            if (click (window, point) && closed (window, 5000))
                return true;
        return false;
    }
};

/** The program's alert: a window of its title narrower than the main window; empty when none. */
juce::String findAlertWindow()
{
    juce::String tree;
    if (! runProgram ({ "xwininfo", "-root", "-tree" }, 10000, &tree))
        return {};
    // A line reads: 0x2a00007 "Title": ("res" "Class")  400x160+600+420  +600+420
    for (const auto& line : juce::StringArray::fromLines (tree))
        if (line.contains ("\"Vantor v8\":"))
            for (const auto& token : juce::StringArray::fromTokens (line.fromLastOccurrenceOf (")", false, false), " ", {}))
                if (token.containsChar ('x') && token.upToFirstOccurrenceOf ("x", false, false).getIntValue() < 700)
                    return line.trim().upToFirstOccurrenceOf (" ", false, false);
    return {};
}

/** Waits for the alert, shoots it and dismisses it with Return; false when none came. */
bool dismissAlert (const juce::String& screenshotName)
{
    juce::String alert;
    if (! waitFor ([&] { return (alert = findAlertWindow()).isNotEmpty(); }, 10000))
        return false;
    screenshotOfWindow (alert, artefacts, screenshotName);
    return waitFor ([&]
    {
        XDriver::xdotool ({ "windowfocus", "--sync", alert });
        XDriver::xdotool ({ "key", "Return" });
        return waitFor ([&] { return findAlertWindow().isEmpty(); }, 2000);
    }, 15000);
}

juce::String storedValue (const juce::File& configuration, const juce::StringArray& path, const juce::String& key)
{
    const auto document = juce::parseXML (configuration);
    if (document == nullptr)
        return "<unreadable>";
    const juce::XmlElement* element = document->getChildByName ("Vantor-Config");
    for (const auto& name : path)
        element = element != nullptr ? element->getChildByName (name) : nullptr;
    return element != nullptr ? element->getChildElementAllSubText (key, "<absent>") : "<absent>";
}

TEST (Application, TheOptionsDialogStoresGeneralAndZoomSettingsAndSwitchesTheApiOn)
{
    ScopedFreshHome home;
    ::setenv (ApiWire::portOffsetVariable, "-13000", 1);   // discovery beside the other suites' ports
    const auto configuration = home.getDataFolder().getChildFile ("Config/VantorConfig.xml");
    const OptionsLayout layout;

    // The API on its default port, or a free one when another program holds that.
    int apiPort = defaultApiPort;
    if (! portIsFree (apiPort))
    {
        apiPort = findFreePort();
        configuration.getParentDirectory().createDirectory();
        configuration.replaceWithText ("<Root><Vantor-Config><Info><ConfigVersion>1.0</ConfigVersion></Info>"
                                       "<API><Port>" + juce::String (apiPort) + "</Port></API></Vantor-Config></Root>");
    }

    RunningApp app;
    ASSERT_TRUE (app.started());
    const ProgramWindows windows { waitForMainWindow() };
    ASSERT_TRUE (windows.main.isNotEmpty()) << "no main window";

    // Alt+O: General. Metric, 25 degrees, OK: the dialog saves the configuration.
    auto options = windows.openOptions ("alt+o");
    ASSERT_TRUE (options.isNotEmpty()) << "Alt+O opened no Options window";
    screenshotOfWindow (options, artefacts, "options-0-General");
    ASSERT_TRUE (ProgramWindows::click (options, layout.control ("ChkMetric")));
    ASSERT_TRUE (ProgramWindows::typeInto (options, layout.control ("TxtTemperature"), "25"));
    screenshotOfWindow (options, artefacts, "options-0-General-metric");
    ASSERT_TRUE (ProgramWindows::clickToClose (options, layout.ok())) << "OK left the dialog open";
    EXPECT_TRUE (waitFor ([&] { return storedValue (configuration, { "DelaySettings" }, "SpeedOfSoundTemperature") == "25.00"; }, 5000))
        << storedValue (configuration, { "DelaySettings" }, "SpeedOfSoundTemperature");
    EXPECT_EQ (storedValue (configuration, { "DelaySettings" }, "SpeedOfSoundMetric"), "1");

    // Alt+Z: Zoom. The first frequency preset 30 to 300 Hz, OK.
    options = windows.openOptions ("alt+z");
    ASSERT_TRUE (options.isNotEmpty()) << "Alt+Z opened no Options window";
    ASSERT_TRUE (ProgramWindows::typeInto (options, layout.control ("Frequency0Min"), "30"));
    ASSERT_TRUE (ProgramWindows::typeInto (options, layout.control ("Frequency0Max"), "300"));
    screenshotOfWindow (options, artefacts, "options-5-Zoom");
    ASSERT_TRUE (ProgramWindows::clickToClose (options, layout.ok())) << "OK left the dialog open";
    EXPECT_TRUE (waitFor ([&] { return storedValue (configuration, { "Zooms", "Zoom1" }, "Start") == "30.00"; }, 5000))
        << storedValue (configuration, { "Zooms", "Zoom1" }, "Start");
    EXPECT_EQ (storedValue (configuration, { "Zooms", "Zoom1" }, "Stop"), "300.00");

    // Every page once, then the API tab's Enabled box: a client on this machine is answered.
    options = windows.openOptions ("alt+o");
    ASSERT_TRUE (options.isNotEmpty());
    const char* tabNames[] { "General", "Spectrum", "TransferFunction", "ImpulseResponse", "Delay", "Zoom", "Skin", "API" };
    for (int tab = 1; tab < 8; ++tab)
    {
        ASSERT_TRUE (ProgramWindows::click (options, layout.tab (tab)));
        settledScreenshotOfWindow (options, artefacts, "options-" + juce::String (tab) + "-" + tabNames[tab]);
    }
    EXPECT_FALSE (ApiTestClient (apiPort).isConnected()) << "the API is off by default";
    ASSERT_TRUE (ProgramWindows::click (options, layout.control ("ApiEnabled")));
    ApiReply reply;
    EXPECT_TRUE (waitFor ([&]
    {
        ApiTestClient client (apiPort);
        reply = client.isConnected() ? client.ask (1) : ApiReply();
        return reply.size > 0;
    }, 10000)) << "nothing answered on port " << apiPort;
    EXPECT_EQ (reply.text, "Version:\"1\",\"2\"");
    screenshotOfWindow (options, artefacts, "options-7-API-enabled");
    ASSERT_TRUE (ProgramWindows::clickToClose (options, layout.ok()));
    EXPECT_EQ (storedValue (configuration, { "API" }, "Enabled"), "1");

    app.requestQuit();
    ASSERT_EQ (app.waitForExit (20000), 0);
}

TEST (Application, TheOptionsDialogRefusesABadRtaRangeAndThresholdAndStoresTheMendedRange)
{
    ScopedFreshHome home;
    const auto configuration = home.getDataFolder().getChildFile ("Config/VantorConfig.xml");
    const OptionsLayout layout;

    RunningApp app;
    ASSERT_TRUE (app.started());
    const ProgramWindows windows { waitForMainWindow() };
    ASSERT_TRUE (windows.main.isNotEmpty()) << "no main window";

    // Alt+S: Spectrum. Max 10 below Min 20: the alert, and the dialog stays.
    auto options = windows.openOptions ("alt+s");
    ASSERT_TRUE (options.isNotEmpty()) << "Alt+S opened no Options window";
    ASSERT_TRUE (ProgramWindows::typeInto (options, layout.control ("TxtDbMax"), "10"));
    ASSERT_TRUE (ProgramWindows::typeInto (options, layout.control ("TxtDbMin"), "20"));
    screenshotOfWindow (options, artefacts, "options-1-Spectrum-reversed");
    ASSERT_TRUE (ProgramWindows::click (options, layout.ok()));
    EXPECT_TRUE (dismissAlert ("options-1-Spectrum-InvalidRTARange")) << "no alert for the reversed range";
    ASSERT_FALSE (windowGeometry (options).isEmpty()) << "the dialog stays open";

    // -90 to 0 dB, OK: stored.
    XDriver::xdotool ({ "windowfocus", "--sync", options });
    ASSERT_TRUE (ProgramWindows::typeInto (options, layout.control ("TxtDbMin"), "-90"));
    ASSERT_TRUE (ProgramWindows::typeInto (options, layout.control ("TxtDbMax"), "0"));
    screenshotOfWindow (options, artefacts, "options-1-Spectrum-mended");
    ASSERT_TRUE (ProgramWindows::click (options, layout.ok()));
    ASSERT_TRUE (ProgramWindows::closed (options)) << "OK left the dialog open";
    EXPECT_TRUE (waitFor ([&] { return storedValue (configuration, { "SettingsSpec" }, "RTAMin") == "-90"; }, 5000))
        << storedValue (configuration, { "SettingsSpec" }, "RTAMin");
    EXPECT_EQ (storedValue (configuration, { "SettingsSpec" }, "RTAMax"), "0");

    // Alt+T: Transfer Function. A threshold of -130, Apply: refused, the stored one left alone.
    const auto thresholdBefore = storedValue (configuration, { "SettingsResp" }, "MagThreshold");
    options = windows.openOptions ("alt+t");
    ASSERT_TRUE (options.isNotEmpty()) << "Alt+T opened no Options window";
    ASSERT_TRUE (ProgramWindows::typeInto (options, layout.control ("TxtMagThresh"), "-130"));
    ASSERT_TRUE (ProgramWindows::click (options, layout.apply()));
    EXPECT_TRUE (dismissAlert ("options-2-TransferFunction-InvalidMagThreshold")) << "no alert for the threshold";
    screenshotOfWindow (options, artefacts, "options-2-TransferFunction-refused");
    EXPECT_EQ (storedValue (configuration, { "SettingsResp" }, "MagThreshold"), thresholdBefore);

    app.requestQuit();
    ASSERT_EQ (app.waitForExit (20000), 0);
}
}

TEST (Application, AltXOpensTheTargetCurvesDialogAndEscapeClosesIt)
{
    ScopedFreshHome home;
    RunningApp app;
    ASSERT_TRUE (app.started());
    const ProgramWindows windows { waitForMainWindow() };
    ASSERT_TRUE (windows.main.isNotEmpty()) << "no main window";

    const auto dialog = windows.openWindow ("Target Curves", "alt+x");
    ASSERT_TRUE (dialog.isNotEmpty()) << "Alt+X opened no Target Curves window";
    screenshotOfWindow (dialog, artefacts, "target-curves");
    EXPECT_TRUE (waitFor ([&]
    {
        XDriver::xdotool ({ "windowfocus", "--sync", dialog });
        XDriver::xdotool ({ "key", "Escape" });
        return ProgramWindows::closed (dialog, 2000);
    }, 15000)) << "Escape left the dialog open";
    EXPECT_EQ (app.waitForExit (500), -1) << "the program ended";
}
