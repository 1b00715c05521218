#pragma once

#include "commands/ICommand.h"

#include <juce_core/juce_core.h>

/** Sets the global magnitude threshold of the transfer functions. */
class CCommandMagnitudeThreshold : public ICommand
{
public:
    void reset();

    /** The data manager clamps the threshold to -120..0 dB, stores it and gives it to every
        transfer function; the names only say how often (the value is global). True. */
    bool execute() override;

    juce::StringArray measurementNames;
    int threshold = 0;   // dB
};
