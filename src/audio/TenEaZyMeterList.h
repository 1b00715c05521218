#pragma once

#include "audio/D2xxDriver.h"

#include <memory>
#include <mutex>
#include <vector>

/** The 10EaZy meters connected to this computer: (name, product id) entries shared by every
    10EaZy device type and device that use the same driver.

    The list is filled by enumeration only while it is empty and emptied by a meter's
    read-error watchdog, which runs on that meter's reader thread while the message thread
    may be scanning; every access takes the list's lock, which is never held during driver
    calls. Cost: enumeration asks the driver for every FTDI device once. */
class TenEaZyMeterList
{
public:
    static constexpr std::uint32_t standardDeviceId = 0x04038081;
    static constexpr std::uint32_t lowNoiseDeviceId = 0x04038082;
    static constexpr int standardProductId = 0x8081;
    static constexpr int lowNoiseProductId = 0x8082;

    explicit TenEaZyMeterList (std::shared_ptr<D2xxDriver> driver);

    /** The meters' names, enumerating first when the list is empty. */
    juce::StringArray getNames();

    /** The product id of the named meter, or 0 when the list does not hold it. */
    int getProductId (const juce::String& meterName) const;

    /** Empties the list, so that the next getNames() enumerates again. */
    void clear();

    D2xxDriver& getDriver() const { return *driver; }

    /** "10EaZy", " LN" for the low-noise product, " #" and the serial number. */
    static juce::String makeMeterName (int productId, const juce::String& serialNumber);

private:
    struct Entry
    {
        juce::String name;
        int productId = 0;
    };

    std::vector<Entry> enumerate() const;

    const std::shared_ptr<D2xxDriver> driver;
    mutable std::mutex lock;
    std::vector<Entry> entries;
};
