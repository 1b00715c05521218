#pragma once

#include "commands/ICommand.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The process-wide holder through which commands run: at once on the caller's thread
    (execute) or later on the message thread (post). It also holds the framework's
    application command manager, with which the windows register their keyboard and menu
    commands.

    Life: the holder is made on first use under a lock of its own and is cheap; the framework's
    command manager inside it is made by the first getApplicationCommandManager(), which must
    run on the message thread (it registers with the desktop), so posting from a worker never
    makes it. The application deletes both with deleteInstance() at shutdown, after every
    window is gone and before the desktop goes. */
class CommandManager
{
public:
    CommandManager();
    ~CommandManager();

    /** Runs the command on this thread; false for no command. The caller keeps it. */
    bool execute (ICommand* command);

    /** Runs the command on the message thread after everything queued before it, then
        deletes it, whatever its result. Returns at once; callable from any thread. */
    void post (std::unique_ptr<ICommand> command);

    /** The framework's command manager (the application's, see app/ApplicationCommands.h),
        made on the first call. Message thread only. */
    juce::ApplicationCommandManager& getApplicationCommandManager();

    /** Deletes the framework's command manager, then the holder (shutdown). A later
        getCommandManager() makes a new, empty holder (a restart in place). */
    static void deleteInstance();

private:
    JUCE_DECLARE_NON_COPYABLE (CommandManager)
};

/** The process-wide command manager, made on first use. */
CommandManager& getCommandManager();
