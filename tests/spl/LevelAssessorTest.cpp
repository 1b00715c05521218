/*
 * Drives LevelAssessor with constant blocks from the fixture's driver and checks what its listener
 * is told. A test sets a recording listener, then starts channels by device id and index, which
 * takes the device into use. Blocks are assessed on another thread, so results are polled with
 * waitFor before they are read. The inputs carry steady values, 0.1 on input 0, 0.3 on input 2 and
 * 0.6 on input 5, so an uncalibrated level is 20 * log10 of the value.
 */
#include "AssessorFixture.h"

#include "AllocationCounter.h"
#include "data/CDataMgr.h"

#include <cmath>

using namespace vantor::test;

namespace
{
/** Keeps the device in use on its channels. */
class DeviceKeeper : public IDeviceListener
{
public:
    explicit DeviceKeeper (juce::BigInteger wanted) : channels (wanted) {}
    void audioBlockReceived (const juce::String&, const float* const*, int, int, float, int) override {}
    // Adds its channels to the set instead of assigning it, so what other listeners have asked for
    // stays in.
    void getRequiredChannels (juce::BigInteger& required) override { required |= channels; }
    void activeChannelsChanged (const juce::String&, juce::BigInteger) override {}
    const juce::BigInteger channels;
};
}

TEST_F (AssessorTest, EveryFrameOfTenSecondsInSmallBlocksIsAssessed)
{
    RecordingAssessmentListener listener;
    LevelAssessor assessor;
    assessor.setListener (&listener);
    assessor.startAssessing (deviceId, 0);
    ASSERT_NE (driver(), nullptr);

    const int blocks = 10 * 48000 / 64;
    for (int done = 0; done < blocks; done += 500)
    {
        // The wait trails delivery by one batch. With done at 1000, 1500 blocks are out and 1000
        // must be assessed, so at most 500 blocks, two thirds of a second, are pending when the
        // next batch starts.
        deliverConstant (500);
        // Keep the queue from running a whole second ahead of the assessor thread.
        ASSERT_TRUE (waitFor ([&] { return listener.count (deviceId, 0) >= done; }));
    }
    ASSERT_TRUE (waitFor ([&] { return listener.count (deviceId, 0) == blocks; }));
    // The count has just reached 7500; the pause gives a surplus assessment time to arrive, which
    // the equality below would catch.
    juce::Thread::sleep (30);
    EXPECT_EQ (listener.count (deviceId, 0) * 64, 10 * 48000);
    EXPECT_EQ (assessor.findDevice (deviceId)->getDroppedBlockCount(), 0u);
    const auto latest = listener.latest (deviceId, 0);
    EXPECT_EQ (latest.leq1Fill, 16);   // 10 s of 60
    EXPECT_NEAR (latest.leq1Z, 20.0 * std::log10 (0.1), 0.001);
}

TEST_F (AssessorTest, TheDriverThreadAllocatesNothing)
{
    if (! ScopedAllocationCount::isAvailable())
        GTEST_SKIP() << "allocations are not counted under ThreadSanitizer";
    RecordingAssessmentListener listener;
    LevelAssessor assessor;
    assessor.setListener (&listener);
    assessor.startAssessing (deviceId, 1);
    assessor.startAssessing (deviceId, 4);
    auto* device = assessor.findDevice (deviceId);
    ASSERT_NE (device, nullptr);

    // The buffers and the pointer list are built before the counting scope opens, so their own
    // allocations stay out of the count.
    std::vector<std::vector<float>> channels (6, std::vector<float> (64, 0.5f));
    std::vector<const float*> pointers;
    for (auto& c : channels)
        pointers.push_back (c.data());
    {
        const ScopedAllocationCount count;
        for (int i = 0; i < 100; ++i)
            device->audioBlockReceived (deviceName, pointers.data(), 6, 64, 48000.0f, 24);
        EXPECT_EQ (count.get(), 0);
    }
    EXPECT_TRUE (waitFor ([&] { return listener.count (deviceId, 4) >= 100; }));
}

TEST_F (AssessorTest, AChannelReadsItsPlaceAmongTheActiveInputs)
{
    // Holding inputs 0 and 3 makes the active set {0, 2, 3} once channel 2 is assessed. Channel 2
    // must then be read from position 1 of the block; its own index would point at input 3.
    DeviceKeeper keeper (channelSet ({ 0, 3 }));
    int keeperId = -1;
    auto& devices = *CDAMgr::getInstance();
    ASSERT_TRUE (devices.addDeviceListener (deviceName, &keeper, keeperId));
    ASSERT_TRUE (devices.openDevice (deviceName, &keeper.channels, nullptr, false, false, 0, 0));
    ASSERT_TRUE (devices.startDevice (deviceName));

    RecordingAssessmentListener listener;
    LevelAssessor assessor;
    assessor.setListener (&listener);
    assessor.startAssessing (deviceId, 2);
    EXPECT_EQ (CDAMgr::getInstance()->getActiveInputChannels (deviceName), channelSet ({ 0, 2, 3 }));
    deliverConstant (3);
    ASSERT_TRUE (waitFor ([&] { return listener.count (deviceId, 2) == 3; }));
    // Input 2 carries 0.3, the second block position.
    EXPECT_NEAR (listener.latest (deviceId, 2).peak, 20.0 * std::log10 (0.3), 0.001);

    // The keeper lives on this stack frame while the manager is a singleton, so it is deregistered
    // before the test ends.
    assessor.resetToDefaults();
    CDAMgr::getInstance()->removeDeviceListener (deviceName, keeperId);
}

TEST_F (AssessorTest, StoppingTheLastChannelReleasesTheDeviceAndAStartTakesItAgain)
{
    RecordingAssessmentListener listener;
    LevelAssessor assessor;
    assessor.setListener (&listener);
    assessor.startAssessing (deviceId, 5);
    deliverConstant (2);
    ASSERT_TRUE (waitFor ([&] { return listener.count (deviceId, 5) == 2; }));

    assessor.stopAssessing (deviceId, 5);
    EXPECT_EQ (assessor.findDevice (deviceId), nullptr);
    EXPECT_FALSE (CDAMgr::getInstance()->isDeviceInUse (deviceName, true));

    assessor.startAssessing (deviceId, 5);
    deliverConstant (2);
    // The listener counts on across the restart: two blocks before the stop and two after make
    // four.
    EXPECT_TRUE (waitFor ([&] { return listener.count (deviceId, 5) == 4; }));
    EXPECT_NEAR (listener.latest (deviceId, 5).peak, 20.0 * std::log10 (0.6), 0.001);
}

TEST_F (AssessorTest, ResetOfAChannelClearsItsLeqAndIsToldEvenWhenNotAssessed)
{
    RecordingAssessmentListener listener;
    LevelAssessor assessor;
    assessor.setListener (&listener);
    assessor.startAssessing (deviceId, 0);
    deliverConstant (10);
    ASSERT_TRUE (waitFor ([&] { return listener.count (deviceId, 0) == 10; }));
    assessor.resetChannel (deviceId, 0);
    assessor.resetChannel (deviceId, 3);
    assessor.resetChannel (999, 0);
    // The notice also goes out for channel 3, which was not started, and for device 999, which has
    // no assessor, in the order of the calls.
    EXPECT_EQ (listener.resets, (std::vector<std::pair<int, int>> { { deviceId, 0 }, { deviceId, 3 }, { 999, 0 } }));
    deliverConstant (1);
    ASSERT_TRUE (waitFor ([&] { return listener.count (deviceId, 0) == 11; }));
    EXPECT_EQ (listener.latest (deviceId, 0).leq1Fill, 0);
}

TEST_F (AssessorTest, LeqTimeSettingsAndTheirElement)
{
    LevelAssessor assessor;
    assessor.setUserLeqTime (0);
    EXPECT_EQ (assessor.getUserLeqTime(), 10);
    assessor.setUserLeqTime (15);
    EXPECT_EQ (assessor.createXml()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<levelAssessor><userLeqTime>15</userLeqTime></levelAssessor>");

    assessor.startAssessing (deviceId, 0);
    // An element with another tag is not read: its 20 is ignored and the time falls back to 10,
    // the same value that setting 0 gave.
    assessor.restoreFromXml (juce::parseXML ("<other><userLeqTime>20</userLeqTime></other>").get());
    EXPECT_EQ (assessor.findDevice (deviceId), nullptr);   // every device assessor goes
    EXPECT_EQ (assessor.getUserLeqTime(), 10);
    assessor.restoreFromXml (juce::parseXML ("<levelAssessor><userLeqTime>20</userLeqTime></levelAssessor>").get());
    EXPECT_EQ (assessor.getUserLeqTime(), 20);
}

TEST_F (AssessorTest, ACalibrationChangeReachesTheChannelAssessor)
{
    RecordingAssessmentListener listener;
    LevelAssessor assessor;
    assessor.setListener (&listener);
    assessor.startAssessing (deviceId, 1);
    deliverConstant (1);
    ASSERT_TRUE (waitFor ([&] { return listener.count (deviceId, 1) == 1; }));
    const float before = listener.latest (deviceId, 1).leq1Z;
    manager().findSourceById (deviceId)->setChannelCalibrationOffset (94.0f, 1, false);
    deliverConstant (1);
    ASSERT_TRUE (waitFor ([&] { return listener.count (deviceId, 1) == 2; }));
    // One block came before the change and one after. Averaging the energy of a block at L with
    // one at L + 94 gives about L + 91, so a difference of 94 means the first block no longer
    // counts at its uncalibrated level.
    EXPECT_NEAR (listener.latest (deviceId, 1).leq1Z - before, 94.0, 0.001);
}
