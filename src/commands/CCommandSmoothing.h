#pragma once

#include "dsp/ISmoothing.h"
#include "commands/ICommand.h"

#include <juce_core/juce_core.h>

#include <memory>

/** Sets the magnitude and/or phase smoothing of transfer functions. */
class CCommandSmoothing : public ICommand
{
public:
    void reset();
    /** The smoothing (ownership passes; null for none), which sides take it, one target. */
    void set (std::unique_ptr<ISmoothing> newSmoothing, bool onMagnitude, bool onPhase, const juce::String& measurementName);

    /** Neither side chosen: nothing changes. Otherwise every listed target, or "AllResponse"
        when none is listed, takes the smoothing on the chosen sides. True. */
    bool execute() override;

    std::unique_ptr<ISmoothing> smoothing;
    juce::StringArray measurementNames;
    bool magnitude = false;
    bool phase = false;
};
