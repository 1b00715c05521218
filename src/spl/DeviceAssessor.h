#pragma once

#include "audio/IDeviceListener.h"
#include "data/CSignalSrc.h"
#include "engine/CSoundLevelQueue.h"
#include "spl/ChannelAssessor.h"

#include <atomic>
#include <memory>
#include <vector>

/** Assesses the chosen channels of one input device (named by its device id) on a thread of
    its own, "channel assessor (<id>)", and hands every assessment to the listener.

    Every input block of the device is queued on the driver thread (CSoundLevelQueue: a copy of
    the assessed channels, no lock, no allocation); the thread turns every 5 ms and assesses
    every queued block, so every frame counts whatever the driver's block length. The queue is
    made when the device announces its active channels, large enough for over a second of every
    assessed channel at 48 kHz.

    Threads: setChannelAssessed, the setters, reset and stopAll on control threads (the message
    thread); the device calls on the driver thread and, for activeChannelsChanged, on the thread
    that starts the device. The channel lock guards the channel assessors, their positions and
    the queue's consumer side; the thread holds it while it assesses (and calls the listener), so
    the setters wait for the end of the current drain. No operation waits for the thread while
    holding the channel lock. */
class DeviceAssessor : public IDeviceListener,
                       private juce::Thread,
                       public CSignalSrc::Listener
{
public:
    /** Looks the device up among the data manager's sources and registers with the device
        manager; nothing is opened yet. */
    DeviceAssessor (int deviceId, ILevelAssessor::Listener* listener);
    ~DeviceAssessor() override;

    int getDeviceId() const noexcept { return deviceId; }
    bool isCalibrated() const noexcept { return calibrated; }

    /** Starts (a new channel assessor, the device opened with the assessed channels and
        started, the thread running) or stops the channel's assessment; the last channel
        stopped releases the device and ends the thread. Nothing when the state is already
        that, or the source is gone. */
    void setChannelAssessed (int channel, bool on);
    bool hasChannels() const;
    bool isChannelAssessed (int channel) const;

    /** Ends the thread (waiting for it), then deletes every channel assessor. */
    void stopAll();

    void setListener (ILevelAssessor::Listener* newListener);
    void setUserLeqTime (int minutes);
    void setCalibratedLeqTime (int minutes);
    void setCalibratedWeighting (SPLWeighting weighting);
    /** Clears the channel's Leq windows; false when it is not assessed. */
    bool resetChannel (int channel);

    /** Blocks the driver thread could not queue (the thread fell a whole queue behind). */
    std::uint64_t getDroppedBlockCount() const;

    // IDeviceListener
    void audioBlockReceived (const juce::String& deviceName, const float* const* channels, int numChannels,
                             int numSamples, float sampleRate, int bitDepth) override;
    void getRequiredChannels (juce::BigInteger& channels) override;
    void activeChannelsChanged (const juce::String& deviceName, juce::BigInteger activeInputs) override;

    // CSignalSrc::Listener
    void calibrationOffsetChanged (SourceRecord& source, int channelPosition) override;

private:
    struct Entry
    {
        int channel = -1;
        int position = -1;   // in the device's blocks; -1 while the channel is not active
        std::unique_ptr<ChannelAssessor> assessor;
        std::unique_ptr<ILevelAssessor::Assessment> result;   // calibrated for a calibrated device
    };

    void run() override;
    void drain();
    void endThread();
    std::unique_ptr<ChannelAssessor> makeChannelAssessor (int channel, float offset) const;
    void watchSource (bool on);

    const int deviceId;
    juce::String deviceName;
    bool calibrated = false;
    int listenerId = -1;

    juce::CriticalSection channelLock;
    std::vector<Entry> entries;   // ascending channel
    // One block's active channels, handed to the channel assessors together; room for every
    // entry is kept, so that the thread never allocates.
    std::vector<ChannelAssessor*> blockAssessors;
    std::vector<const float*> blockSamples;
    std::vector<ILevelAssessor::Assessment*> blockResults;
    juce::BigInteger assessedChannels;
    ILevelAssessor::Listener* listener;
    int userLeqTime = 10, calibratedLeqTime = 10;
    SPLWeighting calibratedWeighting = SPLWeighting::a;
    bool watchingSource = false;

    // Replaced (never freed before destruction) when more channels need a larger one; the
    // driver thread reads the current one through the atomic pointer.
    std::vector<std::unique_ptr<CSoundLevelQueue>> queues;
    int queueCapacity = 0;
    std::atomic<CSoundLevelQueue*> driverQueue { nullptr };

    JUCE_DECLARE_NON_COPYABLE (DeviceAssessor)
};
