#pragma once

#include "commands/ICommand.h"

#include <juce_core/juce_core.h>

/** A gain reported for one input channel of a device: the I/O-interface manager posts it
    when the I/O service reports a gain, the calibration dialog and the input meters run it
    after a gain change. It hands the gain and the full-scale level to the input source of
    that device. */
class CCommandGainReport : public ICommand
{
public:
    /** Fills the command; the device name is stored without surrounding white space. */
    void set (const juce::String& deviceName, int channelIndex, float gain, float fullScaleVolts);

    /** Puts every member back to its default. */
    void reset();

    /** False for an empty device name, a negative channel or a full scale that is not above 0;
        otherwise applies the report to the input source of that device; false when no
        source takes it. */
    bool execute() override;

    juce::String deviceName;
    int channelIndex = 0;
    float gain = 0.0f;              // dB
    float fullScaleVolts = 0.0f;    // millivolts, as the interface reports it
};
