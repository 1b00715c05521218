/*
 * Builds the device list of one direction from ALSA's name hints. Each hint is filtered by PCM
 * name and direction and given a product name that is unique so far, and the finished list is
 * reordered to put the card devices first.
 */
#include "audio/WaveLayer.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <memory>

namespace
{
// ALSA allocates hint strings with malloc, so they must go back through free, not delete.
struct FreeString
{
    void operator() (char* text) const noexcept { std::free (text); }
};

std::string getHintField (const void* hint, const char* field)
{
    std::unique_ptr<char, FreeString> value (snd_device_name_get_hint (hint, field));
    // A field that the hint lacks comes back as null and becomes an empty string, which the
    // callers test for.
    return value != nullptr ? std::string (value.get()) : std::string();
}

bool startsWith (const std::string& text, const char* prefix)
{
    return text.rfind (prefix, 0) == 0;
}

// Card devices appear under many access names (hw, plughw, front, surround51, dmix, ...);
// "plughw" reaches every device of every card with format and channel conversion.
bool isListedPcm (const std::string& name)
{
    // "default" and "plughw:CARD=A,DEV=0" pass; "hw:CARD=A,DEV=0" and "front:CARD=A,DEV=0" do not.
    return name.find (':') == std::string::npos || startsWith (name, "plughw:");
}

bool isCardDevice (const std::string& pcmName)
{
    return startsWith (pcmName, "plughw:");
}

bool servesDirection (const std::string& ioid, WaveDirection direction)
{
    // ALSA leaves IOID out when a PCM serves both directions.
    if (ioid.empty())
        return true;

    return ioid == (direction == WaveDirection::input ? "Input" : "Output");
}

std::string firstLine (const std::string& text)
{
    // Without a line break find returns npos, and substr then takes the whole text.
    return text.substr (0, text.find ('\n'));
}

std::string makeUnique (const std::string& name, const std::vector<WaveCaps>& listed)
{
    const auto isTaken = [&listed] (const std::string& candidate)
    {
        return std::any_of (listed.begin(), listed.end(),
                            [&candidate] (const WaveCaps& caps) { return caps.productName == candidate; });
    };

    auto unique = name;

    // Counting starts at 2: a second "USB Audio" becomes "USB Audio (2)" and a third "USB Audio
    // (3)".
    for (int number = 2; isTaken (unique); ++number)
        unique = name + " (" + std::to_string (number) + ")";

    return unique;
}
}

std::vector<WaveCaps> getWaveDevices (WaveDirection direction)
{
    std::vector<WaveCaps> devices;
    void** hints = nullptr;

    if (snd_device_name_hint (-1, "pcm", &hints) < 0 || hints == nullptr)
        return devices;

    // The hint array ends with a null pointer.
    for (auto** hint = hints; *hint != nullptr; ++hint)
    {
        const auto pcmName = getHintField (*hint, "NAME");

        if (pcmName.empty() || ! isListedPcm (pcmName) || ! servesDirection (getHintField (*hint, "IOID"), direction))
            continue;

        const bool alreadyListed = std::any_of (devices.begin(), devices.end(),
                                                [&pcmName] (const WaveCaps& caps) { return caps.pcmName == pcmName; });
        if (alreadyListed)
            continue;

        auto productName = firstLine (getHintField (*hint, "DESC"));

        if (productName.empty())
            productName = pcmName;

        devices.push_back ({ makeUnique (productName, devices), pcmName });
    }

    snd_device_name_free_hint (hints);
    // The numbers were given in ALSA's order, before this step, so a card device can carry " (2)"
    // and still come before the entry with the plain name.
    putCardDevicesFirst (devices);
    return devices;
}

void putCardDevicesFirst (std::vector<WaveCaps>& devices)
{
    // A user's first choice, and the generator's output of a fresh run, is the interface, not
    // a PCM that is no card of its own ("null" plays into nothing, "default" into whatever).
    std::stable_partition (devices.begin(), devices.end(),
                           [] (const WaveCaps& caps) { return isCardDevice (caps.pcmName); });
}
