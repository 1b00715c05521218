/*
 * Reads the parts that stored sources and destinations share through the one configuration store,
 * keeping no state between calls: a section's child names, an element's common fields, and its
 * channel paths.
 */
#include "data/StoredDeviceEntry.h"

#include "app/ConfigKeys.h"

// "Sources" and "Dests" use the same key names for what they share.
namespace Keys = ConfigKeys::Sources;

StoredDeviceEntry StoredDeviceEntry::read (const ConfigStore::Path& path, const juce::String& elementName)
{
    auto& store = *ConfigStore::getInstance();
    StoredDeviceEntry entry;
    store.getValue (path, Keys::name, entry.name, elementName);
    store.getValue (path, Keys::desc, entry.description, {});
    store.getValue (path, Keys::device, entry.deviceName, {});
    // An element without this flag reads as not ignored, whereas a new SourceRecord starts out
    // ignored.
    store.getBool (path, Keys::ignore, entry.ignore, false);
    return entry;
}

std::vector<ConfigStore::Path> StoredDeviceEntry::channelPaths (const ConfigStore::Path& path)
{
    auto channelsPath = path;
    channelsPath.add (Keys::channels);
    juce::StringArray channelElements;
    ConfigStore::getInstance()->getChildNames (channelsPath, channelElements);

    std::vector<ConfigStore::Path> paths;
    // Entries count from 1, so paths[0] is entry 1; three children give entries 1 to 3, none an
    // empty list.
    for (int position = 1; position <= channelElements.size(); ++position)
    {
        // A fresh copy each round, since add extends the path in place and would otherwise nest
        // entry 2 under entry 1.
        auto channelPath = channelsPath;
        channelPath.add (ConfigKeys::listEntry (Keys::channelEntry, position));
        paths.push_back (channelPath);
    }
    return paths;
}

juce::StringArray StoredDeviceEntry::elementNames (const juce::String& section)
{
    juce::StringArray names;
    ConfigStore::getInstance()->getChildNames ({ section }, names);
    return names;
}
