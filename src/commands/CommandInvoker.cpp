#include "ui/controlbar/CommandInvoker.h"

#include "ui/controlbar/CommandManager.h"

CommandInvoker::CommandInvoker (std::unique_ptr<ICommand> c)
    : command (std::move (c))
{
}

void CommandInvoker::messageCallback()
{
    getCommandManager().execute (command.get());
}
