#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** What the application's commands look like at one moment: the state their enabled and
    ticked flags and the window and skin items' names follow. */
struct AppCommandState
{
    bool clientWindowActive = false;    // the active window shows a remote server's tabs
    bool clientWindowExists = false;
    bool commandBarExists = false;
    bool splMetersShown = false, splMeterWindowActive = false;
    bool inputMeterWindowExists = false, inputMeterWindowActive = false;
    bool splHistoryOpen = false, splHistoryActive = false;
    juce::StringArray windowNames;      // the window controller's order
    juce::String activeWindowName;
    juce::StringArray schemeNames;      // the colour-scheme controller's order
    juce::String currentSchemeName;
};

/** The application's command table: its ids in order (then 8448-8703 for the windows and
    9216-9471 for the colour schemes), and each command's names, category, key, flags and state. */
namespace AppCommandTable
{
    constexpr juce::CommandID firstWindowCommand = 8448, firstSkinCommand = 9216;
    constexpr int maxWindowCommands = 256, maxSkinCommands = 256;

    void getAllCommands (juce::Array<juce::CommandID>& commands);
    /** Fills the info of an id of the table; false (info untouched) for any other id. */
    bool getCommandInfo (juce::CommandID id, const AppCommandState& state, juce::ApplicationCommandInfo& info);
    /** The Options dialog page the command opens; -1 for a command that opens none. */
    int getOptionsPage (juce::CommandID id);
    /** Whether the id is one of the table's, window and skin ids included. */
    bool contains (juce::CommandID id);
    bool isWindowCommand (juce::CommandID id);
    bool isSkinCommand (juce::CommandID id);
}
