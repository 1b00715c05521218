/*
 * Reads a scheme colour from the default look-and-feel, or falls back on the caller's value.
 */
#include "ui/widgets/SchemeColour.h"

juce::Colour findSchemeColour (int colourId, juce::uint32 darkSchemeValue)
{
    auto& laf = juce::LookAndFeel::getDefaultLookAndFeel();
    // Asked first because findColour asserts on an id that was never set.
    return laf.isColourSpecified (colourId) ? laf.findColour (colourId) : juce::Colour (darkSchemeValue);
}
