#pragma once

#include "dsp/IWeighting.h"
#include "commands/ICommand.h"

#include <juce_core/juce_core.h>

#include <memory>

/** Sets the weighting curve of a measurement (or of a family: "AllSpectrum", "AllResponse"). */
class CCommandWeighting : public ICommand
{
public:
    void reset();
    /** The data manager's answer; it keeps its own copy of the curve (null: none). */
    bool execute() override;

    std::unique_ptr<IWeighting> weighting;
    juce::String measurementName;
};
