#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A command target whose successor for the commands it does not handle is chosen by its
    owner instead of being its parent component: key presses and menu commands then pass to
    that target (the SPL readout, the data bar and the graph use it). Until a successor is
    set, the framework's rule applies: the first command target among the component's
    parents. The successor is not owned and must outlive this target, or be cleared first. */
class SerializedApplicationCommandTarget : public juce::ApplicationCommandTarget
{
public:
    /** The target that gets the commands this one does not handle; null restores the
        framework's rule. */
    virtual void setNextCommandTarget (juce::ApplicationCommandTarget* next);

    juce::ApplicationCommandTarget* getNextCommandTarget() override;

private:
    juce::ApplicationCommandTarget* nextTarget = nullptr;
};
