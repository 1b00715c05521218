/*
 * Builds the list of output destinations afresh from the device manager and answers name lists and
 * look-ups from it. makeDestinations() does the work, and the other device methods each call it
 * once and then sort or search the result; no state is kept between calls. The sample rate and bit
 * depth come from the configuration store instead.
 */
#include "audio/DeviceDestinations.h"

#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"
#include "audio/CDAMgr.h"

namespace
{
int readGlobalInt (const char* key, int defaultValue)
{
    // Starts as the default, so a look-up that leaves it untouched still returns the default.
    int value = defaultValue;
    ConfigStore::getInstance()->getInt ({ ConfigKeys::Global::section }, key, value, defaultValue);
    return value;
}

juce::StringArray sortedIgnoringCase (juce::StringArray names)
{
    names.sort (true);
    return names;
}
}

int DeviceDestinations::getSampleRate()
{
    return readGlobalInt (ConfigKeys::Global::sampleRate, ConfigKeys::Global::defaultSampleRate);
}

int DeviceDestinations::getBitDepth()
{
    return readGlobalInt (ConfigKeys::Global::bitDepth, ConfigKeys::Global::defaultBitDepth);
}

std::vector<SignalGeneratorEngine::Destination> DeviceDestinations::makeDestinations()
{
    auto& devices = *CDAMgr::getInstance();
    const auto typeNames = devices.getDeviceTypeNames();

    std::vector<SignalGeneratorEngine::Destination> destinations;
    for (const auto& fullName : devices.getDeviceNames (false))
    {
        SignalGeneratorEngine::Destination destination;
        destination.id = fullName.hashCode();
        destination.deviceName = fullName;
        destination.name = fullName;
        // A full name that starts with no type name keeps its whole text as the name.
        for (const auto& typeName : typeNames)
            if (fullName.startsWith (typeName + ":"))
                destination.name = fullName.substring (typeName.length() + 1);

        const auto channelNames = devices.getOutputChannelNames (fullName);
        // The indices keep the device's own numbering: channel names "L", "", "R" give 0 and 2.
        for (int i = 0; i < channelNames.size(); ++i)
            if (channelNames[i].isNotEmpty())
                destination.channelIndices.add (i);
        destinations.push_back (std::move (destination));
    }
    return destinations;
}

juce::StringArray DeviceDestinations::getDestinationNames2()
{
    juce::StringArray names;
    for (const auto& destination : makeDestinations())
        names.add (destination.name);
    // Sorted on its own, so an index here need not mean the same device in
    // getDestinationDeviceNames().
    return sortedIgnoringCase (names);
}

juce::StringArray DeviceDestinations::getDestinationDeviceNames()
{
    juce::StringArray names;
    for (const auto& destination : makeDestinations())
        names.add (destination.deviceName);
    return sortedIgnoringCase (names);
}

bool DeviceDestinations::findDestinationByDevice (int id, SignalGeneratorEngine::Destination& out)
{
    for (auto& destination : makeDestinations())
    {
        if (destination.id == id)
        {
            out = std::move (destination);
            return true;
        }
    }
    return false;
}

bool DeviceDestinations::findDestinationByName2 (const juce::String& name, SignalGeneratorEngine::Destination& out)
{
    if (name.isEmpty())
        return false;
    // Devices of different types can share this name, and the first in the device manager's order
    // is taken.
    for (auto& destination : makeDestinations())
    {
        if (destination.name == name)
        {
            out = std::move (destination);
            return true;
        }
    }
    return false;
}
