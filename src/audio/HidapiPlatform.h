#pragma once

#include "audio/IOHidPlatform.h"

/** The system's HID services through hidapi's hidraw backend.

    Linux has no audio-endpoint name that a program could change (the card name comes from
    the interface's own product string), so renameAudioEndpoint always refuses. A device
    node that this user cannot open is not listed as usable: opening it fails. */
class HidapiPlatform : public IOHidPlatform
{
public:
    HidapiPlatform();

    std::vector<Interface> listInterfaces (int vendorId, int productId) override;
    std::unique_ptr<IOHidDevice> open (const juce::String& path) override;
    bool renameAudioEndpoint (const juce::String& serialNumber, const juce::String& newName, juce::String& error) override;

private:
    bool initialised = false;
};
