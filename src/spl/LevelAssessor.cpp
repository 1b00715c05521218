/*
 * Keeps a list of device assessors, made when a device's first channel is assessed and deleted
 * when its last one stops. Settings are stored here as well as passed to the existing assessors,
 * so one made later starts with the same values. Changes to the list happen under the device lock,
 * but an assessor is moved out of the list first and destroyed after the lock is released.
 */
#include "spl/LevelAssessor.h"

#include "app/XmlChildWriter.h"

LevelAssessor::LevelAssessor() = default;

LevelAssessor::~LevelAssessor()
{
    resetToDefaults();
}

DeviceAssessor* LevelAssessor::findDevice (int deviceId) const
{
    // The lock covers the search alone. The pointer is used after it is released, so callers rely
    // on devices being removed on the control threads only.
    const juce::ScopedLock sl (deviceLock);
    for (const auto& device : devices)
        if (device->getDeviceId() == deviceId)
            return device.get();
    return nullptr;
}

std::unique_ptr<DeviceAssessor> LevelAssessor::takeDevice (int deviceId)
{
    const juce::ScopedLock sl (deviceLock);
    for (auto it = devices.begin(); it != devices.end(); ++it)
        if ((*it)->getDeviceId() == deviceId)
        {
            // Ownership passes to the caller, so a discarded result is deleted in the caller's
            // statement, after this lock has been released.
            auto device = std::move (*it);
            devices.erase (it);
            return device;
        }
    return nullptr;
}

void LevelAssessor::setListener (Listener* newListener)
{
    const juce::ScopedLock sl (deviceLock);
    listener = newListener;
    for (auto& device : devices)
        device->setListener (newListener);
}

void LevelAssessor::startAssessing (int deviceId, int channel)
{
    auto* device = findDevice (deviceId);
    if (device == nullptr)
    {
        auto made = std::make_unique<DeviceAssessor> (deviceId, listener);
        // The new assessor gets the current settings before it joins the list and before its first
        // channel starts.
        made->setUserLeqTime (userLeqTime);
        made->setCalibratedLeqTime (calibratedLeqTime);
        made->setCalibratedWeighting (calibratedWeighting);
        device = made.get();
        const juce::ScopedLock sl (deviceLock);
        devices.push_back (std::move (made));
    }
    device->setChannelAssessed (channel, true);
}

void LevelAssessor::stopAssessing (int deviceId, int channel)
{
    auto* device = findDevice (deviceId);
    if (device == nullptr)
        return;
    device->setChannelAssessed (channel, false);
    if (! device->hasChannels())
        takeDevice (deviceId);   // deleted here, outside the lock
}

void LevelAssessor::removeDevice (int deviceId)
{
    if (auto* device = findDevice (deviceId))
    {
        // Channels are stopped while the assessor is still in the list; taking it out then deletes
        // it.
        device->stopAll();
        takeDevice (deviceId);
    }
}

void LevelAssessor::setUserLeqTime (int minutes)
{
    // Zero is ignored and leaves the current time in force.
    if (minutes == 0 || minutes == userLeqTime)
        return;
    userLeqTime = minutes;
    const juce::ScopedLock sl (deviceLock);
    for (auto& device : devices)
        device->setUserLeqTime (minutes);
}

int LevelAssessor::getUserLeqTime() const
{
    return userLeqTime;
}

void LevelAssessor::resetChannel (int deviceId, int channel)
{
    Listener* told = nullptr;
    {
        const juce::ScopedLock sl (deviceLock);
        for (auto& device : devices)
            if (device->getDeviceId() == deviceId)
                device->resetChannel (channel);
        // The listener is copied under the lock and called after it, so its code can take other
        // locks without holding this one.
        told = listener;
    }
    if (told != nullptr)
        told->channelReset (deviceId, channel);
}

void LevelAssessor::setCalibratedWeighting (const SPLWeighting& weighting)
{
    if (weighting == calibratedWeighting)
        return;
    calibratedWeighting = weighting;
    const juce::ScopedLock sl (deviceLock);
    for (auto& device : devices)
        device->setCalibratedWeighting (weighting);
}

void LevelAssessor::setCalibratedLeqTime (int minutes)
{
    if (minutes == calibratedLeqTime)
        return;
    calibratedLeqTime = minutes;
    const juce::ScopedLock sl (deviceLock);
    for (auto& device : devices)
        device->setCalibratedLeqTime (minutes);
}

std::unique_ptr<juce::XmlElement> LevelAssessor::createXml() const
{
    auto element = std::make_unique<juce::XmlElement> (getXmlTag());
    XmlChildWriter (*element).addInt ("userLeqTime", userLeqTime);
    return element;
}

void LevelAssessor::resetToDefaults()
{
    std::vector<std::unique_ptr<DeviceAssessor>> going;
    {
        const juce::ScopedLock sl (deviceLock);
        going.swap (devices);
    }
    going.clear();   // each waits for its thread, with no lock held
    userLeqTime = calibratedLeqTime = 10;
    calibratedWeighting = SPLWeighting::a;
}

void LevelAssessor::restoreFromXml (const juce::XmlElement* element)
{
    // After the reset the list is empty, so the time can be read straight into the field with no
    // assessor to pass it to. Without a usable element the defaults stay.
    resetToDefaults();
    if (element != nullptr && element->hasTagName (getXmlTag()))
        readXmlChildInt (element, "userLeqTime", userLeqTime);
}
