/*
 * Checks how LevelMonitor turns triggers into notices for its alarm, clip and attribute listeners,
 * and how its alarms are stored and restored. A trigger passes a gate that compares the clock with
 * the last notice, and what gets through is delivered on another thread, so the tests wait on
 * atomic counters. Tests of the spacing use a clock moved by hand and do not depend on real time.
 * Attribute changes are told during the setter call and can be read straight after it.
 */
#include "TestSupport.h"

#include "spl/LevelMonitor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

using namespace vantor::test;

namespace
{
class Listeners : public ILevelMonitor::AlarmListener,
                  public ILevelMonitor::ClipListener,
                  public ILevelMonitor::AttributeListener
{
public:
    void alarmTriggered (ISPLAlarm* alarm) override
    {
        // The number is stored before the atomic counter goes up, so a test that has seen the new
        // count also sees the number. clipOccurred keeps the same order.
        numbers.push_back (alarm->getNumber());
        ++alarms;
    }
    void clipOccurred (int deviceId, int channel) override
    {
        clipDevice = deviceId;
        clipChannel = channel;
        ++clips;
    }
    void alarmAttributeChanged (ISPLAlarm*, int attribute, int oldValue, int newValue) override
    {
        changes.push_back ({ attribute, oldValue, newValue });
    }

    std::atomic<int> alarms { 0 }, clips { 0 };
    std::vector<int> numbers;
    int clipDevice = 0, clipChannel = -1;
    std::vector<std::array<int, 3>> changes;
};

/** A clock the test moves by hand. */
struct ManualClock
{
    // The time is shared with the function that get() hands out, so the monitor sees it move, and
    // the function stays valid after this object has gone.
    std::shared_ptr<std::atomic<juce::int64>> now = std::make_shared<std::atomic<juce::int64>> (1000000);
    NotificationGate::Clock get() const
    {
        auto shared = now;
        return [shared] { return shared->load(); };
    }
};

bool waitFor (const std::function<bool()>& condition)
{
    const auto end = juce::Time::getMillisecondCounter() + 5000;
    while (! condition() && juce::Time::getMillisecondCounter() < end)
        juce::Thread::sleep (1);
    return condition();
}

/** Triggers, waits until it is delivered (or briefly, when none is expected), then moves the clock. */
void triggerAndSettle (ITriggerable& alarm, std::atomic<int>& counter, int expected)
{
    // The clock is not touched here; callers move it between triggers.
    alarm.trigger();
    if (! waitFor ([&] { return counter.load() >= expected; }))
        ADD_FAILURE() << "no delivery";
    // The expected count is a lower bound, so the pause lets a surplus notice land before the
    // caller compares exact counts.
    juce::Thread::sleep (20);
}
}

TEST (LevelMonitor, AnAlarmNotifiesAtMostOncePer500Milliseconds)
{
    struct Case { int spacingMs; int expected; };
    // Exactly 500 ms apart is still too soon: 500 gives one notice, 600 gives two. A fresh monitor
    // for each case keeps the gate from remembering the case before.
    for (const auto& c : { Case { 300, 1 }, Case { 600, 2 }, Case { 500, 1 } })
    {
        ManualClock clock;
        Listeners listeners;
        LevelMonitor monitor (clock.get());
        monitor.setAlarmListener (&listeners);
        auto* alarm = dynamic_cast<ITriggerable*> (monitor.getAlarm (0));
        ASSERT_NE (alarm, nullptr);
        triggerAndSettle (*alarm, listeners.alarms, 1);
        *clock.now += c.spacingMs;
        alarm->trigger();
        // Two of the cases expect no second notice, which leaves nothing to wait for, so a fixed
        // pause is used.
        juce::Thread::sleep (50);
        EXPECT_EQ (listeners.alarms.load(), c.expected) << c.spacingMs;
    }
}

TEST (LevelMonitor, AClockSteppedBackChangesNothing)
{
    ManualClock clock;
    Listeners listeners;
    LevelMonitor monitor (clock.get());
    monitor.setAlarmListener (&listeners);
    monitor.setClipListener (&listeners);
    auto* alarm = dynamic_cast<ITriggerable*> (monitor.getAlarm (1));
    auto* observer = monitor.addClipObserver (7, 3);
    triggerAndSettle (*alarm, listeners.alarms, 1);
    triggerAndSettle (*observer, listeners.clips, 1);

    *clock.now -= 3600 * 1000;   // an hour back
    *clock.now += 600;
    // The gate sees a jump from 1000000 to -2599400 ms. A plain test for more than 500 ms since
    // the last notice would find a negative gap and hold both back for about an hour; the second
    // notices must come now.
    triggerAndSettle (*alarm, listeners.alarms, 2);
    triggerAndSettle (*observer, listeners.clips, 2);
    EXPECT_EQ (listeners.numbers, (std::vector<int> { 2, 2 }));
    EXPECT_EQ (listeners.clipDevice, 7);
    EXPECT_EQ (listeners.clipChannel, 3);
}

TEST (LevelMonitor, WithoutAListenerATriggerIsDropped)
{
    ManualClock clock;
    Listeners listeners;
    LevelMonitor monitor (clock.get());
    auto* alarm = dynamic_cast<ITriggerable*> (monitor.getAlarm (0));
    // The clock stands still in this test, so a gate armed by this trigger would hold back the
    // later one.
    alarm->trigger();
    monitor.setAlarmListener (&listeners);
    juce::Thread::sleep (30);
    EXPECT_EQ (listeners.alarms.load(), 0);
    alarm->trigger();   // the dropped one armed nothing, so this one goes at once
    EXPECT_TRUE (waitFor ([&] { return listeners.alarms.load() == 1; }));
}

TEST (LevelMonitor, RestoreKeepsTwoAlarmsAtLeast)
{
    LevelMonitor monitor;
    auto element = juce::parseXML ("<levelMonitor><alarms><alarm><number>1</number><active>1</active><metricId>64</metricId>"
                                   "<level>95</level><duration>4</duration><deviceId>12</deviceId><channelIndex>1</channelIndex>"
                                   "</alarm></alarms></levelMonitor>");
    // The one stored alarm takes the first place and the second is filled with defaults: inactive,
    // level 110, duration 6, channel -1.
    monitor.restoreFromXml (element.get());
    ASSERT_EQ (monitor.getNumAlarms(), 2);
    const auto* first = monitor.getAlarm (0);
    EXPECT_EQ (first->getNumber(), 1);
    EXPECT_TRUE (first->isActive());
    EXPECT_EQ (first->getMetricId(), 64);
    EXPECT_EQ (first->getLevel(), 95);
    EXPECT_EQ (first->getDuration(), 4);
    EXPECT_EQ (first->getDeviceId(), 12);
    EXPECT_EQ (first->getChannelIndex(), 1);
    EXPECT_EQ (monitor.getAlarm (1)->getNumber(), 2);
    EXPECT_EQ (monitor.getAlarm (1)->getLevel(), 110);
    EXPECT_EQ (monitor.getAlarm (2), nullptr);
    EXPECT_EQ (monitor.getAlarm (-1), nullptr);

    EXPECT_EQ (monitor.createXml()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<levelMonitor><alarms><alarm><number>1</number><active>1</active><metricId>64</metricId><level>95</level>"
               "<duration>4</duration><deviceId>12</deviceId><channelIndex>1</channelIndex></alarm><alarm><number>2</number>"
               "<active>0</active><metricId>0</metricId><level>110</level><duration>6</duration><deviceId>0</deviceId>"
               "<channelIndex>-1</channelIndex></alarm></alarms></levelMonitor>");

    // A null element puts the defaults back, so the first alarm, active until now, is off.
    monitor.restoreFromXml (nullptr);
    EXPECT_EQ (monitor.getNumAlarms(), 2);
    EXPECT_FALSE (monitor.getAlarm (0)->isActive());
}

TEST (LevelMonitor, AttributeChangesAreToldButNotTheDuration)
{
    Listeners listeners;
    LevelMonitor monitor;
    monitor.setAttributeListener (&listeners);
    auto* alarm = monitor.getAlarm (0);
    alarm->setDuration (9);
    alarm->setActive (true);
    alarm->setActive (true);
    alarm->setLevel (100);
    alarm->setMetricId (8);
    alarm->setChannelIndex (2);
    alarm->setDeviceId (5);
    // Five entries for seven calls: setDuration tells nobody, and the second setActive (true)
    // changes nothing. An entry is attribute code, old value, new value, so { 5, 110, 100 } is the
    // level leaving its default.
    EXPECT_EQ (listeners.changes, (std::vector<std::array<int, 3>> { { 1, 0, 1 }, { 5, 110, 100 }, { 4, 0, 8 }, { 3, -1, 2 }, { 2, 0, 5 } }));
    EXPECT_EQ (alarm->getDuration(), 9);
}

TEST (LevelMonitor, AnAlarmBeingDeliveredOutlivesARestore)
{
    // The listener restores the monitor while it is told: the alarm it holds must stay alive.
    struct Restoring : ILevelMonitor::AlarmListener
    {
        LevelMonitor* monitor = nullptr;
        std::atomic<int> number { 0 };
        void alarmTriggered (ISPLAlarm* alarm) override
        {
            monitor->restoreFromXml (nullptr);
            number = alarm->getNumber();
        }
    } listener;
    // Declared after its listener, so it is destroyed before it.
    LevelMonitor monitor;
    listener.monitor = &monitor;
    monitor.setAlarmListener (&listener);
    dynamic_cast<ITriggerable*> (monitor.getAlarm (1))->trigger();
    EXPECT_TRUE (waitFor ([&] { return listener.number.load() == 2; }));
}

TEST (LevelMonitor, ObserversKeepTheClipListenerTheyWereMadeWith)
{
    Listeners first, second;
    LevelMonitor monitor;
    monitor.setClipListener (&first);
    auto* early = monitor.addClipObserver (1, 0);
    // The swap does not reach an observer that already exists: early still reports to first, while
    // late, made after it, reports to second.
    monitor.setClipListener (&second);
    auto* late = monitor.addClipObserver (1, 1);
    early->trigger();
    late->trigger();
    EXPECT_TRUE (waitFor ([&] { return first.clips.load() == 1 && second.clips.load() == 1; }));
    monitor.removeClipObserver (1, 0);
    monitor.removeClipObserver (9, 9);   // none: nothing
}
