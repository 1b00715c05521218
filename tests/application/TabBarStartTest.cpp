// The main window's tab bar and command bar in the running program: a tab renamed through its
// menu and a tab dragged before another reach the written configuration, and the stored
// command bar comes back and is stored again.

#include "RunningApp.h"

namespace
{
using namespace vantor::test;

const juce::File artefacts { juce::File (VANTOR_ARTEFACT_DIR) };
// The window's frame: a 1-pixel border, the 22-pixel title bar and the 20-pixel menu bar.
const juce::Point<int> contentOrigin { 1, 1 + 22 + 20 };
// Tabs of short names are 56 pixels wide and overlap by 10: the first spans 0..56, the
// second 46..102 of the content.
const juce::Point<int> firstTab = contentOrigin + juce::Point<int> (15, 14);
const juce::Point<int> secondTab = contentOrigin + juce::Point<int> (80, 14);

int countWindows()
{
    juce::String tree;
    return runProgram ({ "xwininfo", "-root", "-children" }, 10000, &tree) ? juce::StringArray::fromLines (tree).size() : 0;
}

/** The pixels of the first tab's text area, to see when they change. */
juce::Image firstTabArea (const juce::String& window, const juce::String& name)
{
    const auto shot = screenshotOfWindow (window, artefacts, name);
    return shot.isValid() ? shot.getClippedImage ({ firstTab.x - 12, firstTab.y - 8, 40, 16 }).createCopy() : juce::Image();
}

bool differs (const juce::Image& a, const juce::Image& b)
{
    if (! a.isValid() || ! b.isValid())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return true;
    return false;
}

bool mouse (const juce::String& window, juce::Point<int> point, const juce::StringArray& then)
{
    juce::StringArray arguments { "mousemove", "--window", window, juce::String (point.x), juce::String (point.y) };
    arguments.addArray (then);
    return XDriver::xdotool (arguments);
}

TEST (Application, ATabRenamedAndDraggedInTheBarIsStoredSoAndTheCommandBarComesBack)
{
    ScopedFreshHome home;
    const auto working = home.getDataFolder().getChildFile ("Config/VantorConfig.xml");
    working.getParentDirectory().createDirectory();
    const juce::String storedBar ("<CommandBar><Commands><Command id=\"8993\">Data</Command><Command id=\"8219\">Tab+</Command>"
                                  "</Commands></CommandBar>");
    working.replaceWithText ("<Root><Vantor-Config><Info><ConfigVersion>1.0</ConfigVersion></Info><Groups>"
                             "<Group-1><Name>Front</Name><HostWindow>Vantor</HostWindow><Measurements/></Group-1>"
                             "<Group-2><Name>Back</Name><HostWindow>Vantor</HostWindow><Measurements/></Group-2>"
                             "</Groups>" + storedBar + "</Vantor-Config></Root>");

    RunningApp app;
    ASSERT_TRUE (app.started());
    const auto window = waitForMainWindow();
    ASSERT_TRUE (window.isNotEmpty()) << "no main window";
    ASSERT_TRUE (waitFor ([] { return findWindowTitled ("Vantor v8").isEmpty(); }, 30000)) << "the splash stays";
    juce::Image before;
    ASSERT_TRUE (waitFor ([&] { return (before = firstTabArea (window, "tabsAtStart")).isValid(); }, 20000));

    // The first tab's menu ("Copy", "Create", "Delete", "Rename"): its fourth item.
    const int windows = countWindows();
    ASSERT_TRUE (waitFor ([&] {
        mouse (window, firstTab, { "click", "3" });
        return waitFor ([&] { return countWindows() > windows; }, 2000);
    }, 20000)) << "the tab menu did not open";
    ASSERT_TRUE (XDriver::xdotool ({ "key", "Down", "Down", "Down", "Down", "Return" }));
    juce::Image editing;
    ASSERT_TRUE (waitFor ([&] { return differs (editing = firstTabArea (window, "renaming"), before); }, 10000))
        << "no rename editor over the tab";

    // The editor holds the name selected: typing replaces it.
    ASSERT_TRUE (typeText ("Mix"));
    juce::Image typed;
    ASSERT_TRUE (waitFor ([&] { return differs (typed = firstTabArea (window, "typed"), editing); }, 10000));
    ASSERT_TRUE (XDriver::xdotool ({ "key", "Return" }));
    juce::Image renamed;
    ASSERT_TRUE (waitFor ([&] { return differs (renamed = firstTabArea (window, "renamed"), typed); }, 10000)) << "the editor stays";

    // The second tab dragged onto the left half of the first.
    ASSERT_TRUE (mouse (window, secondTab, { "mousedown", "1" }));
    ASSERT_TRUE (mouse (window, secondTab - juce::Point<int> (20, 0), {}));
    ASSERT_TRUE (mouse (window, secondTab - juce::Point<int> (50, 0), {}));
    ASSERT_TRUE (mouse (window, firstTab - juce::Point<int> (10, 0), { "mouseup", "1" }));
    // The drag's image is a window of its own until the drop.
    ASSERT_TRUE (waitFor ([&] { return countWindows() <= windows; }, 10000)) << "the drag did not end";
    ASSERT_TRUE (waitFor ([&] { return differs (firstTabArea (window, "tabsAfterDrag"), renamed); }, 10000))
        << "the first tab did not change";

    app.requestQuit();
    ASSERT_EQ (app.waitForExit (30000), 0);
    const auto document = juce::parseXML (working);
    ASSERT_NE (document, nullptr);
    auto* configuration = document->getChildByName ("Vantor-Config");
    ASSERT_NE (configuration, nullptr);
    juce::StringArray groups;
    if (auto* section = configuration->getChildByName ("Groups"))
        for (auto* group : section->getChildIterator())
            groups.add (group->getChildElementAllSubText ("Name", {}));
    EXPECT_EQ (groups.joinIntoString (","), "Back,Mix");

    auto* commandBar = configuration->getChildByName ("CommandBar");
    ASSERT_NE (commandBar, nullptr);
    EXPECT_EQ (commandBar->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()), storedBar);
}
}
