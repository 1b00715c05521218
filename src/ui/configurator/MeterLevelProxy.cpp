/*
 * Carries levels from a device to the meters of one source. The constructor copies the source's
 * channels into lists indexed by position, start registers the signal and opens the device,
 * soundLevel stores levels on the measuring thread and the timer hands them to the meters. The
 * lists keep their size afterwards, since that thread reads them without a lock.
 */
#include "ui/configurator/MeterLevelProxy.h"

#include "audio/CDAMgr.h"
#include "data/CDataMgr.h"
#include "ui/widgets/CMeterCtrl.h"

MeterLevelProxy::MeterLevelProxy (const juce::String& sourceName)
{
    levelSignal.addListener (this);
    levelSignal.setPassive (false);   // the meters keep the device open while they show

    if (const auto* source = CDataMgr::getInstance()->findSourceByName (sourceName))
    {
        deviceName = source->getDeviceName();
        for (int position = 0; position < source->getNumChannels(); ++position)
        {
            const auto channel = source->getChannel (position);
            deviceChannels.push_back (channel->deviceChannelIndex);
            used.push_back (! channel->ignored);
            // A channel without a device input keeps its position in the lists but is not opened.
            if (channel->deviceChannelIndex >= 0)
                openSet.setBit (channel->deviceChannelIndex);
        }
    }
    meters.resize (deviceChannels.size());
    levels = std::make_unique<std::atomic<float>[]> (deviceChannels.size());
    for (size_t i = 0; i < deviceChannels.size(); ++i)
        levels[i].store (noLevel);
    levelSignal.setChannels (openSet);
}

MeterLevelProxy::~MeterLevelProxy()
{
    // Does nothing when never started, so the signal is detached and stopped separately below.
    stop();
    levelSignal.removeListener (this);
    levelSignal.stop();
}

void MeterLevelProxy::start()
{
    if (isStarted() || deviceName.isEmpty() || openSet.isZero())
        return;

    auto* devices = CDAMgr::getInstance();
    int id = -1;
    if (! devices->addDeviceListener (deviceName, &levelSignal, id))
        return;
    // From here isStarted is true even if opening fails, so stop still removes the listener.
    listenerId = id;
    const auto settings = CDataMgr::getInstance()->getAnalysisSettings();
    if (devices->openDevice (deviceName, &openSet, nullptr, true, true, settings.sampleRate, settings.bitDepth)
        && devices->startDevice (deviceName))
        startTimer (50);
}

void MeterLevelProxy::stop()
{
    stopTimer();
    if (! isStarted())
        return;

    auto* devices = CDAMgr::getInstance();
    devices->removeDeviceListener (deviceName, listenerId);
    devices->closeDeviceIfUnused (deviceName);
    listenerId = -1;
    // Stopped before the levels are reset, otherwise a late block could overwrite noLevel.
    levelSignal.stop();
    for (size_t i = 0; i < deviceChannels.size(); ++i)
        levels[i].store (noLevel);
    // The timer has ended, so the empty levels are pushed by hand.
    updateMeters();
}

void MeterLevelProxy::addMeter (int position, juce::Component* meter)
{
    if (position >= 0 && position < getNumChannels())
        meters[(size_t) position] = meter;
}

float MeterLevelProxy::getLevel (int position) const
{
    return position >= 0 && position < getNumChannels() ? levels[(size_t) position].load() : noLevel;
}

void MeterLevelProxy::soundLevel (const juce::String&, int channel, float levelDb, bool)
{
    // Measuring thread: one atomic store per channel of the block.
    for (size_t i = 0; i < deviceChannels.size(); ++i)
        if (deviceChannels[i] == channel)
            levels[i].store (levelDb);
}

void MeterLevelProxy::updateMeters()
{
    // Positions switched off are skipped and keep the empty bar set by setChannelUse; a deleted
    // meter reads as null.
    for (size_t i = 0; i < deviceChannels.size(); ++i)
        if (used[i])
            if (auto* meter = dynamic_cast<CMeterCtrl*> (meters[i].getComponent()))
                meter->setLevel (levels[i].load());
}

void MeterLevelProxy::enableChannel (int position)  { setChannelUse (position, true); }
void MeterLevelProxy::disableChannel (int position) { setChannelUse (position, false); }

void MeterLevelProxy::setChannelUse (int position, bool use)
{
    if (position < 0 || position >= getNumChannels())
        return;
    if (auto* source = CDataMgr::getInstance()->findSourceByDeviceName (deviceName))
        source->setChannelIgnored (source->getChannelName (position), ! use);
    // Only the flag changes: openSet stays as it was, so switching back on needs no reopening.
    used[(size_t) position] = use;
    if (! use)
        if (auto* meter = dynamic_cast<CMeterCtrl*> (meters[(size_t) position].getComponent()))
            meter->setLevel (noLevel);
}
