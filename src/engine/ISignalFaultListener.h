#pragma once

#include <juce_core/juce_core.h>

/** Told when a math module's signal-fault detection changes its verdict on an input (runs of
    zeros, or clipped runs): on the module thread, while the module holds its lock, so it must
    not call back into the module. */
class ISignalFaultListener
{
public:
    virtual ~ISignalFaultListener() = default;

    /** inputName and channel name the input; fault is the new verdict. */
    virtual void signalFaultChanged (const juce::String& inputName, int channel, bool fault) = 0;
};
