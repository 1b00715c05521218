#include "spl/ClipObserver.h"

ClipObserver::ClipObserver (int device, int channelIndex, ILevelMonitor::ClipListener* clipListener,
                            juce::Thread& monitorThread, NotificationGate::Clock clock)
    : deviceId (device), channel (channelIndex), listener (clipListener), thread (monitorThread), gate (std::move (clock))
{
}

void ClipObserver::trigger()
{
    if (listener != nullptr && gate.arm())
        thread.notify();
}

void ClipObserver::dispatch()
{
    if (gate.take() && listener != nullptr)
        listener->clipOccurred (deviceId, channel);
}
