/*
 * Resolves a colour id through the default look-and-feel, testing for it first because findColour
 * asserts on an unknown id.
 */
#include "graph/GraphColours.h"

#include <juce_gui_basics/juce_gui_basics.h>

CColorF lookAndFeelColour (int colourId)
{
    auto& lookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();
    CColorF colour;
    colour.setFromColour (lookAndFeel.isColourSpecified (colourId) ? lookAndFeel.findColour (colourId) : juce::Colours::black);
    return colour;
}
