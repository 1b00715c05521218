/*
 * Converts between float colours and 8-bit ones, with separate rounding for alpha.
 */
#include "traces/CColorF.h"

#include <algorithm>
#include <cmath>

namespace
{
juce::uint8 toByte (float component)
{
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    const float scaled = std::nearbyint (component * 255.0f);
    // Written as a negation so that NaN also gives 0.
    if (! (scaled > 0.0f))
        return 0;
    return (juce::uint8) std::min (scaled, 255.0f);
}

juce::uint8 alphaToByte (float alpha)
{
    if (! (alpha > 0.0f))
        return 0;
    if (alpha >= 1.0f)
        return 255;
    // The factor stays below 256, so the result can't exceed 255. A stored 128 returns as 128 /
    // 255 * 255.996 = 128.5, cut to 128.
    return (juce::uint8) (int) (alpha * 255.996f);
}
}

void CColorF::setFromColour (juce::Colour colour)
{
    red = (float) colour.getRed() / 255.0f;
    green = (float) colour.getGreen() / 255.0f;
    blue = (float) colour.getBlue() / 255.0f;
    alpha = (float) colour.getAlpha() / 255.0f;
}

juce::Colour CColorF::toPixelARGB() const
{
    return juce::Colour (toByte (red), toByte (green), toByte (blue), alphaToByte (alpha));
}

