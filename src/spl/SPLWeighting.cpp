/*
 * Turns stored weighting codes into the enum and the enum into names.
 */
#include "spl/SPLWeighting.h"

SPLWeighting toSPLWeighting (int code) noexcept
{
    switch (code)
    {
        case 1: return SPLWeighting::none;
        case 2: return SPLWeighting::a;
        case 3: return SPLWeighting::c;
        default: return SPLWeighting::unknown;
    }
}

juce::String getSPLWeightingName (SPLWeighting weighting, bool emptyForNone)
{
    switch (weighting)
    {
        case SPLWeighting::none: return emptyForNone ? juce::String() : juce::String ("None");
        case SPLWeighting::a: return "A";
        case SPLWeighting::c: return "C";
        // Leaves the switch for the shared return, which also covers a value outside the enum.
        case SPLWeighting::unknown: break;
    }
    return "Unknown";
}
