#pragma once

#include "spl/ChannelLogger.h"
#include "spl/DeviceDataList.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <map>
#include <memory>
#include <set>

/** Writes the logs of one device's logged channels: its thread ("SPL log writer") wakes
    every interval and writes one row per logged channel that has a new assessment, from the
    channel's interval maximum and latest assessment (then resets them).

    Locks, in this order: the device list's lock (shared with the ledger), this logger's
    channel-logger lock, a device data's channel lock. The thread takes the first two with an
    exit check, so a caller that holds them can stop the thread and wait for it without a time
    limit. The device data's notices come under the source's locks, which rank above the
    channel-logger lock (a header looks the source up): they are noted and carried out on the
    message thread. Times come from the clock (ms since 1970; injectable). */
class DeviceLogger : protected juce::Thread,
                     private juce::AsyncUpdater,
                     public IDeviceData::Listener,
                     public ChannelLogger::Delegate
{
public:
    using Clock = std::function<juce::int64()>;

    DeviceLogger (int deviceId, DeviceDataList& devices, ChannelLogger::Delegate& parent, Clock clock);
    ~DeviceLogger() override;

    int getDeviceId() const noexcept { return deviceId; }

    /** The row interval in ms; the thread is woken. */
    virtual void setInterval (int ms);
    int getWaitInterval() const noexcept { return waitInterval; }
    void setRootPath (const juce::String& path);
    void setLeqMinutes (int minutes);
    void setDecimalComma (bool on);

    /** Starts the thread (unless passes are run by hand) after opening every channel log. */
    void start();
    /** Signals the thread, waits for it without a limit, then closes every log. */
    void stop();
    /** Ends the thread (as stop) but leaves the logs open. */
    void halt();
    bool isRunning() const { return running; }
    /** Runs one pass of the thread on the caller's thread (tests simulate days with it). */
    void runPass();
    /** Passes are run by hand: start() opens the logs but starts no thread. */
    void setManualPasses (bool manual) noexcept { manualPasses = manual; }

    /** The channel-logger lock. */
    juce::CriticalSection& getLock() noexcept { return channelLock; }
    /** Call with the channel-logger lock held. */
    ChannelLogger* findChannel (int channel) const;
    ChannelLogger& addChannel (int channel);
    void removeChannel (int channel);
    bool hasChannels() const;
    /** Writes a row for the channel now (clip, alarm or, with leqReset, a Leq reset). Call with
        the device list's lock and the channel-logger lock held. */
    void writeRowNow (DeviceData& data, int channel, bool leqReset);
    /** Writes "Device Removed" into every open log and closes it. */
    void closeRemoved();
    /** Closes and reopens the channel's log (its calibration changed). */
    void restartChannel (int channel);
    /** Opens the channel's log when the thread runs. */
    void openIfRunning (ChannelLogger& logger);

    /** Takes the device's and the logged channels' names from its data (logs are named from
        these copies, so that naming a file never waits for the device list). Call with the
        channel-logger lock held. */
    void refreshNames (const IDeviceData& data);

    // IDeviceData::Listener: names are taken again, a recalibrated channel's log is restarted
    void deviceRenamed (IDeviceData* data) override;
    void channelRenamed (IDeviceData* data, int channel) override;
    void channelChanged (IDeviceData* data, int channel) override;

    // ChannelLogger::Delegate
    void getValue (ChannelLogger* logger, int code, juce::var& result) override;

protected:
    virtual std::unique_ptr<StandardHeader> createSummary() const;
    virtual juce::String getColumnRow (ChannelLogger* logger) const;
    virtual bool isRowDue();
    /** The value cells after the time: interval maxima and latest Leqs. */
    virtual juce::String formatValues (const ILevelAssessor::Assessment& maximum, const ILevelAssessor::Assessment& latest) const;

    void run() override;
    /** Message thread: what the device data's notices asked for. */
    void handleAsyncUpdate() override;
    juce::int64 now() const { return clock(); }

    const int deviceId;
    DeviceDataList& devices;
    ChannelLogger::Delegate& parent;
    Clock clock;
    int waitInterval = 3000;
    int leqMinutes = 10;
    bool decimalComma = false;

private:
    bool enter (juce::CriticalSection& lock);
    void writeRow (DeviceData& data, int channel, ChannelLogger& logger, bool leqReset, bool checkDue);
    juce::String makeHeaderBlock (ChannelLogger* logger);
    int channelOf (const ChannelLogger* logger) const;

    juce::String rootPath;
    juce::String deviceNameCopy;
    std::map<int, juce::String> channelNameCopies;
    int cachedPosition = -1;
    mutable juce::CriticalSection channelLock;
    std::map<int, std::unique_ptr<ChannelLogger>> channels;
    std::atomic<bool> running { false };
    bool manualPasses = false;
    juce::CriticalSection noticeLock;   // taken alone
    bool namesChanged = false;
    std::set<int> channelsToRestart;
};
