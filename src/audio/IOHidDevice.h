#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

/** One opened HID function, as the USB I/O interface uses it: its attributes, its two
    strings and its feature reports. A feature report starts with its report id. */
class IOHidDevice
{
public:
    struct Attributes
    {
        int vendorId = 0;
        int productId = 0;
        int versionNumber = 0;  // the device's release number (bcdDevice)
    };

    virtual ~IOHidDevice() = default;

    virtual bool getAttributes (Attributes& attributes) = 0;

    /** The product string, at most 63 characters. */
    virtual bool getProductString (juce::String& text) = 0;

    /** The serial-number string, at most 63 characters. */
    virtual bool getSerialNumberString (juce::String& text) = 0;

    /** Asks for the report whose id is in report[0]; fills the report. */
    virtual bool getFeature (std::uint8_t* report, std::size_t length) = 0;

    /** Sends the whole report. */
    virtual bool setFeature (const std::uint8_t* report, std::size_t length) = 0;
};
