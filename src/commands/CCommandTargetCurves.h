#pragma once

#include "commands/ICommand.h"

#include <juce_core/juce_core.h>

/** Rebuilds a view's target curves from the target-curve library and, when asked, shows,
    hides or toggles them (stored as "Global"/"TargetCurves"). */
class CCommandTargetCurves : public ICommand
{
public:
    void reset();
    /** False when the graph or the view is missing. */
    bool execute() override;

    /** The view; empty means the active view of the active graph. */
    juce::String viewName;
    bool toggle = false;
    bool show = false;
    bool applyVisibility = false;
};
