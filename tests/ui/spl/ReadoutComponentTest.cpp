// An SPL meter tile on a scripted engine with its own clock: its layout, the colours of the
// value by the limits, "OVERLOAD" after clips, the Leq buffer's hover text and clips that
// arrive on another thread.

#include "FakeSplEngine.h"
#include "TestSupport.h"

#include "ui/spl/BroadbandMeterLimitColours.h"
#include "ui/spl/BroadbandMeterReadoutComponent.h"
#include "ui/widgets/LeqBufferText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace vantor::test
{
namespace
{
using BroadbandMeter::ReadoutComponent;
namespace Colours = BroadbandMeter::LimitColours;

constexpr int deviceId = 7;
constexpr int channel = 0;

// Puts a tile on the scripted engine with a clock that moves only when a test sets it. Each test
// writes a reading, refreshes the tile and looks at what it shows, so time limits can be checked
// to the millisecond without waiting.
class TileTest : public ::testing::Test
{
protected:
    TileTest()
    {
        // The clock reads a member declared after the tile; that is sound because the
        // constructor's body runs once all members are initialised. It is set ahead of the metric,
        // since the moment a metric is chosen decides which clips count.
        tile.setClock ([this] { return time; });
        tile.setDevice (deviceId);
        tile.setChannel (channel);
        tile.setMetric (SPLMetricId::splAFast);
        tile.setSize (300, 300);
    }

    /** One refresh at that time with that reading. */
    void refreshAt (juce::int64 ms, float value, juce::int64 clipTime = 0)
    {
        // The time is set before the refresh that reads it. Leaving out clipTime writes 0, which
        // removes an earlier clip from the reading, whereas maximum, fill and instant keep what
        // the test last wrote.
        time = ms;
        auto& r = engine.reading (deviceId, channel);
        r.value = value;
        r.clipTime = clipTime;
        tile.refresh();
    }

    // The engine and the devices come before the tile, which is built from them, and are therefore
    // destroyed after it.
    FakeSplEngine engine;
    BroadbandMeter::DeviceDataArray devices;
    ReadoutComponent tile { devices, engine };
    // Well above 0, because a clip time of 0 means none and one test goes 5000 ms back from here.
    juce::int64 time = 1'000'000;
};

// At a height of 300 the rows are 40, 180 and 40 pixels, each starting where the last one ends: 0,
// 40 and 220. The name's font takes four fifths of its row, 32 of 40.
TEST_F (TileTest, LaysOutNameValueAndMaximumRowsFromTheHeight)
{
    EXPECT_EQ (tile.getNameBounds().getHeight(), 40);
    EXPECT_FLOAT_EQ (tile.getNameFont().getHeight(), 32.0f);
    EXPECT_EQ (tile.getValueBounds(), juce::Rectangle<int> (0, 40, 300, 180));
    EXPECT_NEAR (tile.getValueFont().getHeight(), 121.06f, 0.01f);
    EXPECT_EQ (tile.getMaximumRow().getBounds(), juce::Rectangle<int> (0, 220, 300, 40));

    // Below 43 px the value row has no height: the font stays finite and positive.
    for (int height : { 40, 20, 1 })
    {
        tile.setSize (120, height);
        EXPECT_TRUE (std::isfinite (tile.getValueFont().getHeight())) << height;
        EXPECT_GT (tile.getValueFont().getHeight(), 0.0f) << height;
    }
}

// The limits are given as red, yellow, green, and a value equal to a limit already has its colour:
// 90.0 is yellow, 89.9 green. Under the lowest limit the value takes the colour of the name.
TEST_F (TileTest, ValueColourFollowsTheLimitsReachedExactly)
{
    struct Case { float value; juce::uint32 colour; };
    tile.setLimits (100, 90, 80);
    for (const auto& c : { Case { 100.0f, Colours::red }, Case { 99.9f, Colours::yellow }, Case { 90.0f, Colours::yellow },
                           Case { 89.9f, Colours::green }, Case { 80.0f, Colours::green } })
    {
        refreshAt (time, c.value);
        EXPECT_EQ (tile.getValueColour(), juce::Colour (c.colour)) << c.value;
    }
    refreshAt (time, 79.9f);
    EXPECT_EQ (tile.getValueColour(), tile.getNameColour());
    EXPECT_EQ (tile.getValueText(), "79.9");

    // A limit of 0 is off; otherwise 130 would be over all three and show red.
    tile.setLimits (0, 0, 0);
    refreshAt (time, 130.0f);
    EXPECT_EQ (tile.getValueColour(), tile.getNameColour());
}

// The hold is 1000 ms, its last millisecond included: still shown at start + 1000, gone at start +
// 1001. Had the clip at start + 600 begun a new hold, "OVERLOAD" would stay until start + 1600.
TEST_F (TileTest, TwoClipsKeepOverloadForASecondFromTheFirst)
{
    const auto start = time;
    refreshAt (start, 95.0f, start);
    EXPECT_EQ (tile.getMaximumRow().getText(), "OVERLOAD");
    EXPECT_EQ (tile.getLeqBar().getCurrentColour(), tile.getLeqBar().getAlertColour());
    refreshAt (start + 600, 95.0f, start + 600);   // a second clip keeps the first start
    refreshAt (start + 1000, 95.0f, start + 600);
    EXPECT_EQ (tile.getMaximumRow().getText(), "OVERLOAD");
    refreshAt (start + 1001, 95.0f, start + 600);
    EXPECT_EQ (tile.getMaximumRow().getText(), "Max: ");
    EXPECT_EQ (tile.getLeqBar().getCurrentColour(), tile.getLeqBar().getRestingColour());
}

TEST_F (TileTest, AClipFromBeforeTheMetricWasChosenShowsNoOverload)
{
    // The old clip is in the reading before the metric is chosen, so neither the choice nor the
    // refresh after it may take it for a new one.
    engine.reading (deviceId, channel).clipTime = time - 5000;
    engine.reading (deviceId, channel).value = 90.0f;
    tile.setMetric (SPLMetricId::laeq1);
    refreshAt (time, 90.0f, time - 5000);
    EXPECT_EQ (tile.getMaximumRow().getText(), "Max: ");
}

// The fill is a percentage of the Leq time: 1 % of one minute is 600 ms, and 10 % of 15 minutes is
// 90 s, written as 1 min 30 secs. Fills of 0 and 100 have wordings of their own.
TEST_F (TileTest, LeqBufferTextUsesTheFrameworksTimeWords)
{
    struct Case { int minutes, fill; const char* text; };
    for (const auto& c : { Case { 10, 50, "Leq buffer: 5 mins of 10 min(s)" }, Case { 1, 1, "Leq buffer: 600 ms of 1 min(s)" },
                           Case { 10, 100, "Leq buffer full" }, Case { 10, 0, "Leq buffer: 0 of 10 min(s)" },
                           Case { 15, 10, "Leq buffer: 1 min 30 secs of 15 min(s)" } })
        EXPECT_EQ (leqBufferText (c.minutes, c.fill), c.text);

    tile.setMetric (SPLMetricId::laeqT);   // the engine's Leq time: 10 minutes
    engine.reading (deviceId, channel).fill = 50;
    refreshAt (time, 80.0f);
    EXPECT_EQ (tile.getBubbleText(), "Leq buffer: 5 mins of 10 min(s)");
    engine.reading (deviceId, channel).fill = 100;
    refreshAt (time, 80.0f);
    EXPECT_EQ (tile.getBubbleText(), "Leq buffer full");
    EXPECT_EQ (tile.getLeqBar().getCurrentColour(), juce::Colour (FullnessComponent::fullGreen));
}

// The device array is left empty, so the tile finds no calibration for its channel. The check on
// the item count keeps the loop from passing on a nearly empty list.
TEST_F (TileTest, UncalibratedChannelOffersOnlyFullScalePeak)
{
    auto& selector = tile.getSelector();
    ASSERT_GT (selector.getNumItems(), 10);
    EXPECT_EQ (selector.getItemText (0), "dB FS Peak");
    for (int i = 0; i < selector.getNumItems(); ++i)
        EXPECT_EQ (selector.isItemEnabled (selector.getItemId (i)), selector.getItemId (i) == SPLMetricId::fsPeak) << i;
}

// Red and yellow are off here, which leaves the green limit of 80 alone to decide: an instant
// level of 70 gives grey, 85 gives green.
TEST_F (TileTest, GreyLampWhileTheInstantLevelIsUnderTheGreenLimit)
{
    tile.setLimits (0, 0, 80);
    engine.reading (deviceId, channel).instant = 70.0f;
    refreshAt (time, 75.0f);
    EXPECT_EQ (tile.getMaximumRow().getLampColour(), juce::Colour (Colours::lampGrey));
    engine.reading (deviceId, channel).instant = 85.0f;
    refreshAt (time, 85.0f);
    EXPECT_EQ (tile.getMaximumRow().getLampColour(), juce::Colour (Colours::green));
}

TEST_F (TileTest, AClipOnAnotherThreadIsShownByTheMessageThread)
{
    // The clip time is scripted before the thread starts, because clip() only notifies and the
    // tile has to find the time through getValue.
    engine.reading (deviceId, channel) = { 95.0f, 95.0f, -1, time, noSPLValue };
    std::thread monitor ([this] { engine.clip (deviceId, channel); });
    monitor.join();
    // The test never calls refresh itself: the text can change only through what the clip left for
    // the message loop to run, after the other thread has ended.
    EXPECT_TRUE (runMessageLoopUntil ([this] { return tile.getMaximumRow().getText() == "OVERLOAD"; }));
}
}
}
