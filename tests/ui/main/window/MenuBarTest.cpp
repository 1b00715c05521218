// The main window's menu bar: its seven menus, the separator rules, and the parts made when a
// menu opens (the windows, the meter windows that exist, the colour schemes).

#include "app/IColorSchemeController.h"
#include "commands/CommandManager.h"
#include "ui/main/VantorMenuBarModel.h"
#include "WindowListFake.h"

#include <gtest/gtest.h>

namespace
{
/** Declares every id the menus may list; 8227 and 8228 are enabled as the test says. */
class AllCommands : public juce::ApplicationCommandTarget
{
public:
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>& commands) override
    {
        // The upper bound is included, which gives 1292 ids, among them 8448 to 8450, expected
        // below as the items of the open windows.
        for (int id = 8192; id <= 9483; ++id)
            commands.add (id);
        commands.addArray ({ 20484, 20486 });
    }
    void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        // This short name is the text the expected lists compare, so id 8217 has to appear as
        // "Command 8217".
        info.setInfo ("Command " + juce::String (id), {}, "Test", 0);
        // Both flags start out false, which marks these two commands disabled; the Window menu is
        // expected to leave them out until a test sets the flags.
        if (id == 8227)
            info.setActive (inputMetersOpen);
        if (id == 8228)
            info.setActive (historyOpen);
    }
    bool perform (const InvocationInfo&) override { return true; }

    bool inputMetersOpen = false, historyOpen = false;
};

struct Windows : vantor::test::WindowListFake
{
    juce::String getActiveWindowName() override { return names[0]; }
    juce::String getActiveTab() override { return {}; }
    void bringToFront (const juce::String&) override {}
    juce::StringArray getWindowNames (bool) override { return names; }
    juce::StringArray getTabNames (const juce::String&) override { return {}; }
    juce::StringArray names;
};

struct Schemes : IColorSchemeController
{
    juce::String loadSchemes() override { return {}; }
    bool selectScheme (const juce::String&) override { return true; }
    // The result refers into the list, so at least one name must stay in it: getReference has no
    // empty-string fallback, unlike the index operator used below.
    const juce::String& getCurrentSchemeName() const override { return names.getReference (0); }
    int getNumSchemes() const override { return names.size(); }
    juce::String getSchemeName (int index) const override { return names[index]; }
    juce::StringArray getSchemeNames() const override { return names; }
    bool isBuiltInScheme (const juce::String&) const override { return false; }
    void deleteScheme (const juce::String&) override {}
    juce::Colour getColour (int) const override { return {}; }
    void setColour (int, juce::Colour) override {}
    bool saveCurrentSchemeAs (const juce::String&) override { return false; }
    bool renameScheme (const juce::String&, const juce::String&) override { return false; }
    void selectNextScheme() override {}
    void setListener (Listener*) override {}
    juce::StringArray names { "Default Dark", "Default Light", "Stage" };
};

/** Each item as its text ("---" for a separator, "name >" for a submenu), nested items indented. */
juce::StringArray flatten (const juce::PopupMenu& menu, const juce::String& indent = {})
{
    // The iterator stays on one level by default, so nested items come in through the recursive
    // call, each level two spaces deeper: "Skins >" is followed by "  Default Dark".
    juce::StringArray lines;
    for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
    {
        const auto& item = items.getItem();
        if (item.isSeparator)
            lines.add (indent + "---");
        else if (item.subMenu != nullptr)
        {
            lines.add (indent + item.text + " >");
            lines.addArray (flatten (*item.subMenu, indent + "  "));
        }
        else
            lines.add (indent + item.text);
    }
    return lines;
}

/** No separator leads, trails or follows another, in the menu and its submenus. */
void expectSeparatorsBetweenItems (const juce::PopupMenu& menu, const juce::String& name)
{
    // One flag per item of this level; submenus are checked by their own call, under their own
    // text.
    std::vector<bool> separators;
    for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
    {
        separators.push_back (items.getItem().isSeparator);
        if (auto* submenu = items.getItem().subMenu.get())
            expectSeparatorsBetweenItems (*submenu, items.getItem().text);
    }
    // Must come before front() and back(), which are undefined on an empty vector. A failure
    // leaves just this call, and an empty submenu fails too.
    ASSERT_FALSE (separators.empty()) << name;
    EXPECT_FALSE (separators.front()) << name;
    EXPECT_FALSE (separators.back()) << name;
    // Starts at 1 because each flag is compared with the one before it: item, separator,
    // separator, item fails at index 2.
    for (size_t i = 1; i < separators.size(); ++i)
        EXPECT_FALSE (separators[i] && separators[i - 1]) << name << " item " << i;
}

class MenuBar : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto& commands = getCommandManager().getApplicationCommandManager();
        commands.registerAllCommandsForTarget (&target);
        // Status lookups then start at the test's target instead of the focused component, so its
        // current flags decide what is enabled.
        commands.setFirstCommandTarget (&target);
        model = std::make_unique<VantorMenuBarModel> (commands);
        windows.names = { "Vantor", "Stage Left" };
        // The model gets pointers and a callback that reads the member when called, so a test can
        // change names or flags later without setting the sources again.
        model->setSources (&windows, &schemes, [this] { return meterWindowShown; });
    }

    void TearDown() override
    {
        // The model goes first because it was built on the manager deleted next. A test may
        // already have reset it; a second reset does nothing.
        model.reset();
        CommandManager::deleteInstance();
    }

    // The menu is chosen by position with an empty name: 3 is "View" and 5 is "Window".
    juce::StringArray menuLines (int index) { return flatten (model->getMenuForIndex (index, {})); }

    AllCommands target;
    Windows windows;
    Schemes schemes;
    // While this is false, 8212 is expected to be absent from the Window menu although the target
    // never disables it.
    bool meterWindowShown = false;
    std::unique_ptr<VantorMenuBarModel> model;
};
}

TEST_F (MenuBar, SevenMenusWhoseSeparatorsOnlyEverStandBetweenItems)
{
    EXPECT_EQ (model->getMenuBarNames(), juce::StringArray ({ "File", "Config", "Options", "View", "Command", "Window", "Help" }));
    for (int index = 0; index < 7; ++index)
        expectSeparatorsBetweenItems (model->getMenuForIndex (index, {}), model->getMenuBarNames()[index]);

    // Commands nobody registered leave no hole: only 8192 in "File" is known here. The model
    // watches the command manager it was made with: it goes before that manager.
    model.reset();
    CommandManager::deleteInstance();
    // Replaces just the list of ids; the inherited getCommandInfo still supplies the text "Command
    // 8192".
    struct OnlyQuit : AllCommands
    {
        void getAllCommands (juce::Array<juce::CommandID>& commands) override { commands.add (8192); }
    } onlyQuit;
    auto& commands = getCommandManager().getApplicationCommandManager();
    commands.registerAllCommandsForTarget (&onlyQuit);
    // Has no sources set. As a local declared after its target, it is destroyed before that
    // target, and before TearDown deletes the second manager.
    VantorMenuBarModel bare (commands);
    EXPECT_EQ (flatten (bare.getMenuForIndex (0, {})), juce::StringArray ("Command 8192"));
    EXPECT_EQ (bare.getMenuForIndex (6, {}).getNumItems(), 0);
}

TEST_F (MenuBar, TheWindowMenuListsTheWindowsAndOnlyTheMeterWindowsThatExist)
{
    EXPECT_EQ (menuLines (5), juce::StringArray ({ "Command 8217", "Command 8223", "---", "Command 8218", "Command 8222",
                                                   "Command 8213", "---", "Vantor", "Stage Left" }));

    windows.names.add ("Window 3");
    target.inputMetersOpen = true;
    target.historyOpen = true;
    meterWindowShown = true;
    // JUCE passes this notice on asynchronously and no message loop runs here, so the next
    // expectation relies on the menu being built from the current state when asked for.
    getCommandManager().getApplicationCommandManager().commandStatusChanged();
    EXPECT_EQ (menuLines (5), juce::StringArray ({ "Command 8217", "Command 8223", "---", "Command 8218", "Command 8222",
                                                   "Command 8213", "---", "Vantor", "Stage Left", "Window 3", "---",
                                                   "Command 8227", "---", "Command 8212", "---", "Command 8228" }));

    // Each window's item is the window command of its place.
    const auto windowMenu = model->getMenuForIndex (5, {});
    // The iterator refers to the menu's items without owning them, so the menu is held in a named
    // variable that outlives it.
    juce::PopupMenu::MenuItemIterator items (windowMenu);
    juce::Array<int> windowIds;
    while (items.next())
        if (items.getItem().text.startsWith ("Vantor") || items.getItem().text.startsWith ("Stage") || items.getItem().text.startsWith ("Window"))
            windowIds.add (items.getItem().itemID);
    // The id is 8448 plus the window's place in the list: "Window 3" at index 2 gives 8450.
    EXPECT_EQ (windowIds, juce::Array<int> ({ 8448, 8449, 8450 }));
}

TEST_F (MenuBar, TheSkinsSubmenuListsTheSchemesAsTheyAreWhenTheMenuOpens)
{
    auto lines = menuLines (3);
    const int skins = lines.indexOf ("Skins >");
    // indexOf gives -1 when the submenu is missing, and the offsets below would then compare
    // unrelated lines.
    ASSERT_GE (skins, 0);
    EXPECT_EQ (lines[skins - 1], "---");
    EXPECT_EQ (lines[skins + 1], "  Default Dark");
    EXPECT_EQ (lines[skins + 2], "  Default Light");
    EXPECT_EQ (lines[skins + 3], "  Stage");
    EXPECT_EQ (lines[skins + 4], "---");

    // Index 2 is "Stage". With two schemes left, the closing separator moves from four lines below
    // "Skins >" to three.
    schemes.names.remove (2);
    lines = menuLines (3);
    EXPECT_EQ (lines[lines.indexOf ("Skins >") + 3], "---") << "a deleted scheme leaves the submenu";
}
