#pragma once

#include <juce_graphics/juce_graphics.h>

/** One colour zone of a bar meter: the levels it spans (dB) and its share of the meter's
    length. The zone is drawn in its start colour; the end colour is kept for the callers
    that describe gradients but is not drawn. */
struct MeterSegment
{
    juce::Colour startColour { 0xffffffff };
    juce::Colour endColour { 0xffffffff };
    float startLevel = 0.0f;   // dB
    float endLevel = 0.0f;     // dB
    float share = 1.0f;        // of the meter's length; the shares of a meter add up to 1
};
