#pragma once

#include "audio/IOHidDevice.h"

#include <memory>
#include <vector>

/** The platform services behind the USB I/O interface: listing and opening HID functions,
    and renaming the interface's audio endpoint. The system's is HidapiPlatform; tests
    replace it with one that replays reports. */
class IOHidPlatform
{
public:
    struct Interface
    {
        juce::String path;
        int vendorId = 0;
        int productId = 0;
    };

    virtual ~IOHidPlatform() = default;

    /** The HID functions present, with the given vendor and product id. */
    virtual std::vector<Interface> listInterfaces (int vendorId, int productId) = 0;

    /** Opens one for feature reports; nullptr when it does not open. */
    virtual std::unique_ptr<IOHidDevice> open (const juce::String& path) = 0;

    /** Gives the audio endpoint of the interface with that serial number a new name;
        false with the reason in error when it cannot. */
    virtual bool renameAudioEndpoint (const juce::String& serialNumber, const juce::String& newName, juce::String& error) = 0;
};
