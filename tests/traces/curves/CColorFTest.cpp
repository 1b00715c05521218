/*
 * Pins how float colour channels become 8-bit pixels and back. Colour channels and alpha follow
 * different rounding rules, yet each 8-bit value must still come back unchanged.
 */
#include "traces/CColorF.h"

#include <gtest/gtest.h>

TEST (CColorF, ToPixelRoundsColourHalvesToEvenAndTruncatesAlpha)
{
    struct Case { float value; int colour, alpha; };
    const Case cases[] = {
        { 0.5f, 128, 127 },     // 127.5 rounds to even 128; 0.5 x 255.996 = 127.998 truncates
        { 0.25f, 64, 63 },      // 63.75 rounds to 64; 63.999 truncates
        { 0.998f, 254, 255 },   // 254.49 rounds down; 255.48 truncates to 255
        { 1.2f, 255, 255 },
        { -0.1f, 0, 0 },
        { -1.0f, 0, 0 },        // a target curve without a colour: transparent black
        { 0.0f, 0, 0 },
        { 1.0f, 255, 255 },
    };
    for (const auto& c : cases)
    {
        const CColorF colour { c.value, c.value, c.value, c.value };
        const auto pixel = colour.toPixelARGB();
        EXPECT_EQ (pixel.getRed(), c.colour) << c.value;
        EXPECT_EQ (pixel.getGreen(), c.colour) << c.value;
        EXPECT_EQ (pixel.getBlue(), c.colour) << c.value;
        EXPECT_EQ (pixel.getAlpha(), c.alpha) << c.value;
    }
    EXPECT_EQ (CColorF ({ -1.0f, -1.0f, -1.0f, -1.0f }).toPixelARGB().getARGB(), 0u);
    // A default-constructed colour is opaque white, unlike the all -1 one above.
    EXPECT_EQ (CColorF().toPixelARGB().getARGB(), 0xffffffffu);
}

TEST (CColorF, EveryEightBitValueSurvivesTheRoundTrip)
{
    for (int v = 0; v < 256; ++v)
    {
        // The channels get different values so that a swap shows up. The pixel is not
        // premultiplied: at v = 0 alpha is 0 but green stays 255. Truncating alpha is harmless
        // here, as v / 255 x 255.996 lies between v and v + 1.
        const juce::Colour original ((juce::uint8) v, (juce::uint8) (255 - v), (juce::uint8) (v / 2), (juce::uint8) v);
        CColorF colour;
        colour.setFromColour (original);
        EXPECT_EQ (colour.toPixelARGB().getARGB(), original.getARGB()) << v;
    }
}
