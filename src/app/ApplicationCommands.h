#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The application's framework command manager, process-wide: components register their
    commands with it and add its key mappings to their key listeners. Made on first use on the
    message thread; deleted explicitly at shutdown (it listens to the desktop's focus). It
    lives below the control bar so the graph reaches it without linking the commands. */
juce::ApplicationCommandManager& getApplicationCommandManager();
void deleteApplicationCommandManager();
