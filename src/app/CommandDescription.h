#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** One row of a command target's table: what the menus, the key editor and the user bar show
    of a command, and its default key (0: none; modifiers as the framework's: Shift 1, Ctrl 2,
    Alt 4). */
struct CommandDescription
{
    juce::CommandID id;
    const char* shortName;
    const char* description;
    const char* category;
    int key;
    int modifiers;

    /** Fills the info's texts, flags and default key; enabled and ticked states are the
        target's. */
    void describe (juce::ApplicationCommandInfo& info, int flags) const
    {
        info.setInfo (shortName, description, category, flags);
        if (key != 0)
            info.addDefaultKeypress (key, modifiers);
    }
};
