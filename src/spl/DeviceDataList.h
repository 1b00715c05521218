#pragma once

#include "spl/DeviceData.h"

#include <memory>
#include <vector>

/** The level ledger's device list: the DeviceData of every device with a logged or metered
    channel, in creation order, with the lock that guards the list (the ledger's device lock).
    The loggers are given it and look devices up in it under that lock. */
struct DeviceDataList
{
    /** The device data of that id, trying the cached position first (updated when found
        elsewhere); null when none. Call with the lock held. */
    DeviceData* find (int deviceId, int* cachedPosition = nullptr) const;

    juce::CriticalSection lock;
    std::vector<std::unique_ptr<DeviceData>> devices;
};
