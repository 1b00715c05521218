// CDataMgr: input sources, their "Sources" section and the default sources of the devices.

#include "data/CDataMgr.h"

#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"
#include "app/Numbers.h"
#include "app/XmlChildWriter.h"
#include "data/StoredDeviceEntry.h"
#include "audio/CDAMgr.h"
#include "audio/IIODevice.h"

#include <algorithm>

namespace Keys = ConfigKeys::Sources;

namespace
{
/** One stored channel as read, before it is checked against the device. */
struct StoredChannel
{
    juce::String name;
    // The default of -1 means no device input is named; readSource drops a channel that still has
    // it.
    int index = -1;
    float offset = 0.0f;
    juce::String curveName;
    juce::String micName;
    float sensitivity = 0.0f;
    bool ignored = false;
    float calculatedSensitivity = 0.0f;
    // Milliseconds since the epoch, as juce::Time::currentTimeMillis() gives them; 0 stands for no
    // stored time.
    juce::int64 calibrationTime = 0;
    bool invertPolarity = false;
};

// Reads one channel entry field by field, each with the same fallback as the member's default.
// Nothing is rejected here: readSource decides whether the name and index make the channel usable.
StoredChannel readStoredChannel (const ConfigStore::Path& path)
{
    auto& store = *ConfigStore::getInstance();
    StoredChannel channel;
    store.getValue (path, Keys::name, channel.name, {});
    store.getInt (path, Keys::index, channel.index, -1);
    store.getFloat (path, Keys::offset, channel.offset, 0.0f);
    store.getValue (path, Keys::calFile, channel.curveName, {});
    store.getValue (path, Keys::micName, channel.micName, {});
    store.getFloat (path, Keys::sensitivity, channel.sensitivity, 0.0f);
    store.getBool (path, Keys::ignored, channel.ignored, false);
    store.getFloat (path, Keys::calculatedSensitivity, channel.calculatedSensitivity, 0.0f);
    // The time goes through text because a count of milliseconds since the epoch does not fit an
    // int. saveSources writes it as text too.
    juce::String time;
    store.getValue (path, Keys::calibrationTime, time, "0");
    channel.calibrationTime = vantor::Numbers::parseLeadingInt64 (time);
    store.getBool (path, Keys::invertPolarity, channel.invertPolarity, false);
    return channel;
}

/** Decimals as the configuration store writes them: two places, a dot. */
juce::String twoDecimals (float value)
{
    return vantor::Numbers::formatFixed (value, 2);
}

/** Completes the stored channels with one for each device input that none of them names, at
    its default. A stored channel on an input the device does not offer now (a JACK server
    without capture ports, an interface not yet plugged in) is kept with its calibration: the
    measurements on it come back when the input does, and cannot start before. Channels are
    matched by device channel index, never by position, so a gap or a reordering in the stored
    list cannot shift a channel onto another input. */
void addMissingDeviceChannels (std::vector<StoredChannel>& channels, const juce::StringArray& deviceChannelNames)
{
    // New channels go to the end, so stored ones keep their order. With stored indices 0 and 2 on
    // a device of four inputs, 1 and 3 are appended and the list reads 0, 2, 1, 3. From then on
    // position and device index differ, and callers must not swap them.
    for (int index = 0; index < deviceChannelNames.size(); ++index)
    {
        const auto known = std::any_of (channels.begin(), channels.end(),
                                        [index] (const StoredChannel& channel) { return channel.index == index; });
        if (! known)
        {
            StoredChannel added;
            added.name = deviceChannelNames[index];
            added.index = index;
            channels.push_back (added);
        }
    }
}
}

//==============================================================================
bool CDataMgr::loadSources()
{
    const juce::ScopedLock sl (lock);
    // The old records must go first: readSource refuses a name already in the list, so a second
    // load would otherwise reject the very entries it is reading.
    clearSources();

    // Each record is added before the next entry is read, so the name check sees the earlier ones.
    // Of two entries with the same name, or on the same device, the first wins.
    for (const auto& elementName : StoredDeviceEntry::elementNames (Keys::section))
        if (auto record = readSource (elementName))
            addSource (std::move (record));

    // Has to follow the stored entries, since it fills in only the devices that have no source
    // yet. It also saves the section, so loading rewrites the stored sources.
    createDefaultSources();
    clearMissingMicCorrections();
    return ! sources.empty();
}

// Builds a record from one stored entry without adding it to the list; addSource does that and
// sets its id. Returns null when the name is blank or already used. What a connected device
// reports about its calibration takes precedence over what was stored.
std::unique_ptr<SourceRecord> CDataMgr::readSource (const juce::String& elementName)
{
    auto& store = *ConfigStore::getInstance();
    const ConfigStore::Path path { Keys::section, elementName };

    const auto entry = StoredDeviceEntry::read (path, elementName);
    bool gainReporter = false, calibratedDevice = false;
    store.getBool (path, Keys::gainReporter, gainReporter, false);
    store.getBool (path, Keys::calibratedDevice, calibratedDevice, false);
    float factoryOffset = 0.0f;
    store.getFloat (path, Keys::factoryCalibrationOffset, factoryOffset, 0.0f);

    // Names are unique ignoring case, as every look-up by name ignores case.
    if (! isNewSourceName (entry.name))
        return nullptr;

    const auto& deviceName = entry.deviceName;
    auto record = std::make_unique<SourceRecord> (entry.name, deviceName);
    // The format comes from the current settings and not from the entry, although saveSources
    // writes the rate and bit depth of each source.
    record->setFormat (settings.sampleRate, settings.bitDepth);
    record->setDescription (entry.description);
    record->setIgnored (entry.ignore);
    record->setGainReporter (gainReporter);
    record->setCalibratedDevice (calibratedDevice);
    record->setFactoryCalibrationOffset (factoryOffset);

    std::vector<StoredChannel> channels;
    // Unusable channels are dropped before the device's inputs are merged in. If the entry for
    // index 3 has no name, input 3 counts as not stored and comes back with the device's name and
    // default values.
    for (const auto& channelPath : StoredDeviceEntry::channelPaths (path))
        if (auto channel = readStoredChannel (channelPath); channel.name.isNotEmpty() && channel.index >= 0)
            channels.push_back (channel);

    auto* devices = CDAMgr::getInstance();
    if (! channels.empty() && devices->hasDevice (deviceName))
    {
        // Done before the calibration below, so that channels added here also receive the device's
        // level.
        addMissingDeviceChannels (channels, devices->getInputChannelNames (deviceName));

        // The pointer from findDeviceRecord is used only inside this scope, while the device lock
        // is held.
        const juce::ScopedLock deviceLock (devices->getLock());
        if (const auto* device = devices->findDeviceRecord (deviceName))
        {
            record->setNoiseFloor (device->noiseFloor);
            if (device->isCalibrated)
            {
                record->setFactoryCalibrationOffset (device->factoryCalibrationLevel);

                // The meter keeps its own calibration: it wins over the stored offsets.
                if (device->calibrationLevel != 0.0f)
                    for (auto& channel : channels)
                        if (channel.offset != device->calibrationLevel)
                        {
                            // The time is renewed only when the offset really changes. With a
                            // device level of 1.5, a stored offset of -3.0 becomes 1.5 and is
                            // stamped now, while a stored 1.5 keeps its old time. A device level
                            // of 0 leaves all stored offsets alone.
                            channel.offset = device->calibrationLevel;
                            channel.calibrationTime = juce::Time::currentTimeMillis();
                        }
            }
        }
    }

    // Parallel arrays: entry i of each one describes the same channel. A new channel field needs
    // its own add in the loop below, without any condition, or the later entries shift to other
    // channels.
    juce::StringArray names, curveNames, micNames;
    juce::Array<int> indices;
    juce::Array<float> offsets, sensitivities, calculatedSensitivities;
    juce::Array<juce::int64> times;
    juce::Array<bool> invertFlags, ignoredFlags;
    for (const auto& channel : channels)
    {
        names.add (channel.name);
        indices.add (channel.index);
        offsets.add (channel.offset);
        times.add (channel.calibrationTime);
        invertFlags.add (channel.invertPolarity);
        curveNames.add (channel.curveName);
        micNames.add (channel.micName);
        sensitivities.add (channel.sensitivity);
        calculatedSensitivities.add (channel.calculatedSensitivity);
        ignoredFlags.add (channel.ignored);
    }

    // The channels are built first, because the setters after it hand over values for channels in
    // this same order.
    record->rebuildChannels (names, indices, offsets, times, invertFlags);
    record->setChannelCurveNames (curveNames);
    record->setChannelMicNames (micNames);
    record->setChannelSensitivities (sensitivities);
    record->setChannelCalculatedSensitivities (calculatedSensitivities);
    record->setChannelIgnoredFlags (ignoredFlags);
    return record;
}

// Writes the whole list into a new section that takes the place of the stored one. An entry
// without a record in the list is therefore not kept. Noise floor and channel gains are not
// written, as they are asked from the device or interface again.
void CDataMgr::saveSources()
{
    const juce::ScopedLock sl (lock);
    // Runs before anything is written, so that its changes are part of the saved section.
    clearMissingMicCorrections();
    auto section = std::make_unique<juce::XmlElement> (Keys::section);

    for (size_t i = 0; i < sources.size(); ++i)
    {
        const auto& source = *sources[i];
        // Entries are numbered from 1 in list order, so the first source gets number 1. Numbers
        // shift when a source is removed and do not identify one.
        auto& element = *section->createNewChildElement (ConfigKeys::listEntry (Keys::entry, (int) i + 1));
        XmlChildWriter keys (element);
        keys.addText (Keys::name, source.getName());
        keys.addText (Keys::desc, source.getDescription());
        keys.addText (Keys::device, source.getDeviceName());
        keys.addInt (Keys::sampleRate, source.getSampleRate());
        keys.addInt (Keys::bitDepth, source.getBitDepth());
        keys.addBool (Keys::ignore, source.isIgnored());
        keys.addBool (Keys::gainReporter, source.isGainReporter());
        keys.addBool (Keys::calibratedDevice, source.isCalibratedDevice());
        // Levels are stored with two places, so 1.234 comes back as 1.23 after a reload.
        keys.addText (Keys::factoryCalibrationOffset, twoDecimals (source.getFactoryCalibrationOffset()));

        auto& channelsElement = *element.createNewChildElement (Keys::channels);
        for (int position = 0; position < source.getNumChannels(); ++position)
        {
            const auto channel = source.getChannel (position);
            if (! channel.has_value())
                break;

            XmlChildWriter channelKeys (*channelsElement.createNewChildElement (ConfigKeys::listEntry (Keys::channelEntry, position + 1)));
            channelKeys.addText (Keys::name, channel->name);
            channelKeys.addInt (Keys::index, channel->deviceChannelIndex);
            channelKeys.addText (Keys::offset, twoDecimals (channel->calibrationOffset));
            channelKeys.addText (Keys::calFile, channel->curveName);
            channelKeys.addText (Keys::micName, channel->micName);
            channelKeys.addText (Keys::sensitivity, twoDecimals (channel->sensitivity));
            channelKeys.addBool (Keys::ignored, channel->ignored);
            channelKeys.addText (Keys::calculatedSensitivity, twoDecimals (channel->calculatedSensitivity));
            channelKeys.addText (Keys::calibrationTime, juce::String (channel->calibrationTime));
            channelKeys.addBool (Keys::invertPolarity, channel->invertPolarity);
        }
    }

    // Handed over only once it is complete, so the store never holds a half-written list.
    ConfigStore::getInstance()->replaceSection (std::move (section));
}

//==============================================================================
bool CDataMgr::addSource (std::unique_ptr<SourceRecord> record)
{
    if (record == nullptr)
        return false;

    const juce::ScopedLock sl (lock);
    // One source per device, ignoring case. A refused record is destroyed on return, since the
    // caller has already given up ownership.
    if (findSourceByDeviceName (record->getDeviceName()) != nullptr)
        return false;

    // Copied before the move below, after which record is null; the name is still needed for the
    // polarity calls.
    const auto deviceName = record->getDeviceName();
    // The id is derived from the device name, so it stays the same across reloads and does not
    // depend on the order of the list.
    record->setSourceId (deviceName.hashCode());
    record->addListener (this);
    // The reference stays valid when the vector grows, because the vector holds pointers and the
    // record itself does not move.
    auto& added = *sources.emplace_back (std::move (record));

    reportInterfaceGains (added);

    auto* devices = CDAMgr::getInstance();
    // Passes stored polarity on to the device manager, which takes the device channel index: a
    // channel at position 1 with index 3 inverts input 3. Channels that are not inverted cause no
    // call.
    for (int position = 0; position < added.getNumChannels(); ++position)
        if (const auto channel = added.getChannel (position); channel.has_value() && channel->invertPolarity)
            devices->setChannelInverted (deviceName, channel->deviceChannelIndex, true);
    return true;
}

// Copies input gains from the interface that belongs to the record's device. Without a finder, an
// interface or a full-scale value the record stays as it is, and a channel whose gain cannot be
// read is skipped.
void CDataMgr::reportInterfaceGains (SourceRecord& record)
{
    if (! interfaceFinder)
        return;

    auto* interface = interfaceFinder (record.getDeviceName());
    float fullScale = 0.0f;
    if (interface == nullptr || ! interface->getFullScale (fullScale))
        return;

    // The interface numbers its inputs as the audio device does.
    for (int position = 0; position < record.getNumChannels(); ++position)
        if (const auto channel = record.getChannel (position); channel.has_value())
            if (float gain = 0.0f; interface->getGain (channel->deviceChannelIndex, gain))
                record.setChannelGain (gain, fullScale, position);
}

// Derives a free name by cutting the first matching type name plus prefixExtra characters. For
// "JACK: system" and an extra of 2, 4 + 2 = 6 characters go. If "system" is taken, the full device
// name is tried, then "JACK: system 2", "JACK: system 3" and so on. A name left empty by the cut
// is not free either, so it also falls back to the full name.
juce::String CDataMgr::makeDefaultName (const juce::String& deviceName, int prefixExtra, bool forSource) const
{
    auto name = deviceName;
    for (const auto& typeName : CDAMgr::getInstance()->getDeviceTypeNames())
        if (deviceName.startsWith (typeName))
        {
            name = deviceName.substring (typeName.length() + prefixExtra);
            break;
        }

    // Devices of two types may share their own name; the second takes its full name, so
    // that every record can still be found by name.
    const auto isFree = [this, forSource] (const juce::String& candidate)
    {
        return forSource ? isNewSourceName (candidate) : isNewDestinationName (candidate);
    };
    if (isFree (name))
        return name;

    auto candidate = deviceName;
    for (int number = 2; ! isFree (candidate); ++number)
        candidate = deviceName + " " + juce::String (number);
    return candidate;
}

// Gives each listed device without a source a new one, then saves. An ignored source still counts
// as present, so a source the user has switched off is not created again.
void CDataMgr::createDefaultSources()
{
    const juce::ScopedLock sl (lock);
    auto* devices = CDAMgr::getInstance();

    for (const auto& deviceName : devices->getDeviceNames (true))
    {
        if (findSourceByDeviceName (deviceName) != nullptr)
            continue;

        // "JACK: system" becomes "system": the type name, its colon and the space go.
        auto record = std::make_unique<SourceRecord> (makeDefaultName (deviceName, 2, true), deviceName);
        record->setFormat (settings.sampleRate, settings.bitDepth);

        const auto channelNames = devices->getInputChannelNames (deviceName);
        // In a new record position and device index are the same; only stored lists can differ.
        juce::Array<int> indices;
        for (int index = 0; index < channelNames.size(); ++index)
            indices.add (index);
        record->rebuildChannels (channelNames, indices, {}, {}, {});

        // Copied out of the device record so that the offsets can be set after the device lock is
        // released.
        float calibrationLevel = 0.0f;
        {
            const juce::ScopedLock deviceLock (devices->getLock());
            if (const auto* device = devices->findDeviceRecord (deviceName))
            {
                record->setCalibratedDevice (device->isCalibrated);
                record->setFactoryCalibrationOffset (device->isCalibrated ? device->factoryCalibrationLevel : 0.0f);
                record->setNoiseFloor (device->noiseFloor);
                calibrationLevel = device->calibrationLevel;
            }
        }

        // Large interfaces offer their first eight inputs; the others are there to be enabled.
        constexpr int offeredChannels = 8;
        // With 18 inputs, positions 0 to 7 are active and 8 to 17 are ignored.
        juce::Array<bool> ignoredFlags;
        for (int position = 0; position < channelNames.size(); ++position)
            ignoredFlags.add (position >= offeredChannels);
        record->setChannelIgnoredFlags (ignoredFlags);

        // Ignored channels get the level as well, so they are already calibrated when enabled
        // later.
        if (calibrationLevel != 0.0f)
            for (int position = 0; position < record->getNumChannels(); ++position)
                record->setChannelCalibrationOffset (calibrationLevel, position, false);

        // The record is completed first, because addSource starts listening to it and reads its
        // channels for gains and polarity.
        addSource (std::move (record));
    }

    saveSources();
}

//==============================================================================
juce::StringArray CDataMgr::getSourceNames() const
{
    const juce::ScopedLock sl (lock);
    juce::StringArray names;
    for (const auto& source : sources)
        if (! source->isIgnored())
            names.add (source->getName());
    // Sorted ignoring case, so a position in this list is no index into the sources and does not
    // match getActiveSourceIds.
    names.sort (true);
    return names;
}

// Sorted by device name, so entry i need not belong to entry i of getSourceNames. With all set,
// ignored sources are included.
juce::StringArray CDataMgr::getSourceDeviceNames (bool all) const
{
    const juce::ScopedLock sl (lock);
    juce::StringArray names;
    for (const auto& source : sources)
        if (all || ! source->isIgnored())
            names.add (source->getDeviceName());
    names.sort (true);
    return names;
}

// Walks the list backwards, so the source added last comes first.
juce::Array<int> CDataMgr::getActiveSourceIds() const
{
    const juce::ScopedLock sl (lock);
    juce::Array<int> ids;
    for (auto source = sources.rbegin(); source != sources.rend(); ++source)
        if (! (*source)->isIgnored())
            ids.add ((*source)->getSourceId());
    return ids;
}

// Finds ignored sources too. The list keeps ownership and the lock ends with the call, so the
// pointer is good only until removeSource or clearSources destroys the record.
SourceRecord* CDataMgr::findSourceByName (const juce::String& name) const
{
    if (name.isEmpty())
        return nullptr;

    const juce::ScopedLock sl (lock);
    for (const auto& source : sources)
        if (source->getName().equalsIgnoreCase (name))
            return source.get();
    return nullptr;
}

SourceRecord* CDataMgr::findSourceByDeviceName (const juce::String& deviceName) const
{
    const juce::ScopedLock sl (lock);
    for (const auto& source : sources)
        if (source->getDeviceName().equalsIgnoreCase (deviceName))
            return source.get();
    return nullptr;
}

SourceRecord* CDataMgr::findSourceById (int sourceId) const
{
    const juce::ScopedLock sl (lock);
    for (const auto& source : sources)
        if (source->getSourceId() == sourceId)
            return source.get();
    return nullptr;
}

// Pointers in list order, ignored sources included; they stay owned by the list and end with their
// records.
std::vector<SourceRecord*> CDataMgr::getSourceList() const
{
    const juce::ScopedLock sl (lock);
    std::vector<SourceRecord*> list;
    for (const auto& source : sources)
        list.push_back (source.get());
    return list;
}

// Copies the details under one lock, so the caller needs no pointer to the record. An unknown id
// gives a view with its default values.
CDataMgr::SourceView CDataMgr::describeSource (int sourceId, int deviceChannelIndex) const
{
    const juce::ScopedLock sl (lock);
    SourceView view;
    if (const auto* source = findSourceById (sourceId))
    {
        view.name = source->getName();
        view.deviceName = source->getDeviceName();
        view.channelName = source->getChannelNameAtIndex (deviceChannelIndex);
        view.sampleRate = source->getSampleRate();
        view.bitDepth = source->getBitDepth();
    }
    return view;
}

juce::StringArray CDataMgr::getSourceChannelNames (const juce::String& sourceName) const
{
    // Held across look-up and reading, so the record cannot be removed in between; the lock is
    // re-entrant, so findSourceByName may take it again.
    const juce::ScopedLock sl (lock);
    const auto* source = findSourceByName (sourceName);
    return source != nullptr ? source->getChannelNames() : juce::StringArray();
}

// Compares trimmed names without case, so " Mic " is refused when "mic" exists. A blank name is
// never new.
bool CDataMgr::isNewSourceName (const juce::String& name) const
{
    const auto trimmed = name.trim();
    const juce::ScopedLock sl (lock);
    return trimmed.isNotEmpty()
        && std::none_of (sources.begin(), sources.end(),
                         [&trimmed] (const auto& source) { return source->getName().trim().equalsIgnoreCase (trimmed); });
}

// Destroys the record but does not save: the stored entry remains until saveSources runs. An
// unknown name changes nothing.
void CDataMgr::removeSource (const juce::String& name)
{
    if (name.isEmpty())
        return;

    const juce::ScopedLock sl (lock);
    const auto found = std::find_if (sources.begin(), sources.end(),
                                     [&name] (const auto& source) { return source->getName().equalsIgnoreCase (name); });
    if (found != sources.end())
        sources.erase (found);
}

// Destroys all records, so pointers handed out by the find methods and getSourceList become
// invalid. The stored section is not touched.
void CDataMgr::clearSources()
{
    const juce::ScopedLock sl (lock);
    sources.clear();
}
