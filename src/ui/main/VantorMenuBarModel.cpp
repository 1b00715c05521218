/*
 * Builds popup menus from tables of command ids at the moment a menu is opened. The model hands
 * one table row to a Builder, which walks it once and uses a nested Builder for each submenu.
 * Commands that are not registered and submenus that end up empty are left out, along with the
 * separators around them that would have nothing to divide. Window, colour-scheme and meter items
 * are looked up during the walk, so they reflect the state at opening.
 */
#include "ui/main/VantorMenuBarModel.h"

#include "app/IColorSchemeController.h"
#include "commands/IWindowController.h"

namespace
{
// A menu as a list of command ids: 0 is a separator, -n opens submenu n of the submenu table
// (its items follow until the matching closeSubmenu), and the parts listed below are made when
// the menu opens.
constexpr int separator = 0, closeSubmenu = -100;
// These codes must stay distinct from closeSubmenu and from every negated submenu number, since
// all share the negative range.
constexpr int skinsSubmenu = -200,      // one item per colour scheme
              windowItems = -201,       // one item per window
              inputMetersItem = -202,   // while the input-meter window exists
              splMeterItem = -203,      // while the SPL meter window shows
              splHistoryItem = -204;    // while the SPL history window exists

// Entry -n picks element n, so -1 is "Import". The empty first element fills index 0, which can't
// be a submenu because 0 means separator. Append new names at the end, or the existing numbers
// shift.
constexpr const char* submenuNames[] { "", "Import", "View Presets", "Input Meters", "Zoom", "Cursor", "Stored Data Traces", "Scroll" };

// Dynamic items take consecutive ids from their base: windows 8448 to 8703, skins 9216 to 9471.
// The cap keeps skins just below 9472, which the View menu uses.
constexpr int firstWindowCommand = 8448, firstSkinCommand = 9216, maxDynamicItems = 256;
constexpr int inputMeterWindowCommand = 8227, splMeterWindowCommand = 8212, splHistoryWindowCommand = 8228;

// Rows are found by menu index, so their order must match getMenuBarNames.
const std::vector<int> menus[] {
    // File
    { 8194, separator, -1, 8988, 20486, 20484, separator, 8206, 8204, 8211, closeSubmenu, separator, 8197, 8200, separator,
      8198, 8201, separator, 9049, separator, 8192 },
    // Config
    { 9037, 9039, 8998, 8999, separator, 8208, separator, 8974, 8224, 8975, 8225, separator, 8218, 8221, 8219, 8220,
      separator, 8210, 8209 },
    // Options
    { 9043, 9044, 9045, 9040, 9038, 9046, 8196, 8226, separator, 9042, 9047, 8205, 8207 },
    // View
    { 9036, 9035, separator, -2, 9002, 9003, separator, 9018, 9019, 9020, 9021, 9022, 9023, 9024, 9025, 9026, 9027, separator,
      8214, 8215, closeSubmenu, separator, 9048, -3, 9472, 9473, closeSubmenu, 8997, 9483, separator, 9004, 9006, 9005, 9007,
      separator, 8202, 8203, separator, skinsSubmenu, separator, 8993, 8995, 8994, 8996, 9000, 9050, separator, 9001 },
    // Command
    { -4, 8960, 8961, 8962, 8963, 8964, separator, 9008, 9009, 9010, 9011, 9012, 9013, closeSubmenu, separator,
      -5, 8965, 8966, 8967, 8968, 8969, 8970, closeSubmenu, separator, 8972, 8973, separator, 8977, 8978, 8979, 8980, separator,
      -6, 8981, 8982, 8983, 8986, 8987, 8991, 8992, closeSubmenu, separator, -7, 9014, 9015, 9016, 9017, closeSubmenu,
      separator, 9029, 9028, 9030, separator, 9031, 9032, 9033, 9034, separator, 8984, 8985, separator, 9215 },
    // Window
    { 8217, 8223, separator, 8218, 8222, 8213, separator, windowItems, separator, inputMetersItem, separator, splMeterItem,
      separator, splHistoryItem },
    // Help
    { 8193, 8194 },
};
}

/** Fills one (sub)menu from its entries, keeping the separator rules. */
class VantorMenuBarModel::Builder
{
public:
    Builder (VantorMenuBarModel& ownerModel, juce::PopupMenu& menuToFill) : owner (ownerModel), menu (menuToFill) {}

    /** Adds entries [position, end of the (sub)menu); returns the position after them. */
    size_t build (const std::vector<int>& entries, size_t position)
    {
        // For { -1, 8988, closeSubmenu, 8197 } the nested call starts at 1, consumes the close at
        // 2 and returns 3, so this loop goes on with 8197.
        while (position < entries.size())
        {
            const int entry = entries[position++];
            if (entry == closeSubmenu)
                break;
            // Only noted here; the next item really added writes it. Runs of separators thus
            // shrink to one, and a trailing one never appears.
            if (entry == separator)
                separatorPending = true;
            else if (entry == skinsSubmenu)
                addSkins();
            else if (entry == windowItems)
                addWindows();
            else if (entry == inputMetersItem || entry == splHistoryItem)
                addIfEnabled (entry == inputMetersItem ? inputMeterWindowCommand : splHistoryWindowCommand);
            else if (entry == splMeterItem)
            {
                // An empty std::function throws when called, so it is tested first.
                if (owner.meterWindowVisible && owner.meterWindowVisible())
                    addCommand (splMeterWindowCommand);
            }
            else if (entry < 0)
            {
                // Only submenu numbers may get this far: a special code such as -200 would index
                // far past the names, so those are tested above.
                juce::PopupMenu submenu;
                Builder inner (owner, submenu);
                // The position is taken over even if the submenu stays empty and is dropped;
                // otherwise its entries would be read again as items of this menu.
                position = inner.build (entries, position);
                addSubMenu (submenuNames[-entry], submenu);
            }
            else
                addCommand (entry);
        }
        return position;
    }

private:
    void flushSeparator()
    {
        // A separator before the first item is discarded, not kept for later, because the flag is
        // cleared either way.
        if (separatorPending && menu.getNumItems() > 0)
            menu.addSeparator();
        separatorPending = false;
    }

    void addCommand (int id, const juce::String& displayName = {})
    {
        // Checked before flushing, so a skipped command leaves the pending separator for the next
        // item instead of writing one with nothing after it.
        if (owner.commandManager.getCommandForID (id) == nullptr)
            return;
        flushSeparator();
        menu.addCommandItem (&owner.commandManager, id, displayName);
    }

    void addSubMenu (const juce::String& name, const juce::PopupMenu& submenu)
    {
        if (submenu.getNumItems() == 0)
            return;
        flushSeparator();
        menu.addSubMenu (name, submenu);
    }

    void addIfEnabled (int id)
    {
        // The lookup fills info with the target's present flags. Without a target the item is
        // omitted, not greyed out.
        juce::ApplicationCommandInfo info (id);
        if (owner.commandManager.getTargetForCommand (id, info) != nullptr
            && (info.flags & juce::ApplicationCommandInfo::isDisabled) == 0)
            addCommand (id);
    }

    void addWindows()
    {
        if (owner.windowController == nullptr)
            return;
        const auto names = owner.windowController->getWindowNames (true);
        // The position in the list is the command's offset: the third name gets id 8450. An id
        // that isn't registered is dropped by addCommand, whatever its name.
        for (int n = 0; n < juce::jmin (names.size(), maxDynamicItems); ++n)
            addCommand (firstWindowCommand + n, names[n]);
    }

    void addSkins()
    {
        if (owner.colourSchemes == nullptr)
            return;
        juce::PopupMenu skins;
        // A separate Builder gives the submenu its own separator state, and addSubMenu drops it if
        // no scheme command was registered.
        Builder inner (owner, skins);
        for (int n = 0; n < juce::jmin (owner.colourSchemes->getNumSchemes(), maxDynamicItems); ++n)
            inner.addCommand (firstSkinCommand + n, owner.colourSchemes->getSchemeName (n));
        addSubMenu ("Skins", skins);
    }

    VantorMenuBarModel& owner;
    juce::PopupMenu& menu;
    bool separatorPending = false;
};

VantorMenuBarModel::VantorMenuBarModel (juce::ApplicationCommandManager& commands) : commandManager (commands)
{
    // Changes to the command list now reach the menu bar as menuItemsChanged.
    setApplicationCommandManagerToWatch (&commandManager);
}

VantorMenuBarModel::~VantorMenuBarModel()
{
    setApplicationCommandManagerToWatch (nullptr);
}

void VantorMenuBarModel::setSources (IWindowController* windows, IColorSchemeController* schemes,
                                     std::function<bool()> isMeterWindowVisible)
{
    // The raw pointers are kept, so both objects must stay alive until replaced here. Null leaves
    // out the window items or the Skins submenu.
    windowController = windows;
    colourSchemes = schemes;
    meterWindowVisible = std::move (isMeterWindowVisible);
    menuItemsChanged();
}

juce::StringArray VantorMenuBarModel::getMenuBarNames()
{
    return { "File", "Config", "Options", "View", "Command", "Window", "Help" };
}

juce::PopupMenu VantorMenuBarModel::getMenuForIndex (int menuIndex, const juce::String&)
{
    juce::PopupMenu menu;
    // An index outside the table yields an empty menu.
    if (juce::isPositiveAndBelow (menuIndex, (int) std::size (menus)))
        Builder (*this, menu).build (menus[menuIndex], 0);
    return menu;
}
