#pragma once

#include "commands/ICommand.h"

#include <juce_core/juce_core.h>

/** Brings the next (or previous) stored trace of a view of the active graph to the front. */
class CCommandCycleTraces : public ICommand
{
public:
    void reset();
    /** False without an active graph. */
    bool execute() override;

    bool forward = true;
    /** The view; empty means the active view. */
    juce::String plotName;
};
