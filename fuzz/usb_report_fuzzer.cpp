// The USB I/O interface: its attributes, string descriptors and feature reports come from the
// input, and the device object reads them all.
#include "app/OutsideText.h"
#include "audio/CVantorIO.h"
#include "audio/IOHidDevice.h"

#include <cstring>
#include <vector>

namespace
{
/** Answers every question from the input's bytes, in order. */
class InputDevice : public IOHidDevice
{
public:
    InputDevice (const uint8_t* d, size_t n) : data (d), size (n) {}

    bool getAttributes (Attributes& attributes) override
    {
        attributes.vendorId = CVantorIO::vendorId;
        attributes.productId = CVantorIO::interfaceProductId;
        attributes.versionNumber = (unsigned short) (take() | (take() << 8));
        return true;
    }

    bool getProductString (juce::String& text) override { return readString (text); }
    bool getSerialNumberString (juce::String& text) override { return readString (text); }

    bool getFeature (std::uint8_t* report, std::size_t length) override
    {
        for (size_t i = 1; i < length; ++i)
            report[i] = (std::uint8_t) take();
        return (take() & 1) == 0;
    }

    bool setFeature (const std::uint8_t*, std::size_t) override { return (take() & 1) == 0; }

private:
    int take() { return position < size ? data[position++] : 0; }

    /** Up to 63 code points of four bytes each, as hidapi hands them over. */
    bool readString (juce::String& text)
    {
        std::vector<juce::juce_wchar> codePoints;
        const int count = take() % 64;
        for (int i = 0; i < count; ++i)
            codePoints.push_back ((juce::juce_wchar) ((juce::uint32) take() | ((juce::uint32) take() << 8)
                                                      | ((juce::uint32) take() << 16) | ((juce::uint32) take() << 24)));
        codePoints.push_back (0);
        text = vantor::OutsideText::fromCodePoints (codePoints.data(), codePoints.size());
        return true;
    }

    const uint8_t* data;
    size_t size;
    size_t position = 0;
};
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    CVantorIO device (std::make_unique<InputDevice> (data, size), CVantorIO::interfaceProductId, nullptr, [] (int) {});
    juce::String text;
    device.getName (text);
    device.getSerialNumber (text);
    device.getFirmwareVersion (text);
    for (int channel = 0; channel < 3; ++channel)
    {
        float gain = 0.0f;
        int step = 0;
        bool phantom = false;
        device.getGain (channel, gain);
        device.getGainStep (channel, step);
        device.getPhantomPower (channel, phantom);
    }
    return 0;
}
