#include "ui/main/VantorMenuBarModel.h"

namespace
{
// A menu as a list of command ids: 0 is a separator, a negative entry -n opens submenu n of the
// submenu table (its items follow until the matching closeSubmenu).
constexpr int separator = 0, closeSubmenu = -100;

constexpr const char* submenuNames[] { "", "Import", "View Presets", "Input Meters", "Zoom", "Cursor", "Stored Data Traces", "Scroll" };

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
      separator, 8202, 8203, separator, 8993, 8995, 8994, 8996, 9000, 9050, separator, 9001 },
    // Command
    { -4, 8960, 8961, 8962, 8963, 8964, separator, 9008, 9009, 9010, 9011, 9012, 9013, closeSubmenu, separator,
      -5, 8965, 8966, 8967, 8968, 8969, 8970, closeSubmenu, separator, 8972, 8973, separator, 8977, 8978, 8979, 8980, separator,
      -6, 8981, 8982, 8983, 8986, 8987, 8991, 8992, closeSubmenu, separator, -7, 9014, 9015, 9016, 9017, closeSubmenu,
      separator, 9029, 9028, 9030, separator, 9031, 9032, 9033, 9034, separator, 8984, 8985, separator, 9215 },
    // Window
    { 8217, 8223, separator, 8218, 8222, 8213 },
    // Help
    { 8193, 8194 },
};

/** Adds the registered commands of entries [position, end of the (sub)menu) to the menu;
    returns the position after them. */
size_t build (juce::ApplicationCommandManager& commands, const std::vector<int>& entries, size_t position, juce::PopupMenu& menu)
{
    bool separatorPending = false;
    const auto flushSeparator = [&]
    {
        if (separatorPending && menu.getNumItems() > 0)
            menu.addSeparator();
        separatorPending = false;
    };

    while (position < entries.size())
    {
        const int entry = entries[position++];
        if (entry == closeSubmenu)
            break;
        if (entry == separator)
        {
            separatorPending = true;
        }
        else if (entry < 0)
        {
            juce::PopupMenu submenu;
            position = build (commands, entries, position, submenu);
            if (submenu.getNumItems() > 0)
            {
                flushSeparator();
                menu.addSubMenu (submenuNames[-entry], submenu);
            }
        }
        else if (commands.getCommandForID (entry) != nullptr)
        {
            flushSeparator();
            menu.addCommandItem (&commands, entry);
        }
    }
    return position;
}
}

VantorMenuBarModel::VantorMenuBarModel (juce::ApplicationCommandManager& commands) : commandManager (commands)
{
    setApplicationCommandManagerToWatch (&commandManager);
}

VantorMenuBarModel::~VantorMenuBarModel()
{
    setApplicationCommandManagerToWatch (nullptr);
}

juce::StringArray VantorMenuBarModel::getMenuBarNames()
{
    return { "File", "Config", "Options", "View", "Command", "Window", "Help" };
}

juce::PopupMenu VantorMenuBarModel::getMenuForIndex (int menuIndex, const juce::String&)
{
    juce::PopupMenu menu;
    if (juce::isPositiveAndBelow (menuIndex, (int) std::size (menus)))
        build (commandManager, menus[menuIndex], 0, menu);
    return menu;
}
