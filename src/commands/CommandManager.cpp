#include "commands/CommandManager.h"

#include "app/ApplicationCommands.h"
#include "app/SingletonHolder.h"
#include "commands/CommandInvoker.h"
#include "graph/CGraphMgr.h"

namespace
{
SingletonHolder<CommandManager> managerHolder;
}

CommandManager::CommandManager() = default;

CommandManager::~CommandManager()
{
    // The framework's manager leaves the desktop's focus listeners first.
    deleteApplicationCommandManager();
}

bool CommandManager::execute (ICommand* command)
{
    if (command == nullptr)
        return false;
    const bool done = command->execute();
    // A command changes what graphs show; they draw only when asked.
    CGraphMgr::repaintEveryGraph();
    return done;
}

void CommandManager::post (std::unique_ptr<ICommand> command)
{
    if (command == nullptr)
        return;

    // The queue's reference keeps the invoker until its callback ran; it is deleted then,
    // or at once when no message loop takes it.
    (new CommandInvoker (std::move (command)))->post();
}

juce::ApplicationCommandManager& CommandManager::getApplicationCommandManager()
{
    return ::getApplicationCommandManager();
}

void CommandManager::deleteInstance()
{
    managerHolder.reset();
}

CommandManager& getCommandManager()
{
    return *managerHolder.getOrCreate();
}
