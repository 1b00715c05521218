/*
 * Stores the levels of one device in a map from device channel to channel data. An entry exists
 * only while its channel is logged or metered: switching either on makes it, and the last use to
 * end deletes it with all it holds. Updates and queries look the entry up under the channel lock
 * and do nothing, or return a neutral value, when there is none. Notices from the source refresh
 * the copied names and then go out to the listeners under a separate lock.
 */
#include "spl/DeviceData.h"

#include "spl/SourceLookup.h"

// Walks the channels in ascending order and holds the channel lock from construction to
// destruction, so updates from other threads wait meanwhile. Keep it short-lived and destroy it on
// the thread that made it. That thread can still enter the lock, but must not end the use of the
// current channel: erasing its entry would invalidate the position.
class DeviceData::Iterator : public IDeviceData::ChannelIterator
{
public:
    explicit Iterator (DeviceData& owner) : data (owner), lock (owner.channelLock)
    {
        position = data.channels.end();
    }

    // Must be called before the first access: with channels 1 and 4 it yields 1, then 4, then
    // false. After false neither this nor the getters may be called, as the position is at the
    // end.
    bool next() override
    {
        position = started ? std::next (position) : data.channels.begin();
        started = true;
        return position != data.channels.end();
    }

    int getChannel() const override { return position->first; }
    IChannelData& getData() const override { return *position->second; }

private:
    DeviceData& data;
    const juce::ScopedLock lock;
    std::map<int, std::unique_ptr<ChannelData>>::iterator position;
    bool started = false;
};

// Without a source the name stays empty and the device counts as not calibrated.
DeviceData::DeviceData (int id) : deviceId (id)
{
    if (auto* source = SourceLookup::findSource (deviceId))
    {
        copyFrom (*source);
        source->addListener (this);
    }
}

// Looks the source up again by id instead of keeping a pointer, since it may have gone in the
// meantime.
DeviceData::~DeviceData()
{
    if (auto* source = SourceLookup::findSource (deviceId))
        source->removeListener (this);
}

void DeviceData::copyFrom (const SourceRecord& source)
{
    // One lock for all four, so that no reader sees new names with old indices.
    const juce::ScopedLock sl (channelLock);
    name = source.getName();
    channelNames = source.getChannelNames();
    channelIndices = source.getDeviceChannelIndices();
    calibrated = source.isCalibratedDevice();
}

// The caller holds the channel lock and uses the result only while holding it, because switching a
// channel off can delete the data.
ChannelData* DeviceData::find (int channel) const
{
    const auto found = channels.find (channel);
    return found != channels.end() ? found->second.get() : nullptr;
}

// Caller holds the channel lock. A missing key first gets a null slot, filled before the lock is
// released, so other methods never meet a null entry. The calibrated flag counts at the moment the
// data is made.
ChannelData& DeviceData::findOrMake (int channel)
{
    auto& slot = channels[channel];
    if (slot == nullptr)
        slot = std::make_unique<ChannelData> (calibrated);
    return *slot;
}

juce::String DeviceData::getName() const
{
    const juce::ScopedLock sl (channelLock);
    return name;
}

juce::String DeviceData::getChannelName (int channel) const
{
    const juce::ScopedLock sl (channelLock);
    // Names and indices run in parallel: with indices 2 and 5, channel 5 is at position 1 and gets
    // the second name. A channel the source does not list gets an empty name.
    const int position = channelIndices.indexOf (channel);
    return position >= 0 ? channelNames[position] : juce::String();
}

bool DeviceData::hasChannels() const
{
    const juce::ScopedLock sl (channelLock);
    return ! channels.empty();
}

bool DeviceData::isCalibrated() const
{
    const juce::ScopedLock sl (channelLock);
    return calibrated;
}

// Asks the source directly, as the time is not among the copied values; 0 when the source or the
// channel is not found.
juce::int64 DeviceData::getCalibrationTime (int channel) const
{
    const auto* source = SourceLookup::findSource (deviceId);
    if (source == nullptr)
        return 0;
    const int position = SourceLookup::findChannelPosition (*source, channel);
    return position >= 0 ? source->getChannelCalibrationTime (position) : 0;
}

// Counts the channels in use, not the inputs of the device.
int DeviceData::getNumChannels() const
{
    const juce::ScopedLock sl (channelLock);
    return (int) channels.size();
}

bool DeviceData::isChannelLogging (int channel) const
{
    const juce::ScopedLock sl (channelLock);
    const auto* data = find (channel);
    return data != nullptr && data->isLogging();
}

bool DeviceData::isChannelMetered (int channel) const
{
    return getMeterCount (channel) > 0;
}

bool DeviceData::isChannelActive (int channel) const
{
    const juce::ScopedLock sl (channelLock);
    return find (channel) != nullptr;
}

// Logging is a plain flag, so one switch-off ends it however often it was switched on. The data
// stays while a meter still uses it.
void DeviceData::setChannelLogging (int channel, bool on)
{
    const juce::ScopedLock sl (channelLock);
    if (on)
    {
        findOrMake (channel).setLogging (true);
        return;
    }
    if (auto* data = find (channel))
    {
        data->setLogging (false);
        if (data->getMeterCount() <= 0)
            channels.erase (channel);
    }
}

// Meters are counted: after two switch-ons the first switch-off leaves a count of 1, and the
// second brings it to 0 and deletes the data unless the channel is logged.
void DeviceData::setChannelMetered (int channel, bool on)
{
    const juce::ScopedLock sl (channelLock);
    if (on)
    {
        findOrMake (channel).addMeter (1);
        return;
    }
    if (auto* data = find (channel))
    {
        data->addMeter (-1);
        if (data->getMeterCount() <= 0 && ! data->isLogging())
            channels.erase (channel);
    }
}

// Has no effect on a channel that is not in use, so switch logging or metering on first. The
// setting goes with the data when its last use ends.
void DeviceData::setClipTrigger (int channel, ITriggerable* trigger)
{
    const juce::ScopedLock sl (channelLock);
    if (auto* data = find (channel))
        data->setClipTrigger (trigger);
}

int DeviceData::getMeterCount (int channel) const
{
    const juce::ScopedLock sl (channelLock);
    const auto* data = find (channel);
    return data != nullptr ? data->getMeterCount() : 0;
}

void DeviceData::resetChannel (int channel)
{
    const juce::ScopedLock sl (channelLock);
    if (auto* data = find (channel))
        data->reset();
}

juce::BigInteger DeviceData::getLoggingChannels() const
{
    const juce::ScopedLock sl (channelLock);
    juce::BigInteger bits;
    for (const auto& [channel, data] : channels)
        if (data->isLogging())
            bits.setBit (channel);
    return bits;
}

// An assessment that arrives after the channel's last use has ended is dropped here; it does not
// bring the data back.
void DeviceData::update (int channel, const ILevelAssessor::Assessment& assessment)
{
    const juce::ScopedLock sl (channelLock);
    if (auto* data = find (channel))
        data->update (assessment);
}

bool DeviceData::getValue (int channel, ISPLMetric& metric) const
{
    const juce::ScopedLock sl (channelLock);
    const auto* data = find (channel);
    return data != nullptr && data->getValue (metric);
}

void DeviceData::resetMaxima (int channel, int metricFlags)
{
    const juce::ScopedLock sl (channelLock);
    if (auto* data = find (channel))
        data->resetMaxima (metricFlags);
}

void DeviceData::addAlarm (int channel, ISPLAlarm* alarm)
{
    const juce::ScopedLock sl (channelLock);
    if (auto* data = find (channel))
        data->addAlarm (alarm);
}

void DeviceData::removeAlarm (int channel, ISPLAlarm* alarm)
{
    const juce::ScopedLock sl (channelLock);
    if (auto* data = find (channel))
        data->removeAlarm (alarm);
}

std::unique_ptr<IDeviceData::ChannelIterator> DeviceData::createChannelIterator()
{
    return std::make_unique<Iterator> (*this);
}

void DeviceData::addListener (IDeviceData::Listener* listener)
{
    const juce::ScopedLock sl (listenerLock);
    listeners.addIfNotAlreadyThere (listener);
}

// Waits for a round of calls running on another thread, so after it returns that thread no longer
// calls the listener.
void DeviceData::removeListener (IDeviceData::Listener* listener)
{
    const juce::ScopedLock sl (listenerLock);
    listeners.removeAllInstancesOf (listener);
}

// A listener must not add or remove listeners from within the call: the lock lets the same thread
// in again, and the array would change under the loop.
void DeviceData::tellListeners (const std::function<void (IDeviceData::Listener&)>& call)
{
    const juce::ScopedLock sl (listenerLock);
    for (auto* listener : listeners)
        call (*listener);
}

// Nothing is copied, since the offset is not stored here.
void DeviceData::calibrationOffsetChanged (SourceRecord& source, int channelPosition)
{
    const int channel = SourceLookup::getChannelAt (source, channelPosition);
    tellListeners ([this, channel] (IDeviceData::Listener& l) { l.channelChanged (this, channel); });
}

void DeviceData::sourceRenamed (SourceRecord& source)
{
    // Copied before the listeners are told, so that one asking for the name gets the new one. The
    // channel lock is free again by then.
    copyFrom (source);
    tellListeners ([this] (IDeviceData::Listener& l) { l.deviceRenamed (this); });
}

void DeviceData::channelRenamed (SourceRecord& source, int channelPosition)
{
    copyFrom (source);
    const int channel = SourceLookup::getChannelAt (source, channelPosition);
    tellListeners ([this, channel] (IDeviceData::Listener& l) { l.channelRenamed (this, channel); });
}
