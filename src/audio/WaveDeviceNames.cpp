/*
 * Turns the wave layer's records into trimmed names and finds a record again from such a name;
 * both ways use nameOf, so a listed name matches as long as its device is present.
 */
#include "audio/WaveDeviceNames.h"

namespace
{
juce::String nameOf (const WaveCaps& caps)
{
    return juce::String::fromUTF8 (caps.productName.c_str()).trim();
}
}

juce::StringArray WaveDeviceNames::list (WaveDirection direction)
{
    juce::StringArray names;

    for (const auto& caps : getWaveDevices (direction))
        if (const auto name = nameOf (caps); name.isNotEmpty())
            names.addIfNotAlreadyThere (name);

    return names;
}

bool WaveDeviceNames::find (WaveDirection direction, const juce::String& name, WaveCaps& device)
{
    for (const auto& caps : getWaveDevices (direction))
    {
        if (nameOf (caps) == name)
        {
            device = caps;
            return true;
        }
    }

    return false;
}
