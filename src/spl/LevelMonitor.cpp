/*
 * Owns the clip observers and the alarms and delivers their events on a thread of its own. Each
 * observer and alarm is given a reference to that thread; when woken, the thread copies both lists
 * and calls dispatch on their entries with no list lock held. The observers and the alarms have
 * separate locks, which are not nested here. Restoring replaces both lists, so raw pointers handed
 * out before then become invalid.
 */
#include "spl/LevelMonitor.h"

LevelMonitor::LevelMonitor (NotificationGate::Clock c)
    : juce::Thread ("SPL monitor"), clock (c ? std::move (c) : NotificationGate::monotonicClock())
{
    // Restoring from nothing creates the two default alarms before the thread first looks at the
    // list.
    restoreFromXml (nullptr);
    startThread();
}

LevelMonitor::~LevelMonitor()
{
    signalThreadShouldExit();
    // Wakes the thread from its endless wait so that it sees the exit signal. It must have ended
    // before the lists it reads are destroyed.
    notify();
    waitForThreadToExit (-1);
}

// Call with the alarm lock held, as it reads both listener pointers.
std::shared_ptr<LevelAlarm> LevelMonitor::makeAlarm (int number)
{
    auto alarm = std::make_shared<LevelAlarm> (number, static_cast<juce::Thread&> (*this), clock);
    alarm->setAttributeListener (attributeListener);
    alarm->setAlarmListener (alarmListener);
    return alarm;
}

void LevelMonitor::setAttributeListener (AttributeListener* listener)
{
    const juce::ScopedLock sl (alarmLock);
    attributeListener = listener;
    for (auto& alarm : alarms)
        alarm->setAttributeListener (listener);
}

// Observers receive the listener when addClipObserver builds them, so set it before adding any.
void LevelMonitor::setClipListener (ClipListener* listener)
{
    const juce::ScopedLock sl (observerLock);
    clipListener = listener;
}

// The monitor keeps ownership; the pointer is good until the observer is removed or a restore
// drops it.
ITriggerable* LevelMonitor::addClipObserver (int deviceId, int channel)
{
    const juce::ScopedLock sl (observerLock);
    observers.push_back (std::make_shared<ClipObserver> (deviceId, channel, clipListener, static_cast<juce::Thread&> (*this), clock));
    return observers.back().get();
}

void LevelMonitor::removeClipObserver (int deviceId, int channel)
{
    std::shared_ptr<ClipObserver> going;   // deleted after the lock, or after a delivery in progress
    // Declared after "going" and therefore released before it is destroyed.
    const juce::ScopedLock sl (observerLock);
    for (auto it = observers.begin(); it != observers.end(); ++it)
        if ((*it)->getDeviceId() == deviceId && (*it)->getChannel() == channel)
        {
            going = std::move (*it);
            observers.erase (it);
            return;
        }
}

void LevelMonitor::setAlarmListener (AlarmListener* listener)
{
    const juce::ScopedLock sl (alarmLock);
    alarmListener = listener;
    for (auto& alarm : alarms)
        alarm->setAlarmListener (listener);
}

int LevelMonitor::getNumAlarms() const
{
    const juce::ScopedLock sl (alarmLock);
    return (int) alarms.size();
}

ISPLAlarm* LevelMonitor::getAlarm (int index) const
{
    const juce::ScopedLock sl (alarmLock);
    return juce::isPositiveAndBelow (index, (int) alarms.size()) ? alarms[(size_t) index].get() : nullptr;
}

std::unique_ptr<juce::XmlElement> LevelMonitor::createXml() const
{
    auto element = std::make_unique<juce::XmlElement> (getSectionName());
    auto* list = element->createNewChildElement ("alarms");
    const juce::ScopedLock sl (alarmLock);
    for (const auto& alarm : alarms)
        list->addChildElement (alarm->createXml().release());
    return element;
}

// A missing element, a wrong tag or a missing "alarms" child counts as nothing stored.
void LevelMonitor::restoreFromXml (const juce::XmlElement* element)
{
    std::vector<std::shared_ptr<ClipObserver>> oldObservers;
    std::vector<std::shared_ptr<LevelAlarm>> oldAlarms;   // deleted after the locks
    {
        const juce::ScopedLock sl (observerLock);
        oldObservers.swap (observers);
    }
    const juce::ScopedLock sl (alarmLock);
    oldAlarms.swap (alarms);

    const auto* list = element != nullptr && element->hasTagName (getSectionName()) ? element->getChildByName ("alarms") : nullptr;
    if (list != nullptr)
        for (const auto* child : list->getChildIterator())
        {
            auto alarm = makeAlarm (0);
            if (child->hasTagName ("alarm"))
                alarm->readXml (*child);   // no notices: the ledger attaches restored alarms itself
            alarms.push_back (std::move (alarm));
        }
    // Fills up to two: with one stored alarm this adds number 2, with none it adds 1 and 2.
    // Further stored alarms are kept.
    while (alarms.size() < 2)
        alarms.push_back (makeAlarm ((int) alarms.size() + 1));
}

void LevelMonitor::run()
{
    std::vector<std::shared_ptr<ClipObserver>> observerRefs;
    std::vector<std::shared_ptr<LevelAlarm>> alarmRefs;
    while (! threadShouldExit())
    {
        {
            const juce::ScopedLock sl (observerLock);
            // The copied shared_ptrs keep an observer alive if it is removed during its dispatch.
            observerRefs = observers;
        }
        for (auto& observer : observerRefs)
            observer->dispatch();
        observerRefs.clear();

        {
            const juce::ScopedLock sl (alarmLock);
            alarmRefs = alarms;
        }
        for (auto& alarm : alarmRefs)
            alarm->dispatch();
        // Cleared before the wait, or removed alarms would live on until the next wake-up.
        alarmRefs.clear();

        // A notify that arrives during the dispatches is remembered, so this wait then returns at
        // once and no event is left lying.
        wait (-1);
    }
}
