#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace SPLHistory
{
class IColourMap
{
public:
    virtual ~IColourMap() = default;
    virtual juce::Colour getColour (int metricId) = 0;
};

/** The trace colour of every metric id: fixed colours for the thirteen metrics a log holds,
    three spare ones for the first unknown ids, then colours generated from a random sequence
    seeded with 0 (the same colours in every run for the same order of requests), each far
    enough from white, black and every colour given before. A metric keeps its colour for the
    life of the map. Message thread. */
class ColourMap : public IColourMap
{
public:
    ColourMap();

    juce::Colour getColour (int metricId) override;

    /** The weighted RGB distance of two colours (red-mean weighting; the sum in integers). */
    static double distance (juce::Colour a, juce::Colour b);

private:
    juce::Colour generateColour();

    juce::Random random { 0 };
    std::vector<int> ids;
    std::vector<juce::Colour> colours;
};
}
