// CDataMgr: channel offsets and announcements, the global format, the generator source and
// the held-back alerts.

#include "data/CDataMgr.h"

#include "app/ChangeMessageHub.h"
#include "app/Localiser.h"
#include "audio/CDAMgr.h"

#include <limits>

namespace
{
// The generator is recognised by this device name, compared exactly, so its source can carry any
// name.
constexpr const char* generatorDeviceName = "Generator";

void sendDeviceMessage()
{
    CChangeMsg message (CChangeMsg::kindConfiguration);
    // The value is empty: the presence of the key is the whole message, and it does not say which
    // device changed.
    message.setValue ("Device", {});
    ChangeMessageHub::getInstance()->sendChangeMessage (message);
}
}

//==============================================================================
void CDataMgr::sendChannelMessage (const juce::String& key, const juce::String& value, const SourceRecord& source, int channelIndex)
{
    CChangeMsg message (CChangeMsg::kindConfiguration);
    message.setValue (key, value);
    // The device name goes out here, not the source's own name.
    message.setValue ("ChangeSource", source.getDeviceName());
    // Receivers read the device channel index here whenever one of the channel keys is present.
    message.setValue ("GroupInsertionIndex", juce::String (channelIndex));
    ChangeMessageHub::getInstance()->sendChangeMessage (message);
}

// Sets the offset in the source record and then in each live spectrum fed by that channel, in all
// tabs. The result says only that the source exists: a channel name the source does not know still
// gives true.
bool CDataMgr::setChannelCalibrationOffset (const juce::String& sourceName, const juce::String& channelName,
                                            bool stampTime, float offsetDb)
{
    const juce::ScopedLock sl (lock);
    auto* source = findSourceByName (sourceName);
    if (source == nullptr)
        return false;

    // Two numbers are in play. The position is the channel's place in the source's own lists and
    // addresses the record; the index is the channel on the device and is what measurements store.
    // For a source that uses only device channel 5, the position is 0 and the index 5.
    if (const int position = source->findChannelPosition (channelName); position >= 0)
        source->setChannelCalibrationOffset (offsetDb, position, stampTime);

    // Pushed even when the record ignored a change below its 0.0009 dB resolution.
    const int channelIndex = source->findChannelIndex (channelName);
    for (const auto& group : groups)
    {
        const auto& members = group->getMeasurementList();
        // The loop ends at the null that getMeasurement gives past the last member. Transfer
        // functions are passed over; only spectra take the offset.
        for (int i = 0; auto* measurement = members.getMeasurement (i); ++i)
            if (auto* live = dynamic_cast<CMeasurementLive*> (measurement);
                live != nullptr && live->getKind() == CMeasurement::spectrum
                && live->getMeasurementSourceId() == source->getSourceId()
                && live->getMeasurementChannelIndex() == channelIndex)
                live->setCalibrationOffset (offsetDb);
    }

    sendChannelMessage ("CalibrationOffset", juce::String (offsetDb), *source, channelIndex);
    return true;
}

void CDataMgr::announceChannelGain (const juce::String& sourceName, const juce::String& channelName)
{
    const juce::ScopedLock sl (lock);
    // The value is always "0", so the message tells which channel changed but not the new gain. An
    // unknown source sends nothing.
    if (const auto* source = findSourceByName (sourceName))
        sendChannelMessage ("Gain", "0", *source, source->findChannelIndex (channelName));
}

void CDataMgr::announceChannelPhantom (const juce::String& sourceName, const juce::String& channelName)
{
    const juce::ScopedLock sl (lock);
    if (const auto* source = findSourceByName (sourceName))
        sendChannelMessage ("Phantom", "0", *source, source->findChannelIndex (channelName));
}

bool CDataMgr::applyGainReport (const juce::String& deviceName, int channelIndex, float gainDb, float fullScaleMillivolts)
{
    const juce::ScopedLock sl (lock);

    // The reported name is the interface's; the device names of the sources in use hold it
    // with the type prefix and perhaps more. Sorted, the closest holder wins (ignoring case),
    // the later one of equal ones: the walk goes from the last and takes only a shorter rest.
    const auto deviceNames = getSourceDeviceNames (false);

    juce::String chosen;
    int shortestRemainder = 32768;
    for (int i = deviceNames.size(); --i >= 0;)
    {
        // A reported name of 9 characters found inside names of 15 and 20 characters leaves rests
        // of 6 and 11, so the 15-character name is chosen.
        const auto& name = deviceNames[i];
        if (deviceName.isEmpty() || ! name.containsIgnoreCase (deviceName))
            continue;
        if (const int remainder = name.length() - deviceName.length(); remainder < shortestRemainder)
        {
            shortestRemainder = remainder;
            chosen = name;
        }
    }
    auto* target = chosen.isNotEmpty() ? findSourceByDeviceName (chosen) : nullptr;
    if (target == nullptr)
        return false;

    // The report speaks of the device channel, the record's setters of positions, hence the
    // conversion. A channel the source does not use ends the call with nothing changed.
    const int position = target->getDeviceChannelIndices().indexOf (channelIndex);
    if (position < 0)
        return false;

    target->setChannelGain (gainDb, fullScaleMillivolts, position);
    const auto sourceName = target->getName();
    const auto channelName = target->getChannelName (position);
    announceChannelGain (sourceName, channelName);
    // The offset is read after the gain has been set and is passed on with a time stamp, so the
    // live spectra get the value the record holds at that point.
    setChannelCalibrationOffset (sourceName, channelName, true, target->getChannelCalibrationOffset (position));
    return true;
}

//==============================================================================
void CDataMgr::setMicCorrectionFinder (MicCorrectionFinder finder, MicCorrectionNames names)
{
    const juce::ScopedLock sl (lock);
    // Both functions are replaced together, and members that already have a correction keep it
    // until reapplyMicCorrections runs. clearMissingMicCorrections does nothing while the names
    // function is empty.
    micCorrectionFinder = std::move (finder);
    micCorrectionNames = std::move (names);
}

void CDataMgr::applySources()
{
    const juce::ScopedLock sl (lock);
    // The message goes last, so receivers that read back see corrections and offsets already in
    // place.
    saveSources();
    reapplyMicCorrections();
    reapplyCalibrationOffsets();
    sendDeviceMessage();
}

void CDataMgr::reapplyMicCorrections()
{
    const juce::ScopedLock sl (lock);
    for (const auto& group : groups)
    {
        const auto& members = group->getMeasurementList();
        for (int i = 0; auto* measurement = members.getMeasurement (i); ++i)
            if (auto* live = dynamic_cast<CMeasurementLive*> (measurement))
            {
                // The last argument tells the measurement input (true) from the reference input
                // (false). Only a transfer function has the second one, so a spectrum gets a
                // single correction.
                giveCorrection (*live, live->getMeasurementSourceId(), live->getMeasurementChannelIndex(), true);
                if (live->getKind() == CMeasurement::transferFunction)
                    giveCorrection (*live, live->getReferenceSourceId(), live->getReferenceChannelIndex(), false);
            }
    }
}

void CDataMgr::clearMissingMicCorrections()
{
    const juce::ScopedLock sl (lock);
    // Without the library installed nothing is known to be missing.
    if (! micCorrectionNames)
        return;
    const auto known = micCorrectionNames();
    // Each curve name the library does not list is replaced in the record by "None". Live members
    // are not touched here; they follow at the next reapplyMicCorrections.
    for (const auto& source : sources)
        for (int position = 0; position < source->getNumChannels(); ++position)
            if (! known.contains (source->getChannelCurveName (position)))
                source->setChannelCurveName (position, "None");
}

void CDataMgr::reapplyCalibrationOffsets()
{
    const juce::ScopedLock sl (lock);
    for (const auto& source : sources)
        for (int position = 0; position < source->getNumChannels(); ++position)
            setChannelCalibrationOffset (source->getName(), source->getChannelName (position), false,
                                         source->getChannelCalibrationOffset (position));
}

void CDataMgr::applyDestinations()
{
    const juce::ScopedLock sl (lock);
    saveDestinations();
    sendDeviceMessage();
}

//==============================================================================
void CDataMgr::setGlobalSampleRate (int sampleRate, int bitDepth)
{
    const juce::ScopedLock sl (lock);
    // Zero or a negative number keeps the current value: 96000 and 0 on a 48000 Hz, 24 bit setup
    // gives 96000 Hz at 24 bit. If nothing changes, no measurement is interrupted.
    const int newRate = sampleRate > 0 ? sampleRate : settings.sampleRate;
    const int newDepth = bitDepth > 0 ? bitDepth : settings.bitDepth;
    if (newRate == settings.sampleRate && newDepth == settings.bitDepth)
        return;

    // The ids are taken before the stop, since afterwards nothing would tell which measurements
    // have to be started again. Alerts are held from here until the restarts are done.
    const auto running = getRunningMeasurementIds();
    holdAlerts (true);
    for (const auto& id : running)
        stopMeasurement (id);

    // The new format must be stored before the devices reopen, because reopenDevices and
    // rebuildBandingChoices take it from the settings.
    storeGlobalFormat (newRate, newDepth);

    juce::StringArray failedDevices;
    reopenDevices (failedDevices);

    // A restart that fails is shown, once, with the others, when the alerts are released.
    juce::StringArray errors;
    for (const auto& id : running)
        if (const auto error = startMeasurement (id, AsioAnswer::no); error.isNotEmpty())
            errors.addIfNotAlreadyThere (error);
    // setPendingAlert replaces the text rather than adding to it, so all errors are joined into
    // one call, with equal ones listed once.
    if (! errors.isEmpty())
        setPendingAlert (errors.joinIntoString ("\n"));
    holdAlerts (false);

    rebuildBandingChoices();
    sendDeviceMessage();
}

bool CDataMgr::reopenDevices (juce::StringArray& failedNames)
{
    const juce::ScopedLock sl (lock);
    auto* deviceManager = CDAMgr::getInstance();
    // A device that does not open is not started, and either failure puts its name on the list.
    // Names are appended, so the result is true only if the caller passed an empty list and each
    // device came up.
    for (const auto& device : deviceManager->getOpenDeviceNames())
        if (! deviceManager->openDevice (device, nullptr, nullptr, true, true, settings.sampleRate, settings.bitDepth)
            || ! deviceManager->startDevice (device))
            failedNames.add (device);
    return failedNames.isEmpty();
}

void CDataMgr::rebuildBandingChoices()
{
    const juce::ScopedLock sl (lock);
    bandingChoices.clear();
    // The list is indexed by menu id, 0 to 8. Slots that no banding claims stay null, which
    // getBandingChoice passes on to its caller.
    bandingChoices.resize (9);

    // Bands from 11 Hz to 0.47 of the rate (half the rate, less the analyser's 6 % roll-off).
    const auto rate = (float) settings.sampleRate;
    for (int index = 3; index <= 8; ++index)
        if (auto banding = createBanding (index))
        {
            // At 48000 Hz the upper limit is 0.5 * 0.94 * 48000 = 22560 Hz, so the bands have to
            // be configured again whenever the rate changes.
            banding->configure (settings.spectrumFFTSize, rate, 11.0f, 0.5f * 0.94f * rate);
            const int at = banding->getMenuId();
            if (juce::isPositiveAndBelow (at, (int) bandingChoices.size()))
                bandingChoices[(size_t) at] = std::move (banding);
        }

    // The global banding becomes a copy of the new choice at its index, everywhere.
    if (spectrumBanding != nullptr)
        setBandingScale (settings.spectrumBandingIndex, spectrumBanding->clone());
}

// Null means an index out of range or an unused slot. The object belongs to the list and goes at
// the next rebuildBandingChoices, so the pointer should not be kept across a format change.
const IBanding* CDataMgr::getBandingChoice (int index) const
{
    const juce::ScopedLock sl (lock);
    return juce::isPositiveAndBelow (index, (int) bandingChoices.size()) ? bandingChoices[(size_t) index].get() : nullptr;
}

//==============================================================================
bool CDataMgr::isGeneratorSource (const juce::String& sourceName) const
{
    const juce::ScopedLock sl (lock);
    const auto* source = findSourceByName (sourceName);
    return source != nullptr && source->getDeviceName() == generatorDeviceName;
}

juce::String CDataMgr::getGeneratorSourceName() const
{
    const juce::ScopedLock sl (lock);
    for (const auto& source : sources)
        if (source->getDeviceName() == generatorDeviceName)
            return source->getName();
    return {};
}

bool CDataMgr::usesGeneratorSource (const CMeasurementLive* measurement) const
{
    const juce::ScopedLock sl (lock);
    // Without a generator source the name is empty and the answer is false at once; this also
    // keeps an empty name from matching anything below.
    const auto generatorSource = getGeneratorSourceName();
    if (measurement == nullptr || generatorSource.isEmpty())
        return false;

    // Either input is enough: a transfer function with the generator only as its reference counts
    // as using it.
    for (const auto sourceId : { measurement->getMeasurementSourceId(), measurement->getReferenceSourceId() })
        if (const auto* source = findSourceById (sourceId); source != nullptr && source->getName() == generatorSource)
            return true;
    return false;
}

bool CDataMgr::anyUsesGeneratorSource (const juce::StringArray& measurementIds) const
{
    const juce::ScopedLock sl (lock);
    // Ids that are unknown or belong to members that are not live are passed over and do not end
    // the search.
    for (const auto& id : measurementIds)
        if (const auto* live = dynamic_cast<const CMeasurementLive*> (findMeasurement (id)); live != nullptr && usesGeneratorSource (live))
            return true;
    return false;
}

void CDataMgr::setGeneratorRunning (bool running)
{
    const juce::ScopedLock sl (lock);
    // The flag changes before the measurements stop, so code that asks during the stop already
    // gets false.
    generatorRunning = running;
    if (! running)
        stopGeneratorMeasurements();
}

bool CDataMgr::isGeneratorRunning() const
{
    const juce::ScopedLock sl (lock);
    return generatorRunning;
}

int CDataMgr::stopGeneratorMeasurements()
{
    const juce::ScopedLock sl (lock);
    // The ids are collected first and the stops follow, so no member list is being walked while a
    // measurement is taken down. The result counts the measurements that were running, not the
    // stops that succeeded.
    juce::StringArray ids;
    for (const auto& group : groups)
    {
        const auto& members = group->getMeasurementList();
        for (int i = 0; auto* measurement = members.getMeasurement (i); ++i)
            if (auto* live = dynamic_cast<CMeasurementLive*> (measurement); live != nullptr && live->isRunning() && usesGeneratorSource (live))
                ids.add (live->getId());
    }
    for (const auto& id : ids)
        stopMeasurement (id);
    return ids.size();
}

//==============================================================================
void CDataMgr::setPendingAlert (const juce::String& text)
{
    const juce::ScopedLock sl (lock);
    // The newest text replaces an earlier one. While alerts are held it is only kept, and
    // holdAlerts (false) shows it; otherwise it is shown right away.
    pendingAlert = text;
    if (! alertsHeld && text.isNotEmpty())
        Localiser::getInstance()->showAlertAsync (text, {}, false);
}

void CDataMgr::holdAlerts (bool hold)
{
    const juce::ScopedLock sl (lock);
    // Releasing shows the last text recorded during the hold. Taking the hold empties the pending
    // text, so an alert that was already shown does not come up again at the release. Holds are
    // not counted: one release ends them all.
    if (! hold && pendingAlert.isNotEmpty())
    {
        alertsHeld = false;
        Localiser::getInstance()->showAlertAsync (pendingAlert, {}, false);
    }
    pendingAlert = {};
    alertsHeld = hold;
}
