#pragma once

#include "engine/CSoundLevelSignal.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <vector>

/** Feeds the level meters of one input source: opens the source's device for metering with
    every channel of the source, measures each block's peak (CSoundLevelSignal, on its own
    thread) and pushes the newest level of each channel into that channel's meter every 50 ms.
    A channel switched off (its source channel ignored) is not updated and shows an empty bar.

    Channels are addressed by their position in the source. Meters are held weakly: a meter
    that is deleted is simply no longer fed. Levels are atomics written on the measuring thread
    and read by the timer. Message thread, except the level callback. */
class MeterLevelProxy : public ISoundLevelListener, private juce::Timer
{
public:
    /** A feeder for the data manager's source of that name; one the data manager does not know
        has no channels and opens nothing. */
    explicit MeterLevelProxy (const juce::String& sourceName);
    ~MeterLevelProxy() override;

    /** Opens and starts the device with the source's channels and starts the 50 ms updates;
        nothing while already started or without a device. */
    void start();
    /** Stops the updates, leaves the device (closing it when nobody else uses it) and empties
        every meter. */
    void stop();
    bool isStarted() const noexcept { return listenerId >= 0; }

    /** The meter of a channel position (a CMeterCtrl, held weakly), replacing the previous one. */
    void addMeter (int position, juce::Component* meter);
    /** Switches a channel on or off in its source; off empties its meter at once. */
    void enableChannel (int position);
    void disableChannel (int position);

    /** The newest level of a position in dB; noLevel when there is none. */
    float getLevel (int position) const;
    /** Whether the channel at that position is metered (not switched off). */
    bool isMetered (int position) const { return position >= 0 && position < getNumChannels() && used[(size_t) position]; }
    int getNumChannels() const noexcept { return (int) deviceChannels.size(); }
    const juce::String& getDeviceName() const noexcept { return deviceName; }

    /** Sets every fed meter to its channel's newest level (the timer's work). */
    void updateMeters();

    static constexpr float noLevel = -300.0f;   // dB: an empty bar

    /** The newest level of a channel position, from the measuring thread; a position outside
        the source's channels is ignored. */
    void soundLevel (const juce::String& device, int channel, float levelDb, bool clipped) override;

private:
    void timerCallback() override { updateMeters(); }
    void setChannelUse (int position, bool use);

    juce::String deviceName;
    int listenerId = -1;
    CSoundLevelSignal levelSignal;
    std::vector<int> deviceChannels;                             // position -> device input channel
    std::vector<juce::Component::SafePointer<juce::Component>> meters;
    std::unique_ptr<std::atomic<float>[]> levels;                // per position; fixed size
    std::vector<bool> used;
    juce::BigInteger openSet;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterLevelProxy)
};
