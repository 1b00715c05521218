/*
 * Fills a gain report, checks it and hands it to the data manager, whose answer becomes the
 * result.
 */
#include "commands/CCommandGainReport.h"

#include "data/CDataMgr.h"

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
    // Written as a negated comparison so that a NaN full scale is refused too.
    if (deviceName.isEmpty() || channelIndex < 0 || ! (fullScaleVolts > 0.0f))
        return false;

    return CDataMgr::getInstance()->applyGainReport (deviceName, channelIndex, gain, fullScaleVolts);
}
