#pragma once

#include "commands/ICommand.h"

#include <juce_events/juce_events.h>

#include <memory>

/** A message that runs one posted command on the message thread and deletes it with itself. */
class CommandInvoker : public juce::MessageManager::MessageBase
{
public:
    explicit CommandInvoker (std::unique_ptr<ICommand> command);

    void messageCallback() override;

private:
    std::unique_ptr<ICommand> command;
};
