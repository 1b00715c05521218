#pragma once

#include <juce_core/juce_core.h>

/** The measurement names a command acts on, as it uses them: empty names dropped and each
    name kept once, the first of names that differ only in letter case. */
juce::StringArray cleanMeasurementNames (const juce::StringArray& names);
