/*
 * Holds the meters found through the D2xxDriver in one list behind a lock. getNames fills the list
 * when it is empty, getProductId searches only what is already there, and clear makes the next
 * getNames ask the driver again.
 */
#include "audio/TenEaZyMeterList.h"

TenEaZyMeterList::TenEaZyMeterList (std::shared_ptr<D2xxDriver> d)
    : driver (std::move (d))
{
}

juce::String TenEaZyMeterList::makeMeterName (int productId, const juce::String& serialNumber)
{
    // Product 0x8082 with serial number "123" gives "10EaZy LN #123"; product 0x8081 gives "10EaZy
    // #123".
    return juce::String ("10EaZy") + (productId == lowNoiseProductId ? " LN" : "") + " #" + serialNumber;
}

std::vector<TenEaZyMeterList::Entry> TenEaZyMeterList::enumerate() const
{
    std::vector<Entry> found;
    std::uint32_t count = 0;
    // A failure looks like no meters: the list stays empty, so the next getNames tries again.
    if (driver->createDeviceInfoList (count) != D2xxDriver::ok)
        return found;

    for (std::uint32_t index = 0; index < count; ++index)
    {
        D2xxDriver::DeviceInfo info;
        // A device whose details cannot be read is passed over, and the others are still listed.
        if (driver->getDeviceInfoDetail (index, info) != D2xxDriver::ok)
            continue;

        if ((info.id == standardDeviceId || info.id == lowNoiseDeviceId) && info.description.contains ("10EaZy"))
        {
            // The low 16 bits of the id are the product: 0x04038082 gives 0x8082.
            const auto productId = (int) (info.id & 0xFFFF);
            found.push_back ({ makeMeterName (productId, info.serialNumber), productId });
        }
    }
    return found;
}

juce::StringArray TenEaZyMeterList::getNames()
{
    const auto namesOf = [] (const std::vector<Entry>& list)
    {
        juce::StringArray names;
        for (const auto& entry : list)
            names.add (entry.name);
        return names;
    };

    {
        const std::lock_guard<std::mutex> guard (lock);
        if (! entries.empty())
            return namesOf (entries);
    }

    // Enumerate without the lock: the watchdog must never wait for the driver.
    auto found = enumerate();
    const std::lock_guard<std::mutex> guard (lock);
    // Another thread may have filled the list in the meantime; its entries then stay and this
    // result is dropped.
    if (entries.empty())
        entries = std::move (found);
    return namesOf (entries);
}

int TenEaZyMeterList::getProductId (const juce::String& meterName) const
{
    const std::lock_guard<std::mutex> guard (lock);
    for (const auto& entry : entries)
        if (entry.name == meterName)
            return entry.productId;
    return 0;
}

void TenEaZyMeterList::clear()
{
    const std::lock_guard<std::mutex> guard (lock);
    entries.clear();
}
