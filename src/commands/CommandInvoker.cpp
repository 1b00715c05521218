/*
 * Runs its command through the command manager, so graphs are repainted after posted commands too.
 */
#include "commands/CommandInvoker.h"

#include "commands/CommandManager.h"

CommandInvoker::CommandInvoker (std::unique_ptr<ICommand> c)
    : command (std::move (c))
{
}

void CommandInvoker::messageCallback()
{
    getCommandManager().execute (command.get());
}
