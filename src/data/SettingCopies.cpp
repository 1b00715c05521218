/*
 * Gives the name of a weighting that is a CWeighting, and an empty text otherwise.
 */
#include "data/SettingCopies.h"

#include "dsp/CWeighting.h"

juce::String weightingNameOf (const IWeighting* weighting)
{
    if (const auto* curve = dynamic_cast<const CWeighting*> (weighting))
        return curve->getName();
    return {};
}
