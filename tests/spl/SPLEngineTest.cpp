/*
 * Drives an SPLEngine through its public calls and checks what the assessor, the logger and the
 * listeners show afterwards. A channel can be held by metering, by logging or by both, and several
 * tests take these holds away one at a time to see which still counts. Others send the engine's
 * state through XML, record the order of its notifications or remove a device. Tests that switch
 * logging on switch it off again before they end.
 */
#include "LedgerFixture.h"

#include "spl/SPLEngine.h"

namespace vantor::test
{
namespace
{
class EngineTest : public AssessorTest
{
protected:
    // The logs go below the fixture's home so that a test can list them. With manual passes the
    // level logger waits for a test to call runPasses(), which keeps timing out of the results.
    EngineTest()
    {
        auto logs = home.getHome().getChildFile ("logs");
        logs.createDirectory();
        logger().setRootPath (logs.getFullPathName());
        engine.getLedger().getLevelLogger().setManualPasses (true);
    }

    ISPLLogger& logger() { return engine.getLogger(); }

    // Asks the assessor itself, not the engine's bookkeeping. A device it does not know counts as
    // not assessed, so this may be called before the first start and after a removal.
    bool isAssessed (int channel)
    {
        auto* device = engine.getAssessor().findDevice (deviceId);
        return device != nullptr && device->isChannelAssessed (channel);
    }

    SPLEngine engine;
};

TEST_F (EngineTest, AChannelIsAssessedWhileAMeterShowsItOrWhileItIsLoggedAndLoggingIsOn)
{
    engine.startMetering (deviceId, 0);
    engine.startMetering (deviceId, 0);
    // Metering is counted per channel: two starts need two stops, so one hold is left here and the
    // next stop ends the assessment.
    engine.stopMetering (deviceId, 0);
    EXPECT_TRUE (isAssessed (0));
    engine.stopMetering (deviceId, 0);
    EXPECT_FALSE (isAssessed (0));

    logger().setChannelLogging (deviceId, 1, true);
    EXPECT_FALSE (isAssessed (1));   // logging is off
    logger().setLogging (true);
    EXPECT_TRUE (isAssessed (1));
    engine.startMetering (deviceId, 1);
    // The last meter goes, 1 to 0, but the logging hold is separate and keeps the channel
    // assessed.
    engine.stopMetering (deviceId, 1);
    EXPECT_TRUE (isAssessed (1));    // still logged
    logger().setLogging (false);
}

TEST_F (EngineTest, LoggingOffStopsLoggedChannelsNoMeterShows)
{
    logger().setChannelLogging (deviceId, 0, true);
    logger().setChannelLogging (deviceId, 1, true);
    // Channel 1 now has two reasons to be assessed and channel 0 only its logging, so switching
    // logging off must tell them apart.
    engine.startMetering (deviceId, 1);
    logger().setLogging (true);
    EXPECT_TRUE (isAssessed (0));
    EXPECT_TRUE (isAssessed (1));

    logger().setLogging (false);
    EXPECT_FALSE (isAssessed (0));
    EXPECT_TRUE (isAssessed (1));
    engine.stopMetering (deviceId, 1);
    EXPECT_FALSE (isAssessed (1));
}

TEST_F (EngineTest, RestoreWithLoggingOnRestartsTheLoggedChannels)
{
    logger().setChannelLogging (deviceId, 2, true);
    logger().setLogging (true);
    // Taken while logging runs, so the stored state holds the switch as well as channel 2. The
    // restore from null then clears both, and the later checks cannot pass on leftover state.
    const auto stored = engine.createXml();
    engine.restoreFromXml (nullptr);
    EXPECT_FALSE (isAssessed (2));
    EXPECT_FALSE (logger().isLogging());

    engine.restoreFromXml (stored.get());

    EXPECT_TRUE (logger().isLogging());
    EXPECT_TRUE (logger().isChannelLogging (deviceId, 2));
    EXPECT_TRUE (isAssessed (2));
    logger().setLogging (false);
}

TEST_F (EngineTest, StoredEngineWithConnectedAndDisconnectedDeviceRoundTripsByteForByte)
{
    logger().setChannelLogging (deviceId, 0, true);
    logger().setChannelLogging (deviceId, 3, true);
    logger().setInterval (1);
    engine.setCalibratedDeviceLimit (99.5f);
    auto seeded = engine.createXml();
    auto* devices = seeded->getChildByName ("levelLedger")->getChildByName ("devices");
    ASSERT_NE (devices, nullptr);
    // The parent takes ownership of the released element. Read as hexadecimal, "a" is binary 1010,
    // so bits 1 and 3 are set: the two channels asked for at the end.
    devices->addChildElement (juce::parseXML ("<device id=\"4711\" note=\"elsewhere\"><loggingChannels indices=\"a\"/></device>").release());
    const auto text = seeded->toString();

    SPLEngine restored;
    restored.restoreFromXml (seeded.get());

    // Comparing the whole text also catches a changed order or a lost attribute, such as the note
    // on the device that is not connected.
    EXPECT_EQ (restored.createXml()->toString(), text);
    EXPECT_TRUE (restored.getLogger().wasChannelLogging (4711, 1));
    EXPECT_TRUE (restored.getLogger().wasChannelLogging (4711, 3));
}

TEST_F (EngineTest, RestoreWithoutElementGivesFifteenMinutesAAnd103)
{
    // All three settings are moved off their defaults first, or the restore would have nothing to
    // prove.
    engine.setCalibratedDeviceLeqTime (5);
    engine.setCalibratedDeviceWeighting (SPLWeighting::c);
    engine.setCalibratedDeviceLimit (90.0f);

    engine.restoreFromXml (nullptr);

    EXPECT_EQ (engine.getCalibratedDeviceLeqTime(), 15);
    EXPECT_EQ (engine.getCalibratedDeviceWeighting(), SPLWeighting::a);
    EXPECT_FLOAT_EQ (engine.getCalibratedDeviceLimit(), 103.0f);
    const auto xml = engine.createXml();
    EXPECT_EQ (xml->getChildElementAllSubText ("calibratedDeviceLeqTime", {}), "15");
    EXPECT_EQ (xml->getChildElementAllSubText ("calibratedDeviceWeighting", {}), "2");
    EXPECT_FLOAT_EQ (xml->getChildElementAllSubText ("calibratedDeviceLimit", {}).getFloatValue(), 103.0f);
}

TEST_F (EngineTest, AClipGivesClipOccurredThenTheLeqResetThenLeqReset)
{
    // Each event notes whether the LAeq 1 was still there at the moment of the call, which the
    // test could not find out afterwards. The mutex lets the test poll get() while another thread
    // adds events.
    struct Recorder : ISPLEngine::Listener
    {
        Recorder (SPLEngine& e, int id) : engine (e), deviceId (id) {}
        juce::String heldLeq()
        {
            auto metric = engine.createMetric (SPLMetricId::laeq1);
            return engine.getValue (deviceId, 0, metric.get()) && metric->getMaximum() > noSPLValue ? "held" : "cleared";
        }
        void clipOccurred (int, int channel) override { add ("clip " + juce::String (channel) + " " + heldLeq()); }
        void leqReset (int, int channel) override { add ("leqReset " + juce::String (channel) + " " + heldLeq()); }
        void add (const juce::String& event) { const std::lock_guard<std::mutex> l (mutex); events.add (event); }
        juce::StringArray get() { const std::lock_guard<std::mutex> l (mutex); return events; }
        SPLEngine& engine;
        int deviceId;
        std::mutex mutex;
        juce::StringArray events;
    } recorder (engine, deviceId);
    engine.addListener (&recorder);
    engine.startMetering (deviceId, 0);
    engine.getLedger().assessed (deviceId, 0, levelsAt (80.0f));
    // A Leq has to exist before the clip, otherwise "held" could not be told from "cleared".
    ASSERT_TRUE (waitFor ([&] { return laeq1 (engine.getLedger(), deviceId, 0).has_value(); }));

    engine.getLedger().assessed (deviceId, 0, levelsAt (85.0f, true));

    ASSERT_TRUE (waitFor ([&] { return recorder.get().size() == 2; }));
    // The clip is told while the old Leq can still be read, and the reset only once it is gone.
    EXPECT_EQ (recorder.get(), juce::StringArray ({ "clip 0 held", "leqReset 0 cleared" }));
    // The recorder is a local and the engine outlives it, so it must be taken off the listeners
    // before it goes out of scope.
    engine.removeListener (&recorder);
    engine.stopMetering (deviceId, 0);
}

TEST_F (EngineTest, UserLeqTimeNotifiesOnlyOnChangeAndNamesLaterRecords)
{
    struct Counter : ISPLEngine::Listener
    {
        void leqTimeChanged() override { ++count; }
        int count = 0;
    } counter;
    engine.addListener (&counter);
    // Made while the time is still 10 minutes; it must keep that name after the change to 20,
    // since a record is named by the time it was made with.
    const auto before = engine.createMetric (SPLMetricId::laeqT);
    engine.setUserLeqTime (engine.getUserLeqTime());
    EXPECT_EQ (counter.count, 0);
    engine.setUserLeqTime (20);
    // Checked straight after the setter, so the notification has to arrive before the setter
    // returns.
    EXPECT_EQ (counter.count, 1);
    EXPECT_EQ (before->getName(), "LAeq 10");
    EXPECT_EQ (engine.createMetric (SPLMetricId::laeqT)->getName(), "LAeq 20");
    engine.removeListener (&counter);
}

TEST_F (EngineTest, ARemovedDeviceLeavesAssessmentAndLogging)
{
    logger().setChannelLogging (deviceId, 0, true);
    logger().setLogging (true);
    ASSERT_TRUE (isAssessed (0));
    // Fetched before the removal so that its listeners can be counted again afterwards, from 1
    // down to 0.
    auto* callback = CDAMgr::getInstance()->getCallback (deviceName);
    ASSERT_EQ (callback->getListenerIds().size(), 1);
    deliverConstant (10);
    engine.getLedger().getLevelLogger().runPasses();

    engine.removeDevice (deviceId);

    EXPECT_EQ (engine.getAssessor().findDevice (deviceId), nullptr);
    EXPECT_EQ (callback->getListenerIds().size(), 0);
    const auto logs = home.getHome().getChildFile ("logs").findChildFiles (juce::File::findFiles, false, "*.txt");
    ASSERT_EQ (logs.size(), 1);   // the final log alone, no side files
    // The removal line has to be the very last text, so nothing may be written to the log after
    // it.
    EXPECT_TRUE (logs[0].loadFileAsString().endsWith ("\r\nDevice Removed\r\n"));
    logger().setLogging (false);
}
}
}
