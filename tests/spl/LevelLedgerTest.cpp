/*
 * Tests how LevelLedger files assessments per channel, how logging and metering keep a channel
 * active, and how the AssessmentQueue merges when it is full. assessed() queues a level and a
 * dispatch thread files it under the devices lock, so the tests poll for results and can hold
 * filing back by taking that lock. laeq1 answers a pair, the newest value and then the maximum.
 * Logging that ends because of a calibration change goes through the message thread, whose loop
 * must run.
 */
#include "LedgerFixture.h"

#include "spl/AssessmentQueue.h"
#include "spl/LevelLedger.h"

#include <thread>

namespace vantor::test
{
namespace
{
class LedgerTest : public AssessorTest
{
protected:
    LedgerTest()
    {
        auto logs = home.getHome().getChildFile ("logs");
        logs.createDirectory();
        ledger.setRootPath (logs.getFullPathName());
        ledger.getLevelLogger().setManualPasses (true);
        ledger.addListener (&events);
    }

    /** Files the assessment and waits until the channel answers its LAeq 1. */
    void file (int channel, float dB)
    {
        // The wait compares the newest value, so filing the same level twice running would end the
        // second wait at once, on the first result.
        ledger.assessed (deviceId, channel, levelsAt (dB));
        ASSERT_TRUE (waitFor ([&] { auto v = laeq1 (ledger, deviceId, channel); return v && v->first == dB; }));
    }

    SourceRecord& source() { return *manager().findSourceById (deviceId); }

    LevelLedger ledger;
    LoggingEvents events;
};

TEST_F (LedgerTest, TurningLoggingOnResetsLoggedChannelsNoMeterShows)
{
    // Both channels hold a level when logging goes on, and the meter on channel 1 is the one
    // difference between them. It decides which of the two values is cleared.
    ledger.setChannelLogging (deviceId, 0, true);
    ledger.setChannelLogging (deviceId, 1, true);
    ledger.setChannelMetered (deviceId, 1, true);
    file (0, 80.0f);
    file (1, 81.0f);

    ledger.setLogging (true);

    EXPECT_FALSE (laeq1 (ledger, deviceId, 0).has_value());   // logged only: starts afresh
    ASSERT_TRUE (laeq1 (ledger, deviceId, 1).has_value());    // a meter shows it: kept
    EXPECT_FLOAT_EQ (laeq1 (ledger, deviceId, 1)->second, 81.0f);
    EXPECT_EQ (events.logging, std::vector<bool> { true });
    ledger.setLogging (false);
}

TEST_F (LedgerTest, StoredDeviceWithoutLoggedChannelsIsNeitherRestoredNorKept)
{
    // The indices are a hexadecimal bit mask, so "0" names no channel: nothing is restored for the
    // connected device, and 999 is not carried into the next createXml.
    const auto xml = juce::parseXML ("<levelLedger><devices>"
                                     "<device id=\"" + juce::String (deviceId) + "\"><loggingChannels indices=\"0\"/></device>"
                                     "<device id=\"999\"><loggingChannels indices=\"0\"/></device>"
                                     "</devices></levelLedger>");
    ledger.restoreFromXml (xml.get());

    for (int channel = 0; channel < 6; ++channel)
        EXPECT_FALSE (ledger.isChannelLogging (deviceId, channel));
    EXPECT_FALSE (ledger.wasChannelLogging (999, 0));
    EXPECT_EQ (ledger.createXml()->getChildByName ("devices"), nullptr);
    EXPECT_FALSE (ledger.isLogging());
}

TEST_F (LedgerTest, DisconnectedDeviceIsKeptAndAnswersWasLogging)
{
    // Hex 14 is binary 10100, so channels 2 and 4 are on and 0 is off; hex 5 is 101, channels 0
    // and 2. Device 999 is not connected, so wasChannelLogging answers for it from the stored
    // element.
    const auto xml = juce::parseXML ("<levelLedger><devices>"
                                     "<device id=\"" + juce::String (deviceId) + "\"><loggingChannels indices=\"14\"/></device>"
                                     "<device id=\"999\" extra=\"kept\"><loggingChannels indices=\"5\"/><other/></device>"
                                     "</devices></levelLedger>");
    ledger.restoreFromXml (xml.get());

    EXPECT_TRUE (ledger.isChannelLogging (deviceId, 2));
    EXPECT_TRUE (ledger.isChannelLogging (deviceId, 4));
    EXPECT_FALSE (ledger.isChannelLogging (deviceId, 0));
    EXPECT_TRUE (ledger.wasChannelLogging (999, 0));
    EXPECT_FALSE (ledger.wasChannelLogging (999, 1));
    EXPECT_TRUE (ledger.wasChannelLogging (999, 2));
    // The absent device's element is written back whole, with its unknown attribute and child, so
    // saving meanwhile loses nothing of it.
    EXPECT_TRUE (ledger.createXml()->getChildByName ("devices")->isEquivalentTo (xml->getChildByName ("devices"), false));
}

TEST_F (LedgerTest, LoggedChannelWhoseOffsetBecomesZeroStopsLogging)
{
    source().setChannelCalibrationOffset (94.0f, 1, false);
    ledger.setChannelLogging (deviceId, 1, true);

    source().setChannelCalibrationOffset (95.0f, 1, false);
    EXPECT_TRUE (ledger.isChannelLogging (deviceId, 1));

    source().setChannelCalibrationOffset (0.0f, 1, false);
    // the source's notice only notes the channel: the message thread stops its logging
    EXPECT_TRUE (runMessageLoopUntil ([&] { return ! ledger.isChannelLogging (deviceId, 1); }));
    ASSERT_FALSE (events.channels.empty());
    EXPECT_EQ (events.channels.back(), std::make_tuple (deviceId, 1, false));
}

TEST_F (LedgerTest, OffsetsChangedOnAnotherThreadWhileChannelsAreLoggedNeverDeadlock)
{
    // The data manager notifies under its own lock and the source's listener lock; turning a
    // channel's logging on or off takes the device lock, then looks the source up in the data
    // manager and registers with it. Both orders meet here, many times over.
    source().setChannelCalibrationOffset (94.0f, 1, false);
    ledger.setChannelLogging (deviceId, 1, true);
    ledger.setLogging (true);
    const auto channelName = source().getChannelName (1);
    std::atomic<bool> done { false };
    std::thread calibrator ([&]
    {
        // Even turns set 94 and odd turns 0, so channel 1 keeps crossing the point at which its
        // logging ends while the test thread switches channel 2. A deadlock shows as a hanging
        // test, not as a failed check.
        for (int i = 0; ! done.load(); ++i)
            manager().setChannelCalibrationOffset ("Quad", channelName, false, i % 2 == 0 ? 94.0f : 0.0f);
    });
    for (int i = 0; i < 300; ++i)
    {
        ledger.setChannelLogging (deviceId, 2, true);
        ledger.setChannelLogging (deviceId, 2, false);
    }
    done = true;
    calibrator.join();

    // The calibrator may have stopped on either value, so a last 0 after the join fixes the end
    // state.
    manager().setChannelCalibrationOffset ("Quad", channelName, false, 0.0f);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return ! ledger.isChannelLogging (deviceId, 1); }));
    EXPECT_FALSE (ledger.isChannelLogging (deviceId, 2));
    ledger.setLogging (false);
}

TEST_F (LedgerTest, ActiveChannelGetsClipObserverAndAlarmsUntilTheLastMeterCloses)
{
    auto* alarm = ledger.getAlarm (0);
    alarm->setDeviceId (deviceId);
    alarm->setChannelIndex (3);
    alarm->setMetricId (SPLMetricId::laeq1);
    alarm->setLevel (90);
    alarm->setActive (true);
    struct Triggers : ILevelLedger::Listener
    {
        void alarmTriggered (ISPLAlarm*) override { ++alarms; }
        void clipOccurred (int, int) override { ++clips; }
        std::atomic<int> alarms { 0 }, clips { 0 };
    } triggers;
    ledger.setListener (&triggers);

    ledger.setChannelMetered (deviceId, 3, true);
    ledger.assessed (deviceId, 3, levelsAt (95.0f, true));
    EXPECT_TRUE (waitFor ([&] { return triggers.alarms == 1 && triggers.clips == 1; }));

    ledger.setChannelMetered (deviceId, 3, false);
    EXPECT_EQ (ledger.getMeterCount (deviceId, 3), 0);
    // The lock is held around the look into the device list. The ledger is a fixture member and
    // outlives triggers, so the listener is taken off before the test ends.
    const juce::ScopedLock sl (ledger.getDevices().lock);
    EXPECT_EQ (ledger.getDevices().find (deviceId), nullptr);   // nothing of the device left
    ledger.setListener (nullptr);
}

TEST_F (LedgerTest, FilingHeldBackMergesIntoTheWaitingEntryAndLosesNothing)
{
    LevelLedger small ({}, 64);
    small.setChannelMetered (deviceId, 0, true);
    small.setChannelMetered (deviceId, 1, true);
    float loudest = 0.0f;
    int largestQueue = 0;
    {
        const juce::ScopedLock held (small.getDevices().lock);   // the dispatch thread cannot file
        for (int i = 0; i < 20000; ++i)
        {
            // 37 and 41 share no factor, so the levels run through the 41 values from 50 to 90 dB.
            // The channels take alternate turns, and as 41 is odd both still meet 90.
            const float dB = 50.0f + (float) ((i * 37) % 41);
            loudest = std::max (loudest, dB);
            small.assessed (deviceId, i % 2, levelsAt (dB));
            largestQueue = std::max (largestQueue, small.getQueueSize());
        }
    }
    EXPECT_EQ (largestQueue, 64);
    // 19999 * 37 leaves 36 over a multiple of 41, so the newest level is 86 dB. That turn is odd
    // and belongs to channel 1, which must answer 86 as its latest value and 90 as its maximum.
    const float newest = 50.0f + (float) ((19999 * 37) % 41);
    ASSERT_TRUE (waitFor ([&] { return small.getQueueSize() == 0 && laeq1 (small, deviceId, 1).has_value(); }));
    ASSERT_TRUE (waitFor ([&] { return laeq1 (small, deviceId, 1)->first == newest; }));
    EXPECT_FLOAT_EQ (laeq1 (small, deviceId, 1)->second, loudest);
    EXPECT_FLOAT_EQ (laeq1 (small, deviceId, 0)->second, loudest);
}

TEST (AssessmentQueue, FullRingMergesPerChannelAndRefusesOnlyAStranger)
{
    AssessmentQueue queue (3);
    EXPECT_TRUE (queue.push (1, 0, levelsAt (70.0f)));
    EXPECT_TRUE (queue.push (1, 1, levelsAt (71.0f)));
    EXPECT_TRUE (queue.push (1, 0, levelsAt (72.0f)));
    // The ring holds 3 and is full, so this push goes into the newest waiting entry of channel 0,
    // not into the first one of 70, which must come out unmerged.
    EXPECT_TRUE (queue.push (1, 0, levelsAt (90.0f, true)));   // into the entry of 72
    EXPECT_TRUE (queue.push (1, 0, levelsAt (60.0f)));         // again: maxima 90 kept, newest 60
    EXPECT_FALSE (queue.push (1, 2, levelsAt (60.0f)));        // no entry of that channel waits
    EXPECT_EQ (queue.size(), 3);

    // The maximum and the clip flag are compared for merged entries only, so the zeros are
    // fillers. In the third row the value is the last push, 60 unclipped, while the maxima keep 90
    // and the clip of the push before.
    struct Expected { int channel; bool merged; float maximum; bool clipped; float value; };
    const Expected expected[] = { { 0, false, 0, false, 70.0f }, { 1, false, 0, false, 71.0f }, { 0, true, 90.0f, true, 60.0f } };
    AssessmentQueue::Entry entry;
    for (const auto& e : expected)
    {
        ASSERT_TRUE (queue.pop (entry));
        EXPECT_EQ (entry.channel, e.channel);
        EXPECT_EQ (entry.merged, e.merged);
        EXPECT_FLOAT_EQ (entry.value.leq1A, e.value);
        if (e.merged)
        {
            EXPECT_FLOAT_EQ (entry.maxima.leq1A, e.maximum);
            EXPECT_EQ (entry.maxima.clipped, e.clipped);
            EXPECT_FALSE (entry.value.clipped);
        }
    }
    EXPECT_FALSE (queue.pop (entry));
}
}
}
