/*
 * Matches a device by either of its names and controls the order in which the device object and
 * its callback end.
 */
#include "audio/DeviceRecord.h"

DeviceRecord::DeviceRecord (const juce::String& type, const juce::String& name, const juce::String& full)
    : typeName (type), deviceName (name), fullName (full),
      callback (std::make_unique<CAudioDeviceCallback> (full))
{
}

DeviceRecord::~DeviceRecord()
{
    // The device calls the callback until it is stopped: it goes first.
    deleteDevice();
    callback.reset();
}

bool DeviceRecord::answersTo (const juce::String& name) const
{
    if (name.isEmpty())
        return false;
    return (fullName.isNotEmpty() && fullName == name) || (deviceName.isNotEmpty() && deviceName == name);
}

void DeviceRecord::deleteDevice()
{
    // A record whose device was never made, or is deleted already, has nothing to stop, so
    // repeated calls do nothing.
    if (device == nullptr)
        return;

    device->stop();
    device->close();
    device.reset();
}
