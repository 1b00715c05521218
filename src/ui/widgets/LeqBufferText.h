#pragma once

#include <juce_core/juce_core.h>

/** The hover text of an Leq buffer bar: "Leq buffer full" at 100 %, else "Leq buffer: " + the
    time filled (the framework's relative-time words, "0" for none) + " of " + minutes +
    " min(s)". */
juce::String leqBufferText (int minutes, int fillPercent);
