// The history's data sources, the ordered source array and the colour map.
#include "ui/spl/SPLHistoryColourMap.h"
#include "ui/spl/SPLHistoryDataSourceArray.h"

#include <gtest/gtest.h>

#include <limits>

using namespace SPLHistory;

namespace
{
// Counts notifications, to tell calls that announce a change from those that stay silent.
struct CountingListener : IDataSource::Listener
{
    void dataSourceChanged (IDataSource*) override { ++changes; }
    int changes = 0;
};

/** Points at 1000, 2000, 2000, 4000 ms (a repeated time as a log may hold). */
DataSource makeSource()
{
    DataSource source;
    // Points go in by ascending time and unannounced, so the repeated 2000 takes indices 1 and 2.
    for (auto [time, value] : { std::pair<juce::int64, float> { 1000, 50.0f }, { 2000, 60.0f }, { 2000, 61.0f }, { 4000, 40.0f } })
        source.addPoint (time, value, false);
    return source;
}
}

TEST (DataSource, AnEmptySourceAnswersItsNoValues)
{
    DataSource source;
    EXPECT_EQ (source.getNumPoints(), 0);
    EXPECT_EQ (source.getTime (0), -1);
    EXPECT_EQ (source.getValue (0), -1.0f);
    // The empty limits are reversed: the latest time is the lowest possible and the earliest the
    // highest, so taking the maximum or minimum with another source's times leaves those
    // unchanged.
    EXPECT_EQ (source.getLatestTime(), std::numeric_limits<juce::int64>::min());
    EXPECT_EQ (source.getEarliestTime(), std::numeric_limits<juce::int64>::max());
    EXPECT_EQ (source.getMaxValue(), std::numeric_limits<float>::min());
    EXPECT_EQ (source.getMinValue(), std::numeric_limits<float>::max());
    // With no points, index 0 is also the point count, the same answer a time past the end gets in
    // a filled source.
    EXPECT_EQ (source.findIndex (12345), 0);
    EXPECT_EQ (source.getOverloadTime (0), 0);
    EXPECT_EQ (source.getAlarmLevel (0), 0.0f);
}

TEST (DataSource, FindIndexGivesTheExactOrTheNextLaterPointAndTheCountAtTheEnd)
{
    const auto source = makeSource();
    // Holds every acceptable index: for 2000 either of the two equal points will do, while 1500
    // must give index 1, the next later point.
    struct Case { juce::int64 time; std::vector<int> indices; };
    const Case cases[] { { 0, { 0 } }, { 1000, { 0 } }, { 1500, { 1 } }, { 2000, { 1, 2 } }, { 3999, { 3 } },
                         { 4000, { 4 } },    // the last point's exact time: the point count
                         { 9000, { 4 } } };
    for (const auto& c : cases)
    {
        const int index = source.findIndex (c.time);
        EXPECT_NE (std::find (c.indices.begin(), c.indices.end(), index), c.indices.end()) << "time " << c.time << " gave " << index;
    }
    EXPECT_EQ (source.getTime (3), 4000);
    // The count that findIndex returns at the end is not a valid index; reading there gives the
    // no-value answer, so callers must check for it.
    EXPECT_EQ (source.getTime (4), -1);
    EXPECT_EQ (source.getValue (-1), -1.0f);
    EXPECT_EQ (source.getLatestTime(), 4000);
    EXPECT_EQ (source.getEarliestTime(), 1000);
    EXPECT_EQ (source.getMaxValue(), 61.0f);
    EXPECT_EQ (source.getMinValue(), 40.0f);
}

TEST (DataSource, ClearKeepsMarkersAlarmLevelsColourAndListeners)
{
    auto source = makeSource();
    CountingListener listener;
    source.addListener (&listener);
    // The second registration must have no effect; otherwise the one announced change below would
    // count twice.
    source.addListener (&listener);
    source.setMetricId (512);
    source.setName ("LAeq 1");
    source.setColour (juce::Colour (0xff961987));
    source.addOverload (2000, false);
    source.addLeqReset (4000, true);
    source.addAlarmLevel (85.5f);
    // Only addLeqReset was called with true. The setters, the unannounced overload and the alarm
    // level tell listeners nothing.
    EXPECT_EQ (listener.changes, 1);

    // Drops the points, their extremes, the metric id and the name. It is silent too: the count
    // goes from 1 to 2 only with the point added afterwards.
    source.clear();
    EXPECT_EQ (source.getNumPoints(), 0);
    EXPECT_EQ (source.getMetricId(), 0);
    EXPECT_TRUE (source.getName().isEmpty());
    EXPECT_EQ (source.getLatestTime(), std::numeric_limits<juce::int64>::min());
    EXPECT_EQ (source.getMaxValue(), std::numeric_limits<float>::min());
    EXPECT_TRUE (source.hasOverloadAt (2000));
    EXPECT_FALSE (source.hasOverloadAt (2001));
    EXPECT_TRUE (source.hasLeqResetAt (4000));
    EXPECT_EQ (source.getNumAlarmLevels(), 1);
    EXPECT_EQ (source.getAlarmLevel (0), 85.5f);
    EXPECT_EQ (source.getColour(), juce::Colour (0xff961987));

    source.addPoint (5000, 70.0f, true);
    EXPECT_EQ (listener.changes, 2);   // registered once, still registered
    // One removal is enough, although the listener was added twice.
    source.removeListener (&listener);
    source.addPoint (6000, 70.0f, true);
    EXPECT_EQ (listener.changes, 2);
}

namespace
{
// Logs each event with the source's index at the moment of the call, which shows whether the array
// had already changed when it told its listeners.
struct ArrayLog : DataSourceArray::Listener
{
    explicit ArrayLog (DataSourceArray& a) : array (a) {}
    void sourceAdded (IDataSource* s) override { events.push_back ("added " + std::to_string (array.indexOf (s))); }
    void sourceRemoved (IDataSource* s) override { events.push_back ("removed " + std::to_string (array.indexOf (s))); }
    void sourceBroughtToFront (IDataSource* s) override { events.push_back ("front " + std::to_string (array.indexOf (s))); }
    void sourcesRotated() override { events.push_back ("rotated"); }
    DataSourceArray& array;
    std::vector<std::string> events;
};
}

TEST (DataSourceArray, ChangesAreToldWhileTheSourceIsStillAtItsOldPlace)
{
    DataSourceArray array;
    ArrayLog log (array);
    array.addListener (&log);
    DataSource a, b, c;
    // Each source goes in at the front and is announced once it is there, hence "added 0" three
    // times. The order is then c, b, a.
    array.add (&a);
    array.add (&b);
    array.add (&c);
    array.add (&b);                 // present: nothing
    EXPECT_EQ (array[0], &c);       // the newest is the front
    array.bringToFront (&c);        // already the front: nothing
    DataSource stranger;
    array.bringToFront (&stranger); // not present: nothing
    array.remove (&stranger);
    // Told while a is still at index 2, hence "front 2"; the order becomes a, c, b.
    array.bringToFront (&a);
    EXPECT_EQ (array[0], &a);
    // The front source moves to the back, giving c, b, a.
    array.rotate();
    EXPECT_EQ (array[0], &c);
    EXPECT_EQ (array[2], &a);
    // Told before the source leaves, so its index can still be found: "removed 2".
    array.remove (&a);
    EXPECT_EQ (array.size(), 2);
    const std::vector<std::string> expected { "added 0", "added 0", "added 0", "front 2", "rotated", "removed 2" };
    EXPECT_EQ (log.events, expected);

    DataSourceArray single;
    ArrayLog quiet (single);
    single.addListener (&quiet);
    single.add (&a);
    single.rotate();                // one source: nothing
    EXPECT_EQ (quiet.events, std::vector<std::string> { "added 0" });
}

TEST (ColourMap, MetricsFirstUnknownIdsAndGeneratedColoursAreFixed)
{
    ColourMap map;
    struct Case { int id; juce::uint32 argb; };
    // Looking up these preset ids uses up no spare colour: id 1 below still gets the first one.
    const Case defaults[] { { 2, 0xff009b05 }, { 512, 0xff961987 }, { 4096, 0xffffa014 }, { 8192, 0xff00d27d } };
    for (const auto& c : defaults)
        EXPECT_EQ (map.getColour (c.id).getARGB(), c.argb) << c.id;

    // Unknown ids in the order asked: the three spare colours, then the generated sequence
    // (tools/fixtures/spl_history_colours.py computes it independently).
    const juce::uint32 expected[] { 0xffff6e3c, 0xff00dc00, 0xffa569c3,
                                    0xff2d5c17, 0xff177c86, 0xff733bd3, 0xffed908d, 0xff87ea83,
                                    0xffce30e2, 0xffadbf01, 0xff4412ac, 0xffde93f5, 0xff1cd9ce };
    // The order matters, because an unknown id takes the next free colour: 1, 3 and 100000 get the
    // spare ones and 5 the first generated one.
    const int ids[] { 1, 3, 100000, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15 };
    for (size_t i = 0; i < std::size (ids); ++i)
        EXPECT_EQ (map.getColour (ids[i]).getARGB(), expected[i]) << "id " << ids[i];

    // Asked again, in another order: the same colours.
    EXPECT_EQ (map.getColour (9).getARGB(), 0xffed908d);
    EXPECT_EQ (map.getColour (1).getARGB(), 0xffff6e3c);
    EXPECT_EQ (map.getColour (2).getARGB(), 0xff009b05);

    // The same requests in a new map give the same colours.
    ColourMap again;
    // Holds only if the sequence starts afresh in each map, with no state shared between maps and
    // no random seed.
    for (size_t i = 0; i < std::size (ids); ++i)
        EXPECT_EQ (again.getColour (ids[i]).getARGB(), expected[i]);
}

TEST (ColourMap, DistanceIsTheRedMeanWeightedRgbDistance)
{
    // White to black (red mean 127): sqrt ((639 * 65025 >> 8) + 4 * 65025 + (640 * 65025 >> 8)) = 764.83.
    EXPECT_NEAR (ColourMap::distance (juce::Colours::white, juce::Colours::black), 764.83, 0.01);
    // Identical colours give exactly zero, so no tolerance is needed.
    EXPECT_EQ (ColourMap::distance (juce::Colour (0xff123456), juce::Colour (0xff123456)), 0.0);
    // Pure green differs four times as much per step squared: 2 * 10.
    EXPECT_NEAR (ColourMap::distance (juce::Colour (0xff000000), juce::Colour (0xff000a00)), 20.0, 1e-9);
}
