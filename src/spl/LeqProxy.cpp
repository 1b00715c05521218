/*
 * Runs one equivalent-level meter on a device's first input and gives its level with a calibration
 * offset added. start registers the meter with the device manager, opens and starts the device and
 * reads the offset; from then on soundLevel stores the levels as they arrive and getLevel adds the
 * offset on request. stop undoes this and is also the first step of start, so a proxy holds at
 * most one device.
 */
#include "spl/LeqProxy.h"

#include "audio/CDAMgr.h"
#include "data/CDataMgr.h"
#include "dsp/CFilterA.h"
#include "dsp/CFilterC.h"
#include "spl/SourceLookup.h"
#include "dsp/OptionNames.h"

namespace
{
// The meter measures the device's first input: a calibrated meter delivers its level there.
constexpr int meteredInput = 0;
}

LeqProxy::LeqProxy()
    : leq (std::make_unique<CSoundLevelLEQ>())
{
    juce::BigInteger inputs;
    inputs.setBit (meteredInput);
    leq->setChannels (inputs);
    leq->setPassive (false);
    leq->addListener (this);
}

LeqProxy::~LeqProxy()
{
    // The meter must be off the device before the members go: lastLevel, which soundLevel writes,
    // is destroyed before leq.
    stop();
    leq->removeListener (this);
}

bool LeqProxy::start (const juce::String& name)
{
    stop();
    auto* devices = CDAMgr::getInstance();
    if (! devices->hasDevice (name))
        return false;

    int id = -1;
    if (! devices->addDeviceListener (name, leq.get(), id))
        return false;

    int sampleRate = 0, bitDepth = 0;
    if (auto* dataManager = CDataMgr::getInstanceIfExists())
    {
        const auto settings = dataManager->getAnalysisSettings();
        sampleRate = settings.sampleRate;
        bitDepth = settings.bitDepth;
    }

    juce::BigInteger inputs;
    inputs.setBit (meteredInput);
    if (! devices->openDevice (name, &inputs, nullptr, true, true, sampleRate, bitDepth)
        || ! devices->startDevice (name))
    {
        // Nothing is left holding the device after a failed start.
        devices->removeDeviceListener (name, id);
        leq->stop();
        devices->closeDeviceIfUnused (name);
        return false;
    }

    // Set only after the device has started, because stop() takes a negative id to mean that
    // nothing is running.
    listenerId = id;
    deviceName = name;
    lastLevel.store (noLevel);
    readCalibrationOffset();
    if (auto* dataManager = CDataMgr::getInstanceIfExists())
        if (auto* source = dataManager->findSourceByDeviceName (deviceName))
            source->addListener (this);
    return true;
}

void LeqProxy::stop()
{
    if (listenerId < 0)
        return;

    auto* devices = CDAMgr::getInstance();
    devices->removeDeviceListener (deviceName, listenerId);
    leq->stop();
    devices->closeDeviceIfUnused (deviceName);
    listenerId = -1;

    // The source is looked up again by device name, so no pointer is kept that could outlive it.
    if (auto* dataManager = CDataMgr::getInstanceIfExists())
        if (auto* source = dataManager->findSourceByDeviceName (deviceName))
            source->removeListener (this);
}

void LeqProxy::setWeighting (const juce::String& weightingName)
{
    if (weightingName == OptionNames::weightingA)
        leq->setFilter (std::make_unique<CFilterA>());
    else if (weightingName == OptionNames::weightingC)
        leq->setFilter (std::make_unique<CFilterC>());
    else
        leq->setFilter (nullptr);
    // Levels gathered under the old filter must not mix with the new ones. getLevel still returns
    // the last stored level until the meter delivers another.
    leq->resetMeter();
}

bool LeqProxy::setIntegrationTime (juce::int64 ms)
{
    return leq->setIntegrationTime (ms);
}

void LeqProxy::resetMeter()
{
    leq->resetMeter();
}

float LeqProxy::getLevel() const
{
    // Added on reading, so a new offset applies at once to the level already stored: -20 with an
    // offset of 114 gives 94, and 95 once the offset becomes 115.
    return lastLevel.load() + calibrationOffset.load();
}

// Meter thread.
void LeqProxy::soundLevel (const juce::String&, int, float levelDb, bool)
{
    lastLevel.store (levelDb);
}

void LeqProxy::calibrationOffsetChanged (SourceRecord& source, int channelPosition)
{
    // Compared by device name: the source's own name is the user's label, not the device's.
    if (source.getDeviceName() == deviceName && SourceLookup::getChannelAt (source, channelPosition) == meteredInput)
        calibrationOffset.store (source.getChannelCalibrationOffset (channelPosition));
}

void LeqProxy::readCalibrationOffset()
{
    float offset = 0.0f;
    auto* devices = CDAMgr::getInstance();
    {
        const juce::ScopedLock sl (devices->getLock());
        if (auto* record = devices->findDeviceRecord (deviceName))
            offset = record->calibrationLevel;
    }
    // A source with a channel on the metered input overrides the device record's offset; with
    // neither, the offset stays 0.
    if (auto* dataManager = CDataMgr::getInstanceIfExists())
        if (auto* source = dataManager->findSourceByDeviceName (deviceName))
            if (SourceLookup::findChannelPosition (*source, meteredInput) >= 0)
                offset = SourceLookup::getCalibrationOffset (*source, meteredInput);
    calibrationOffset.store (offset);
}
