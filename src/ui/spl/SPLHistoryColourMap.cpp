/*
 * Hands out trace colours by metric id from two parallel lists: the colour at an index belongs to
 * the id at that index. The colour list starts three entries longer, and new ids use up those
 * spares before random candidates are drawn and measured against the colours so far. The lists
 * only grow, so an id finds the same colour again.
 */
#include "ui/spl/SPLHistoryColourMap.h"

#include <algorithm>

namespace SPLHistory
{
ColourMap::ColourMap()
{
    const std::pair<int, juce::uint32> defaults[] {
        { 2, 0xff009b05 }, { 4, 0xff3264f5 }, { 8, 0xffd20055 }, { 16, 0xff7800d7 }, { 32, 0xfffa5f00 },
        { 64, 0xff1414ff }, { 128, 0xffff00ff }, { 256, 0xffaa2d4b }, { 512, 0xff961987 }, { 1024, 0xffff2d82 },
        { 2048, 0xffaa8c4b }, { 4096, 0xffffa014 }, { 8192, 0xff00d27d }
    };
    for (const auto& [id, argb] : defaults)
    {
        ids.push_back (id);
        colours.push_back (juce::Colour (argb));
    }
    // Spare colours for the first ids that are not in the list.
    for (juce::uint32 argb : { 0xffff6e3cu, 0xff00dc00u, 0xffa569c3u })
        colours.push_back (juce::Colour (argb));
}

juce::Colour ColourMap::getColour (int metricId)
{
    const auto found = std::find (ids.begin(), ids.end(), metricId);
    if (found != ids.end())
        return colours[(size_t) (found - ids.begin())];

    ids.push_back (metricId);
    // With 13 listed ids and 16 colours, the 14th to 16th ids find a colour waiting; the 17th
    // needs a generated one.
    if (colours.size() < ids.size())
        colours.push_back (generateColour());
    return colours[ids.size() - 1];
}

double ColourMap::distance (juce::Colour a, juce::Colour b)
{
    const int meanRed = (a.getRed() + b.getRed()) >> 1;
    const int dr = a.getRed() - b.getRed(), dg = a.getGreen() - b.getGreen(), db = a.getBlue() - b.getBlue();
    const int sum = (((512 + meanRed) * dr * dr) >> 8) + 4 * dg * dg + (((767 - meanRed) * db * db) >> 8);
    return std::sqrt ((double) sum);
}

juce::Colour ColourMap::generateColour()
{
    // The demand falls as colours crowd the space, since the loop below runs until a candidate
    // passes: 16 colours ask for 125 - 9.12 = 115.88.
    const double required = 125.0 - 0.57 * (double) colours.size();
    for (;;)
    {
        const int red = random.nextInt (255), green = random.nextInt (255), blue = random.nextInt (255);
        const juce::Colour candidate ((juce::uint8) red, (juce::uint8) green, (juce::uint8) blue);
        if (distance (candidate, juce::Colour (0xffffffff)) < 50 || distance (candidate, juce::Colour (0xff000000)) < 50)
            continue;
        double nearest = 500.0;
        for (const auto& colour : colours)
            nearest = std::min (nearest, distance (candidate, colour));
        if (nearest >= required)
            return candidate;
    }
}
}
