#pragma once

#include "app/ConfigStore.h"

#include <vector>

/** What a stored source ("Sources") and a stored destination ("Dests") element have in
    common: the name, description, device name and ignored flag, and the channel elements
    "Channels" / "Channel1" to "Channel<n>".

    Reads through the configuration store; a missing key keeps its default. */
struct StoredDeviceEntry
{
    juce::String name;
    juce::String description;
    juce::String deviceName;
    bool ignore = false;

    /** The element at the path; the name defaults to the element's own name. */
    static StoredDeviceEntry read (const ConfigStore::Path& path, const juce::String& elementName);

    /** The paths of the channel elements, by their names "Channel1" to "Channel<n>", n being
        the number of children of "Channels" (children of other names are not read). */
    static std::vector<ConfigStore::Path> channelPaths (const ConfigStore::Path& path);

    /** The names of the children of a list section, in document order. */
    static juce::StringArray elementNames (const juce::String& section);
};
