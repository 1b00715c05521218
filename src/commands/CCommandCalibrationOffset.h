#pragma once

#include "commands/ICommand.h"

#include <juce_core/juce_core.h>

/** Sets the calibration offset of one input channel. The channel is named by its source and
    channel name, or, with byIndex, by the source's device name and the channel's position. */
class CCommandCalibrationOffset : public ICommand
{
public:
    void reset();

    /** With byIndex the source of deviceName (its device name) gives the channel at
        channelIndex. Then the source (found by device name, else by source name) takes the
        offset on that channel, and every listener of calibration changes is told. False for
        an empty name, a channel out of range or an unknown source. */
    bool execute() override;

    float offset = 0.0f;            // dB
    juce::String deviceName;
    juce::String channelName;
    int channelIndex = 0;
    bool byIndex = false;
};
