// The colour pool: the hand-out order, random colours after the table, and the swatches
// stored in the configuration.

#include "app/CColorPool.h"
#include "app/ConfigStore.h"

#include "TestSupport.h"

#include <set>

namespace
{
class ColorPoolTest : public ::testing::Test
{
protected:
    vantor::test::ScopedFreshHome home;
    ConfigStore store { home.getHome().getChildFile ("Documents") };

    void setStored (const juce::String& key, const juce::String& value)
    {
        store.setValue ({ "TraceColors" }, key, value);
    }
};

TEST_F (ColorPoolTest, HandsOutEachTableColourTwiceInOrderThenRandomOnes)
{
    CColorPool pool (store);
    const juce::uint32 firstColours[] { 0xFFAF3778, 0xFFAF3778, 0xFF054691, 0xFF054691, 0xFF00735F, 0xFF00735F };
    for (auto expected : firstColours)
        EXPECT_EQ (pool.takeColour().getARGB(), expected);

    // The 83 table entries (0xFFFF00FF appears once although listed twice), each twice.
    std::set<juce::uint32> table;
    for (int i = 0; i < 83; ++i)
        table.insert (pool.getPoolColour (i).getARGB());
    EXPECT_EQ (table.size(), 83u);
    EXPECT_EQ (pool.getPoolColour (23).getARGB(), 0xFFCD0000u);
    EXPECT_EQ (pool.getPoolColour (24).getARGB(), 0xFF00BFFFu);
    EXPECT_EQ (pool.getPoolColour (82).getARGB(), 0xFFD8BFD8u);

    for (int i = 3; i < 83; ++i)
    {
        EXPECT_EQ (pool.takeColour(), pool.getPoolColour (i)) << i;
        EXPECT_EQ (pool.takeColour(), pool.getPoolColour (i)) << i;
    }

    // The 167th is a new opaque colour, registered behind the table with one use, so it is
    // handed out once more before the next new one.
    const auto random = pool.takeColour();
    EXPECT_TRUE (random.isOpaque());
    EXPECT_EQ (table.count (random.getARGB()), 0u);
    EXPECT_EQ (pool.getPoolColour (83), random);
    EXPECT_EQ (pool.takeColour(), random);

    const auto next = pool.takeColour();
    EXPECT_TRUE (next.isOpaque());
    EXPECT_NE (next, random);
    EXPECT_EQ (table.count (next.getARGB()), 0u);
}

TEST_F (ColorPoolTest, AddColourCountsUsesAndAppendsNewColours)
{
    CColorPool pool (store);
    pool.addColour (juce::Colour (0xFFAF3778), true);
    pool.addColour (juce::Colour (0xFFAF3778), false);
    // The first table colour has one use now, so it is handed out only once more.
    EXPECT_EQ (pool.takeColour().getARGB(), 0xFFAF3778u);
    EXPECT_EQ (pool.takeColour().getARGB(), 0xFF054691u);

    pool.addColour (juce::Colour (0xFF123456), false);
    EXPECT_EQ (pool.getPoolColour (83).getARGB(), 0xFF123456u);
    EXPECT_TRUE (pool.getPoolColour (500).isOpaque());
    EXPECT_TRUE (pool.getPoolColour (-1).isOpaque());
}

TEST_F (ColorPoolTest, TraceColoursOutOfRangeComeFromThePool)
{
    CColorPool pool (store);
    ASSERT_EQ (pool.getNumTraceColours(), 16);
    EXPECT_EQ (pool.getTraceColour (0).getARGB(), 0xFF009B05u);
    EXPECT_EQ (pool.getTraceColour (15).getARGB(), 0xFFA569C3u);
    EXPECT_EQ (pool.getTraceColour (16).getARGB(), 0xFFAF3778u);   // takeColour()
    EXPECT_EQ (pool.getTraceColour (-1).getARGB(), 0xFFAF3778u);

    pool.setTraceColour (16, juce::Colours::red);
    pool.setTraceColour (-1, juce::Colours::red);
    juce::StringArray keys;
    EXPECT_FALSE (store.getChildNames ({ "TraceColors" }, keys));

    pool.setTraceColour (0, juce::Colour (0xFF00FF00));
    juce::String text;
    EXPECT_TRUE (store.getValue ({ "TraceColors" }, "Color1", text, {}));
    EXPECT_EQ (text, "ff00ff00");
    EXPECT_EQ (pool.getTraceColour (0).getARGB(), 0xFF00FF00u);
}

TEST_F (ColorPoolTest, StoredSwatchesAreReadByTheirNumber)
{
    setStored ("Color3", "ff112233");
    setStored ("color5", "#FF445566");
    setStored ("Color17", "ff778899");
    setStored ("Color0", "ff778899");
    setStored ("Shade2", "ff778899");
    setStored ("Color7", "");

    CColorPool pool (store);
    EXPECT_EQ (pool.getTraceColour (2).getARGB(), 0xFF112233u);
    EXPECT_EQ (pool.getTraceColour (4).getARGB(), 0xFF445566u);   // not a hex digit: skipped

    const juce::uint32 defaults[] { 0xFF009B05, 0xFF3264F5, 0, 0xFF7800D7, 0, 0xFF1414FF, 0xFFFF00FF };
    for (int i : { 0, 1, 3, 5, 6 })
        EXPECT_EQ (pool.getTraceColour (i).getARGB(), defaults[i]) << i;
    EXPECT_EQ (pool.getNumTraceColours(), 16);
}
}
