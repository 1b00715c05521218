/*
 * Owns one device data per source and keeps the list in step with the sources, matching them by
 * source id. rebuild starts afresh, which ends every pointer handed out before, while refresh
 * keeps the matching objects and first removes, then adds. The source pointers are used unchecked,
 * so none may be null.
 */
#include "spl/BroadbandMeterDeviceDataArray.h"

namespace BroadbandMeter
{
DeviceDataArray::~DeviceDataArray() = default;

DeviceData* DeviceDataArray::findById (int id) const
{
    for (auto* device : devices)
        if (device->getId() == id)
            return device;
    return nullptr;
}

DeviceData* DeviceDataArray::findByDeviceName (const juce::String& deviceName) const
{
    for (auto* device : devices)
        if (device->getDeviceName() == deviceName)
            return device;
    return nullptr;
}

void DeviceDataArray::rebuild (const std::vector<SourceRecord*>& sources)
{
    devices.clear();
    for (auto* source : sources)
        devices.add (DeviceData::fromSource (*source).release());
}

bool DeviceDataArray::refresh (const std::vector<SourceRecord*>& sources, const DeviceData::RenameCallback& renamed)
{
    bool changed = false;
    // Backwards, because removing entry i shifts only the entries already visited.
    for (int i = devices.size(); --i >= 0;)
    {
        auto* device = devices[i];
        const auto source = std::find_if (sources.begin(), sources.end(),
                                          [device] (SourceRecord* s) { return s->getSourceId() == device->getId(); });
        if (source != sources.end())
        {
            device->refreshFrom (**source, renamed);
            continue;
        }
        // Told while the device is still in the list, so size and findById still include it.
        for (auto* listener : listeners)
            listener->deviceRemoved (*device);
        devices.remove (i);
        changed = true;
    }

    for (size_t i = 0; i < sources.size(); ++i)
    {
        if (findById (sources[i]->getSourceId()) != nullptr)
            continue;
        // Keep the data manager's order: insert before the device of the next known source.
        int insertAt = devices.size();
        // With sources 1, 2, 3 and devices 1, 3, the new device 2 goes in at index 1, before 3.
        // Without a known later source it goes to the end; devices already listed are not
        // reordered.
        for (size_t j = i + 1; j < sources.size() && insertAt == devices.size(); ++j)
            if (auto* next = findById (sources[j]->getSourceId()))
                insertAt = devices.indexOf (next);
        auto* device = devices.insert (insertAt, DeviceData::fromSource (*sources[i]).release());
        for (auto* listener : listeners)
            listener->deviceAdded (*device);
        changed = true;
    }
    return changed;
}
}
