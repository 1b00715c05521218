// The application's commands: names, keys, categories and states.

#include "AppCommandTable.h"

#include "app/CommandDescription.h"
#include "ui/options/COptions.h"

namespace
{
// When a command is enabled.
enum Rule : int
{
    // With this rule getCommandInfo sets no active flag of its own; a case in its switch may still
    // do so, as for 8227, 8228 and 8999.
    always = 0,
    notInClientWindow = 1,     // the active window is not the client window
    noClientWindow = 2         // ... and no client window exists
};

constexpr int shift = juce::ModifierKeys::shiftModifier, ctrl = juce::ModifierKeys::ctrlModifier,
              alt = juce::ModifierKeys::altModifier;

struct AppCommand
{
    CommandDescription command;
    int rule;
    // App::perform opens the dialog for any value from 0 up and returns at once, so a row with a
    // page needs no case in its switch.
    int optionsPage;   // -1: not an Options dialog page
};

// In the order of getAllCommands.
const AppCommand appCommands[] {
    { { 8193, "Help", "Help", "Help", juce::KeyPress::F1Key, 0 }, always, -1 },
    { { 8194, "About...", "About", "About", 0, 0 }, always, -1 },
    { { 8195, "Beta Readme...", "Beta Readme", "Beta Readme", 0, 0 }, always, -1 },
    { { 9039, "Measurement Config...", "Meas Config", "Options Menus", 'g', alt }, notInClientWindow, -1 },
    { { 9043, "General...", "General Opt", "Options Menus", 'o', alt }, always, COptions::generalPage },
    { { 8196, "Skin Manager...", "Skin Manager", "Options", 0, 0 }, always, COptions::skinPage },
    { { 8226, "API...", "API Options", "Options", 0, 0 }, always, COptions::apiPage },
    { { 9044, "Spectrum...", "Spec Opts", "Options Menus", 's', alt }, always, COptions::spectrumPage },
    { { 9045, "Transfer Function...", "TF Opts", "Options Menus", 't', alt }, always, COptions::transferFunctionPage },
    { { 9038, "Delay...", "Delay Opts", "Options Menus", 'd', alt }, always, COptions::delayPage },
    { { 9046, "Zoom...", "Zoom Opts", "Options Menus", 'z', alt }, always, COptions::zoomPage },
    { { 9040, "Impulse Response...", "IR Opts", "Options Menus", 'i', alt }, always, COptions::impulseResponsePage },
    { { 8208, "Manage Configurations...", "Manage Configurations", "Configurations", 0, 0 }, always, -1 },
    { { 9037, "I-O Config...", "I-O Config", "Options Menus", 'a', alt }, notInClientWindow, -1 },
    { { 8997, "SPL Meters", "Meters", "Layout Controls", 'e', 0 }, notInClientWindow, -1 },
    { { 8998, "SPL Config...", "Meter Cfg", "Layout Controls", 'e', shift | ctrl }, notInClientWindow, -1 },
    { { 8210, "Amplitude Calibration...", "Amplitude Calibration...", "Calibration", 0, 0 }, always, -1 },
    { { 8212, "SPL Meter", "Show SPL Meter Window", "SPL Meter", 0, 0 }, always, -1 },
    { { 8227, "Input Meters", "Show Input Meter Window", "Input Meters", 0, 0 }, always, -1 },
    { { 8228, "SPL History", "Show SPL History Window", "SPL History", 0, 0 }, always, -1 },
    { { 8213, "Bring All to Front", "Bring All to Front", "Window", 0, 0 }, always, -1 },
    { { 8999, "Command Bar Config...", "Cmd Config", "Layout Controls", 0, 0 }, always, -1 },
    { { 8218, "New Window", "New Window", "Window", 0, 0 }, notInClientWindow, -1 },
    { { 8221, "Duplicate Window", "Duplicate Window", "Window", 0, 0 }, notInClientWindow, -1 },
    { { 8211, "Target Curve...", "Import a Target Curve", "Graph", 0, 0 }, always, -1 },
    { { 9006, "Toggle Peak Hold", "Peak Hold", "Plot Controls", 'p', 0 }, always, -1 },
    { { 9048, "Client Window...", "Client Window", "API", 'r', alt }, noClientWindow, -1 },
    { { 9049, "Check For Updates...", "Check For Updates", "Updates", 0, 0 }, always, -1 },
    { { 9215, "Cycle Skin", "Cycle Skin", "Color Scheme", 'x', shift | ctrl }, always, -1 },
    { { 9472, "Input Meters", "Input Meters", "View Menus", 'e', shift }, always, -1 },
    { { 9473, "Input Meter Orientation", "Flop Meters", "View Menus", 'e', shift | alt }, always, -1 },
    { { 9483, "SPL History", "SPL History", "View Menus", 'h', alt }, always, -1 },
};

// A linear search that gives a pointer into the constant table, so it stays valid. Window and skin
// ids have no rows and give null; if an id stood in two rows, the first would win.
const AppCommand* findAppCommand (juce::CommandID id)
{
    for (const auto& row : appCommands)
        if (row.command.id == id)
            return &row;
    return nullptr;
}

// Must stay equal to the id of the "Check For Updates..." row: getCommandInfo compares against it
// to pick that command's flags.
constexpr juce::CommandID checkForUpdatesCommand = 9049;
}

namespace AppCommandTable
{
// The upper bound is excluded: 8448 to 8703 pass, 8704 does not. Callers rely on this when they
// subtract the first id to get an index from 0 to 255.
bool isWindowCommand (juce::CommandID id) { return id >= firstWindowCommand && id < firstWindowCommand + maxWindowCommands; }
bool isSkinCommand (juce::CommandID id)   { return id >= firstSkinCommand && id < firstSkinCommand + maxSkinCommands; }

bool contains (juce::CommandID id)
{
    // A window or skin id counts even when no window or scheme stands behind it at the moment.
    return isWindowCommand (id) || isSkinCommand (id) || findAppCommand (id) != nullptr;
}

void getAllCommands (juce::Array<juce::CommandID>& commands)
{
    for (const auto& row : appCommands)
        commands.add (row.command.id);
    // The whole range is listed whatever the number of open windows, so an id is already known
    // when a window for it appears. The skin range below works the same way.
    for (int n = 0; n < maxWindowCommands; ++n)
        commands.add (firstWindowCommand + n);
    for (int n = 0; n < maxSkinCommands; ++n)
        commands.add (firstSkinCommand + n);
}

int getOptionsPage (juce::CommandID id)
{
    const auto* row = findAppCommand (id);
    // An unknown id and a row without a page both give -1; a caller that must tell them apart asks
    // contains first, as App::perform does.
    return row != nullptr ? row->optionsPage : -1;
}

bool getCommandInfo (juce::CommandID id, const AppCommandState& state, juce::ApplicationCommandInfo& info)
{
    constexpr int flags = juce::ApplicationCommandInfo::dontTriggerVisualFeedback;
    if (isWindowCommand (id) || isSkinCommand (id))
    {
        // The two ranges do not overlap, so inside this branch "not a window" means a skin.
        const bool window = isWindowCommand (id);
        // JUCE's StringArray gives an empty string for an index past its end. With two windows
        // open, id 8450 asks for index 2 and gets the placeholder name below.
        auto name = window ? state.windowNames[id - firstWindowCommand] : state.schemeNames[id - firstSkinCommand];
        const bool known = name.isNotEmpty();
        if (! known)
            name = window ? "unknown" : "Unknown";
        // setInfo replaces all the flags, so the tick has to be set after it. Testing known as
        // well keeps a placeholder from being ticked because a real window or scheme bears the
        // same name.
        info.setInfo (name, name, window ? "Window" : "ColorScheme", flags);
        // The window the user works in; the scheme in use.
        info.setTicked (known && name == (window ? state.activeWindowName : state.currentSchemeName));
        return true;
    }

    const auto* row = findAppCommand (id);
    if (row == nullptr)
        return false;
    // Check For Updates is the one row described without the flag that suppresses visual feedback.
    row->command.describe (info, id == checkForUpdatesCommand ? 0 : flags);
    // With a client window open but not active, New Window stays enabled while Client Window... is
    // disabled.
    if (row->rule == notInClientWindow)
        info.setActive (! state.clientWindowActive);
    else if (row->rule == noClientWindow)
        info.setActive (! state.clientWindowActive && ! state.clientWindowExists);

    // States that depend on more than the rule. Ticked and active are separate flags, so 8997
    // keeps the active state its rule gave it and gains a tick here.
    switch (id)
    {
        case 8997: info.setTicked (state.splMetersShown); break;
        case 8212: info.setTicked (state.splMeterWindowActive); break;
        // This command brings an existing window to the front, so it is disabled without one; 9472
        // shows the same state as a tick and stays enabled.
        case 8227:
            info.setActive (state.inputMeterWindowExists);
            info.setTicked (state.inputMeterWindowActive);
            break;
        case 8228:
            info.setActive (state.splHistoryOpen);
            info.setTicked (state.splHistoryActive);
            break;
        case 8999: info.setActive (state.commandBarExists); break;
        case 9472: info.setTicked (state.inputMeterWindowExists); break;
        case 9483: info.setTicked (state.splHistoryOpen); break;
        default: break;
    }
    return true;
}
}
