// Channel offsets, gain and phantom announcements, and gain reports of the data manager.

#include "StartStopFixture.h"

using namespace vantor::test;

namespace
{
/** Keeps every change message of kind 2 as "key=value;..." in key order of the message. */
class ConfigurationMessages : public IChangeMessageListener
{
public:
    // Listening lasts as long as the object does; without the removal in the destructor the hub
    // would go on calling a destroyed listener.
    ConfigurationMessages()  { ChangeMessageHub::getInstance()->addListener (this); }
    ~ConfigurationMessages() override { ChangeMessageHub::getInstance()->removeListener (this); }

    void changeMessageReceived (const CChangeMsg& message) override
    {
        if (message.getKind() != CChangeMsg::kindConfiguration)
            return;
        juce::StringArray parts;
        for (const auto& [key, value] : message.getProperties())
            parts.add (key + "=" + value);
        texts.add (parts.joinIntoString (";"));
    }

    juce::StringArray texts;
};
}

// Device names match without regard to case: the first call says "desk", yet its announcement
// names "Scripted: Desk". Channels are named in the calls but numbered from 0 in the record, so
// "In 2" is index 1.
TEST_F (StartStopTest, AChannelOffsetReachesTheLiveSpectraOnThatChannelAndIsAnnounced)
{
    scan ({ device ("Desk", 2) });
    addSource ("Desk", 2);
    const auto onChannel = addMeasurement (0, "One", "Desk", "In 2");
    const auto elsewhere = addMeasurement (0, "Two", "Desk", "In 1");
    // Created after the scan, source and measurements, so that their messages cannot get into the
    // exact comparison at the end.
    ConfigurationMessages messages;

    EXPECT_TRUE (manager().setChannelCalibrationOffset ("desk", "In 2", true, 3.5f));
    EXPECT_EQ (live (onChannel).getCalibrationOffset(), 3.5f);
    EXPECT_EQ (live (elsewhere).getCalibrationOffset(), 0.0f);
    EXPECT_EQ (manager().findSourceByName ("Desk")->getChannelCalibrationOffset (1), 3.5f);
    EXPECT_NE (manager().findSourceByName ("Desk")->getChannelCalibrationTime (1), 0);

    // Below the record's resolution the record keeps its value; the measurement still gets it.
    EXPECT_TRUE (manager().setChannelCalibrationOffset ("Desk", "In 2", false, 3.5005f));
    EXPECT_EQ (manager().findSourceByName ("Desk")->getChannelCalibrationOffset (1), 3.5f);
    EXPECT_EQ (live (onChannel).getCalibrationOffset(), 3.5005f);

    // An unknown channel is still announced, with index -1; an unknown source is refused.
    EXPECT_TRUE (manager().setChannelCalibrationOffset ("Desk", "In 9", false, 1.0f));
    EXPECT_FALSE (manager().setChannelCalibrationOffset ("Nowhere", "In 1", false, 1.0f));

    manager().announceChannelGain ("Desk", "In 1");
    manager().announceChannelPhantom ("Desk", "In 2");
    manager().announceChannelGain ("Nowhere", "In 1");

    // The whole list is compared, so it also shows that both calls for "Nowhere" announced
    // nothing. GroupInsertionIndex carries the channel index: 1 for "In 2", 0 for "In 1", -1 for
    // "In 9".
    EXPECT_EQ (messages.texts, juce::StringArray ({
        "CalibrationOffset=3.5;ChangeSource=Scripted: Desk;GroupInsertionIndex=1",
        "CalibrationOffset=3.5005;ChangeSource=Scripted: Desk;GroupInsertionIndex=1",
        "CalibrationOffset=1;ChangeSource=Scripted: Desk;GroupInsertionIndex=-1",
        "Gain=0;ChangeSource=Scripted: Desk;GroupInsertionIndex=0",
        "Phantom=0;ChangeSource=Scripted: Desk;GroupInsertionIndex=1" }));
}

TEST_F (StartStopTest, AGainReportGoesToTheClosestSourceDevice)
{
    // One name is the beginning of the other, so a loose match could pick either; the report for
    // "Desk IO" must mark that source and leave "Desk IO 2" alone.
    scan ({ device ("Desk IO", 2), device ("Desk IO 2", 2) });
    addSource ("Desk IO", 2);
    addSource ("Desk IO 2", 2);
    ConfigurationMessages messages;

    EXPECT_TRUE (manager().applyGainReport ("Desk IO", 1, 12.0f, 1679.0f));
    EXPECT_TRUE (manager().findSourceByName ("Desk IO")->isGainReporter());
    EXPECT_TRUE (manager().findSourceByName ("Desk IO")->isChannelGainReported (1));
    EXPECT_FALSE (manager().findSourceByName ("Desk IO 2")->isGainReporter());
    // Ends the test when there are fewer than two messages, because the lines below index the
    // list; more than two are accepted.
    ASSERT_GE (messages.texts.size(), 2);
    EXPECT_EQ (messages.texts[0], "Gain=0;ChangeSource=Scripted: Desk IO;GroupInsertionIndex=1");
    EXPECT_TRUE (messages.texts[1].startsWith ("CalibrationOffset="));

    for (const auto* name : { "Stage", "" })
        EXPECT_FALSE (manager().applyGainReport (name, 0, 12.0f, 1679.0f));
    // Two channels give the indices 0 and 1, so 5 is refused although the device is known.
    EXPECT_FALSE (manager().applyGainReport ("Desk IO", 5, 12.0f, 1679.0f));
}
