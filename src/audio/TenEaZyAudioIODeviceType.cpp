/*
 * Presents the meters of a shared TenEaZyMeterList as input devices. A scan copies the list's
 * names into the type, and the lookups and createDevice answer from that copy, so scanForDevices
 * has to run before a device can be made. Each device gets the meter list, the clock and a weak
 * reference to the type. scheduleRescan leads through the timer to a new scan and then to the
 * listeners.
 */
#include "audio/TenEaZyAudioIODeviceType.h"

#include "audio/LibFtdiDriver.h"
#include "audio/TenEaZyAudioIODevice.h"

std::unique_ptr<TenEaZyAudioIODeviceType> TenEaZyAudioIODeviceType::createWithSystemDriver()
{
    // One driver and one meter list for the whole process, made on first use.
    static const std::shared_ptr<TenEaZyMeterList> processMeters = []() -> std::shared_ptr<TenEaZyMeterList>
    {
        auto driver = LibFtdiDriver::loadSystemDriver ({ TenEaZyMeterList::standardProductId,
                                                         TenEaZyMeterList::lowNoiseProductId });
        // A failed load is kept too: the static stays null, and later calls return nullptr without
        // another try.
        return driver != nullptr ? std::make_shared<TenEaZyMeterList> (std::move (driver)) : nullptr;
    }();

    if (processMeters == nullptr)
        return nullptr;
    return std::make_unique<TenEaZyAudioIODeviceType> (processMeters);
}

TenEaZyAudioIODeviceType::TenEaZyAudioIODeviceType (std::shared_ptr<TenEaZyMeterList> m, Clock c)
    : I10EaZyAudioIODeviceType ("USB"),
      meters (std::move (m)),
      clock (c ? std::move (c) : Clock ([] { return (juce::int64) juce::Time::getMillisecondCounterHiRes(); }))
{
    // Made here, on the creating thread, so that devices only ever copy it.
    selfReference = this;
}

TenEaZyAudioIODeviceType::~TenEaZyAudioIODeviceType()
{
    stopTimer();
}

void TenEaZyAudioIODeviceType::scanForDevices()
{
    names = meters->getNames();
}

juce::StringArray TenEaZyAudioIODeviceType::getDeviceNames (bool wantInputNames) const
{
    return wantInputNames ? names : juce::StringArray();
}

int TenEaZyAudioIODeviceType::getDefaultDeviceIndex (bool forInput) const
{
    // -1 stands for no default: for outputs, and for inputs while no meter is listed.
    return forInput && ! names.isEmpty() ? 0 : -1;
}

int TenEaZyAudioIODeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const
{
    return asInput && device != nullptr ? names.indexOf (device->getName()) : -1;
}

bool TenEaZyAudioIODeviceType::hasSeparateInputsAndOutputs() const
{
    return false;
}

juce::AudioIODevice* TenEaZyAudioIODeviceType::createDevice (const juce::String&, const juce::String& inputDeviceName)
{
    if (! names.contains (inputDeviceName))
        return nullptr;
    return new TenEaZyAudioIODevice (inputDeviceName, selfReference, meters, clock);
}

void TenEaZyAudioIODeviceType::scheduleRescan()
{
    // Starting a running timer begins its delay again, so requests that come close together end in
    // one scan.
    startTimer (rescanDelayMs);
}

void TenEaZyAudioIODeviceType::timerCallback()
{
    // A juce::Timer repeats until stopped. Stopping it first also lets a listener schedule another
    // rescan without losing it, and scanning before the call means listeners see the new names.
    stopTimer();
    scanForDevices();
    callDeviceChangeListeners();
}
