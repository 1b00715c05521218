#include "ui/controlbar/CCommandGainReport.h"

void CCommandGainReport::reset()
{
    deviceName = {};
    channelIndex = 0;
    gain = 0.0f;
    fullScaleVolts = 0.0f;
}

void CCommandGainReport::set (const juce::String& name, int channel, float newGain, float fullScale)
{
    reset();
    deviceName = name.trim();
    channelIndex = channel;
    gain = newGain;
    fullScaleVolts = fullScale;
}

bool CCommandGainReport::execute()
{
    if (deviceName.isEmpty() || channelIndex < 0 || ! (fullScaleVolts > 0.0f))
        return false;

    // Input sources belong to the measurement data manager; until it is part of the
    // program there is no source that could take the report.
    return false;
}
