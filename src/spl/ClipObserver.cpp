#include "spl/ClipObserver.h"

ClipObserver::ClipObserver (int device, int channelIndex, ILevelMonitor::ClipListener* clipListener,
                            juce::Thread& monitorThread, NotificationGate::Clock clock)
    : deviceId (device), channel (channelIndex), listener (clipListener), thread (monitorThread), gate (std::move (clock))
{
}

void ClipObserver::trigger()
{
    // Once armed, the monitor may deliver this and a restore delete it before we return: no
    // member is touched after arm().
    auto& monitorThread = thread;
    if (listener != nullptr && gate.arm())
        monitorThread.notify();
}

void ClipObserver::dispatch()
{
    if (gate.take() && listener != nullptr)
        listener->clipOccurred (deviceId, channel);
}
