/*
 * Translates between device input channels and positions in a source's channel list, and finds a
 * source by its id.
 */
#include "spl/SourceLookup.h"

#include "data/CDataMgr.h"

SourceRecord* SourceLookup::findSource (int deviceId)
{
    auto* manager = CDataMgr::getInstanceIfExists();
    return manager != nullptr ? manager->findSourceById (deviceId) : nullptr;
}

int SourceLookup::findChannelPosition (const SourceRecord& source, int channel)
{
    return source.getDeviceChannelIndices().indexOf (channel);
}

float SourceLookup::getCalibrationOffset (const SourceRecord& source, int channel)
{
    const int position = findChannelPosition (source, channel);
    // The offset is looked up by list position, not by channel number: with channels 4 and 7
    // listed, channel 7 reads position 1.
    return position >= 0 ? source.getChannelCalibrationOffset (position) : 0.0f;
}

int SourceLookup::getChannelAt (const SourceRecord& source, int position)
{
    const auto channels = source.getDeviceChannelIndices();
    return juce::isPositiveAndBelow (position, channels.size()) ? channels[position] : -1;
}
