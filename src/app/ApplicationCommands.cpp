/*
 * Holds the one command manager in a function-local static, made on first request and destroyed by
 * an explicit call.
 */
#include "app/ApplicationCommands.h"

namespace
{
std::unique_ptr<juce::ApplicationCommandManager>& holder()
{
    static std::unique_ptr<juce::ApplicationCommandManager> manager;
    return manager;
}
}

juce::ApplicationCommandManager& getApplicationCommandManager()
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& manager = holder();
    if (manager == nullptr)
        manager = std::make_unique<juce::ApplicationCommandManager>();
    return *manager;
}

void deleteApplicationCommandManager()
{
    // References handed out earlier dangle from here on; a later request would make a new, empty
    // manager.
    holder().reset();
}
