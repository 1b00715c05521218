#pragma once

#include "commands/ICommand.h"

#include <juce_core/juce_core.h>

/** Starts or stops measurements. */
class CCommandSession : public ICommand
{
public:
    void reset();
    /** Every measurement of the tab of that name; the command stays empty for an empty or
        unknown name. */
    void setStartGroup (const juce::String& groupName);
    void setStopGroup (const juce::String& groupName);

    /** Starts (start) or else stops (stop) each listed id in order; the result is the last
        one's: a start that gave no error, or the stop's answer. False for no ids or neither
        flag. */
    bool execute() override;

    juce::StringArray measurementIds;
    bool start = false;
    bool stop = false;

private:
    void setGroup (const juce::String& groupName, bool starting);
};
