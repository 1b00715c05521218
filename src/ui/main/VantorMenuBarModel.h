#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The menu bar of a main window: "File", "Config", "Options", "View", "Command", "Window" and
    "Help", every entry a command of the application's command manager. A command that is not
    registered has no entry, a submenu without entries is left out, and no separator leads,
    trails or follows another, so the menus grow as commands are registered. The menus are
    refreshed when the command list or a command's state changes. Message thread. */
class VantorMenuBarModel : public juce::MenuBarModel
{
public:
    explicit VantorMenuBarModel (juce::ApplicationCommandManager& commands);
    ~VantorMenuBarModel() override;

    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int menuIndex, const juce::String& menuName) override;
    /** Every entry is a command item: the command manager invokes it. */
    void menuItemSelected (int, int) override {}

private:
    juce::ApplicationCommandManager& commandManager;

    JUCE_DECLARE_NON_COPYABLE (VantorMenuBarModel)
};
