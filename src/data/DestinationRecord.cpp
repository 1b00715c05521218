/*
 * Holds the parts of the record that need more than a plain field: an assignment that leaves the
 * id alone, a guarded rename, and channel look-ups that tolerate a position out of range.
 */
#include "data/DestinationRecord.h"

DestinationRecord::DestinationRecord (const juce::String& destinationName, const juce::String& device)
    : name (destinationName), deviceName (device)
{
}

// This replaces the memberwise copy, so a field added to the record must be added here by hand.
DestinationRecord& DestinationRecord::operator= (const DestinationRecord& other)
{
    const auto keptId = destinationId;
    name = other.name;
    deviceName = other.deviceName;
    sampleRate = other.sampleRate;
    bitDepth = other.bitDepth;
    description = other.description;
    channelNames = other.channelNames;
    channelIndices = other.channelIndices;
    channelActive = other.channelActive;
    ignored = other.ignored;
    destinationId = keptId;
    return *this;
}

bool DestinationRecord::renameChannel (int position, const juce::String& newName)
{
    const auto trimmed = newName.trim();
    // The channel's own name counts as taken: renaming "Left" to "LEFT" is refused.
    if (! juce::isPositiveAndBelow (position, channelNames.size()) || trimmed.isEmpty()
        || channelNames.contains (trimmed, true))
        return false;

    channelNames.set (position, trimmed);
    return true;
}

juce::String DestinationRecord::getChannelName (int position) const
{
    // By position: the device channel index is no position in these lists.
    return channelNames[position];
}

bool DestinationRecord::isChannelActive (int position) const
{
    return channelActive[position];
}
