// CDataMgr: output destinations, their "Dests" section and the default destinations.

#include "data/CDataMgr.h"

#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"
#include "app/XmlChildWriter.h"
#include "data/StoredDeviceEntry.h"
#include "audio/CDAMgr.h"

#include <algorithm>

namespace Keys = ConfigKeys::Dests;

namespace
{
/** Drops the channels on outputs the device no longer has. Channels are matched to device
    outputs by device channel index, never by position, as for sources. */
void dropMissingOutputs (DestinationRecord& record, int deviceOutputs)
{
    // The walk goes backwards because each removal shifts the later positions down. With 2 device
    // outputs and indices 0, 3, 1, only position 1 goes and 0, 1 remain. The three lists are
    // parallel, so an entry must leave all of them at once.
    for (int position = record.channelNames.size(); --position >= 0;)
        if (record.channelIndices[position] >= deviceOutputs)
        {
            record.channelNames.remove (position);
            record.channelIndices.remove (position);
            record.channelActive.remove (position);
        }
}

/** Appends, active, each device output that no channel names. */
void addMissingOutputs (DestinationRecord& record, const juce::StringArray& deviceChannelNames)
{
    // New channels go to the end, so the list need not be in device order: indices holding only 1
    // on a device with 3 outputs become 1, 0, 2. Position and device index must therefore not be
    // mixed up.
    for (int index = 0; index < deviceChannelNames.size(); ++index)
        if (! record.channelIndices.contains (index))
        {
            record.channelNames.add (deviceChannelNames[index]);
            record.channelIndices.add (index);
            record.channelActive.add (true);
        }
}
}

//==============================================================================
bool CDataMgr::loadDestinations()
{
    const juce::ScopedLock sl (lock);
    // The list has to be empty before reading, since readDestination refuses names that are
    // already in it. Of two stored entries with the same name the first one wins, and
    // addDestination drops a second entry for the same device.
    clearDestinations();

    for (const auto& elementName : StoredDeviceEntry::elementNames (Keys::section))
        if (const auto record = readDestination (elementName))
            addDestination (*record);

    // Connected devices without a stored entry get one here. This call also writes the section
    // back, so loading can change the stored configuration.
    createDefaultDestinations();
    return ! destinations.empty();
}

std::unique_ptr<DestinationRecord> CDataMgr::readDestination (const juce::String& elementName)
{
    auto& store = *ConfigStore::getInstance();
    const ConfigStore::Path path { Keys::section, elementName };

    const auto entry = StoredDeviceEntry::read (path, elementName);
    // An empty or repeated name rejects the entry before its channels are read. The caller treats
    // the null result as an entry to skip, not as an error.
    if (! isNewDestinationName (entry.name))
        return nullptr;

    const auto& deviceName = entry.deviceName;
    auto record = std::make_unique<DestinationRecord> (entry.name, deviceName);
    // Rate and depth come from the global settings. The values saveDestinations writes for each
    // destination are not read back here.
    record->sampleRate = settings.sampleRate;
    record->bitDepth = settings.bitDepth;
    record->description = entry.description;
    record->ignored = entry.ignore;

    for (const auto& channelPath : StoredDeviceEntry::channelPaths (path))
    {
        juce::String channelName;
        // A channel stored without an index keeps -1 and is skipped below, while one stored
        // without an active flag counts as active.
        int index = -1, active = 1;
        store.getValue (channelPath, Keys::name, channelName, {});
        store.getInt (channelPath, Keys::index, index, -1);
        store.getInt (channelPath, Keys::channelActive, active, 1);

        channelName = channelName.trim();
        if (channelName.isEmpty() || index < 0)
            continue;
        record->channelNames.add (channelName);
        record->channelIndices.add (index);
        record->channelActive.add (active > 0);
    }

    // An entry without a usable channel is dropped. If its device is connected,
    // createDefaultDestinations then builds a fresh destination for it.
    if (record->channelNames.isEmpty())
        return nullptr;

    auto* devices = CDAMgr::getInstance();
    // Only a connected device can correct the stored channels. For an unplugged one they stay as
    // stored, so its setup is still there when the device returns.
    if (devices->hasDevice (deviceName))
    {
        const auto outputs = devices->getOutputChannelNames (deviceName);
        dropMissingOutputs (*record, outputs.size());
        addMissingOutputs (*record, outputs);
    }
    return record;
}

void CDataMgr::saveDestinations()
{
    const juce::ScopedLock sl (lock);

    // Without destinations the stored ones stay, for the devices that are only unplugged.
    if (destinations.empty())
        return;

    auto section = std::make_unique<juce::XmlElement> (Keys::section);
    for (size_t i = 0; i < destinations.size(); ++i)
    {
        const auto& destination = *destinations[i];
        // Entries and channels are numbered from 1, in list order, so the first destination is
        // written as entry 1.
        auto& element = *section->createNewChildElement (ConfigKeys::listEntry (Keys::entry, (int) i + 1));
        XmlChildWriter keys (element);
        keys.addText (Keys::name, destination.name);
        keys.addText (Keys::desc, destination.description);
        keys.addText (Keys::device, destination.deviceName);
        keys.addInt (Keys::sampleRate, destination.sampleRate);
        keys.addInt (Keys::bitDepth, destination.bitDepth);
        keys.addBool (Keys::ignore, destination.ignored);

        auto& channelsElement = *element.createNewChildElement (Keys::channels);
        for (int position = 0; position < destination.channelNames.size(); ++position)
        {
            XmlChildWriter channelKeys (*channelsElement.createNewChildElement (ConfigKeys::listEntry (Keys::channelEntry, position + 1)));
            channelKeys.addText (Keys::name, destination.channelNames[position]);
            channelKeys.addInt (Keys::index, destination.channelIndices[position]);     // 0 past the list's end
            channelKeys.addBool (Keys::channelActive, destination.channelActive[position]);
        }
    }

    // The whole section is replaced at once, so a stored entry whose destination is no longer in
    // the list disappears with this call.
    ConfigStore::getInstance()->replaceSection (std::move (section));
}

//==============================================================================
bool CDataMgr::addDestination (const DestinationRecord& record)
{
    const juce::ScopedLock sl (lock);
    // There is at most one destination per device, compared ignoring case. False means the device
    // already has one, and the existing record is left as it is.
    if (findDestinationByDeviceName (record.deviceName) != nullptr)
        return false;

    auto& added = *destinations.emplace_back (std::make_unique<DestinationRecord> (record));
    // The id is computed from the device name, so the same device gets the same id after every
    // load. It is set on the stored copy only; the caller's record does not receive it.
    added.destinationId = added.deviceName.hashCode();
    return true;
}

void CDataMgr::createDefaultDestinations()
{
    const juce::ScopedLock sl (lock);
    auto* devices = CDAMgr::getInstance();

    for (const auto& deviceName : devices->getDeviceNames (false))
    {
        // The look-up also finds ignored destinations, so a device the user has set to be ignored
        // is not added a second time.
        if (findDestinationByDeviceName (deviceName) != nullptr)
            continue;

        // Only the type name and its colon go: stored configurations and the generator's
        // stored output name hold destination names with the leading space (" system").
        DestinationRecord record (makeDefaultName (deviceName, 1, false), deviceName);
        record.sampleRate = settings.sampleRate;
        record.bitDepth = settings.bitDepth;
        addMissingOutputs (record, devices->getOutputChannelNames (deviceName));
        addDestination (record);
    }

    saveDestinations();
}

//==============================================================================
void CDataMgr::removeDestination (const juce::String& name)
{
    if (name.isEmpty())
        return;

    // The match ignores case but not spaces, so a stored " system" is removed only by a name with
    // that leading space.
    const juce::ScopedLock sl (lock);
    const auto found = std::find_if (destinations.begin(), destinations.end(),
                                     [&name] (const auto& destination) { return destination->name.equalsIgnoreCase (name); });
    if (found != destinations.end())
        destinations.erase (found);
}

void CDataMgr::clearDestinations()
{
    const juce::ScopedLock sl (lock);
    destinations.clear();
}

bool CDataMgr::isNewDestinationName (const juce::String& name) const
{
    // Stored destination names may begin with a space (" system"): that space does not make
    // a name another one.
    const auto trimmed = name.trim();
    const juce::ScopedLock sl (lock);
    return trimmed.isNotEmpty()
        && std::none_of (destinations.begin(), destinations.end(),
                         [&trimmed] (const auto& destination) { return destination->name.trim().equalsIgnoreCase (trimmed); });
}

juce::StringArray CDataMgr::getDestinationNames() const
{
    const juce::ScopedLock sl (lock);
    juce::StringArray names;
    // Ignored destinations are left out of the names, yet findDestinationByName still finds them.
    for (const auto& destination : destinations)
        if (! destination->ignored)
            names.add (destination->name);
    names.sort (true);
    return names;
}

juce::StringArray CDataMgr::getDestinationDeviceNames (bool all) const
{
    const juce::ScopedLock sl (lock);
    juce::StringArray names;
    for (const auto& destination : destinations)
        if (all || ! destination->ignored)
            names.add (destination->deviceName);
    // This list is sorted by device name and getDestinationNames by destination name, so the same
    // index in both can mean different destinations. Pair them through a look-up, not by index.
    names.sort (true);
    return names;
}

// Unlike isNewDestinationName this does not trim: "system" counts as taken when " system" exists,
// but does not find it here. The returned record belongs to the list and is valid only until it is
// removed or the list is cleared, so callers that keep the pointer need the lock.
DestinationRecord* CDataMgr::findDestinationByName (const juce::String& name) const
{
    if (name.isEmpty())
        return nullptr;

    const juce::ScopedLock sl (lock);
    for (const auto& destination : destinations)
        if (destination->name.equalsIgnoreCase (name))
            return destination.get();
    return nullptr;
}

// Serves as the duplicate test for addDestination and createDefaultDestinations. It ignores case,
// whereas the id made from the same name depends on the exact spelling.
DestinationRecord* CDataMgr::findDestinationByDeviceName (const juce::String& deviceName) const
{
    const juce::ScopedLock sl (lock);
    for (const auto& destination : destinations)
        if (destination->deviceName.equalsIgnoreCase (deviceName))
            return destination.get();
    return nullptr;
}

DestinationRecord* CDataMgr::findDestinationById (int destinationId) const
{
    const juce::ScopedLock sl (lock);
    for (const auto& destination : destinations)
        if (destination->destinationId == destinationId)
            return destination.get();
    return nullptr;
}

juce::StringArray CDataMgr::getDestinationChannelNames (const juce::String& name) const
{
    const juce::ScopedLock sl (lock);
    const auto* destination = findDestinationByName (name);
    // The list is a copy in record order, so a place in it is a channel position, not a device
    // channel index. An unknown or empty name gives an empty list.
    return destination != nullptr ? destination->channelNames : juce::StringArray();
}
