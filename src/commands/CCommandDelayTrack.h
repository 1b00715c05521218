#pragma once

#include "commands/ICommand.h"

#include <juce_core/juce_core.h>

/** Delay tracking: on or off for listed measurements (perMeasurement), or the global
    tracking sensitivity or tether. */
class CCommandDelayTrack : public ICommand
{
public:
    void reset();
    void setForMeasurement (bool trackOn, const juce::String& measurementName);
    void setForMeasurements (bool trackOn, const juce::StringArray& names);

    /** perMeasurement: tracking on or off for every listed measurement (nothing for none);
        true. Otherwise the global branch, once per listed name or once for none: the
        sensitivity when it is above -1, else the tether when it is above 0, else false. */
    bool execute() override;

    juce::StringArray measurementNames;
    bool track = false;
    bool perMeasurement = false;
    int sensitivity = -1;
    float tether = 0.0f;
};
