#pragma once

#include "spl/IChannelData.h"
#include "spl/ISPLAlarm.h"
#include "spl/ISPLMetric.h"
#include "spl/ITriggerable.h"

#include <memory>

/** The level store of one device (by device id): a ChannelData per channel that is metered or
    logged. Every channel operation holds the device's channel lock throughout. Channels are
    device input channels; an operation on a channel without data does nothing (queries answer
    false or 0). */
class IDeviceData
{
public:
    /** Told when the device's source changes (the device loggers). */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void deviceRenamed (IDeviceData* data) = 0;
        virtual void channelRenamed (IDeviceData* data, int channel) = 0;
        /** The channel's calibration changed. */
        virtual void channelChanged (IDeviceData* data, int channel) = 0;
    };

    /** Walks the channels with data in ascending order, holding the channel lock while it lives. */
    class ChannelIterator
    {
    public:
        virtual ~ChannelIterator() = default;
        /** Moves to the next channel; false past the last. */
        virtual bool next() = 0;
        virtual int getChannel() const = 0;
        virtual IChannelData& getData() const = 0;
    };

    virtual ~IDeviceData() = default;

    virtual int getDeviceId() const = 0;
    virtual juce::String getName() const = 0;
    /** The source's name of that device input channel; empty when it has none. */
    virtual juce::String getChannelName (int channel) const = 0;
    virtual bool hasChannels() const = 0;
    virtual bool isCalibrated() const = 0;
    /** The channel's calibration time (ms since 1970); 0 when unknown. */
    virtual juce::int64 getCalibrationTime (int channel) const = 0;
    virtual int getNumChannels() const = 0;
    virtual bool isChannelLogging (int channel) const = 0;
    virtual bool isChannelMetered (int channel) const = 0;
    /** On creates the channel's data; off deletes it unless a meter still shows it. */
    virtual void setChannelLogging (int channel, bool on) = 0;
    /** Counts meters: on adds one (creating the data), off takes one away and deletes the data
        when none is left and the channel is not logged. */
    virtual void setChannelMetered (int channel, bool on) = 0;
    virtual void setClipTrigger (int channel, ITriggerable* trigger) = 0;
    virtual int getMeterCount (int channel) const = 0;
    virtual void resetChannel (int channel) = 0;
    virtual juce::BigInteger getLoggingChannels() const = 0;
    virtual void update (int channel, const ILevelAssessor::Assessment& assessment) = 0;
    virtual bool getValue (int channel, ISPLMetric& metric) const = 0;
    virtual void resetMaxima (int channel, int metricFlags) = 0;
    virtual void addAlarm (int channel, ISPLAlarm* alarm) = 0;
    virtual void removeAlarm (int channel, ISPLAlarm* alarm) = 0;
    virtual std::unique_ptr<ChannelIterator> createChannelIterator() = 0;
    /** Each listener at most once. */
    virtual void addListener (Listener* listener) = 0;
    virtual void removeListener (Listener* listener) = 0;
};
