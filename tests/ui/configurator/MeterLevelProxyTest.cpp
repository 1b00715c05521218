// The level-meter feeder over a scripted device: it opens the source's channels, feeds each
// channel's meter its newest peak, empties a switched-off channel and every meter when it stops.

#include "StartStopFixture.h"

#include "ui/configurator/MeterLevelProxy.h"
#include "ui/widgets/CMeterCtrl.h"

using namespace vantor::test;

namespace
{
// Runs a feeder against a scripted two-channel device and compares the feeder's own levels with
// what its meters show. The fixture sets up the device, the source and two meters; the tests
// create a feeder, attach meters and start it. Known peaks are then delivered while the message
// loop runs, because levels reach the feeder and the bars some time after a delivery.
class MeterFeeder : public StartStopTest
{
protected:
    void SetUp() override
    {
        scan ({ device ("Quad", 2) });
        addSource ("Quad", 2);
        for (auto& meter : meters)
        {
            meter = std::make_unique<CMeterCtrl> ("Channel Level");
            meter->setZones ({ { juce::Colours::green, juce::Colours::white, -100.0f, 0.0f, 1.0f } });
            meter->setLevel (MeterLevelProxy::noLevel);
        }
    }

    /** Delivers a block with peaks 0.5 and 0.25 (-6.02 and -12.04 dB) and waits until the feeder
        has both. */
    bool deliverAndWait (MeterLevelProxy& feeder)
    {
        std::vector<std::vector<float>> block (2, std::vector<float> (512, 0.0f));
        block[0][100] = 0.5f;
        block[1][200] = -0.25f;
        // The delivery sits inside the condition, so the block is sent again at each check until
        // both levels match. A peak is a magnitude: 20 * log10 (0.5) = -6.0206 and the sample
        // -0.25 gives -12.0412.
        return runMessageLoopUntil ([&]
        {
            type().findDevice ("Quad")->deliver (block, 512);
            return std::abs (feeder.getLevel (0) + 6.0206f) < 0.01f && std::abs (feeder.getLevel (1) + 12.0412f) < 0.01f;
        });
    }

    std::unique_ptr<CMeterCtrl> meters[2];
};
}

TEST_F (MeterFeeder, FeedsEachChannelsMeterItsNewestPeak)
{
    MeterLevelProxy feeder ("Quad");
    ASSERT_EQ (feeder.getNumChannels(), 2);
    feeder.addMeter (0, meters[0].get());
    feeder.addMeter (1, meters[1].get());
    const auto opensBefore = type().getOpenLog ("Quad").opens;
    feeder.start();
    ASSERT_TRUE (feeder.isStarted());
    // 3 is binary 11: bits 0 and 1, so both inputs are opened.
    EXPECT_EQ (type().getOpenLog ("Quad").inputs, juce::BigInteger (3));
    feeder.start();                                            // a second start does nothing
    EXPECT_EQ (type().getOpenLog ("Quad").opens, opensBefore + 1);
    EXPECT_EQ (listenerCount ("Scripted: Quad"), 1);

    ASSERT_TRUE (deliverAndWait (feeder));
    // The feeder knowing a level does not mean the bar shows it yet, hence a second wait.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return std::abs (meters[1]->getLevel() + 12.04f) < 0.01f; }));
    EXPECT_NEAR (meters[0]->getLevel(), -6.02f, 0.01f);

    feeder.stop();
    EXPECT_FALSE (feeder.isStarted());
    EXPECT_EQ (listenerCount ("Scripted: Quad"), 0);
    for (auto& meter : meters)
        EXPECT_EQ (meter->getLevel(), meter->getBottom());   // empty at once
}

TEST_F (MeterFeeder, ASwitchedOffChannelShowsAnEmptyBarAndStaysThere)
{
    MeterLevelProxy feeder ("Quad");
    feeder.addMeter (0, meters[0].get());
    feeder.addMeter (1, meters[1].get());
    feeder.start();
    ASSERT_TRUE (deliverAndWait (feeder));
    // -13 lies just below the expected -12.04, so the wait ends once the second bar has its peak.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return meters[1]->getLevel() > -13.0f; }));

    feeder.disableChannel (1);
    EXPECT_EQ (meters[1]->getLevel(), meters[1]->getBottom());
    EXPECT_TRUE (manager().findSourceByName ("Quad")->isChannelIgnored ("In 2"));
    // This also waits for channel 1 to read -12.04: switching it off empties its bar but leaves
    // its level measured.
    ASSERT_TRUE (deliverAndWait (feeder));
    feeder.updateMeters();
    EXPECT_EQ (meters[1]->getLevel(), meters[1]->getBottom());
    EXPECT_NEAR (meters[0]->getLevel(), -6.02f, 0.01f);

    feeder.enableChannel (1);
    EXPECT_FALSE (manager().findSourceByName ("Quad")->isChannelIgnored ("In 2"));
    // No new block is needed, as the bar refills from the level the feeder still holds.
    feeder.updateMeters();
    EXPECT_NEAR (meters[1]->getLevel(), -12.04f, 0.01f);

    // The feeder is not told of the deletion; the update below runs with this meter gone.
    meters[0].reset();   // a meter that goes is no longer fed
    feeder.updateMeters();
}

TEST_F (MeterFeeder, AnUnknownSourceOpensNothing)
{
    const auto opensBefore = type().getOpenLog ("Quad").opens;
    MeterLevelProxy feeder ("Nobody");
    EXPECT_EQ (feeder.getNumChannels(), 0);
    feeder.addMeter (0, meters[0].get());
    feeder.start();
    EXPECT_FALSE (feeder.isStarted());
    EXPECT_EQ (type().getOpenLog ("Quad").opens, opensBefore);
    // With no channels even index 0 is out of range, and the answer is the "no level" value.
    EXPECT_EQ (feeder.getLevel (0), MeterLevelProxy::noLevel);
    feeder.disableChannel (0);   // out of range: nothing
}
