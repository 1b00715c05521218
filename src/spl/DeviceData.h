#pragma once

#include "data/CSignalSrc.h"
#include "spl/ChannelData.h"
#include "spl/IDeviceData.h"

#include <map>
#include <memory>

/** The level store of one device, following its data-manager source: name, channel names and
    the calibrated flag are copied from it and again when it is renamed, and its listeners learn
    of renames and calibration changes.

    Threads: updates on the ledger's dispatch thread, queries on the message thread and the
    device logger threads, source notices on whichever thread changed the source. The channel
    lock guards the channel map and the copied names; the listener list has its own lock. */
class DeviceData : public IDeviceData,
                   public CSignalSrc::Listener
{
public:
    explicit DeviceData (int deviceId);
    ~DeviceData() override;

    int getDeviceId() const override { return deviceId; }
    juce::String getName() const override;
    juce::String getChannelName (int channel) const override;
    bool hasChannels() const override;
    bool isCalibrated() const override;
    juce::int64 getCalibrationTime (int channel) const override;
    int getNumChannels() const override;
    bool isChannelLogging (int channel) const override;
    bool isChannelMetered (int channel) const override;
    void setChannelLogging (int channel, bool on) override;
    void setChannelMetered (int channel, bool on) override;
    void setClipTrigger (int channel, ITriggerable* trigger) override;
    int getMeterCount (int channel) const override;
    void resetChannel (int channel) override;
    juce::BigInteger getLoggingChannels() const override;
    void update (int channel, const ILevelAssessor::Assessment& assessment) override;
    bool getValue (int channel, ISPLMetric& metric) const override;
    void resetMaxima (int channel, int metricFlags) override;
    void addAlarm (int channel, ISPLAlarm* alarm) override;
    void removeAlarm (int channel, ISPLAlarm* alarm) override;
    std::unique_ptr<ChannelIterator> createChannelIterator() override;
    void addListener (IDeviceData::Listener* listener) override;
    void removeListener (IDeviceData::Listener* listener) override;

    /** Whether the channel is logged or metered (its data exists); under the channel lock. */
    bool isChannelActive (int channel) const;

    // CSignalSrc::Listener
    void calibrationOffsetChanged (SourceRecord& source, int channelPosition) override;
    void sourceRenamed (SourceRecord& source) override;
    void channelRenamed (SourceRecord& source, int channelPosition) override;

private:
    class Iterator;

    ChannelData* find (int channel) const;
    ChannelData& findOrMake (int channel);
    void copyFrom (const SourceRecord& source);
    void tellListeners (const std::function<void (IDeviceData::Listener&)>& call);

    const int deviceId;
    mutable juce::CriticalSection channelLock;
    juce::String name;
    juce::StringArray channelNames;
    juce::Array<int> channelIndices;   // device input channel of each name
    bool calibrated = false;
    std::map<int, std::unique_ptr<ChannelData>> channels;   // ascending channel

    juce::CriticalSection listenerLock;
    juce::Array<IDeviceData::Listener*> listeners;
};
