#pragma once

#include "spl/ILevelMonitor.h"
#include "spl/NotificationGate.h"

/** Watches one channel for clips: the channel data triggers it on a clipped block, and the
    monitor's thread tells the clip listener it was made with (see NotificationGate for the
    spacing). */
class ClipObserver : public ITriggerable
{
public:
    ClipObserver (int deviceId, int channel, ILevelMonitor::ClipListener* listener, juce::Thread& monitorThread,
                  NotificationGate::Clock clock);

    /** Filing thread. */
    void trigger() override;
    /** Monitor thread. */
    void dispatch() override;

    int getDeviceId() const noexcept { return deviceId; }
    int getChannel() const noexcept { return channel; }

private:
    const int deviceId, channel;
    ILevelMonitor::ClipListener* const listener;
    juce::Thread& thread;
    NotificationGate gate;
};
