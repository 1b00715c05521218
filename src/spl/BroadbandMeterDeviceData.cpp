/*
 * Holds a copy of one input source's state, so that readers need not go back to the source record.
 * fromSource makes the copy, and refreshFrom later compares it with the source, stores the
 * differences and tells the listeners. Both take the channels from readChannels, whose order
 * defines the positions that the getters and notices use. One re-entrant lock covers it all:
 * refreshFrom holds it while it calls setChannelValue and callListeners, which lock again on the
 * same thread.
 */
#include "spl/BroadbandMeterDeviceData.h"

#include "audio/CDAMgr.h"

namespace BroadbandMeter
{
std::unique_ptr<DeviceData> DeviceData::fromSource (const SourceRecord& source)
{
    auto data = std::make_unique<DeviceData>();
    data->id = source.getSourceId();
    data->deviceName = source.getDeviceName();
    data->name = source.getName();
    data->connected = CDAMgr::getInstance()->hasDevice (data->deviceName);
    data->available = ! source.isIgnored();
    data->calibrated = source.isCalibratedDevice();
    data->measuringFloor = source.getNoiseFloor();
    data->channels = readChannels (source);
    return data;
}

// The source's lists are read in parallel, entry i of each describing the same channel, and the
// list of names sets how many channels there are. A microphone name alone does not mark a channel:
// the source must report gain too.
std::vector<DeviceData::Channel> DeviceData::readChannels (const SourceRecord& source)
{
    const auto names = source.getChannelNames();
    const auto indices = source.getDeviceChannelIndices();
    const auto offsets = source.getChannelCalibrationOffsets();
    const auto microphones = source.getChannelMicNames();
    const bool reportsGain = source.isGainReporter();

    std::vector<Channel> result;
    for (int i = 0; i < names.size(); ++i)
        result.push_back ({ names[i], indices[i], offsets[i], ! source.isChannelIgnored (names[i]),
                            reportsGain && microphones[i].isNotEmpty() });
    return result;
}

int DeviceData::getId() const                   { const juce::ScopedLock sl (lock); return id; }
juce::String DeviceData::getDeviceName() const  { const juce::ScopedLock sl (lock); return deviceName; }
juce::String DeviceData::getName() const        { const juce::ScopedLock sl (lock); return name; }
bool DeviceData::isConnected() const            { const juce::ScopedLock sl (lock); return connected; }
bool DeviceData::isAvailable() const            { const juce::ScopedLock sl (lock); return available; }
bool DeviceData::isCalibrated() const           { const juce::ScopedLock sl (lock); return calibrated; }
float DeviceData::getMeasuringFloor() const     { const juce::ScopedLock sl (lock); return measuringFloor; }
int DeviceData::getNumChannels() const          { const juce::ScopedLock sl (lock); return (int) channels.size(); }

// Call it with the lock held and drop the pointer before releasing it: refreshFrom can replace the
// whole vector, which would leave the pointer dangling. Negative positions give null as well.
const DeviceData::Channel* DeviceData::channelAt (int position) const
{
    return juce::isPositiveAndBelow (position, (int) channels.size()) ? &channels[(size_t) position] : nullptr;
}

juce::String DeviceData::getChannelName (int position) const
{
    const juce::ScopedLock sl (lock);
    const auto* channel = channelAt (position);
    return channel != nullptr ? channel->name : juce::String();
}

int DeviceData::getChannelIndex (int position) const
{
    const juce::ScopedLock sl (lock);
    const auto* channel = channelAt (position);
    return channel != nullptr ? channel->index : 0;
}

// Translates a device channel index into a list position, the reverse of getChannelIndex: with
// channels of index 2 and 5, index 5 gives position 1.
int DeviceData::findPosition (int channelIndex) const
{
    const juce::ScopedLock sl (lock);
    for (size_t i = 0; i < channels.size(); ++i)
        if (channels[i].index == channelIndex)
            return (int) i;
    return -1;
}

bool DeviceData::getChannelFlag (int position) const
{
    const juce::ScopedLock sl (lock);
    const auto* channel = channelAt (position);
    return channel != nullptr && channel->enabled;
}

float DeviceData::getChannelValue (int position) const
{
    const juce::ScopedLock sl (lock);
    const auto* channel = channelAt (position);
    return channel != nullptr ? channel->offset : 0.0f;
}

// Tells the listeners even when the offset equals the stored one, so refreshFrom compares before
// calling. The offset is stored first, so that a listener reading it back gets the new value.
void DeviceData::setChannelValue (float dB, int position)
{
    const juce::ScopedLock sl (lock);
    if (channelAt (position) == nullptr)
        return;
    channels[(size_t) position].offset = dB;
    callListeners ([this, position] (Listener& l) { l.calibrationOffsetChanged (*this, position); });
}

bool DeviceData::isChannelMarked (int position) const
{
    const juce::ScopedLock sl (lock);
    const auto* channel = channelAt (position);
    return channel != nullptr && channel->marked;
}

// The result is a position for the other getters, not a device channel index.
int DeviceData::getFirstEnabledChannel() const
{
    const juce::ScopedLock sl (lock);
    for (size_t i = 0; i < channels.size(); ++i)
        if (channels[i].enabled)
            return (int) i;
    return -1;
}

// The notices go out while the refresh is under way: a listener told of a new name still reads the
// old availability, calibration, noise floor and connection, which are stored last. The id and the
// device name are never refreshed.
void DeviceData::refreshFrom (const SourceRecord& source, const RenameCallback& renamed)
{
    const juce::ScopedLock sl (lock);
    if (source.getName() != name)
    {
        name = source.getName();
        callListeners ([this] (Listener& l) { l.deviceRenamed (*this); });
    }

    auto fresh = readChannels (source);
    // Channels count as the same when their indices match in order, so a rename alone keeps the
    // list, while going from indices 0, 1 to 1, 0 replaces it. The sizes are compared first
    // because std::equal, given only the start of the second range, would read past its end.
    const bool sameChannels = fresh.size() == channels.size()
                              && std::equal (fresh.begin(), fresh.end(), channels.begin(),
                                             [] (const Channel& a, const Channel& b) { return a.index == b.index; });
    if (! sameChannels)
    {
        channels = std::move (fresh);
    }
    else
    {
        for (size_t i = 0; i < channels.size(); ++i)
        {
            auto& channel = channels[i];
            const int position = (int) i;
            if (fresh[i].name != channel.name)
            {
                // A copy, because the callback needs the old name after the channel has taken the
                // new one.
                const auto oldName = channel.name;
                channel.name = fresh[i].name;
                if (renamed)
                    renamed (*this, channel.index, oldName, channel.name);
                callListeners ([this, position] (Listener& l) { l.channelRenamed (*this, position); });
            }
            // Changes without a notice of its own, but before the offset, so that
            // calibrationOffsetChanged already finds the new flag.
            channel.marked = fresh[i].marked;
            if (fresh[i].offset != channel.offset)
                setChannelValue (fresh[i].offset, position);
            if (fresh[i].enabled != channel.enabled)
            {
                channel.enabled = fresh[i].enabled;
                callListeners ([this, position] (Listener& l) { l.channelEnabledChanged (*this, position); });
            }
        }
    }

    available = ! source.isIgnored();
    calibrated = source.isCalibratedDevice();
    measuringFloor = source.getNoiseFloor();
    connected = CDAMgr::getInstance()->hasDevice (deviceName);
}

void DeviceData::callListeners (const std::function<void (Listener&)>& operation)
{
    const juce::ScopedLock sl (lock);
    // A listener may remove itself while it is told.
    const auto current = listeners;
    // The second look at the live list skips a listener that an earlier one removed in this round,
    // as it may already be deleted. One added during the round is first told in the next.
    for (auto* listener : current)
        if (listeners.contains (listener))
            operation (*listener);
}

void DeviceData::addListener (Listener* listener)
{
    const juce::ScopedLock sl (lock);
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void DeviceData::removeListener (Listener* listener)
{
    const juce::ScopedLock sl (lock);
    listeners.removeAllInstancesOf (listener);
}
}
