#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The application's framework command manager, process-wide: components register their
    commands with it and add its key mappings to their key listeners. Made on first use on the
    message thread; deleted explicitly at shutdown (it listens to the desktop's focus). */
juce::ApplicationCommandManager& getApplicationCommandManager();
void deleteApplicationCommandManager();

/** A command target whose next target can be set explicitly; without one it is the
    framework's first command target among the parent components. */
class SerializedApplicationCommandTarget : public juce::ApplicationCommandTarget
{
public:
    void setNextCommandTarget (juce::ApplicationCommandTarget* target) { nextTarget = target; }
    juce::ApplicationCommandTarget* getNextCommandTarget() override;

private:
    juce::ApplicationCommandTarget* nextTarget = nullptr;
};
