// The program's commands as a user reaches them: keys, the command bar's buttons and the menu
// bar's menus, checked by what the screen shows and what the program keeps.

#include "MenuBarLayout.h"
#include "RunningApp.h"

namespace
{
using namespace vantor::test;

const juce::File artefacts { juce::File (VANTOR_ARTEFACT_DIR) };
constexpr int border = windowBorder;
const juce::Point<int> contentOrigin { border, border + titleBarHeight + menuBarHeight };

juce::File configurationFile (const ScopedFreshHome& home)
{
    return home.getDataFolder().getChildFile ("Config/VantorConfig.xml");
}

juce::XmlElement* sectionsOf (juce::XmlElement* document)
{
    return document != nullptr ? document->getChildByName ("Vantor-Config") : nullptr;
}

juce::String textOf (const juce::XmlElement* parent, const juce::String& tag)
{
    auto* child = parent != nullptr ? parent->getChildByName (tag) : nullptr;
    return child != nullptr ? child->getAllSubText() : juce::String();
}

/** The stored host window of each group, as "group@window". */
juce::StringArray storedGroups (const juce::XmlElement& configuration)
{
    juce::StringArray groups;
    if (auto* section = configuration.getChildByName ("Groups"))
        for (auto* group : section->getChildIterator())
            groups.add (textOf (group, "Name") + "@" + textOf (group, "HostWindow"));
    return groups;
}

/** Opens the menu and chooses its nth enabled item (1 = the first) with the keys, repeated
    until the condition holds. */
bool chooseFromMenu (const juce::String& window, const juce::String& menu, int item, const std::function<bool()>& done)
{
    juce::StringArray keys { "key" };
    for (int i = 0; i < item; ++i)
        keys.add ("Down");
    keys.add ("Return");
    const auto title = menuTitle (menu);
    return waitFor ([&] {
        XDriver::xdotool ({ "windowfocus", "--sync", window });
        XDriver::xdotool ({ "key", "Escape" });
        clickInWindow (window, title);
        juce::Thread::sleep (400);
        XDriver::xdotool (keys);
        return waitFor (done, 2000);
    }, 30000);
}

/** A region of the window as the screen shows it now. */
juce::Image regionOf (const juce::String& window, juce::Rectangle<int> area)
{
    const auto shot = screenshotOfWindow (window, artefacts, "probe");
    return shot.isValid() ? shot.getClippedImage (area).createCopy() : juce::Image();
}

/** Adds tabs to the stored "Groups" section beside its first tab. */
bool addStoredTabs (const ScopedFreshHome& home, const juce::StringArray& names)
{
    auto document = juce::parseXML (configurationFile (home));
    auto* groups = sectionsOf (document.get()) != nullptr ? sectionsOf (document.get())->getChildByName ("Groups") : nullptr;
    if (groups == nullptr || groups->getNumChildElements() == 0)
        return false;
    for (const auto& name : names)
    {
        auto tab = std::make_unique<juce::XmlElement> (*groups->getChildElement (0));
        tab->setTagName (tab->getTagName().trimCharactersAtEnd ("0123456789") + juce::String (groups->getNumChildElements() + 1));
        tab->deleteAllChildElementsWithTagName ("GroupUuid");
        tab->getChildByName ("Name")->deleteAllTextElements();
        tab->getChildByName ("Name")->addTextElement (name);
        groups->addChildElement (tab.release());
    }
    return document->writeTo (configurationFile (home));
}

/** Starts the program and waits for its main window, the splash gone. */
juce::String startAndWait (RunningApp& app)
{
    if (! app.started())
        return {};
    const auto window = waitForMainWindow();
    if (window.isEmpty() || ! waitFor ([] { return findWindowTitled ("Vantor v8").isEmpty(); }, 30000))
        return {};
    return window;
}
}

TEST (Application, KeysAndTheCommandBarFoldTheBarsAndTheWindowKeepsTheTabBarHidden)
{
    ScopedFreshHome home;
    {
        RunningApp app;
        const auto window = startAndWait (app);
        ASSERT_TRUE (window.isNotEmpty()) << "no main window";
        const auto geometry = windowGeometry (window);
        const int contentWidth = geometry.getWidth() - 2 * border;
        const int contentHeight = geometry.getHeight() - contentOrigin.y - border;
        screenshotOfWindow (window, artefacts, "commandBarDefaults");

        // "a": the tab bar strip shows the live view instead.
        const juce::Rectangle<int> tabStrip (contentOrigin.x, contentOrigin.y, contentWidth / 2, 28);
        const auto withTabBar = regionOf (window, tabStrip);
        ASSERT_TRUE (waitFor ([&] {
            keysToWindow (window, "a");
            return waitFor ([&] { return ! sameImages (regionOf (window, tabStrip), withTabBar); }, 2000);
        }, 30000)) << "a did not hide the tab bar";
        screenshotOfWindow (window, artefacts, "tabBarHiddenByKey");

        // The command bar's last default button is "Ctrl Bar".
        const auto controlBarButton = commandBarButton (geometry, 9);
        // The control bar along the live view's right side, below the SPL readout.
        const juce::Rectangle<int> controlBarArea (contentOrigin.x + contentWidth - 120, contentOrigin.y + 200, 100, 150);
        const auto withControlBar = regionOf (window, controlBarArea);
        ASSERT_TRUE (waitFor ([&] {
            clickInWindow (window, controlBarButton);
            return waitFor ([&] { return ! sameImages (regionOf (window, controlBarArea), withControlBar); }, 2000);
        }, 30000)) << "Ctrl Bar did not hide the control bar";
        screenshotOfWindow (window, artefacts, "controlBarHiddenByButton");

        // P: every graph's peak hold, kept in the spectrum settings (checked below).
        ASSERT_TRUE (keysToWindow (window, "p"));

        // Shift+Ctrl+X: the next skin recolours the command bar (its end left of the first
        // button, away from the pointer); after the last skin comes the first again.
        XDriver::xdotool ({ "mousemove", "0", "0" });
        const juce::Rectangle<int> commandBar (contentOrigin.x + 12, contentOrigin.y + contentHeight - 45, 3, 20);
        const auto darkBar = regionOf (window, commandBar);
        ASSERT_TRUE (waitFor ([&] {
            keysToWindow (window, "shift+ctrl+x");
            return waitFor ([&] { return ! sameImages (regionOf (window, commandBar), darkBar); }, 2000);
        }, 30000)) << "the skin did not change";
        screenshotOfWindow (window, artefacts, "secondSkin");
        ASSERT_TRUE (waitFor ([&] {
            keysToWindow (window, "shift+ctrl+x");
            return waitFor ([&] { return sameImages (regionOf (window, commandBar), darkBar); }, 2000);
        }, 30000)) << "the skins did not wrap to the first";

        // Alt+L: SPL and Leq are set in the Configurator.
        ASSERT_TRUE (openWindowWithKeys (window, "alt+l", "Configurator").isNotEmpty()) << "Alt+L opened no Configurator";
        screenshotOfWindow ("root", artefacts, "splLeqConfigurator");
        ASSERT_TRUE (app.quit());
    }

    auto document = juce::parseXML (configurationFile (home));
    auto* configuration = sectionsOf (document.get());
    ASSERT_NE (configuration, nullptr);
    auto* windows = configuration->getChildByName ("WindowController") != nullptr
                        ? configuration->getChildByName ("WindowController")->getChildByName ("windows") : nullptr;
    ASSERT_NE (windows, nullptr);
    auto* model = windows->getChildElement (0)->getChildByName ("windowModel");
    ASSERT_NE (model, nullptr);
    EXPECT_EQ (textOf (model->getChildElement (0), "showTabBar").getFloatValue(), 0.0f) << model->toString();
    EXPECT_EQ (textOf (configuration->getChildByName ("SettingsSpec"), "PeakHoldEnable"), "1");
    EXPECT_EQ (textOf (configuration->getChildByName ("appModel"), "colorSchemeName"), "Default Dark");
}

TEST (Application, TheWindowMenusDuplicateRenameOpenAndCloseWindows)
{
    ScopedFreshHome home;
    {
        RunningApp app;
        ASSERT_TRUE (startAndWait (app).isNotEmpty());
        ASSERT_TRUE (app.quit());
    }
    ASSERT_TRUE (addStoredTabs (home, { "Second", "Third" }));

    {
        RunningApp app;
        const auto vantor = startAndWait (app);
        ASSERT_TRUE (vantor.isNotEmpty());
        screenshotOfWindow (vantor, artefacts, "threeTabs");

        // "Config" > "Duplicate Window": the eleventh item.
        juce::String copy;
        ASSERT_TRUE (chooseFromMenu (vantor, "Config", 11, [&] { return (copy = findWindowTitled ("Window 2")).isNotEmpty(); }))
            << "no duplicate";
        ASSERT_TRUE ((copy = waitForShownWindowTitled ("Window 2", 10000)).isNotEmpty());
        screenshotOfWindow ("root", artefacts, "duplicatedWindow");

        // "Window" > "Rename Window...": a name another window has is refused and the prompt
        // stays; a free one renames the window.
        juce::String prompt;
        ASSERT_TRUE (chooseFromMenu (copy, "Window", 4, [&] { return (prompt = findWindowTitled ("Rename Window")).isNotEmpty(); }));
        ASSERT_TRUE ((prompt = waitForShownWindowTitled ("Rename Window", 10000)).isNotEmpty());
        XDriver::xdotool ({ "key", "ctrl+a" });
        typeText ("Vantor");
        XDriver::xdotool ({ "key", "Return" });
        juce::Thread::sleep (1000);
        screenshotOfWindow ("root", artefacts, "renameRefused");
        EXPECT_TRUE (findWindowTitled ("Rename Window").isNotEmpty()) << "the taken name closed the prompt";
        EXPECT_TRUE (findWindowTitled ("Window 2").isNotEmpty());
        XDriver::xdotool ({ "key", "ctrl+a" });
        typeText ("Stage");
        XDriver::xdotool ({ "key", "Return" });
        EXPECT_TRUE (waitFor ([&] { return findWindowTitled ("Stage").isNotEmpty(); }, 10000)) << "not renamed";
        EXPECT_TRUE (findWindowTitled ("Window 2").isEmpty());

        // "Window" > "New Window" opens a window with a fresh tab; "Close Window" closes it
        // after the question, its tab deleted ("No").
        juce::String fresh;
        ASSERT_TRUE (chooseFromMenu (vantor, "Window", 3, [&] { return (fresh = findWindowTitled ("Window 2")).isNotEmpty(); }))
            << "no new window";
        ASSERT_TRUE ((fresh = waitForShownWindowTitled ("Window 2", 10000)).isNotEmpty());
        screenshotOfWindow ("root", artefacts, "newWindow");
        juce::String question;
        ASSERT_TRUE (chooseFromMenu (fresh, "Window", 2, [&] { return (question = findWindowTitled ("Vantor v8")).isNotEmpty(); }));
        ASSERT_TRUE ((question = waitForShownWindowTitled ("Vantor v8", 10000)).isNotEmpty());
        const auto geometry = windowGeometry (question);
        const int frame = (geometry.getWidth() - 200) / 2, top = geometry.getHeight() - frame - 150;
        clickInWindow (question, { frame + 167, top + 130 });
        EXPECT_TRUE (waitFor ([&] { return findWindowTitled ("Window 2").isEmpty(); }, 10000)) << "the new window stayed";
        ASSERT_TRUE (app.quit());
    }

    auto document = juce::parseXML (configurationFile (home));
    auto* configuration = sectionsOf (document.get());
    ASSERT_NE (configuration, nullptr);
    auto groups = storedGroups (*configuration);
    groups.sort (false);
    EXPECT_EQ (groups.joinIntoString (","), "Default Tab - copy@Stage,Default Tab@Vantor,Second - copy@Stage,Second@Vantor,"
                                            "Third - copy@Stage,Third@Vantor");
}
