#pragma once

#include "commands/ICommand.h"

#include <juce_core/juce_core.h>

/** Turns the signal generator on or off, sets its level, or reads its state. The first set
    flag decides (switchOnOff, setLevel, queryState); execute clears all of them, so a second
    run without new flags does nothing and answers false. */
class CCommandSignalGenerator : public ICommand
{
public:
    void reset();

    /** switchOnOff: on gives the engine's turn-on answer, off is true. setLevel: the engine's
        answer (it refuses a gain not above 0 or above 1). queryState: fills the outputs; true.
        No flag: false. */
    bool execute() override;

    bool on = false;
    bool switchOnOff = false;
    bool setLevel = false;
    bool queryState = false;
    float level = 0.0f;     // linear gain, 0 < level <= 1: input of setLevel, output of queryState
    bool running = false;   // output
    juce::String generatorName;
    juce::String destinationName;      // the destination's name, or the device's when none has it
    juce::String firstChannelName;     // the lowest output channel; its index as text without a destination
    juce::String secondChannelName;    // the next one

private:
    void readState();
};
