#pragma once

#include "spl/ClipObserver.h"
#include "spl/ILevelMonitor.h"
#include "spl/LevelAlarm.h"

#include <memory>
#include <vector>

/** The level monitor: alarms 1 and 2 (or those restored), the clip observers of the channels
    in use, and the "level monitor notification thread" that delivers their events.

    Each wake-up the thread takes, under a list's lock, its own references to the observers
    and then the alarms, and delivers their armed events with no lock held, clips first. An
    alarm or observer removed meanwhile (restoreFromXml, removeClipObserver) is deleted when the
    last of those references goes, so a listener never sees a deleted one.

    Lock order: the ledger's device lock before either list lock; listeners are called with
    neither held. */
class LevelMonitor : public ILevelMonitor,
                     private juce::Thread
{
public:
    /** Makes alarms 1 and 2 and starts the thread. */
    explicit LevelMonitor (NotificationGate::Clock clock = {});
    ~LevelMonitor() override;

    void setAttributeListener (AttributeListener* listener) override;
    void setClipListener (ClipListener* listener) override;
    ITriggerable* addClipObserver (int deviceId, int channel) override;
    void removeClipObserver (int deviceId, int channel) override;
    void setAlarmListener (AlarmListener* listener) override;
    int getNumAlarms() const override;
    ISPLAlarm* getAlarm (int index) const override;

    juce::String getSectionName() const override { return "levelMonitor"; }
    std::unique_ptr<juce::XmlElement> createXml() const override;
    void restoreFromXml (const juce::XmlElement* element) override;

private:
    void run() override;
    std::shared_ptr<LevelAlarm> makeAlarm (int number);

    NotificationGate::Clock clock;
    mutable juce::CriticalSection alarmLock, observerLock;
    std::vector<std::shared_ptr<LevelAlarm>> alarms;
    std::vector<std::shared_ptr<ClipObserver>> observers;
    AttributeListener* attributeListener = nullptr;
    ClipListener* clipListener = nullptr;
    AlarmListener* alarmListener = nullptr;
};
