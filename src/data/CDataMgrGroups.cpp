// CDataMgr: the "Groups" section: tabs and their measurements written and read back.

#include "data/CDataMgr.h"

#include "app/CChangeMsg.h"
#include "app/ChangeMessageHub.h"
#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"
#include "app/Numbers.h"
#include "app/XmlChildWriter.h"
#include "data/CMeasurementAvg.h"
#include "data/CMeasurementLive.h"
#include "data/SemicolonLists.h"
#include "data/SettingCopies.h"
#include "data/StoredDeviceEntry.h"
#include "dsp/FftSizeLabels.h"

namespace Keys = ConfigKeys::Groups;

namespace
{
// Wraps the store's out-parameter call so callers can use the text inside an expression. A missing
// key yields defaultText, which is empty unless the caller gives one; several callers treat empty
// as "not stored".
juce::String readText (const ConfigStore::Path& path, const char* key, const juce::String& defaultText = {})
{
    juce::String text;
    ConfigStore::getInstance()->getValue (path, key, text, defaultText);
    return text;
}

// The default is both the starting value and the fallback handed to the store, so it comes back
// even if the store leaves the variable untouched.
int readInt (const ConfigStore::Path& path, const char* key, int defaultValue)
{
    int value = defaultValue;
    ConfigStore::getInstance()->getInt (path, key, value, defaultValue);
    return value;
}

bool readFlag (const ConfigStore::Path& path, const char* key, bool defaultValue)
{
    bool value = defaultValue;
    ConfigStore::getInstance()->getBool (path, key, value, defaultValue);
    return value;
}

}

//==============================================================================
void CDataMgr::sendGroupMessage (const juce::String& key, const juce::String& value)
{
    CChangeMsg message (CChangeMsg::kindMeasurement);
    message.setValue (key, value);
    ChangeMessageHub::getInstance()->sendChangeMessage (message);
}

//==============================================================================
void CDataMgr::restoreGroups()
{
    // readGroups takes the same lock again. That works because a JUCE CriticalSection can be
    // re-entered by the thread already holding it.
    const juce::ScopedLock sl (lock);
    readGroups();
}

// Replaces the tabs in memory with the stored ones. Nothing is merged: tabs that existed before
// the call are gone, even when the section turns out to be empty.
void CDataMgr::readGroups()
{
    const juce::ScopedLock sl (lock);
    // The list is emptied without the default-tab rule: recreating "Default Tab" while the
    // old tabs go would take that name before the stored "Default Tab" is read.
    while (! groups.empty())
        groups.pop_back();

    for (const auto& elementName : StoredDeviceEntry::elementNames (Keys::section))
        readGroup (elementName);

    // Runs after the stored tabs are in, so the default rule is applied to the final list and not
    // to a half-read one.
    ensureDefaultGroup();
}

// Restores one tab in three passes: the tab itself with its settings, then its measurements, then
// the links from averages to their contributors. The last pass needs the complete measurement
// list.
void CDataMgr::readGroup (const juce::String& elementName)
{
    const ConfigStore::Path path { Keys::section, elementName };
    const auto uuid = readText (path, Keys::groupUuid);
    const auto name = readText (path, Keys::name);
    auto window = readText (path, Keys::hostWindow);
    if (window.isEmpty())
        window = mainWindowName;

    // A tab without a name is skipped, and so is one that createGroup refuses; its measurements
    // are then not read either.
    auto* group = name.isNotEmpty() ? createGroup (window, name, uuid) : nullptr;
    if (group == nullptr)
        return;

    // FFT sizes and banding come from the current settings, since saveGroups writes only the two
    // smoothing ids for a tab. Index 1 takes the response size and index 0 the spectrum size.
    group->setFFTSize (1, settings.responseFFTSize);
    group->setSmoothing (true, createSmoothing (readInt (path, Keys::smoothMag, 1)));
    group->setSmoothing (false, createSmoothing (readInt (path, Keys::smoothPhase, 1)));
    group->setFFTSize (0, settings.spectrumFFTSize);
    group->setBanding (copyOf (spectrumBanding));

    const ConfigStore::Path measurementsPath { Keys::section, elementName, Keys::measurements };
    juce::StringArray measurementElements;
    ConfigStore::getInstance()->getChildNames (measurementsPath, measurementElements);
    for (const auto& measurementElement : measurementElements)
    {
        // A fresh copy for each child, because add extends the path in place. Reusing one path
        // would stack the element names of successive measurements.
        auto measurementPath = measurementsPath;
        measurementPath.add (measurementElement);
        // A missing type reads as -1. An entry belonging to neither family is passed over and the
        // loop goes on with the next one.
        const auto type = readInt (measurementPath, Keys::type, -1);
        if (CMeasurement::isSpectrumFamily (type))
            readSpectrumMeasurement (*group, measurementPath, measurementElement);
        else if (CMeasurement::isTransferFunctionFamily (type))
            readResponseMeasurement (*group, measurementPath, measurementElement);
    }

    // Contributors are attached once every member of the tab exists; names of members that
    // were not restored are dropped.
    for (int i = 0; auto* member = group->getMeasurementList().getMeasurement (i); ++i)
        if (auto* average = dynamic_cast<CMeasurementAvg*> (member))
        {
            // Kept as a separate copy because the calls below change the average's own list. The
            // names are all removed first and then offered again through the group in their stored
            // order.
            const auto stored = average->getContributors();
            for (const auto& contributor : stored)
                average->removeContributor (contributor);
            for (const auto& contributor : stored)
                group->addContributor (average->getName(), contributor);
        }
}

//==============================================================================
namespace
{
/** The keys every stored measurement has. */
struct StoredMeasurement
{
    juce::String name;
    juce::String description;
    juce::BigInteger followsBits;
    // Tells an absent TrackGroup text apart from a stored "0": both give followsBits zero, but
    // only the stored one is applied.
    bool hasFollowsBits = false;
    juce::Colour colour;
    int preferredPlot = 0;
    juce::String weighting;

    // Reads the keys without creating or changing a measurement, so the callers can still reject
    // the entry on its name.
    explicit StoredMeasurement (const ConfigStore::Path& path)
    {
        name = readText (path, Keys::measurementName);
        description = readText (path, Keys::desc);
        const auto bitsText = readText (path, Keys::trackGroup);
        hasFollowsBits = bitsText.isNotEmpty();
        // The text is a decimal number whose binary digits are the flags: "5" sets bits 0 and 2.
        followsBits.parseString (bitsText, 10);
        // The default is ARGB in hex: alpha ff, red ad, green ff, blue 2f, so a trace without a
        // stored colour is opaque.
        colour = juce::Colour::fromString (readText (path, Keys::traceColor, "ffadff2f"));
        preferredPlot = readInt (path, Keys::preferredPlot, 0);
        weighting = readText (path, Keys::weighting);
    }

    // Must run before any followsGlobal test, since these bits decide which stored values are
    // used. Without stored text the measurement keeps the bits it was created with.
    void applyFollowsBits (CMeasurement& m) const
    {
        if (hasFollowsBits)
            m.setFollowsBits (followsBits);
    }
};

// Maps a stored menu id to an averaging index: id 2 gives createAverage (0) and id 18 gives
// createAverage (16). Anything outside 2 to 18, including the default id 1, gives null.
std::unique_ptr<IAverage> averagingOfMenuId (int menuId)
{
    return menuId >= 2 && menuId <= 18 ? createAverage (menuId - 2) : nullptr;
}

// Adds bare names only. A contributor may be stored after its average, so readGroup takes the
// names out again and attaches them through the group once all members are read.
void readContributorNames (CMeasurementAvg& average, const ConfigStore::Path& path)
{
    for (const auto& contributor : splitAtSemicolons (readText (path, Keys::contributors)))
        average.addContributor (contributor);
}

/** The keys every measurement writes first: Name, Desc, Type, TraceColor, PreferredPlot,
    TrackGroup. */
void writeCommonKeys (XmlChildWriter& keys, CMeasurement& m)
{
    keys.addText (Keys::measurementName, m.getName());
    keys.addText (Keys::desc, m.getDescription());
    keys.addInt (Keys::type, m.getKind());
    keys.addText (Keys::traceColor, m.getColour().toString());
    keys.addInt (Keys::preferredPlot, m.getPreferredPlot());
    keys.addText (Keys::trackGroup, m.getFollowsGlobalText());
}
}

// Restores an average or a live spectrum. Creation goes through the manager by group and
// measurement name, and the new object is then looked up by that name to receive the remaining
// values. An entry that can't be created is dropped without a message.
void CDataMgr::readSpectrumMeasurement (MeasurementGroup& group, const ConfigStore::Path& path, const juce::String&)
{
    const StoredMeasurement stored (path);
    // Names are unique within a tab, so of two stored entries with the same name the first one
    // restored wins.
    if (stored.name.isEmpty() || ! group.isMeasurementNameFree (stored.name))
        return;

    // The stored weighting counts only for a measurement that doesn't follow the global one. Call
    // this after applyFollowsBits, or the test sees the bits from creation.
    const auto applyWeighting = [&] (CMeasurement& m)
    {
        if (! m.followsGlobal (CMeasurement::followsWeighting))
            m.setWeighting (findWeighting (stored.weighting));
    };

    if (readInt (path, Keys::type, -1) == CMeasurement::spectrumAverage)
    {
        if (! createLiveAverage (CMeasurement::spectrum, group.getName(), stored.name))
            return;
        // Relies on the successful creation just above: the lookup result is dereferenced
        // directly, and the reference cast throws if the object is of another class.
        auto& average = dynamic_cast<CMeasurementAvg&> (*group.findMeasurementByName (stored.name));
        stored.applyFollowsBits (average);
        average.setAvgAsPower (readFlag (path, Keys::avgAsPower, false));
        applyWeighting (average);
        average.setPreferredPlot (stored.preferredPlot);
        average.setColour (stored.colour);
        average.setDescription (stored.description);
        readContributorNames (average, path);
        return;
    }

    int fftSize = 0;
    const auto* source = findSourceById (readInt (path, Keys::sourceMea, 0));
    // Everything creation depends on is checked first, so a bad entry leaves no half-built
    // measurement. Size 1 is refused here, while the response reader accepts it.
    if (! fftSizeFromString (readText (path, Keys::fft), fftSize) || fftSize == 1 || source == nullptr)
        return;

    // The file holds the channel's index but createMeasurement takes its name, so the index is
    // translated through the source found above.
    const auto channelName = source->getChannelNameAtIndex (readInt (path, Keys::chMea, 0));
    if (! createMeasurement (group.getName(), CMeasurement::spectrum, fftSize, stored.name, source->getName(), channelName, {}, {}))
        return;

    auto& live = dynamic_cast<CMeasurementLive&> (*group.findMeasurementByName (stored.name));
    stored.applyFollowsBits (live);
    float delay = 0.0f;
    ConfigStore::getInstance()->getFloat (path, Keys::delay, delay, 0.0f);
    live.setDelay (delay);
    live.setPreferredPlot (stored.preferredPlot);
    live.setColour (stored.colour);
    live.setDescription (stored.description);
    // A missing averaging id reads as 1, which averagingOfMenuId turns into null.
    if (! live.followsGlobal (CMeasurement::followsAveraging))
        live.setAveraging (averagingOfMenuId (readInt (path, Keys::avg, 1)));
    applyWeighting (live);
}

// Follows the same steps as the spectrum reader, with a second source as reference and with
// smoothing, inversion and the polar choice added.
void CDataMgr::readResponseMeasurement (MeasurementGroup& group, const ConfigStore::Path& path, const juce::String&)
{
    const StoredMeasurement stored (path);
    if (stored.name.isEmpty() || ! group.isMeasurementNameFree (stored.name))
        return;

    // Shared by averages and live measurements. Each value with a follow bit is taken from the
    // entry only when that bit is clear; inversion has no such bit and is always taken. The follow
    // bits must therefore be set before the call.
    const auto applySmoothingInvertedWeighting = [&] (CMeasurement& m)
    {
        if (! m.followsGlobal (CMeasurement::followsMagnitudeSmoothing))
            m.setSmoothing (true, createSmoothing (readInt (path, Keys::smoothMag, 1)));
        if (! m.followsGlobal (CMeasurement::followsPhaseSmoothing))
            m.setSmoothing (false, createSmoothing (readInt (path, Keys::smoothPhase, 1)));
        // The cast filters out averages, which reach this lambda too but have no averaging of
        // their own to set.
        if (auto* live = dynamic_cast<CMeasurementLive*> (&m); live != nullptr && ! m.followsGlobal (CMeasurement::followsAveraging))
            live->setAveraging (averagingOfMenuId (readInt (path, Keys::avg, 1)));
        m.setInverted (readFlag (path, Keys::inverted, false));
        if (! m.followsGlobal (CMeasurement::followsWeighting))
            m.setWeighting (findWeighting (stored.weighting));
    };

    if (readInt (path, Keys::type, -1) == CMeasurement::transferFunctionAverage)
    {
        if (! createLiveAverage (CMeasurement::transferFunction, group.getName(), stored.name))
            return;
        auto& average = dynamic_cast<CMeasurementAvg&> (*group.findMeasurementByName (stored.name));
        average.setPreferredPlot (stored.preferredPlot);
        average.setColour (stored.colour);
        average.setDescription (stored.description);
        stored.applyFollowsBits (average);
        applySmoothingInvertedWeighting (average);
        average.setCoherenceWeighted (readFlag (path, Keys::cohWeighted, false));
        readContributorNames (average, path);
        return;
    }

    int fftSize = 0;
    const auto* source = findSourceById (readInt (path, Keys::sourceMea, 0));
    const auto* reference = findSourceById (readInt (path, Keys::sourceRef, 0));
    // Both sources must exist; a response with only one of them left is dropped.
    if (! fftSizeFromString (readText (path, Keys::fft), fftSize) || source == nullptr || reference == nullptr)
        return;

    const auto channelName = source->getChannelNameAtIndex (readInt (path, Keys::chMea, 0));
    const auto referenceChannelName = reference->getChannelNameAtIndex (readInt (path, Keys::chRef, 0));
    if (! createMeasurement (group.getName(), CMeasurement::transferFunction, fftSize, stored.name,
                             source->getName(), channelName, reference->getName(), referenceChannelName))
        return;

    auto& live = dynamic_cast<CMeasurementLive&> (*group.findMeasurementByName (stored.name));
    float delay = 0.0f;
    ConfigStore::getInstance()->getFloat (path, Keys::delay, delay, 0.0f);
    live.setDelay (delay);
    live.setPreferredPlot (stored.preferredPlot);
    live.setColour (stored.colour);
    live.setDescription (stored.description);
    stored.applyFollowsBits (live);
    // "MagAvgPolar" holds the polar choice; the measurement keeps its negation.
    const auto polar = live.followsGlobal (CMeasurement::followsMagAvgType) ? settings.magAvgPolar
                                                                            : readFlag (path, Keys::magAvgPolar, settings.magAvgPolar);
    // A stored true becomes setMagAvgPolar (false), and writeResponseMeasurement negates again, so
    // true is written back. Both negations have to stay in step. A measurement that follows the
    // global choice ignores the stored flag.
    live.setMagAvgPolar (! polar);
    applySmoothingInvertedWeighting (live);
    // Taken from the settings because the threshold is not among the keys written for a
    // measurement.
    live.setMagnitudeThreshold (settings.magnitudeThreshold);
}

//==============================================================================
void CDataMgr::saveGroups()
{
    // Held for the whole pass, so the tabs can't be changed by another holder of this lock while
    // they are being written.
    const juce::ScopedLock sl (lock);
    auto section = std::make_unique<juce::XmlElement> (Keys::section);

    int written = 0;
    for (const auto& group : groups)
    {
        // Skipped before the counter moves, so the stored tabs stay numbered without gaps: with
        // the second of three tabs apart, the numbers are 1 and 2.
        if (group->isApart())
            continue;

        auto& element = *section->createNewChildElement (juce::String (Keys::entry) + "-" + juce::String (++written));
        XmlChildWriter keys (element);
        keys.addText (Keys::groupUuid, group->getUuidString());
        keys.addText (Keys::name, group->getName());
        keys.addText (Keys::hostWindow, group->getWindowName());
        keys.addInt (Keys::smoothMag, group->getSmoothingMenuId (true));
        keys.addInt (Keys::smoothPhase, group->getSmoothingMenuId (false));

        auto& measurements = *element.createNewChildElement (Keys::measurements);
        // The list has no separate count here; a null from getMeasurement ends the loop.
        for (int i = 0; auto* measurement = group->getMeasurementList().getMeasurement (i); ++i)
        {
            // Kinds other than 0..3 leave a gap in the numbering.
            juce::XmlElement entry (ConfigKeys::listEntry (Keys::measurementEntry, i + 1));
            // Every kind outside the spectrum family goes to the response writer, which returns
            // false for kinds it doesn't know.
            const auto ok = CMeasurement::isSpectrumFamily (measurement->getKind()) ? writeSpectrumMeasurement (entry, *measurement)
                                                                                  : writeResponseMeasurement (entry, *measurement);
            // The parent takes ownership of the child and deletes it, so it gets a heap copy of
            // the local element. A rejected entry is simply discarded with the local.
            if (ok)
                measurements.addChildElement (new juce::XmlElement (entry));
        }
    }

    // The section is built completely in memory and handed over in one step, so stored tabs that
    // no longer exist disappear with the old section.
    ConfigStore::getInstance()->replaceSection (std::move (section));
}

// Returns false, with nothing added to the element, when the kind doesn't belong here. The keys
// must match those in readSpectrumMeasurement, or a value is lost on the next restore.
bool CDataMgr::writeSpectrumMeasurement (juce::XmlElement& element, CMeasurement& measurement)
{
    if (! CMeasurement::isSpectrumFamily (measurement.getKind()))
        return false;

    XmlChildWriter keys (element);
    writeCommonKeys (keys, measurement);
    keys.addText (Keys::weighting, measurement.getWeightingName());

    // An average has no source, channel, FFT size or delay to store; its contributor names take
    // their place and the function ends here.
    if (auto* average = dynamic_cast<CMeasurementAvg*> (&measurement))
    {
        keys.addBool (Keys::avgAsPower, average->isAvgAsPower());
        keys.addText (Keys::contributors, joinWithSemicolons (average->getContributors()));
        return true;
    }

    auto& live = dynamic_cast<CMeasurementLive&> (measurement);
    keys.addInt (Keys::fft, live.getFFTSize());
    keys.addInt (Keys::sourceMea, live.getMeasurementSourceId());
    keys.addInt (Keys::chMea, live.getMeasurementChannelIndex());
    // Stored with two decimals, so finer parts of the delay don't survive a save and restore.
    keys.addText (Keys::delay, vantor::Numbers::formatFixed (live.getDelay(), 2));
    // The same id that averagingOfMenuId decodes; the two numberings have to agree.
    keys.addInt (Keys::avg, live.getAveragingMenuId());
    return true;
}

bool CDataMgr::writeResponseMeasurement (juce::XmlElement& element, CMeasurement& measurement)
{
    // This check is what keeps unknown kinds out of the file, because saveGroups sends everything
    // that isn't a spectrum here.
    if (! CMeasurement::isTransferFunctionFamily (measurement.getKind()))
        return false;

    XmlChildWriter keys (element);
    writeCommonKeys (keys, measurement);
    // Written ahead of the split below, since averages and live responses both restore these
    // values.
    keys.addInt (Keys::smoothMag, measurement.getSmoothingMenuId (true));
    keys.addInt (Keys::smoothPhase, measurement.getSmoothingMenuId (false));
    keys.addBool (Keys::inverted, measurement.isInverted());
    keys.addText (Keys::weighting, measurement.getWeightingName());

    if (auto* average = dynamic_cast<CMeasurementAvg*> (&measurement))
    {
        keys.addBool (Keys::cohWeighted, average->isCoherenceWeighted());
        keys.addText (Keys::contributors, joinWithSemicolons (average->getContributors()));
        return true;
    }

    auto& live = dynamic_cast<CMeasurementLive&> (measurement);
    keys.addInt (Keys::fft, live.getFFTSize());
    // Sources are stored by id and channels by index within their source. Restoring therefore
    // needs the source to be found before its channel can be named.
    keys.addInt (Keys::sourceMea, live.getMeasurementSourceId());
    keys.addInt (Keys::sourceRef, live.getReferenceSourceId());
    keys.addInt (Keys::chMea, live.getMeasurementChannelIndex());
    keys.addInt (Keys::chRef, live.getReferenceChannelIndex());
    keys.addText (Keys::delay, vantor::Numbers::formatFixed (live.getDelay(), 2));
    keys.addInt (Keys::avg, live.getAveragingMenuId());
    keys.addBool (Keys::magAvgPolar, ! live.isMagAvgPolar());
    return true;
}
