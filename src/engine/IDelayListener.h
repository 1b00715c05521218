#pragma once

#include <juce_core/juce_core.h>

/** Told whenever a math module's measurement delay changes: by a setting, or by the
    module's own delay tracking (then on the module thread). */
class IDelayListener
{
public:
    virtual ~IDelayListener() = default;

    /** moduleName is the module's (the measurement's) name; ms the new delay. */
    virtual void delayChanged (const juce::String& moduleName, float ms) = 0;
};
