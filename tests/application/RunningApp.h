#pragma once

// The built application started as a user would, in the test's environment (HOME, DISPLAY).

#include "TestSupport.h"
#include "XDriver.h"
#include "XScreen.h"

#include <csignal>
#include <functional>
#include <optional>
#include <spawn.h>
#include <string>
#include <vector>
#include <sys/wait.h>

extern char** environ;

namespace vantor::test
{
/** The application started in the test's environment (HOME, DISPLAY). The first-run
    guidance (its alerts and "Select Config") stays off unless the test asks for it: a fresh
    configuration would otherwise open a modal alert over the window the test drives. */
class RunningApp
{
public:
    explicit RunningApp (bool withFirstRunGuide = false, const char* executable = VANTOR_APP_EXECUTABLE)
    {
        std::vector<std::string> variables;
        for (char** variable = environ; *variable != nullptr; ++variable)
            if (! juce::String (*variable).startsWith (noGuideVariable))
                variables.emplace_back (*variable);
        if (! withFirstRunGuide)
            variables.push_back (std::string (noGuideVariable) + "1");
        std::vector<char*> environment;
        for (auto& variable : variables)
            environment.push_back (variable.data());
        environment.push_back (nullptr);

        char* argv[] = { const_cast<char*> (executable), nullptr };
        if (::posix_spawn (&pid, executable, nullptr, nullptr, argv, environment.data()) != 0)
            pid = -1;
    }

    ~RunningApp()
    {
        if (pid > 0 && ! exited)
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, nullptr, 0);
        }
    }

    bool started() const { return pid > 0; }
    pid_t getPid() const { return pid; }

    /** Waits for the process to end; its exit status, or -1 after the timeout. */
    int waitForExit (int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (juce::Time::getMillisecondCounter() < end)
        {
            int status = 0;
            if (::waitpid (pid, &status, WNOHANG) == pid)
            {
                exited = true;
                return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
            }
            juce::Thread::sleep (20);
        }
        return -1;
    }

    void requestQuit() { ::kill (pid, SIGTERM); }

    /** Quits as the system asks a program to; true once it ended by itself. */
    bool quit()
    {
        requestQuit();
        return waitForExit (20000) == 0;
    }

private:
    static constexpr const char* noGuideVariable = "VANTOR_NO_FIRST_RUN_GUIDE=";
    pid_t pid = -1;
    bool exited = false;
};


/** The title of the main window the program opens (the splash and the program's questions are
    titled "Vantor v8"). */
inline const juce::String mainWindowTitle { "Vantor" };

inline bool windowTitledExists (const juce::String& title)
{
    juce::String tree;
    return runProgram ({ "xwininfo", "-root", "-tree" }, 10000, &tree) && tree.contains ("\"" + title + "\"");
}

/** True once a window of that title at least that wide exists: the splash screen carries the
    program's title too, but only the main window is wider than it. */
inline bool wideWindowTitledExists (const juce::String& title, int minimumWidth)
{
    juce::String tree;
    if (! runProgram ({ "xwininfo", "-root", "-tree" }, 10000, &tree))
        return false;
    // A line reads: 0x2a00007 "Title": ("res" "Class")  1200x760+200+120  +200+120
    for (const auto& line : juce::StringArray::fromLines (tree))
        if (line.contains ("\"" + title + "\":"))
            for (const auto& token : juce::StringArray::fromTokens (line.fromLastOccurrenceOf (")", false, false), " ", {}))
                if (token.containsChar ('x') && token.upToFirstOccurrenceOf ("x", false, false).getIntValue() >= minimumWidth)
                    return true;
    return false;
}

/** A configuration's "Sources" section: one source "Desk" on "JACK: system" with one channel
    per name at device inputs 0, 1, ... and these calibration offsets (dB, as stored). */
inline juce::String deskSourcesSection (const juce::StringArray& channelNames, const juce::StringArray& offsets)
{
    juce::String channels;
    for (int i = 0; i < channelNames.size(); ++i)
        channels << "<Channel" << (i + 1) << "><Name>" << channelNames[i] << "</Name><Index>" << i << "</Index><Offset>"
                 << offsets[i] << "</Offset><Ignored>0</Ignored></Channel" << (i + 1) << ">";
    return "<Sources><Source1><Name>Desk</Name><Desc/><Device>JACK: system</Device><SampleRate>48000</SampleRate>"
           "<BitDepth>24</BitDepth><Ignore>0</Ignore><Channels>" + channels + "</Channels></Source1></Sources>";
}

inline bool waitFor (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        juce::Thread::sleep (50);
    }
    return true;
}

/** The X id of the window of that title once it exists; empty after the timeout. */
inline juce::String waitForWindowTitled (const juce::String& title, int timeoutMs)
{
    juce::String id;
    waitFor ([&] { return (id = findWindowTitled (title)).isNotEmpty(); }, timeoutMs);
    return id;
}

/** The X id of a window of that title once one is on the screen; empty after the timeout. A
    window found before it shows may be one the framework throws away while it builds the
    window (see findWindowTitled): only a shown one is the window the user works in. */
inline juce::String waitForShownWindowTitled (const juce::String& title, int timeoutMs)
{
    juce::String id;
    waitFor ([&] { return (id = findShownWindowTitled (title)).isNotEmpty(); }, timeoutMs);
    return id;
}

/** The X id of the program's main window once it is shown; empty after the timeout. */
inline juce::String waitForMainWindow (int timeoutMs = 30000)
{
    return waitForShownWindowTitled (mainWindowTitle, timeoutMs);
}

/** A left click at that point of the window (its own coordinates). */
inline bool clickInWindow (const juce::String& window, juce::Point<int> point)
{
    return XDriver::xdotool ({ "mousemove", "--window", window, juce::String (point.x), juce::String (point.y) })
           && XDriver::xdotool ({ "click", "1" });
}

/** The window gets X's focus, then the keys (xdotool key names). */
inline bool keysToWindow (const juce::String& window, const juce::String& keys)
{
    return XDriver::xdotool ({ "windowfocus", "--sync", window }) && XDriver::xdotool ({ "key", keys });
}

/** Whether X shows the window now: a window is found by its title before it is mapped. */
inline bool windowIsViewable (const juce::String& window)
{
    juce::String info;
    return runProgram ({ "xwininfo", "-id", window }, 10000, &info) && info.contains ("IsViewable");
}

/** Presses the keys in the main window until a window of that title is there: keys sent while
    the program is still starting go unheard. The window's id once it is on the screen, or empty
    after the timeout. */
inline juce::String openWindowWithKeys (const juce::String& mainWindow, const juce::String& keys, const juce::String& title)
{
    // Not pressed again while a window of that title is on its way (made, soon shown): keys
    // that toggle the window would hide it again. One made but hidden is shown by a press.
    juce::String window;
    const auto made = [&] { return (window = findWindowTitled (title)).isNotEmpty(); };
    const auto shown = [&] { return (window = findShownWindowTitled (title)).isNotEmpty(); };
    if (waitFor ([&] {
            if (made() && waitFor (shown, 5000))
                return true;
            keysToWindow (mainWindow, keys);
            return waitFor (made, 5000) && waitFor (shown, 5000);
        }, 45000))
        return window;
    return {};
}

/** Starts the program once so that it writes its configuration (the working file given), then
    puts a tab of that name with a spectrum of the generator's loopback into it, in the window
    "Vantor". The document is handed to adjust (when given) before it is written. */
inline bool prepareTabWithGeneratorSpectrum (const juce::File& working, const juce::String& tab, const juce::String& spectrum,
                                             const std::function<void (juce::XmlElement& configuration)>& adjust = {})
{
    {
        RunningApp first;
        if (! first.started() || waitForMainWindow().isEmpty())
            return false;
        first.requestQuit();
        if (first.waitForExit (10000) != 0)
            return false;
    }
    auto document = juce::parseXML (working);
    auto* configuration = document != nullptr ? document->getChildByName ("Vantor-Config") : nullptr;
    auto* sources = configuration != nullptr ? configuration->getChildByName ("Sources") : nullptr;
    if (sources == nullptr)
        return false;
    juce::String generator;
    for (auto* source : sources->getChildIterator())
        if (source->getChildElementAllSubText ("Device", {}).contains ("Generator"))
            generator = source->getChildElementAllSubText ("Device", {});
    if (generator.isEmpty())
        return false;
    configuration->deleteAllChildElementsWithTagName ("Groups");
    auto* group = configuration->createNewChildElement ("Groups")->createNewChildElement ("Group-1");
    group->createNewChildElement ("Name")->addTextElement (tab);
    group->createNewChildElement ("HostWindow")->addTextElement ("Vantor");
    auto* measurement = group->createNewChildElement ("Measurements")->createNewChildElement ("Measurement1");
    for (auto [key, value] : { std::pair<const char*, juce::String> { "Name", spectrum }, { "Type", "0" }, { "FFT", "16384" },
                               { "SourceMea", juce::String (generator.hashCode()) }, { "ChMea", "0" } })
        measurement->createNewChildElement (key)->addTextElement (value);
    if (adjust)
        adjust (*configuration);
    return document->writeTo (working);
}

/** The stored working configuration ("Vantor-Config" of Config/VantorConfig.xml); null when unreadable. */
inline std::unique_ptr<juce::XmlElement> readConfig (const juce::File& dataFolder)
{
    auto document = juce::parseXML (dataFolder.getChildFile ("Config/VantorConfig.xml"));
    auto* config = document != nullptr ? document->getChildByName ("Vantor-Config") : nullptr;
    return config != nullptr ? std::make_unique<juce::XmlElement> (*config) : nullptr;
}

/** "tab: name name ..." for each stored tab, in tab order. */
inline juce::StringArray storedTabs (const juce::XmlElement& config)
{
    juce::StringArray tabs;
    if (auto* groups = config.getChildByName ("Groups"))
        for (auto* group : groups->getChildIterator())
        {
            juce::String line = group->getChildElementAllSubText ("Name", {}) + ":";
            if (auto* measurements = group->getChildByName ("Measurements"))
                for (auto* measurement : measurements->getChildIterator())
                    line << " " << measurement->getChildElementAllSubText ("Name", {});
            tabs.add (line);
        }
    return tabs;
}

/** Screen pixels of exactly that colour inside the area of the window (window pixels). */
inline int pixelsOf (const juce::Image& screen, juce::Colour colour, juce::Rectangle<int> inWindow, const juce::String& window)
{
    int count = 0;
    const auto area = (inWindow + windowGeometry (window).getPosition()).getIntersection (screen.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += screen.getPixelAt (x, y).getARGB() == colour.getARGB() ? 1 : 0;
    return count;
}

// Where a 900 x 600 main window with one tab of one measurement shows them (window pixels).
inline const juce::Point<int> generatorOnButton { 847, 431 }, rowStartArrow { 844, 350 };
inline const juce::Rectangle<int> graphArea { 181, 113, 510, 392 };

/** Clicks the generator's "On" of a 900 x 600 main window until it shows red, never again once
    it does (a click too soon would switch it off again); false after 40 s. */
inline bool switchGeneratorOn (const juce::String& window, const juce::File& folder, const juce::String& shotName)
{
    const auto generatorIsOn = [&] {
        const auto shot = screenshotOfWindow (window, folder, shotName);
        const auto colour = shot.isValid() ? shot.getPixelAt (generatorOnButton.x - 20, generatorOnButton.y - 4) : juce::Colour();
        return colour.getRed() > 150 && colour.getGreen() < 80;
    };
    return waitFor ([&] {
        XDriver::xdotool ({ "windowfocus", "--sync", window });
        if (! generatorIsOn())
            clickInWindow (window, generatorOnButton);
        return waitFor (generatorIsOn, 8000);
    }, 40000);
}

/** The title of the program's alerts and questions (and of its splash). */
inline const juce::String alertTitle { "Vantor v8" };

/** The program's alert once it is on the screen (the splash has the same title, but is 560 wide);
    empty after the timeout. */
inline juce::String waitForAlert (int timeoutMs = 20000)
{
    juce::String alert;
    // Every window of the title is looked at: the splash may still show beside the alert. Nor
    // is the splash seen last an alert when the time is up: a program still starting shows it
    // for longer than a short wait.
    const bool shown = waitFor ([&] {
        juce::String ids;
        runProgram ({ "xdotool", "search", "--name", "^" + alertTitle + "$" }, 10000, &ids);
        for (const auto& id : juce::StringArray::fromLines (ids.trim()))
        {
            const auto size = id.isNotEmpty() ? windowGeometry (id) : juce::Rectangle<int>();
            if (! size.isEmpty() && size.getWidth() != 560 && windowIsViewable (id))
                return (alert = id.trim()).isNotEmpty();
        }
        return false;
    }, timeoutMs);
    return shown ? alert : juce::String();
}

/** Presses the keys in the window until a window of that title is on the screen; its id or empty. */
inline juce::String pressUntilWindow (const juce::String& window, const juce::String& keys, const juce::String& title)
{
    // Pressed again only while the window still shows: once it went, the keys were heard and
    // the new window is on its way.
    juce::String opened;
    if (! waitFor ([&] {
            if (windowIsViewable (window))
                keysToWindow (window, keys);
            return waitForWindowTitled (title, 3000).isNotEmpty();
        }, 30000))
        return {};
    return waitForShownWindowTitled (title, 10000);
}

/** Clicks the point of the window (focused first) until a window of that title shows and is
    viewable; its id, or empty after 30 s. */
inline juce::String clickUntilWindow (const juce::String& window, juce::Point<int> point, const juce::String& title)
{
    juce::String found;
    waitFor ([&] {
        XDriver::xdotool ({ "windowfocus", "--sync", window });
        clickInWindow (window, point);
        return (found = waitForShownWindowTitled (title, 3000)).isNotEmpty();
    }, 30000);
    return found;
}

/** The top-left-most screen pixel of exactly that colour, below the given row. */
inline std::optional<juce::Point<int>> firstPixelOf (const juce::Image& screen, juce::Colour colour, int belowY = 0)
{
    for (int y = belowY; y < screen.getHeight(); ++y)
        for (int x = 0; x < screen.getWidth(); ++x)
            if (screen.getPixelAt (x, y).getARGB() == colour.getARGB())
                return juce::Point<int> (x, y);
    return std::nullopt;
}

/** Pixels of the area that differ between the two images (a row highlighted, say). */
inline int changedPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int changed = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            changed += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return changed;
}

/** X ids of every window of exactly that title. */
inline juce::StringArray windowsTitled (const juce::String& title)
{
    juce::String tree;
    juce::StringArray ids;
    if (runProgram ({ "xwininfo", "-root", "-tree" }, 10000, &tree))
        for (const auto& line : juce::StringArray::fromLines (tree))
            if (line.contains ("\"" + title + "\":"))
                ids.add (line.trim().upToFirstOccurrenceOf (" ", false, false));
    return ids;
}

/** X ids of the windows on the screen now, children of the root (menus among them). */
inline juce::StringArray viewableTopWindows()
{
    juce::String children;
    juce::StringArray ids;
    if (runProgram ({ "xwininfo", "-root", "-children" }, 10000, &children))
        for (const auto& line : juce::StringArray::fromLines (children))
            if (line.trim().startsWith ("0x"))
                if (const auto id = line.trim().upToFirstOccurrenceOf (" ", false, false); windowIsViewable (id))
                    ids.add (id);
    return ids;
}

/** The first window on the screen that is not among those listed before (a menu that opened);
    empty after the timeout. */
inline juce::String waitForNewTopWindow (const juce::StringArray& before, int timeoutMs)
{
    juce::String opened;
    waitFor ([&] {
        for (auto& id : viewableTopWindows())
            if (! before.contains (id))
                return (opened = id).isNotEmpty();
        return false;
    }, timeoutMs);
    return opened;
}

/** Clicks the entry of that index (0 = the first) of a menu that is open on the screen, a menu
    of that many entries (no separators) inside a two-pixel border. A menu takes no click right
    after it opened, and only on the entry it shows lit under the pointer: the pointer rests on
    the entry until it shows lit, then clicks until the menu has gone. Pictures of the menu go
    to the folder. */
inline bool chooseFromOpenMenu (const juce::String& menu, int index, int entryCount, const juce::File& folder)
{
    const auto area = windowGeometry (menu);
    XDriver::xdotool ({ "mousemove", juce::String (area.getX() - 20), juce::String (area.getY() - 20) });
    const auto plain = settledScreenshotOfWindow (menu, folder, "menu");
    constexpr int border = 2;
    const float entryHeight = (float) (area.getHeight() - 2 * border) / (float) entryCount;
    const int y = border + juce::roundToInt (entryHeight * ((float) index + 0.5f));
    const juce::Point<int> entry (area.getCentreX(), area.getY() + y);
    XDriver::xdotool ({ "mousemove", juce::String (entry.x), juce::String (entry.y) });
    const juce::Rectangle<int> row (0, y - 4, area.getWidth(), 8);
    if (! waitFor ([&] { return changedPixels (plain, screenshotOfWindow (menu, folder, "menuEntry"), row) > 50; }, 5000))
        return false;
    return waitFor ([&] {
        XDriver::xdotool ({ "mousemove", juce::String (entry.x), juce::String (entry.y), "click", "1" });
        return waitFor ([&] { return ! windowIsViewable (menu); }, 1500);
    }, 10000);
}

/** Types the text into whatever has the keyboard focus. */
inline bool typeText (const juce::String& text)
{
    return XDriver::xdotool ({ "type", "--delay", "40", text });
}
}
