#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A colour of the application's colour scheme by id, read from the default look-and-feel;
    where the look-and-feel has none (the framework's own, in tests and tools) the built-in dark
    scheme's value. */
juce::Colour findSchemeColour (int colourId, juce::uint32 darkSchemeValue);
