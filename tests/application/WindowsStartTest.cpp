// The program's windows as a user meets them: the first window's place, a tab moved into a new
// window from the tab menu, the layout kept across a restart, and closing a window that is not
// the last one.

#include "RunningApp.h"

namespace
{
using namespace vantor::test;

const juce::File artefacts { juce::File (VANTOR_ARTEFACT_DIR) };
// The window's frame: a 1-pixel border, the 22-pixel title bar and the 20-pixel menu bar.
const juce::Point<int> contentOrigin { 1, 1 + 22 + 20 };
const juce::Point<int> firstTab = contentOrigin + juce::Point<int> (30, 14);

juce::File configurationFile (const ScopedFreshHome& home)
{
    return home.getDataFolder().getChildFile ("Config/VantorConfig.xml");
}

/** The written configuration file's document. */
std::unique_ptr<juce::XmlElement> readDocument (const ScopedFreshHome& home)
{
    return juce::parseXML (configurationFile (home));
}

/** The sections of the document. */
juce::XmlElement* sectionsOf (juce::XmlElement* document)
{
    return document != nullptr ? document->getChildByName ("Vantor-Config") : nullptr;
}

/** Chooses the nth item (1 = the first) of the menu a right click at the point opens; the
    menu takes the keys while it is open. The click is made again only while no menu opened, and
    the keys again only while the choice made nothing: a choice heard late must not be made twice. */
bool chooseFromMenuAt (const juce::String& window, juce::Point<int> point, int item, const std::function<bool()>& done)
{
    juce::String keys;
    for (int i = 0; i < item; ++i)
        keys << "Down ";
    keys << "Return";
    return waitFor ([&] {
        XDriver::xdotool ({ "windowfocus", "--sync", window });
        XDriver::xdotool ({ "mousemove", "--window", window, juce::String (point.x), juce::String (point.y) });
        XDriver::xdotool ({ "click", "3" });
        // The framework's pop-up menus carry that title.
        const auto menu = waitForShownWindowTitled ("menu", 3000);
        if (menu.isEmpty())
            return false;
        XDriver::xdotool (juce::StringArray::fromTokens ("key " + keys, " ", {}));
        return waitFor ([&] { return ! windowIsViewable (menu); }, 5000) && waitFor (done, 10000);
    }, 30000);
}

juce::String textOf (const juce::XmlElement* parent, const juce::String& tag)
{
    auto* child = parent != nullptr ? parent->getChildByName (tag) : nullptr;
    return child != nullptr ? child->getAllSubText() : juce::String();
}

juce::StringArray childTags (const juce::XmlElement* parent)
{
    juce::StringArray tags;
    if (parent != nullptr)
        for (auto* child : parent->getChildIterator())
            tags.add (child->getTagName());
    return tags;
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

TEST (Application, AFreshStartOpensVantorCentredAndTheWindowsComeBackAsTheUserLeftThem)
{
    ScopedFreshHome home;
    {
        RunningApp app;
        ASSERT_TRUE (app.started());
        const auto window = waitForMainWindow();
        ASSERT_TRUE (window.isNotEmpty()) << "no main window";
        EXPECT_TRUE (waitFor ([&] { return windowGeometry (window) == juce::Rectangle<int> (350, 200, 900, 600); }, 10000))
            << "centred in the 1600 x 1000 display: " << windowGeometry (window).toString();
        ASSERT_TRUE (app.quit());
    }

    auto document = readDocument (home);
    auto* configuration = sectionsOf (document.get());
    ASSERT_NE (configuration, nullptr);
    auto* section = configuration->getChildByName ("WindowController");
    ASSERT_NE (section, nullptr);
    EXPECT_EQ (childTags (section), juce::StringArray ({ "ActiveWindow", "windows" }));
    EXPECT_EQ (textOf (section, "ActiveWindow"), "Vantor");
    auto* windows = section->getChildByName ("windows");
    ASSERT_NE (windows, nullptr);
    ASSERT_EQ (windows->getNumChildElements(), 1);
    auto* stored = windows->getChildElement (0);
    EXPECT_EQ (stored->getTagName(), "window");
    EXPECT_EQ (childTags (stored), juce::StringArray ({ "name", "windowState", "windowReference", "windowModel" }));
    EXPECT_EQ (textOf (stored, "name"), "Vantor");
    EXPECT_EQ (textOf (stored, "windowState"), "350 200 900 600");
    EXPECT_EQ (textOf (stored, "windowReference"), "0 0 1600 1000");
    EXPECT_EQ (storedGroups (*configuration), juce::StringArray ("Default Tab@Vantor"));

    // A second tab "Second" in "Vantor"; the first tab's "Move To Window" opens it in a window of
    // its own, 50 pixels right of and below the first.
    {
        auto* groups = configuration->getChildByName ("Groups");
        ASSERT_NE (groups, nullptr);
        auto second = std::make_unique<juce::XmlElement> (*groups->getChildElement (0));
        second->setTagName (second->getTagName().trimCharactersAtEnd ("0123456789") + "2");
        second->deleteAllChildElementsWithTagName ("GroupUuid");
        second->getChildByName ("Name")->deleteAllTextElements();
        second->getChildByName ("Name")->addTextElement ("Second");
        groups->addChildElement (second.release());
        ASSERT_TRUE (document->writeTo (configurationFile (home)));
    }
    {
        RunningApp app;
        ASSERT_TRUE (app.started());
        const auto window = waitForMainWindow();
        ASSERT_TRUE (window.isNotEmpty());
        EXPECT_TRUE (waitFor ([&] { return windowGeometry (window).getPosition() == juce::Point<int> (350, 200); }, 10000))
            << "where it was: " << windowGeometry (window).toString();

        juce::String second;
        ASSERT_TRUE (chooseFromMenuAt (window, firstTab, 5, [&] { return findWindowTitled ("Window 2").isNotEmpty(); }))
            << "Move To Window opened no window";
        second = waitForShownWindowTitled ("Window 2", 10000);
        ASSERT_TRUE (second.isNotEmpty()) << "the new window never showed";
        EXPECT_TRUE (waitFor ([&] { return windowGeometry (second).getPosition() == juce::Point<int> (400, 250); }, 10000))
            << windowGeometry (second).toString();
        screenshotOfWindow ("root", artefacts, "tabMovedToWindow2");
        ASSERT_TRUE (app.quit());
    }

    document = readDocument (home);
    configuration = sectionsOf (document.get());
    ASSERT_NE (configuration, nullptr);
    EXPECT_EQ (storedGroups (*configuration).joinIntoString (","), "Default Tab@Window 2,Second@Vantor");
    windows = configuration->getChildByName ("WindowController")->getChildByName ("windows");
    ASSERT_EQ (windows->getNumChildElements(), 2);
    EXPECT_EQ (textOf (windows->getChildElement (1), "name"), "Window 2");
    EXPECT_TRUE (textOf (windows->getChildElement (1), "windowState").startsWith ("400 250 "));

    // Both come back where they were. Closing "Window 2": the question, "Do not ask ever
    // again" ticked and "No" delete its tab and store both answers.
    {
        RunningApp app;
        ASSERT_TRUE (app.started());
        // The window found before it shows may be the one the framework throws away.
        const auto second = waitForShownWindowTitled ("Window 2", 30000);
        ASSERT_TRUE (second.isNotEmpty()) << "the second window did not come back";
        EXPECT_TRUE (waitFor ([&] { return windowGeometry (second).getPosition() == juce::Point<int> (400, 250); }, 10000));
        ASSERT_TRUE (waitForMainWindow().isNotEmpty());
        const auto width = windowGeometry (second).getWidth();
        // The splash carries the program's title too: the question is the next window of it.
        ASSERT_TRUE (waitFor ([] { return findWindowTitled ("Vantor v8").isEmpty(); }, 30000));

        // Clicked again only while no question was made: one that is still on its way to the
        // screen was asked already.
        ASSERT_TRUE (waitFor ([&] {
            clickInWindow (second, { width - 16, 11 });
            return waitForWindowTitled ("Vantor v8", 2000).isNotEmpty();
        }, 30000)) << "closing the window asked nothing";
        const auto question = waitForShownWindowTitled ("Vantor v8", 10000);
        ASSERT_TRUE (question.isNotEmpty()) << "the question never showed";
        const auto asked = settledScreenshotOfWindow (question, artefacts, "windowClosePrompt");
        // The prompt's frame: a border around, and its title bar above, the 200 x 150 content.
        const auto geometry = windowGeometry (question);
        const int border = (geometry.getWidth() - 200) / 2, top = geometry.getHeight() - border - 150;
        const juce::Rectangle<int> tickBox (border + 10, top + 62, 20, 20);
        clickInWindow (question, { border + 20, top + 72 });
        EXPECT_TRUE (waitFor ([&] {
            return changedPixels (asked, screenshotOfWindow (question, artefacts, "windowClosePromptTicked"), tickBox) > 0;
        }, 10000)) << "the box showed no tick";
        clickInWindow (question, { border + 167, top + 130 });
        ASSERT_TRUE (waitFor ([&] { return findWindowTitled ("Window 2").isEmpty(); }, 10000)) << "the window stayed";
        ASSERT_TRUE (app.quit());
    }

    document = readDocument (home);
    configuration = sectionsOf (document.get());
    ASSERT_NE (configuration, nullptr);
    EXPECT_EQ (storedGroups (*configuration), juce::StringArray ("Second@Vantor")) << "the closed window's tab was deleted";
    auto* global = configuration->getChildByName ("Global");
    ASSERT_NE (global, nullptr);
    EXPECT_EQ (textOf (global, "PromptOnWindowClose"), "0");
    EXPECT_EQ (textOf (global, "DeleteTabsOnWindowClose"), "1");
}
}
