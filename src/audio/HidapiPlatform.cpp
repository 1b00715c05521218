/*
 * Implements the HID platform interface on hidapi. Constructing a platform initialises the library
 * for the whole process; if that failed, listing gives an empty result and opening gives nullptr.
 * A path from listInterfaces is what open() takes, and the device it returns owns the hidapi
 * handle until it is destroyed.
 */
#include "audio/HidapiPlatform.h"

#include "app/OutsideText.h"

#include <hidapi/hidapi.h>

#include <mutex>

namespace
{
constexpr std::size_t stringCharacters = 64;    // 63 characters and the terminating zero
// readString reinterprets the wchar_t buffer as juce_wchar, which needs both to be the same size.
static_assert (sizeof (wchar_t) == sizeof (juce::juce_wchar), "hidapi hands out UTF-32 strings here");

bool initialiseHidapi()
{
    static std::once_flag once;
    static bool ok = false;
    // Runs once however many platforms are made and from whichever thread; a failure is remembered
    // and not retried.
    std::call_once (once, [] { ok = hid_init() == 0; });
    return ok;
}

class HidapiDevice : public IOHidDevice
{
public:
    explicit HidapiDevice (hid_device* opened) : device (opened) {}
    ~HidapiDevice() override { hid_close (device); }

    bool getAttributes (Attributes& attributes) override
    {
        // The record belongs to the open device, so it is read here and not freed.
        const auto* info = hid_get_device_info (device);
        if (info == nullptr)
            return false;

        attributes.vendorId = info->vendor_id;
        attributes.productId = info->product_id;
        attributes.versionNumber = info->release_number;
        return true;
    }

    bool getProductString (juce::String& text) override
    {
        return readString (text, hid_get_product_string);
    }

    bool getSerialNumberString (juce::String& text) override
    {
        return readString (text, hid_get_serial_number_string);
    }

    bool getFeature (std::uint8_t* report, std::size_t length) override
    {
        // hidapi returns the number of bytes read or -1, so a report shorter than length also
        // counts as success. Sending, below, demands the full length.
        return hid_get_feature_report (device, report, length) > 0;
    }

    bool setFeature (const std::uint8_t* report, std::size_t length) override
    {
        return hid_send_feature_report (device, report, length) == (int) length;
    }

private:
    template <typename Reader>
    bool readString (juce::String& text, Reader reader)
    {
        wchar_t buffer[stringCharacters] {};
        // Zero means success for both readers. Only the first 63 of the 64 places are passed on,
        // so the place kept for the terminator is never taken as text.
        if (reader (device, buffer, stringCharacters) != 0)
            return false;

        // The device's descriptor is outside input: no code point is taken unchecked.
        text = vantor::OutsideText::fromCodePoints (reinterpret_cast<const juce::juce_wchar*> (buffer), stringCharacters - 1);
        return true;
    }

    hid_device* const device;
};
}

HidapiPlatform::HidapiPlatform()
    : initialised (initialiseHidapi())
{
}

std::vector<IOHidPlatform::Interface> HidapiPlatform::listInterfaces (int vendorId, int productId)
{
    std::vector<Interface> found;
    if (! initialised)
        return found;

    // hidapi treats an id of 0 as a wildcard that matches every vendor or product.
    auto* list = hid_enumerate ((unsigned short) vendorId, (unsigned short) productId);
    for (auto* info = list; info != nullptr; info = info->next)
        if (info->path != nullptr)
            found.push_back ({ juce::String::fromUTF8 (info->path), info->vendor_id, info->product_id });

    // The paths were copied into juce::String above, so the results outlive the list.
    hid_free_enumeration (list);
    return found;
}

std::unique_ptr<IOHidDevice> HidapiPlatform::open (const juce::String& path)
{
    if (! initialised)
        return nullptr;

    auto* device = hid_open_path (path.toRawUTF8());
    return device != nullptr ? std::make_unique<HidapiDevice> (device) : nullptr;
}

bool HidapiPlatform::renameAudioEndpoint (const juce::String&, const juce::String&, juce::String& error)
{
    error = "Renaming the audio endpoint is not supported on this system.";
    return false;
}
