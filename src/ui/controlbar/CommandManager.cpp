#include "ui/controlbar/CommandManager.h"

#include "ui/controlbar/CommandInvoker.h"

bool CommandManager::execute (ICommand* command)
{
    return command != nullptr && command->execute();
}

void CommandManager::post (std::unique_ptr<ICommand> command)
{
    if (command == nullptr)
        return;

    // The queue's reference keeps the invoker until its callback ran; it is deleted then,
    // or at once when no message loop takes it.
    (new CommandInvoker (std::move (command)))->post();
}

CommandManager& getCommandManager()
{
    static CommandManager manager;
    return manager;
}
