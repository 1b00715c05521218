// The spectrograph colour map: the table its closed-form function gives, the mapping of a
// level between two bounds, and grey mode.

#include "graph/CColorMap.h"

#include <gtest/gtest.h>

TEST (ColorMap, TableEntriesOfTheColourFunction)
{
    struct Entry { int index; float red, green, blue; };
    // The colours are written with three decimals, so the comparison below allows half a unit of
    // the last one, 0.0005.
    const Entry entries[] {
        { 0, 0.0f, 0.0f, 0.0f }, { 16, 0.158f, 0.005f, 0.415f }, { 32, 0.039f, 0.086f, 0.493f },
        { 64, 0.0f, 0.498f, 0.488f }, { 96, 0.026f, 0.750f, 0.208f }, { 128, 0.195f, 0.818f, 0.039f },
        { 160, 0.449f, 0.895f, 0.001f }, { 192, 0.929f, 0.506f, 0.001f }, { 224, 1.0f, 0.317f, 0.026f },
        { 255, 1.0f, 0.122f, 0.122f },
    };
    CColorMap map;
    for (const auto& e : entries)
    {
        const auto& c = map.getEntry (e.index);
        EXPECT_NEAR (c.red, e.red, 0.0005f) << e.index;
        EXPECT_NEAR (c.green, e.green, 0.0005f) << e.index;
        EXPECT_NEAR (c.blue, e.blue, 0.0005f) << e.index;
        // Alpha is compared exactly: an entry is fully opaque whatever its colour, black included.
        EXPECT_EQ (c.alpha, 1.0f) << e.index;
    }
}

TEST (ColorMap, ValuesBetweenTheBoundsBelowAboveAndWithEqualBounds)
{
    CColorMap map;
    // The channels are compared for exact equality, because colourAt has to return the table entry
    // itself and not a colour interpolated between two entries.
    const auto same = [] (const CColorF& a, const CColorF& b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; };
    struct Case { double value, low, high; int entry; };
    // The factor 255.5 keeps the index inside the table: at the upper bound 1.0 x 255.5 = 255.5
    // truncates to 255, the last of the entries.
    const Case cases[] {
        { -80.0, -66.0, -30.0, 0 },     // below the lower bound: black
        { -66.0, -66.0, -30.0, 0 },
        { -10.0, -66.0, -30.0, 255 },   // above the upper bound: the top entry
        { -30.0, -66.0, -30.0, 255 },
        { -48.0, -66.0, -30.0, 127 },   // the middle: trunc (0.5 x 255.5)
        { -20.0, -20.0, -20.0, 0 },     // equal bounds: a range of 1
        { -19.0, -20.0, -20.0, 255 },
        { -19.5, -20.0, -20.0, 127 },
    };
    for (const auto& c : cases)
        EXPECT_TRUE (same (map.colourAt (c.value, c.low, c.high), map.getEntry (c.entry))) << c.value << " in " << c.low << ".." << c.high;
}

TEST (ColorMap, GreyModeGivesPlainGreysAndKeepsTheTable)
{
    CColorMap map;
    // A copy taken before the mode changes. A reference would follow any change to the table and
    // the last check would compare an entry with itself.
    const auto top = map.getEntry (255);
    map.setGreyMode (true);
    const auto grey = map.colourAt (-48.0, -66.0, -30.0);
    // Grey uses the fraction itself: (-48 + 66) / 36 = 0.5. Going through an index would give 127
    // / 255 = 0.498 and fail here.
    EXPECT_FLOAT_EQ (grey.red, 0.5f);
    EXPECT_FLOAT_EQ (grey.green, 0.5f);
    EXPECT_FLOAT_EQ (grey.blue, 0.5f);
    // Levels outside the bounds are clamped, so grey ends at exactly 0 and 1.
    EXPECT_FLOAT_EQ (map.colourAt (-100.0, -66.0, -30.0).red, 0.0f);
    EXPECT_FLOAT_EQ (map.colourAt (0.0, -66.0, -30.0).blue, 1.0f);
    map.setGreyMode (false);
    // 0 dB lies above the upper bound of -30, so with grey mode off the colour must be entry 255
    // again.
    EXPECT_EQ (map.colourAt (0.0, -66.0, -30.0).green, top.green) << "the table unchanged";
}
