/*
 * Files level assessments by device and channel, and turns clips, alarms and lost calibrations
 * into log rows and callbacks. Assessor threads push into a queue; the ledger's own thread pops
 * the entries and updates the matching DeviceData under the device lock. Control calls change the
 * same list under that lock: changeChannel creates a device on first use, connects the channel to
 * the monitor's clip observer and alarms, and drops a device left without channels. Monitor events
 * come back through the listener methods, where a row is written before the outside listener is
 * told.
 */
#include "spl/LevelLedger.h"

#include "audio/CDAMgr.h"
#include "spl/SourceLookup.h"

/** Walks the logged channels of every device, holding the device lock while it lives. */
class LevelLedger::Iterator : public ISPLLogger::LoggingIterator
{
public:
    // Filing and all other users of the device lock wait until the iterator is destroyed, so keep
    // it short-lived. It must be destroyed on the thread that made it, since a critical section
    // belongs to the thread that entered it.
    explicit Iterator (DeviceDataList& list) : list (list) { list.lock.enter(); }
    ~Iterator() override { list.lock.exit(); }

    bool nextDevice() override
    {
        // The walk starts before the first device at -1. With two devices the position goes 0, 1,
        // then 2 with false; at -1 and at 2 getDeviceId() returns 0.
        if (position + 1 >= (int) list.devices.size())
        {
            position = (int) list.devices.size();
            return false;
        }
        ++position;
        // This is a copy of the channel mask, so channels switched during the walk do not disturb
        // it. A device that is only metered is still visited, but yields no channels.
        channels = list.devices[(size_t) position]->getLoggingChannels();
        channel = -1;
        return true;
    }

    int getDeviceId() const override
    {
        return position >= 0 && position < (int) list.devices.size() ? list.devices[(size_t) position]->getDeviceId() : 0;
    }

    bool nextChannel() override
    {
        // With bits 1 and 4 set the calls give 1, then 4, then false, leaving the channel at 4.
        // Before the first nextDevice() the mask is empty and the answer is false.
        const int next = channels.findNextSetBit (channel + 1);
        if (next < 0)
            return false;
        channel = next;
        return true;
    }

    int getChannel() const override { return channel; }

private:
    DeviceDataList& list;
    int position = -1;
    juce::BigInteger channels;
    int channel = -1;
};

LevelLedger::LevelLedger (DeviceLogger::Clock clock, int capacity)
    : juce::Thread ("SPL ledger"),
      logger (std::make_unique<LevelLogger> (devices, std::move (clock))),
      monitor (std::make_unique<LevelMonitor>()),
      queue (capacity)
{
    monitor->setAttributeListener (this);
    monitor->setClipListener (this);
    monitor->setAlarmListener (this);
    clear();
    // The thread starts last, after the queue and list it works on have been set up and cleared.
    startThread();
}

LevelLedger::~LevelLedger()
{
    // A pending handleAsyncUpdate() would otherwise run on the message thread while the members
    // are being taken down.
    cancelPendingUpdate();
    // Signal and join: the thread never blocks on anything but the queue's wake-up.
    signalThreadShouldExit();
    notify();
    waitForThreadToExit (-1);
    monitor.reset();   // its thread calls into the logger and the device list
    logger.reset();
    // Comes after the join, so nothing files into the list while it is emptied. It also takes the
    // ledger off the listener lists of the sources.
    clear();
}

// ---- filing ------------------------------------------------------------------------------

void LevelLedger::assessed (int deviceId, int channel, const ILevelAssessor::Assessment& assessment)
{
    // Assessor thread. Only when the ring is full of other channels' entries does it wait for
    // room; a thread asked to stop gives up (its channel is going away).
    while (! queue.push (deviceId, channel, assessment))
    {
        if (juce::Thread::currentThreadShouldExit() || threadShouldExit())
            return;
        // The 5 ms limit makes a waiting thread try push() again and look at the exit flags even
        // if no signal reaches it.
        roomInQueue.wait (5);
    }
    // run() sleeps without a time limit on an empty queue, so each successful push has to wake it.
    notify();
}

void LevelLedger::run()
{
    AssessmentQueue::Entry entry;
    int cachedPosition = 0;
    while (! threadShouldExit())
    {
        if (! queue.pop (entry))
        {
            // A notify() that arrives between the failed pop and this wait is kept by the thread's
            // event, so the wait returns at once and the entry is not left lying. The loop then
            // checks the exit flag again.
            wait (-1);
            continue;
        }
        // Signalled before the device lock is taken, so a waiting assessor can use the free slot
        // even while this thread waits for the lock.
        roomInQueue.signal();
        const juce::ScopedLock sl (devices.lock);
        // An entry whose device has left the list in the meantime is dropped.
        if (auto* data = devices.find (entry.deviceId, &cachedPosition))
        {
            // The maxima of a merged entry go in first, so the entry's own value is the last one
            // update() receives.
            if (entry.merged)
                data->update (entry.channel, entry.maxima);
            data->update (entry.channel, entry.value);
        }
    }
}

void LevelLedger::channelReset (int deviceId, int channel)
{
    // Only the Leq metrics are reset; maxima of other metrics stay.
    resetMaxima (deviceId, channel, SPLMetricId::leqMetrics);
}

// ---- device data -------------------------------------------------------------------------

bool LevelLedger::isDeviceConnected (int deviceId) const
{
    auto* source = SourceLookup::findSource (deviceId);
    auto* deviceManager = CDAMgr::getInstance();
    return source != nullptr && deviceManager != nullptr && deviceManager->hasDevice (source->getDeviceName());
}

// The caller holds the device lock. The returned reference survives later growth of the list,
// because the vector moves the owning pointers and not the data, but it ends with deleteDevice().
DeviceData& LevelLedger::createDevice (int deviceId)
{
    devices.devices.push_back (std::make_unique<DeviceData> (deviceId));
    if (auto* source = SourceLookup::findSource (deviceId))
        source->addListener (this);
    return *devices.devices.back();
}

void LevelLedger::deleteDevice (int deviceId)
{
    auto& list = devices.devices;
    for (auto it = list.begin(); it != list.end(); ++it)
        if ((*it)->getDeviceId() == deviceId)
        {
            // The ledger stops listening before the data goes. If the source can no longer be
            // found, only the data is erased.
            if (auto* source = SourceLookup::findSource (deviceId))
                source->removeListener (this);
            list.erase (it);
            return;
        }
}

void LevelLedger::clear()
{
    {
        const juce::ScopedLock sl (devices.lock);
        // Devices go one at a time through deleteDevice() so that the ledger is also removed from
        // each source that still exists.
        while (! devices.devices.empty())
            deleteDevice (devices.devices.front()->getDeviceId());
        disconnected.deleteAllChildElements();
    }
    // Entries left in the queue would otherwise be filed into a device of the same id created
    // after this call.
    queue.clear();
}

// Connects or disconnects a channel only when its activity flips, so wasActive must be read before
// the change is made. A channel active before and after keeps its clip observer and alarms. The
// caller holds the device lock.
void LevelLedger::updateChannelActivity (DeviceData& data, int deviceId, int channel, bool wasActive)
{
    const bool active = data.isChannelActive (channel);
    if (active == wasActive)
        return;
    if (active)
    {
        data.setClipTrigger (channel, monitor->addClipObserver (deviceId, channel));
        // Alarms set to this channel while it had no data are picked up here. Only active ones are
        // attached, whereas the other branch removes matching alarms whether active or not.
        for (int i = 0; i < monitor->getNumAlarms(); ++i)
            if (auto* alarm = monitor->getAlarm (i))
                if (alarm->isActive() && alarm->getDeviceId() == deviceId && alarm->getChannelIndex() == channel)
                {
                    data.addAlarm (channel, alarm);
                    logger->setAlarm (alarm);
                }
    }
    else
    {
        // The data lets go of the trigger before the monitor removes the observer it came from.
        data.setClipTrigger (channel, nullptr);
        monitor->removeClipObserver (deviceId, channel);
        for (int i = 0; i < monitor->getNumAlarms(); ++i)
            if (auto* alarm = monitor->getAlarm (i))
                if (alarm->getDeviceId() == deviceId && alarm->getChannelIndex() == channel)
                    data.removeAlarm (channel, alarm);
    }
}

void LevelLedger::reportCalibrationStatus (int deviceId, int channel)
{
    auto* source = SourceLookup::findSource (deviceId);
    if (source == nullptr || ! source->isCalibratedDevice())
        return;
    // The kind is derived by comparing offsets: with a factory offset of 100, a channel at 101.5
    // counts as user calibrated. A user calibration that lands exactly on the factory offset is
    // reported as factory.
    const bool user = SourceLookup::getCalibrationOffset (*source, channel) != source->getFactoryCalibrationOffset();
    logger->setCalibrationStatus (deviceId, channel, user ? "User Calibration" : "Factory Calibration");
}

// ---- logging -----------------------------------------------------------------------------

bool LevelLedger::isLogging() const { return logger->isEnabled(); }

void LevelLedger::setLogging (bool on)
{
    if (on)
    {
        // Logs start without the maxima of before, except where a meter shows the channel.
        const juce::ScopedLock sl (devices.lock);
        for (auto& data : devices.devices)
        {
            const auto channels = data->getLoggingChannels();
            for (int channel = channels.findNextSetBit (0); channel >= 0; channel = channels.findNextSetBit (channel + 1))
                if (! data->isChannelMetered (channel))
                    data->resetChannel (channel);
        }
    }
    // The maxima are reset before the logger is enabled, and the device lock is released before
    // the logger and the listeners are called.
    logger->setEnabled (on);
    forEachLoggerListener ([on] (ISPLLogger::Listener& l) { l.loggingChanged (on); });
}

bool LevelLedger::isChannelLogging (int deviceId, int channel) const
{
    const juce::ScopedLock sl (devices.lock);
    auto* data = devices.find (deviceId);
    return data != nullptr && data->isChannelLogging (channel);
}

// Runs a change on one channel and keeps the list in step; the caller holds the device lock.
// Returns false only when switching off a channel of an unknown device, where there is nothing to
// do. Switching on creates the device if needed.
bool LevelLedger::changeChannel (int deviceId, int channel, bool on, const std::function<void (DeviceData&)>& change)
{
    auto* data = devices.find (deviceId);
    if (data == nullptr)
    {
        if (! on)
            return false;
        data = &createDevice (deviceId);
    }
    const bool wasActive = data->isChannelActive (channel);
    change (*data);
    updateChannelActivity (*data, deviceId, channel, wasActive);
    // Must come last: updateChannelActivity() still uses the data, and the reference is dead once
    // the device is deleted.
    if (! on && ! data->hasChannels())
        deleteDevice (deviceId);
    return true;
}

void LevelLedger::setChannelLogging (int deviceId, int channel, bool on)
{
    const juce::ScopedLock sl (devices.lock);
    const bool changed = changeChannel (deviceId, channel, on, [&] (DeviceData& data)
    {
        data.setChannelLogging (channel, on);
        logger->setChannelLogging (deviceId, channel, on);
    });
    // True from changeChannel() means the change ran, not that the state differed: switching on a
    // channel that already logs still tells the listeners.
    if (! changed)
        return;
    if (on)
        reportCalibrationStatus (deviceId, channel);
    // The device lock is still held during these calls, so a listener must not wait for another
    // thread that needs it.
    forEachLoggerListener ([=] (ISPLLogger::Listener& l) { l.channelLoggingChanged (deviceId, channel, on); });
}

// Answers from the saved entries of devices that were not connected at the last restore, not from
// the live list.
bool LevelLedger::wasChannelLogging (int deviceId, int channel) const
{
    const juce::ScopedLock sl (devices.lock);
    for (auto* device : disconnected.getChildIterator())
        if (device->getIntAttribute ("id") == deviceId)
            if (auto* logging = device->getChildByName ("loggingChannels"))
            {
                juce::BigInteger bits;
                // The indices are a hexadecimal bit mask, bit n standing for channel n: "5" is
                // binary 101, so channels 0 and 2 were logging.
                bits.parseString (logging->getStringAttribute ("indices"), 16);
                return ! bits.isZero() && channel >= 0 && bits[channel];
            }
    return false;
}

std::unique_ptr<ISPLLogger::LoggingIterator> LevelLedger::createLoggingIterator()
{
    return std::make_unique<Iterator> (devices);
}

// This and the other text, path and interval settings are kept by the logger; the ledger passes
// them on without taking a lock of its own.
void LevelLedger::setDecimalComma (bool on) { logger->setDecimalComma (on); }
bool LevelLedger::getDecimalComma() const { return logger->getDecimalComma(); }
void LevelLedger::setInterval (int seconds) { logger->setInterval (seconds); }
int LevelLedger::getInterval() const { return logger->getInterval(); }
void LevelLedger::setRootPath (const juce::String& path) { logger->setRootPath (path); }
juce::String LevelLedger::getRootPath() const { return logger->getRootPath(); }
void LevelLedger::setOperator (const juce::String& text) { logger->setOperator (text); }
juce::String LevelLedger::getOperator() const { return logger->getOperator(); }
void LevelLedger::setCompany (const juce::String& text) { logger->setCompany (text); }
juce::String LevelLedger::getCompany() const { return logger->getCompany(); }
void LevelLedger::setVenue (const juce::String& text) { logger->setVenue (text); }
juce::String LevelLedger::getVenue() const { return logger->getVenue(); }

void LevelLedger::addNote (int deviceId, int channel, juce::Time time, const juce::String& text)
{
    logger->addNote (deviceId, channel, time, text);
}

void LevelLedger::addListener (ISPLLogger::Listener* listener)
{
    const juce::ScopedLock sl (listenerLock);
    // A listener added twice is held once, so one removal is enough.
    loggerListeners.addIfNotAlreadyThere (listener);
}

void LevelLedger::removeListener (ISPLLogger::Listener* listener)
{
    const juce::ScopedLock sl (listenerLock);
    loggerListeners.removeFirstMatchingValue (listener);
}

void LevelLedger::forEachLoggerListener (const std::function<void (ISPLLogger::Listener&)>& call)
{
    juce::Array<ISPLLogger::Listener*> copy;
    {
        const juce::ScopedLock sl (listenerLock);
        // The calls work from a copy, so listenerLock is not held while a listener runs, and one
        // that adds or removes listeners from its callback does not disturb the loop.
        copy = loggerListeners;
    }
    for (auto* listener : copy)
        call (*listener);
}

ISPLLogger::ILogParser* LevelLedger::getLiveParser (int deviceId, int channel) { return logger->getLiveParser (deviceId, channel); }
ISPLLogger::ILogParser* LevelLedger::openLogParser (const juce::String& path) { return logger->openLogParser (path); }
void LevelLedger::releaseLogParser (ILogParser* parser) { logger->releaseLogParser (parser); }

// ---- metering and values -----------------------------------------------------------------

void LevelLedger::setChannelMetered (int deviceId, int channel, bool on)
{
    const juce::ScopedLock sl (devices.lock);
    // The result is not needed: false only means that metering was switched off on a device
    // without data.
    changeChannel (deviceId, channel, on, [&] (DeviceData& data) { data.setChannelMetered (channel, on); });
}

bool LevelLedger::isChannelMetered (int deviceId, int channel) const
{
    const juce::ScopedLock sl (devices.lock);
    auto* data = devices.find (deviceId);
    return data != nullptr && data->isChannelMetered (channel);
}

int LevelLedger::getMeterCount (int deviceId, int channel) const
{
    const juce::ScopedLock sl (devices.lock);
    auto* data = devices.find (deviceId);
    return data != nullptr ? data->getMeterCount (channel) : 0;
}

// Only the logger is told; the device's data stays in the list.
void LevelLedger::deviceRemoved (int deviceId) { logger->deviceRemoved (deviceId); }

bool LevelLedger::getValue (int deviceId, int channel, ISPLMetric& metric) const
{
    const juce::ScopedLock sl (devices.lock);
    auto* data = devices.find (deviceId);
    // For a device without data the metric is left as it was passed in.
    return data != nullptr && data->getValue (channel, metric);
}

void LevelLedger::resetMaxima (int deviceId, int channel, int metricFlags)
{
    if (metricFlags == 0)
        return;
    const juce::ScopedLock sl (devices.lock);
    if (auto* data = devices.find (deviceId))
        data->resetMaxima (channel, metricFlags);
    // The logger is told even when the device has no data here, still under the device lock.
    logger->leqReset (deviceId, channel, metricFlags);
}

void LevelLedger::setCalibratedLimit (float dB) { logger->setCalibratedLimit (dB); }
void LevelLedger::setCalibratedWeighting (const SPLWeighting& weighting) { logger->setCalibratedWeighting ((int) weighting); }
void LevelLedger::setCalibratedLeqTime (int minutes) { logger->setCalibratedLeqTime (minutes); }
ISPLAlarm* LevelLedger::getAlarm (int index) const { return monitor->getAlarm (index); }
// Null stops the clip and alarm callbacks, while rows for those events are still written.
void LevelLedger::setListener (ILevelLedger::Listener* listener) { ledgerListener = listener; }
void LevelLedger::setLeqTime (int minutes) { logger->setLeqTime (minutes); }

// ---- alarms and clips --------------------------------------------------------------------

void LevelLedger::attachAlarm (ISPLAlarm& alarm, int deviceId, int channel)
{
    // Called with the device lock held. For a device without data nothing is attached;
    // updateChannelActivity() finds the alarm once the channel becomes active.
    if (auto* data = devices.find (deviceId))
        data->addAlarm (channel, &alarm);
}

void LevelLedger::detachAlarm (ISPLAlarm& alarm, int deviceId, int channel)
{
    if (auto* data = devices.find (deviceId))
        data->removeAlarm (channel, &alarm);
    // The logger's entry is cleared even if the device has no data.
    logger->clearAlarm (deviceId, channel, alarm.getNumber());
}

// The alarm already holds its new value here, so the place to detach from has to come from
// oldValue. Moving an alarm from device 3 to 7 detaches it from 3 and, if it is active, attaches
// it to 7, both with the unchanged channel.
void LevelLedger::alarmAttributeChanged (ISPLAlarm* alarm, int attribute, int oldValue, int newValue)
{
    const juce::ScopedLock sl (devices.lock);
    const int deviceId = alarm->getDeviceId();
    const int channel = alarm->getChannelIndex();
    switch (attribute)
    {
        case ISPLAlarm::activeAttribute:
            if (oldValue != 0)
                detachAlarm (*alarm, deviceId, channel);
            if (newValue != 0)
                attachAlarm (*alarm, deviceId, channel);
            break;
        case ISPLAlarm::deviceAttribute:
            detachAlarm (*alarm, oldValue, channel);
            if (alarm->isActive())
                attachAlarm (*alarm, newValue, channel);
            break;
        case ISPLAlarm::channelAttribute:
            detachAlarm (*alarm, deviceId, oldValue);
            if (alarm->isActive())
                attachAlarm (*alarm, deviceId, newValue);
            break;
        default:
            // Other attributes, such as the level, do not move the alarm: it stays attached, and
            // only its logger entry is cleared to be set again below.
            logger->clearAlarm (deviceId, channel, alarm->getNumber());
            break;
    }
    // Runs after the old entry is cleared, so an active alarm ends up in the logger with its
    // current settings and an inactive one is not set again.
    if (alarm->isActive())
        logger->setAlarm (alarm);
}

void LevelLedger::clipOccurred (int deviceId, int channel)
{
    // isChannelLogging() takes and releases the device lock by itself, so the row is written
    // without this method holding it.
    if (logger->isEnabled() && isChannelLogging (deviceId, channel))
        logger->writeRowNow (deviceId, channel);
    if (auto* listener = ledgerListener.load())
        listener->clipOccurred (deviceId, channel);
}

void LevelLedger::alarmTriggered (ISPLAlarm* alarm)
{
    const int deviceId = alarm->getDeviceId();
    const int channel = alarm->getChannelIndex();
    // The alarm's row is written at once rather than left to the interval, and before the listener
    // hears of it.
    if (logger->isEnabled() && isChannelLogging (deviceId, channel))
        logger->writeRowNow (deviceId, channel);
    if (auto* listener = ledgerListener.load())
        listener->alarmTriggered (alarm);
}

void LevelLedger::calibrationOffsetChanged (SourceRecord& source, int channelPosition)
{
    // An offset of exactly 0 means the channel is no longer calibrated: its levels mean nothing.
    // Called under the source's locks, which other paths take after the device lock: only note
    // the channel here (reading the source is allowed) and stop its logging on the message thread.
    const int channel = SourceLookup::getChannelAt (source, channelPosition);
    if (channel < 0 || source.getChannelCalibrationOffset (channelPosition) != 0.0f)
        return;
    {
        const juce::ScopedLock sl (uncalibratedLock);
        // Channels are collected in a list because several triggers before the message thread gets
        // round to them can end in a single handleAsyncUpdate().
        uncalibrated.emplace_back (source.getSourceId(), channel);
    }
    triggerAsyncUpdate();
}

void LevelLedger::handleAsyncUpdate()
{
    std::vector<std::pair<int, int>> channels;
    {
        const juce::ScopedLock sl (uncalibratedLock);
        // Swapping empties the shared list in one step and frees its lock before
        // setChannelLogging() takes the device lock and calls listeners.
        channels.swap (uncalibrated);
    }
    for (const auto& [deviceId, channel] : channels)
        if (isChannelLogging (deviceId, channel))
            setChannelLogging (deviceId, channel, false);
}

// ---- settings ----------------------------------------------------------------------------

std::unique_ptr<juce::XmlElement> LevelLedger::createXml() const
{
    const juce::ScopedLock sl (devices.lock);
    auto element = std::make_unique<juce::XmlElement> (getXmlTag());
    // The parent element takes ownership of the released child.
    element->addChildElement (logger->createXml().release());
    std::unique_ptr<juce::XmlElement> list;
    for (auto& data : devices.devices)
    {
        // a device that is only metered has nothing to keep
        const auto channels = data->getLoggingChannels();
        if (channels.isZero())
            continue;
        if (list == nullptr)
            list = std::make_unique<juce::XmlElement> ("devices");
        auto* device = list->createNewChildElement ("device");
        device->setAttribute ("id", data->getDeviceId());
        // Written as the hexadecimal mask that restoreFromXml() parses: channels 0 and 2 become
        // "5".
        device->createNewChildElement ("loggingChannels")->setAttribute ("indices", channels.toString (16));
    }
    // Devices that were absent at the last restore are written back as copies, so saving while
    // they are unplugged does not lose their channels.
    for (auto* kept : disconnected.getChildIterator())
    {
        if (list == nullptr)
            list = std::make_unique<juce::XmlElement> ("devices");
        list->addChildElement (new juce::XmlElement (*kept));
    }
    if (list != nullptr)
        element->addChildElement (list.release());
    element->addChildElement (monitor->createXml().release());
    return element;
}

void LevelLedger::restoreFromXml (const juce::XmlElement* element)
{
    logger->restoreFromXml (nullptr);
    monitor->restoreFromXml (nullptr);
    clear();
    bool restored = false;
    if (element != nullptr && element->hasTagName (getXmlTag()))
    {
        // The monitor comes before the devices, because LevelAlarm::readXml() sends no notices:
        // the alarms get attached only when updateChannelActivity() runs below, and by then must
        // hold their stored device and channel.
        if (auto* child = element->getChildByName (monitor->getSectionName()))
            monitor->restoreFromXml (child);
        if (auto* child = element->getChildByName (logger->getSectionName()))
            logger->restoreFromXml (child);
        const juce::ScopedLock sl (devices.lock);
        if (auto* list = element->getChildByName ("devices"))
            for (auto* device : list->getChildWithTagNameIterator ("device"))
            {
                auto* logging = device->getChildByName ("loggingChannels");
                if (logging == nullptr)
                    continue;
                juce::BigInteger channels;
                channels.parseString (logging->getStringAttribute ("indices"), 16);
                if (channels.isZero())
                    continue;
                const int deviceId = device->getIntAttribute ("id");
                if (! isDeviceConnected (deviceId))
                {
                    // Copied because the element still belongs to the caller's tree. createXml()
                    // and wasChannelLogging() read this copy later.
                    disconnected.addChildElement (new juce::XmlElement (*device));
                    continue;
                }
                // Two entries with the same id share one DeviceData, so their channels are joined.
                auto& data = devices.find (deviceId) != nullptr ? *devices.find (deviceId) : createDevice (deviceId);
                for (int channel = channels.findNextSetBit (0); channel >= 0; channel = channels.findNextSetBit (channel + 1))
                {
                    // Read before logging is switched on, so that updateChannelActivity() sees the
                    // change and connects the clip observer and alarms. The logger listeners are
                    // not called on this path.
                    const bool wasActive = data.isChannelActive (channel);
                    data.setChannelLogging (channel, true);
                    logger->setChannelLogging (deviceId, channel, true);
                    reportCalibrationStatus (deviceId, channel);
                    updateChannelActivity (data, deviceId, channel, wasActive);
                    restored = true;
                }
            }
    }
    // With no channel brought back, logging is switched off whatever the logger's own section
    // restored, even if disconnected devices were kept.
    if (! restored)
        logger->setEnabled (false);
}
