/*
 * Works out the source and channel names under the manager's lock, then sets the offset after
 * releasing it.
 */
#include "commands/CCommandCalibrationOffset.h"

#include "data/CDataMgr.h"

void CCommandCalibrationOffset::reset()
{
    offset = 0.0f;
    deviceName = {};
    channelName = {};
    channelIndex = 0;
    byIndex = false;
}

bool CCommandCalibrationOffset::execute()
{
    auto* manager = CDataMgr::getInstance();
    juce::String sourceName;
    {
        const juce::ScopedLock sl (manager->getLock());
        if (byIndex)
            if (const auto* source = manager->findSourceByDeviceName (deviceName))
            {
                // Written back into the command, so after the run it names the channel that the
                // index led to; an unknown device leaves both names as they were.
                deviceName = source->getDeviceName();
                channelName = source->getChannelName (channelIndex);
            }

        // The data manager names sources by their own name; a device name finds its source too.
        const auto* source = manager->findSourceByDeviceName (deviceName);
        sourceName = source != nullptr ? source->getName() : deviceName;
    }

    // Checked only now because byIndex fills in the channel name during the lookup.
    if (deviceName.isEmpty() || channelName.isEmpty())
        return false;
    return manager->setChannelCalibrationOffset (sourceName, channelName, true, offset);
}
