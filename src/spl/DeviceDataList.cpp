/*
 * Finds a device's data by id with a linear scan, which a caller's remembered index can short-cut.
 */
#include "spl/DeviceDataList.h"

DeviceData* DeviceDataList::find (int deviceId, int* cachedPosition) const
{
    // The range check turns away the initial -1 and an index beyond a shrunken list; the id check
    // turns away an entry that has moved.
    if (cachedPosition != nullptr && juce::isPositiveAndBelow (*cachedPosition, (int) devices.size())
        && devices[(size_t) *cachedPosition]->getDeviceId() == deviceId)
        return devices[(size_t) *cachedPosition].get();
    for (size_t i = 0; i < devices.size(); ++i)
        if (devices[i]->getDeviceId() == deviceId)
        {
            if (cachedPosition != nullptr)
                *cachedPosition = (int) i;
            return devices[i].get();
        }
    return nullptr;
}
