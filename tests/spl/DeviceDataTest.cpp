/*
 * Checks the bookkeeping that holds levels per channel of a device. A channel gets a record when
 * it is first metered or logged and loses it when neither use remains; updates for it change the
 * latest levels, the held maxima and the clip time, and fire the clip trigger and alarms. The
 * helpers count triggers and build assessments whose fields can be told apart.
 */
#include "spl/DeviceData.h"
#include "spl/SPLMetric.h"

#include <gtest/gtest.h>

namespace
{
/** An alarm that counts its triggers. */
class CountingAlarm : public ITriggerableAlarm
{
public:
    CountingAlarm (int alarmNumber, int metric, int dB) : number (alarmNumber), metricId (metric), level (dB) {}
    bool isActive() const override { return true; }
    void setActive (bool) override {}
    int getDeviceId() const override { return 1; }
    void setDeviceId (int) override {}
    int getChannelIndex() const override { return 0; }
    void setChannelIndex (int) override {}
    int getMetricId() const override { return metricId; }
    void setMetricId (int) override {}
    int getLevel() const override { return level; }
    void setLevel (int) override {}
    int getDuration() const override { return 6; }
    void setDuration (int) override {}
    int getNumber() const override { return number; }
    void trigger() override { ++triggers; }
    void dispatch() override {}

    int number, metricId, level, triggers = 0;
};

class CountingTrigger : public ITriggerable
{
public:
    void trigger() override { ++triggers; }
    void dispatch() override {}
    int triggers = 0;
};

ILevelAssessor::Assessment assessment (float level, juce::int64 time, bool clipped = false)
{
    ILevelAssessor::Assessment a;
    // Metric ids are single bits, so doubling walks through them one by one up to the last.
    for (int id = 1; id <= SPLMetricId::last; id <<= 1)
        a.setLevel (id, level);
    // Instant and the two fills get values of their own, so a test notices when one field is
    // returned in place of another.
    a.instant = level - 1.0f;
    a.leq1Fill = 40;
    a.leqTFill = 7;
    a.time = time;
    a.clipped = clipped;
    return a;
}
}

// Metering is counted, not switched: two meters opened on a channel need two closings before its
// record goes away.
TEST (DeviceData, TwoMetersOneClosedKeepsTheData)
{
    DeviceData data (123);
    data.setChannelMetered (2, true);
    data.setChannelMetered (2, true);
    data.update (2, assessment (80.0f, 1000));
    data.setChannelMetered (2, false);
    EXPECT_TRUE (data.isChannelMetered (2));
    EXPECT_EQ (data.getMeterCount (2), 1);
    SPLMetric metric (8, 10);
    EXPECT_TRUE (data.getValue (2, metric));
    data.setChannelMetered (2, false);
    EXPECT_FALSE (data.hasChannels());
    data.setChannelMetered (2, false);   // no data: nothing
    EXPECT_EQ (data.getMeterCount (2), 0);
}

TEST (DeviceData, LoggingKeepsTheDataThroughMetering)
{
    DeviceData data (123);
    data.setChannelLogging (1, true);
    data.setChannelMetered (1, true);
    data.setChannelMetered (1, false);
    EXPECT_TRUE (data.isChannelLogging (1));
    // The number 2 has only bit 1 set, which stands for channel 1.
    EXPECT_EQ (data.getLoggingChannels(), juce::BigInteger (2));
    data.setChannelLogging (1, false);
    EXPECT_EQ (data.getNumChannels(), 0);
}

TEST (DeviceData, ValueBeforeTheFirstBlockIsNone)
{
    DeviceData data (123);
    data.setChannelMetered (0, true);
    SPLMetric metric (4096, 10);
    // The record exists from the moment of metering, but without a first block there is nothing to
    // give, and the metric is left empty.
    EXPECT_FALSE (data.getValue (0, metric));
    EXPECT_FALSE (metric.hasValue() || metric.hasMaximum() || metric.hasClipTime());
    EXPECT_FALSE (data.getValue (5, metric));   // a channel without data
}

TEST (DeviceData, ValueGivesLatestFillHeldMaximumClipTimeAndInstant)
{
    DeviceData data (123);
    data.setChannelMetered (0, true);
    // The louder, clipped block comes first. Afterwards the value must be 70, while the maximum of
    // 90 and the clip time of 1000 are held from the earlier block.
    data.update (0, assessment (90.0f, 1000, true));
    data.update (0, assessment (70.0f, 2000));
    SPLMetric leqT (4096, 10), leq1 (512, 10), fast (8, 10), other (3, 10);
    ASSERT_TRUE (data.getValue (0, leqT));
    EXPECT_EQ (leqT.getValue(), 70.0f);
    EXPECT_EQ (leqT.getFill(), 7);
    EXPECT_EQ (leqT.getMaximum(), 90.0f);
    EXPECT_EQ (leqT.getClipTime(), 1000);
    EXPECT_EQ (leqT.getInstant(), 69.0f);
    ASSERT_TRUE (data.getValue (0, leq1));
    EXPECT_EQ (leq1.getFill(), 40);
    ASSERT_TRUE (data.getValue (0, fast));
    EXPECT_FALSE (fast.hasFill());
    ASSERT_TRUE (data.getValue (0, other));   // not a table id: clip time and instant only
    EXPECT_FALSE (other.hasValue());
    EXPECT_TRUE (other.hasClipTime());
}

TEST (DeviceData, ResettingTheLeqMaximaClearsTheClipButNotTheOtherMaxima)
{
    DeviceData data (123);
    data.setChannelMetered (0, true);
    data.update (0, assessment (90.0f, 1000, true));
    data.update (0, assessment (70.0f, 2000));
    // The clip time goes along with the Leq maxima. The Fast maximum belongs to another group and
    // must still read 90.
    data.resetMaxima (0, SPLMetricId::leqMetrics);
    SPLMetric laeqT (4096, 10), fast (8, 10);
    ASSERT_TRUE (data.getValue (0, laeqT));
    EXPECT_EQ (laeqT.getMaximum(), -999.99f);
    EXPECT_EQ (laeqT.getClipTime(), 0);
    ASSERT_TRUE (data.getValue (0, fast));
    EXPECT_EQ (fast.getMaximum(), 90.0f);
}

TEST (DeviceData, ClipTriggerAndAlarmsFireOnTheirLevels)
{
    DeviceData data (123);
    CountingTrigger clip;
    // The arguments are number, metric and level. The first alarm's level equals the coming
    // block's 80 dB, so reaching a level is enough to fire. The last would fire at any level above
    // 0 if its metric id, which isn't a single bit, were accepted.
    CountingAlarm reached (1, 64, 80), notReached (2, 64, 95), unknownMetric (1, 3, 0);
    // An alarm added to a channel without a record is not kept, which is why it is added again
    // once the channel is metered.
    data.addAlarm (0, &reached);   // no data yet: nothing
    data.setChannelMetered (0, true);
    data.setClipTrigger (0, &clip);
    data.addAlarm (0, &reached);
    data.addAlarm (0, &reached);   // once
    data.addAlarm (0, &notReached);
    data.addAlarm (0, &unknownMetric);
    data.update (0, assessment (80.0f, 1000, true));
    data.update (0, assessment (60.0f, 2000));
    // The second block is neither clipped nor loud enough, so each count stays at one; the alarm
    // added twice is also told only once.
    EXPECT_EQ (clip.triggers, 1);
    EXPECT_EQ (reached.triggers, 1);
    EXPECT_EQ (notReached.triggers, 0);
    EXPECT_EQ (unknownMetric.triggers, 0);
    data.removeAlarm (0, &reached);
    data.update (0, assessment (85.0f, 3000));
    EXPECT_EQ (reached.triggers, 1);
}

TEST (ChannelData, ExceededAlarmsSetTheBitOfTheirNumberOnly)
{
    ChannelData channel (false);
    CountingAlarm one (1, 8, 80), two (2, 8, 90), zero (0, 8, 10), forty (40, 8, 10), thirtyTwo (32, 8, 10);
    for (auto* alarm : { &one, &two, &zero, &forty, &thirtyTwo })
        channel.addAlarm (alarm);
    channel.update (assessment (85.0f, 1000));
    channel.update (assessment (60.0f, 2000));   // the interval maximum stays 85
    // Alarm n sets bit n - 1: number 1 gives 0x00000001 and number 32 gives 0x80000000. Number 2
    // needs 90 dB and isn't reached by 85; numbers 0 and 40 have no bit in 32 and must not disturb
    // the others. The cast is there because bit 31 makes the int negative.
    EXPECT_EQ ((unsigned) channel.getExceededAlarms(), 0x80000001u);
    // Starting a new interval also clears the latest assessment, so its time is 0 until the next
    // update.
    channel.resetInterval();
    EXPECT_EQ (channel.getExceededAlarms(), 0);
    EXPECT_EQ (channel.getLatest().time, 0);
}

TEST (DeviceData, IteratorWalksTheChannelsInOrder)
{
    DeviceData data (123);
    for (int channel : { 5, 1, 3 })
        data.setChannelLogging (channel, true);
    juce::Array<int> seen;
    auto iterator = data.createChannelIterator();
    // The iterator starts before the first channel, so next has to be called before the channel or
    // its data is read.
    while (iterator->next())
    {
        seen.add (iterator->getChannel());
        EXPECT_TRUE (iterator->getData().isLogging());
    }
    EXPECT_EQ (seen, juce::Array<int> ({ 1, 3, 5 }));
}

TEST (DeviceData, CalibratedRecordsCarryTheMetersOwnLevels)
{
    // The flag makes the channel keep calibrated records. A plain record would give a null pointer
    // in the first cast and throw std::bad_cast in the second.
    ChannelData channel (true);
    ILevelAssessor::CalibratedAssessment a;
    a.leq10s = 91.0f;
    a.time = 5;
    channel.update (a);
    const auto* latest = dynamic_cast<const ILevelAssessor::CalibratedAssessment*> (&channel.getLatest());
    ASSERT_NE (latest, nullptr);
    EXPECT_EQ (latest->leq10s, 91.0f);
    EXPECT_EQ (dynamic_cast<const ILevelAssessor::CalibratedAssessment&> (channel.getIntervalMaximum()).leq10s, 91.0f);
}
