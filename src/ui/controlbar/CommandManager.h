#pragma once

#include "ui/controlbar/ICommand.h"

#include <memory>

/** The process-wide holder through which commands run: at once on the caller's thread
    (execute) or later on the message thread (post). Made on first use; cheap. */
class CommandManager
{
public:
    /** Runs the command on this thread; false for no command. The caller keeps it. */
    bool execute (ICommand* command);

    /** Runs the command on the message thread after everything queued before it, then
        deletes it, whatever its result. Returns at once; callable from any thread. */
    void post (std::unique_ptr<ICommand> command);
};

/** The process-wide command manager. */
CommandManager& getCommandManager();
