#pragma once

#include <juce_core/juce_core.h>

/** The frequency weighting of a calibrated meter's own Leq values (a 10EaZy meter): the codes
    are stored in settings and logs, so their numbers are fixed. */
enum class SPLWeighting
{
    unknown = 0,
    none = 1,   // unweighted
    a = 2,
    c = 3
};

/** 1, 2 and 3 give their weighting; any other number gives unknown. */
SPLWeighting toSPLWeighting (int code) noexcept;

/** "Unknown", "None", "A", "C"; with emptyForNone an unweighted level gives "" instead of "None". */
juce::String getSPLWeightingName (SPLWeighting weighting, bool emptyForNone = false);
