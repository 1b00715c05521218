#pragma once

#include "commands/ICommand.h"

#include <juce_core/juce_core.h>

/** Sets the delay of live measurements. */
class CCommandDelay : public ICommand
{
public:
    void reset();
    /** One measurement id and its delay in milliseconds. */
    void set (const juce::String& measurementName, float delayMs);

    /** Every listed measurement takes the delay (unknown ids are ignored); true. */
    bool execute() override;

    juce::StringArray measurementNames;
    float delay = 0.0f;   // ms
};
