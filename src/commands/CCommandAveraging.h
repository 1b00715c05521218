#pragma once

#include "dsp/IAverage.h"
#include "commands/ICommand.h"

#include <juce_core/juce_core.h>

#include <memory>

/** Sets the averaging of measurements, or resets their averages.

    Targets are measurement ids or the keys "AllSpectrum" and "AllResponse" (every spectrum,
    every transfer function). The data manager keeps its own copy of the averaging. */
class CCommandAveraging : public ICommand
{
public:
    /** Puts every member back to its default (no averaging, no names, no reset). */
    void reset();

    /** One target and the averaging it takes (ownership passes). */
    void set (std::unique_ptr<IAverage> newAveraging, const juce::String& measurementName);

    /** The averaging of a tab's strip: "AllResponse" or "AllSpectrum" by isResponse, unless the
        tab holds a live measurement of that name that keeps its own averaging (it does not
        follow the global one): then that measurement's id. */
    void setForGroupMeasurement (std::unique_ptr<IAverage> newAveraging, bool isResponse,
                                 const juce::String& groupName, const juce::String& measurementName);

    /** With resetAverages: resets the averages of every listed target; true when every reset
        worked, false when one failed or nothing was listed. Otherwise hands the averaging
        (none for null) to every listed target; true. */
    bool execute() override;

    std::unique_ptr<IAverage> averaging;
    juce::StringArray measurementNames;
    bool resetAverages = false;
};
