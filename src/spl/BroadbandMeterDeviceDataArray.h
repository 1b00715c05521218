#pragma once

#include "spl/BroadbandMeterDeviceData.h"

#include <vector>

namespace BroadbandMeter
{
/** The input devices the SPL meters pick from, one DeviceData per source of the data manager,
    in the data manager's order. Message thread only. */
class DeviceDataArray
{
public:
    /** Empty by default. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void deviceAdded (DeviceData& device) {}
        /** Just before the device data is deleted. */
        virtual void deviceRemoved (DeviceData& device) {}
    };

    DeviceDataArray() = default;
    ~DeviceDataArray();

    int size() const noexcept { return devices.size(); }
    DeviceData* operator[] (int index) const noexcept { return devices[index]; }
    DeviceData* const* begin() const noexcept { return devices.begin(); }
    DeviceData* const* end() const noexcept { return devices.end(); }

    /** The device data with that id, or null. */
    DeviceData* findById (int id) const;
    /** The device data with that device name, or null. */
    DeviceData* findByDeviceName (const juce::String& deviceName) const;

    /** Replaces everything by one device data per source, telling nobody. */
    void rebuild (const std::vector<SourceRecord*>& sources);

    /** Brings the list up to date with the sources: existing devices take over their
        source's changes (see DeviceData::refreshFrom), devices whose source is gone are
        removed (deviceRemoved), sources without device data are added (deviceAdded). True when
        a device was added or removed. */
    bool refresh (const std::vector<SourceRecord*>& sources, const DeviceData::RenameCallback& renamed);

    /** Deletes every device data, telling nobody. */
    void clear() { devices.clear(); }

    void addListener (Listener* listener) { listeners.addIfNotAlreadyThere (listener); }
    void removeListener (Listener* listener) { listeners.removeAllInstancesOf (listener); }

private:
    juce::OwnedArray<DeviceData> devices;
    juce::Array<Listener*> listeners;
};
}
