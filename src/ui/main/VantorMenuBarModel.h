#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class IColorSchemeController;
class IWindowController;

/** The menu bar of a main window: "File", "Config", "Options", "View", "Command", "Window" and
    "Help", every entry a command of the application's command manager. A command that is not
    registered has no entry, a submenu without entries is left out, and no separator leads,
    trails or follows another. "Window" lists the windows and the meter windows that exist,
    and "View" > "Skins" the colour schemes, as they are when the menu opens. The menus are
    refreshed when the command list or a command's state changes. Message thread. */
class VantorMenuBarModel : public juce::MenuBarModel
{
public:
    explicit VantorMenuBarModel (juce::ApplicationCommandManager& commands);
    ~VantorMenuBarModel() override;

    /** What the dynamic parts list (none of them owned; null lists nothing): the windows, the
        colour schemes and whether the SPL meter window shows. */
    void setSources (IWindowController* windows, IColorSchemeController* schemes, std::function<bool()> isMeterWindowVisible);

    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int menuIndex, const juce::String& menuName) override;
    /** Every entry is a command item: the command manager invokes it. */
    void menuItemSelected (int, int) override {}

private:
    class Builder;

    juce::ApplicationCommandManager& commandManager;
    IWindowController* windowController = nullptr;
    IColorSchemeController* colourSchemes = nullptr;
    std::function<bool()> meterWindowVisible;

    JUCE_DECLARE_NON_COPYABLE (VantorMenuBarModel)
};
