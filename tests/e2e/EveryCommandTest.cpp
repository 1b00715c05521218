// Every command of a fresh run as a user reaches it: each menu bar entry and each command-bar
// button once, through X input alone. Each must do something the user sees (a window or an
// alert opens, the screen changes); what opens closes with Escape, and the program answers
// afterwards. Left out: Quit and "Close Window" (they end the run: the window is the only one),
// Help (opens the desktop's browser) and "Check For Updates..." (downloads); entries shown
// disabled in a fresh run cannot be chosen. The commands are walked in slices, each in a program
// started afresh, so that the slices run side by side.

#include "MenuBarLayout.h"
#include "RunningApp.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
using namespace vantor::test;

const juce::File artefacts { juce::File (VANTOR_ARTEFACT_DIR) };

// What a command did when it opened no window.
const juce::String changedScreen { "changed" }, changedTick { "changed its menu entry's tick" };

// "Tab Bar": the walk ends with a check that the hidden tab bar comes back.
constexpr int tabBarCommand = 8996;

/** One command and where the user reaches it: a menu's nth enabled entry (1 = the first) and,
    for an entry of a submenu, the submenu's nth enabled entry; or the command bar's nth
    default button (menu empty). */
struct Command
{
    int id;
    const char* name;
    const char* menu;
    int entry;
    int subEntry = 0;
    /** Why the command shows nothing in a fresh run, for the commands known to; any other
        command that shows nothing fails the test. */
    const char* quietBecause = nullptr;
    /** The command flips the tick of its menu entry: when the window shows nothing else, the
        entry must show the other state when its menu is opened again. */
    bool ticksItsEntry = false;
};

// One slice of the walk: its rows in order, each program started afresh.
struct Slice
{
    const char* name;
    std::vector<Command> commands;
};

void PrintTo (const Slice& slice, std::ostream* out)
{
    *out << slice.name;
}

// Within a slice the order keeps the walk going: the command bar's buttons before "Ctrl Bar"
// hides the control bar, "Impulse Response Mode" before "Real Time Mode" (which is on), the
// windows' entries last.
const Slice slices[] {
    { "CommandBarAndFileMenu", {
        { 8993, "Data Bar", "", 0 },
        { 8981, "Capture", "", 1, 0, "no trace to capture, and capturing nothing says nothing" },
        { 8973, "Reset Avg", "", 2, 0, "no measurement in the tab whose averages to reset" },
        { 8219, "New Tab", "", 3 },
        { 8974, "New Spectrum (button)", "", 4 },
        { 8975, "New TF", "", 5 },
        { 9031, "dB +", "", 6, 0, "no trace to offset" },
        { 9032, "dB -", "", 7, 0, "no trace to offset" },
        { 9000, "SPL Meter", "", 8 },
        { 8995, "Ctrl Bar", "", 9 },

        { 8988, "Trace Data File...", "File", 2, 1 },
        { 20486, "Trace Folder...", "File", 2, 2 },
        { 20484, "Import ASCII...", "File", 2, 3 },
        { 8206, "Mic Correction Curve...", "File", 2, 4 },
        { 8204, "Weighting Curve...", "File", 2, 5 },
        { 8211, "Target Curve...", "File", 2, 6 },
    } },
    { "ConfigAndOptionsMenus", {
        { 9037, "I-O Config...", "Config", 1 },
        { 9039, "Measurement Config...", "Config", 2 },
        { 8998, "SPL Config...", "Config", 3 },
        { 8999, "Command Bar Config...", "Config", 4 },
        { 8208, "Manage Configurations...", "Config", 5 },
        { 8974, "New Spectrum...", "Config", 6 },
        { 8224, "New Spectrum Avg...", "Config", 7 },
        { 8975, "New TF...", "Config", 8 },
        { 8225, "New TF Avg...", "Config", 9 },
        { 8219, "New Tab", "Config", 12 },
        { 8220, "Duplicate Tab", "Config", 13 },
        { 8210, "Amplitude Calibration...", "Config", 14 },
        { 8209, "Microphones...", "Config", 15 },

        { 9043, "General...", "Options", 1 },
        { 9044, "Spectrum...", "Options", 2 },
        { 9045, "Transfer Function...", "Options", 3 },
        { 9040, "Impulse Response...", "Options", 4 },
        { 9038, "Delay...", "Options", 5 },
        { 9046, "Zoom...", "Options", 6 },
        { 8196, "Skin Manager...", "Options", 7 },
        { 8226, "API...", "Options", 8 },
        { 9042, "Signal Generator...", "Options", 9 },
        { 9047, "Target Curves...", "Options", 10 },
        { 8205, "Weighting Curves...", "Options", 11 },
        { 8207, "Mic Correction Curve...", "Options", 12 },
    } },
    // "Tab Bar" hides the tab bar for the check after the walk.
    { "ViewMenu", {
        { 9035, "Impulse Response Mode", "View", 2 },
        { 9036, "Real Time Mode", "View", 1 },
        { 9003, "View Presets > Transfer", "View", 3, 2 },
        { 9018, "View Presets > Spectrograph", "View", 3, 3 },
        { 9019, "View Presets > Spectrograph/Spectrograph", "View", 3, 4 },
        { 9020, "View Presets > RTA/RTA", "View", 3, 5 },
        { 9021, "View Presets > RTA/Spectrograph", "View", 3, 6 },
        { 9022, "View Presets > Magnitude/Magnitude", "View", 3, 7 },
        { 9023, "View Presets > Magnitude/Phase", "View", 3, 8 },
        { 9024, "View Presets > IR Log", "View", 3, 9 },
        { 9025, "View Presets > --Empty-- (8)", "View", 3, 10, "an empty view slot: nothing to apply" },
        { 9026, "View Presets > --Empty-- (9)", "View", 3, 11, "an empty view slot: nothing to apply" },
        { 9027, "View Presets > Multi-Spectrum", "View", 3, 12 },
        { 8214, "Capture View Preset...", "View", 3, 13 },
        // The spectrum view for the rest of the walk.
        { 9002, "View Presets > Spectrum", "View", 3, 1 },
        { 8215, "Manage View Presets...", "View", 3, 14 },
        { 9048, "Client Window...", "View", 4 },
        { 9472, "Input Meters", "View", 5, 1 },
        { 9473, "Input Meter Orientation", "View", 5, 2 },
        { 8997, "SPL Meters", "View", 6 },
        { 9483, "SPL History", "View", 7 },
        { 9004, "Toggle Live IR", "View", 8 },
        { 9006, "Toggle Peak Hold", "View", 9, 0, "no spectrum measurement whose peaks to hold" },
        { 9005, "Toggle Coherence", "View", 10, 0, "no transfer function whose coherence to show" },
        { 9007, "Show Target Curves", "View", 11, 0, nullptr, true },
        { 9217, "Skins > Default Light", "View", 12, 2 },
        { 9216, "Skins > Default Dark", "View", 12, 1 },
        // The generator block and the SPL area while the control bar shows them.
        { 9050, "Compact Signal Generator", "View", 18 },
        { 8972, "Toggle Signal Generator", "Command", 3 },
        { 9001, "Toggle SPL/Clock", "View", 19 },
        { 8993, "Data Bar", "View", 13 },
        { 8995, "Control Bar", "View", 14 },
        { 8996, "Tab Bar", "View", 16 },
        { 9000, "SPL Meter", "View", 17 },
    } },
    { "CommandMenuZoomAndCursors", {
        { 8960, "Zoom 1", "Command", 1, 1 },
        { 8961, "Zoom 2", "Command", 1, 2 },
        { 8962, "Zoom 3", "Command", 1, 3 },
        { 8963, "Zoom 4", "Command", 1, 4 },
        { 8964, "Default Zoom", "Command", 1, 5 },
        { 9008, "Zoom In Y", "Command", 1, 6 },
        { 9009, "Zoom Out Y", "Command", 1, 7 },
        { 9010, "Zoom In X/Y", "Command", 1, 8 },
        { 9011, "Zoom Out X/Y", "Command", 1, 9 },
        { 9012, "Zoom In X", "Command", 1, 10 },
        { 9013, "Zoom Out X", "Command", 1, 11 },
        { 8965, "Locked Cursor To Peak", "Command", 2, 1, "no trace whose peak to lock the cursor on" },
        { 8966, "Locked Cursor Clear", "Command", 2, 2, "no locked cursor to clear" },
        { 8967, "Locked Cursor Move Left", "Command", 2, 3, "no locked cursor to move" },
        { 8968, "Locked Cursor Move Right", "Command", 2, 4, "no locked cursor to move" },
        { 8969, "Locked Cursor Tracks Data", "Command", 2, 5, nullptr, true },
        { 8970, "Free Cursor Tracks Data", "Command", 2, 6, nullptr, true },
    } },
    { "CommandMenuDelaysTracesAndScrolling", {
        { 8973, "Reset Averager", "Command", 4, 0, "no measurement in the tab whose averages to reset" },
        { 8977, "Toggle Delay Tracking", "Command", 5, 0, "the spectrum view has no delay to track" },
        { 8978, "Activate Delay Finder...", "Command", 6, 0, "the spectrum view has no delay to find" },
        { 8979, "Increase Delay", "Command", 7, 0, "the spectrum view has no delay to change" },
        { 8980, "Decrease Delay", "Command", 8, 0, "the spectrum view has no delay to change" },
        { 8981, "Stored Data Traces > Capture", "Command", 9, 1, "no trace to capture, and capturing nothing says nothing" },
        { 8982, "Stored Data Traces > Capture All", "Command", 9, 2, "no running measurement to capture, and capturing nothing says nothing" },
        { 8986, "Stored Data Traces > Hide All", "Command", 9, 3, "no captured trace to hide" },
        { 8987, "Stored Data Traces > Hide Trace", "Command", 9, 4, "no trace to hide" },
        { 9014, "Scroll > Up", "Command", 10, 1 },
        { 9015, "Scroll > Down", "Command", 10, 2 },
        { 9016, "Scroll > Left", "Command", 10, 3 },
        { 9017, "Scroll > Right", "Command", 10, 4 },
    } },
    { "CommandMenuRestAboutAndWindow", {
        { 9029, "Cycle Z Order Reverse", "Command", 11, 0, "no trace to cycle" },
        { 9028, "Cycle Z Order Forward", "Command", 12, 0, "no trace to cycle" },
        { 9030, "Cycle Preferred Plot", "Command", 13, 0, "no trace to move to another plot" },
        { 9031, "Front Trace Up", "Command", 14, 0, "no trace to offset" },
        { 9032, "Front Trace Down", "Command", 15, 0, "no trace to offset" },
        { 9033, "Clear dB Offset", "Command", 16, 0, "no trace whose offset to clear" },
        { 9034, "Clear All dB Offsets", "Command", 17, 0, "no trace whose offset to clear" },
        { 8984, "Capture Quick Compare", "Command", 18, 0, "no transfer function shown to compare with" },
        { 8985, "Toggle Quick Compare", "Command", 19, 0, "no transfer function shown to compare with" },
        { 9215, "Cycle Skin", "Command", 20 },

        // "About" from both menus: each shows the box.
        { 8194, "About...", "File", 1 },
        { 8194, "About...", "Help", 2 },

        { 8222, "Rename Window...", "Window", 4 },
        { 8448, "Vantor (the window's own entry)", "Window", 6 },
        { 8213, "Bring All to Front", "Window", 5, 0, "the only window is in front already" },
        { 8994, "Command Bar", "View", 15 },
        { 8218, "New Window", "Window", 3 },
        { 8221, "Duplicate Window", "Config", 11 },
    } },
};

juce::StringArray without (juce::StringArray all, const juce::StringArray& some)
{
    for (const auto& one : some)
        all.removeString (one);
    return all;
}

/** The windows shown now at the top of the screen, menus among them. The main window is always
    shown, so an empty answer is a search that failed (a loaded display can keep xdotool past its
    deadline), not an empty screen: it is asked again. Taken as the windows before a command, an
    empty list would make the main window look like one the command opened. */
juce::StringArray shownWindows()
{
    juce::String ids;
    waitFor ([&] {
        return runProgram ({ "xdotool", "search", "--onlyvisible", "--maxdepth", "1", "--name", "^" }, 5000, &ids)
               && ids.trim().isNotEmpty();
    }, 30000);
    return juce::StringArray::fromLines (ids.trim());
}

juce::String nameOfWindow (const juce::String& window)
{
    juce::String name;
    runProgram ({ "xdotool", "getwindowname", window }, 5000, &name);
    return name.trim();
}

/** The framework's pop-up menus are windows named "menu"; some windows have no name at all.
    Neither is a window the command opened. */
bool isMenuOrUnnamed (const juce::String& window)
{
    const auto name = nameOfWindow (window);
    return name.isEmpty() || name == "menu";
}

/** The screen's pixels as raw bytes: quicker to take and to compare than a picture file, and
    the walk looks at the screen several times a command. */
juce::MemoryBlock screen()
{
    static const juce::TemporaryFile file (".rgb");
    juce::MemoryBlock pixels;
    if (runProgram ({ "import", "-window", "root", "-depth", "8", "rgb:" + file.getFile().getFullPathName() }, 20000))
        file.getFile().loadFileAsData (pixels);
    return pixels;
}

bool sameScreens (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    return a.getSize() > 0 && a == b;
}

/** The screen once two looks in a row agree: what the last command or a closed menu left may
    still be being drawn. */
juce::MemoryBlock settledScreen()
{
    auto shot = screen();
    waitFor ([&] {
        auto next = screen();
        const bool settled = sameScreens (next, shot);
        shot = std::move (next);
        return settled;
    }, 5000);
    return shot;
}

/** Where the user's own input repaints whatever the command does (screen pixels): the pressed
    command-bar button's slot, or the menu bar a menu was chosen from. */
juce::Rectangle<int> touchedArea (const juce::String& window, const Command& command)
{
    const auto frame = windowGeometry (window);
    if (juce::String (command.menu).isNotEmpty())
        return { frame.getX(), frame.getY() + windowBorder + titleBarHeight, frame.getWidth(), menuBarHeight };
    const auto centre = frame.getPosition() + commandBarButton (frame, command.entry);
    const int slot = (frame.getWidth() - 2 * windowBorder - 25) / 10;
    return { centre.x - slot / 2 - 4, centre.y - 25, slot + 8, 50 };
}

/** Whether the two screens are alike but for that area (screen pixels). */
bool sameScreensBesides (const juce::MemoryBlock& a, const juce::MemoryBlock& b, juce::Rectangle<int> area)
{
    if (a.getSize() == 0 || a.getSize() != b.getSize())
        return false;
    static const int width = [] {
        juce::String geometry;
        runProgram ({ "xdotool", "getdisplaygeometry" }, 5000, &geometry);
        return geometry.trim().upToFirstOccurrenceOf (" ", false, false).getIntValue();
    }();
    if (width <= 0 || a.getSize() % (size_t) (width * 3) != 0)
        return sameScreens (a, b);
    auto masked = [&] (juce::MemoryBlock pixels) {
        const auto rows = area.getIntersection ({ 0, 0, width, (int) (pixels.getSize() / (size_t) (width * 3)) });
        for (int y = rows.getY(); y < rows.getBottom(); ++y)
            std::memset (static_cast<char*> (pixels.getData()) + ((size_t) y * (size_t) width + (size_t) rows.getX()) * 3, 0,
                         (size_t) rows.getWidth() * 3);
        return pixels;
    };
    return masked (a) == masked (b);
}

/** The pointer away from the window: what it hovers over is lit. */
void parkPointer()
{
    XDriver::xdotool ({ "mousemove", "0", "0" });
}

/** Opens the command's menu with a click on its title and goes to its entry with the keys: Down
    to the entry, Right into a submenu. False when the menu did not open. */
bool openMenuAt (const juce::String& window, const Command& command)
{
    const auto before = shownWindows();
    clickInWindow (window, menuTitle (command.menu));
    parkPointer();
    if (! waitFor ([&] { return shownWindows().size() > before.size(); }, 2000))
        return false;
    juce::StringArray keys { "key", "--delay", "60" };
    for (int i = 0; i < command.entry; ++i)
        keys.add ("Down");
    if (command.subEntry > 0)
    {
        keys.add ("Right");
        for (int i = 1; i < command.subEntry; ++i)
            keys.add ("Down");
    }
    return XDriver::xdotool (keys);
}

/** No menu open any more: the untitled windows that were not there before have gone. */
bool menusClosed (const juce::StringArray& windowsBefore)
{
    return waitFor ([&] {
        for (const auto& window : without (shownWindows(), windowsBefore))
            if (isMenuOrUnnamed (window))
                return false;
        return true;
    }, 2000);
}

/** Presses the command's button or chooses it from its menu (Return on its entry). True when the
    input is known to have arrived: the menu opened and closed with the Return; a click on a
    button gives no such sign. */
bool invoke (const juce::String& window, const Command& command)
{
    XDriver::xdotool ({ "windowfocus", "--sync", window });
    if (juce::String (command.menu).isEmpty())
    {
        clickInWindow (window, commandBarButton (windowGeometry (window), command.entry));
        parkPointer();
        return false;
    }
    const auto before = shownWindows();
    if (! openMenuAt (window, command))
        return false;
    XDriver::xdotool ({ "key", "Return" });
    return menusClosed (before);
}

/** The command's menu open at its entry, a picture of each menu shown; the menus are closed
    again. With a name, the screen with the menus open goes to the artefacts too. */
juce::Array<juce::Image> menuAtEntry (const juce::String& window, const Command& command, const juce::String& shotName = {})
{
    const auto before = shownWindows();
    juce::Array<juce::Image> menus;
    if (openMenuAt (window, command))
    {
        // The submenu's entry is lit once the keys have arrived.
        juce::Array<juce::Image> previous;
        waitFor ([&] {
            menus.clear();
            for (const auto& menu : without (shownWindows(), before))
                menus.add (screenshotOfWindow (menu, artefacts, "probe"));
            const bool settled = menus.size() == previous.size()
                                 && std::equal (menus.begin(), menus.end(), previous.begin(), sameImages);
            previous = menus;
            return settled && ! menus.isEmpty();
        }, 5000);
        if (shotName.isNotEmpty())
            screenshotOfWindow ("root", artefacts, shotName);
    }
    waitFor ([&] {
        XDriver::xdotool ({ "key", "Escape" });
        return menusClosed (before);
    }, 5000);
    return menus;
}

bool sameMenus (const juce::Array<juce::Image>& a, const juce::Array<juce::Image>& b)
{
    return a.size() == b.size() && std::equal (a.begin(), a.end(), b.begin(), sameImages);
}

/** What the command did: a window it opened (kept on the screen a while, and titled: not a
    menu left open), "changed" when only the screen changed, or empty. */
juce::String awaitEffect (const juce::StringArray& windowsBefore, const juce::MemoryBlock& screenBefore,
                          juce::Rectangle<int> touched, int timeoutMs)
{
    juce::String effect, opened;
    bool changedBefore = false;
    waitFor ([&] {
        const auto added = without (shownWindows(), windowsBefore);
        for (const auto& window : added)
            if (! isMenuOrUnnamed (window))
            {
                if (window == opened)
                    return (effect = window).isNotEmpty();
                opened = window;
                return false;
            }
        opened = {};
        // A change that lasts: the menu closing is not one, nor the pressed button's or the
        // menu bar's own repaint.
        const bool changed = added.isEmpty() && ! sameScreensBesides (screen(), screenBefore, touched);
        if (changed && changedBefore)
            return (effect = changedScreen).isNotEmpty();
        changedBefore = changed;
        return false;
    }, timeoutMs);
    return effect;
}

/** Escape to the window until it goes; false when it stays. */
bool closeWithEscape (const juce::String& window)
{
    return waitFor ([&] {
        keysToWindow (window, "Escape");
        return waitFor ([&] { return ! windowIsViewable (window); }, 1500);
    }, 5000);
}

/** A click on the close button at the right of the window's title bar until it goes. */
bool closeWithItsButton (const juce::String& window)
{
    return waitFor ([&] {
        clickInWindow (window, { windowGeometry (window).getWidth() - 15, 11 });
        return waitFor ([&] { return ! windowIsViewable (window); }, 1500);
    }, 5000);
}

class EveryCommand : public ::testing::TestWithParam<Slice>
{
};

TEST_P (EveryCommand, OfAFreshRunShowsWhatItDoesOrWhyItCannot)
{
    const auto& slice = GetParam();
    ScopedFreshHome home;
    RunningApp app;
    ASSERT_TRUE (app.started());
    const auto window = waitForMainWindow();
    ASSERT_TRUE (window.isNotEmpty()) << "no main window";
    ASSERT_TRUE (waitFor ([] { return ! wideWindowTitledExists (alertTitle, 0); }, 30000)) << "the splash stayed";
    settledScreenshotOfWindow ("root", artefacts, juce::String ("everyCommandStart-") + slice.name);

    juce::StringArray silent, unclosed, escapeIgnored;
    for (const auto& command : slice.commands)
    {
        const auto label = juce::String (command.id) + " " + command.name;
        // A menu left open by a lost key goes first.
        XDriver::xdotool ({ "key", "Escape" });
        parkPointer();
        const auto menuBefore = command.ticksItsEntry ? menuAtEntry (window, command) : juce::Array<juce::Image>();
        auto windowsBefore = shownWindows();
        // Whatever the search saw, the main window is not one a command opens.
        windowsBefore.addIfNotAlreadyThere (window);
        const auto screenBefore = settledScreen();
        // The input is repeated once when nothing shows and it may not have arrived: a click or
        // key now and then never reaches a loaded display. A command known to have run is not
        // repeated: a second toggle would undo the first.
        juce::String effect;
        for (int attempt = 0; attempt < 2 && effect.isEmpty(); ++attempt)
        {
            const bool arrived = invoke (window, command);
            effect = awaitEffect (windowsBefore, screenBefore, touchedArea (window, command), 2500);
            if (arrived)
                break;
        }
        const auto shotName = "command-" + juce::String (command.id) + "-" + juce::String (command.entry) + "-"
                              + juce::String (command.subEntry);
        if (effect.isEmpty() && command.ticksItsEntry
            && ! sameMenus (menuAtEntry (window, command, shotName + "-menu"), menuBefore))
            effect = changedTick;
        screenshotOfWindow ("root", artefacts, shotName);
        if (effect.isEmpty())
        {
            if (command.quietBecause == nullptr)
                silent.add (label);
            effect = "nothing showed";
            if (command.quietBecause != nullptr)
                effect << " (known: " << command.quietBecause << ")";
        }
        else if (effect != changedScreen && effect != changedTick)
        {
            const auto opened = effect;
            // A dialog or alert closes with Escape; the program's own windows and the About
            // box (which Escape leaves open) close with their title bar's button; the windows
            // the last rows open stay.
            const auto title = nameOfWindow (opened);
            effect = "opened \"" + title + "\"";
            const bool ownWindow = title == "SPL Meter" || title == "Input Meters" || title == "SPL History" || title == "About";
            const bool stays = title.startsWith ("Window ");
            if (! stays && ! ownWindow && ! closeWithEscape (opened))
            {
                // Noted, and closed as a user would then: with the title bar's button.
                effect << ", Escape did not close it";
                escapeIgnored.add (label + " (" + title + ")");
            }
            if (! stays && windowIsViewable (opened) && ! closeWithItsButton (opened))
                unclosed.add (label + " (" + title + ")");
        }
        std::cout << "[ command  ] " << label << ": " << effect << std::endl;
        ASSERT_TRUE (findWindowTitled (mainWindowTitle).isNotEmpty()) << "the main window went after " << label;
    }
    EXPECT_TRUE (silent.isEmpty()) << "nothing showed for: " << silent.joinIntoString ("; ");
    EXPECT_TRUE (unclosed.isEmpty()) << "what opened did not close for: " << unclosed.joinIntoString ("; ");
    EXPECT_TRUE (escapeIgnored.isEmpty())
        << "Escape did not close what opened for: " << escapeIgnored.joinIntoString ("; ");

    settledScreenshotOfWindow ("root", artefacts, juce::String ("everyCommandEnd-") + slice.name);
    if (std::none_of (slice.commands.begin(), slice.commands.end(), [] (const Command& c) { return c.id == tabBarCommand; }))
        return;

    // Still answering: "Tab Bar" above hid the tab bar; "a" shows it again, and a click on the
    // first tab shows that tab instead of the last one made.
    const auto hidden = screen();
    ASSERT_TRUE (waitFor ([&] {
        keysToWindow (window, "a");
        return waitFor ([&] { return ! sameScreens (screen(), hidden); }, 2000);
    }, 20000)) << "the tab bar did not come back";
    const auto tabsBefore = screen();
    EXPECT_TRUE (waitFor ([&] {
        clickInWindow (window, { windowBorder + 40, windowBorder + titleBarHeight + menuBarHeight + 14 });
        return waitFor ([&] { return ! sameScreens (screen(), tabsBefore); }, 2000);
    }, 20000)) << "switching the tab changed nothing";
}

INSTANTIATE_TEST_SUITE_P (EndToEnd, EveryCommand, ::testing::ValuesIn (slices),
                          [] (const ::testing::TestParamInfo<Slice>& info) { return std::string (info.param.name); });
}
