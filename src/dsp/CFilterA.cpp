/*
 * Filters samples[0] in place, first through the C weighting and then through one biquad that is
 * redesigned when the rate changes.
 */
#include "dsp/CFilterA.h"

#include "dsp/WeightingFilterDesign.h"
#include "dsp/OptionNames.h"

using namespace weighting_design;

CFilterA::CFilterA() : IFilter (OptionNames::weightingA) {}

void CFilterA::process (double rate, double* const* samples, int count) noexcept
{
    if (! usable (rate, samples, count))
        return;
    if (rateChanged (rate))
    {
        const double d = realPole (corner1, rate), l = realPole (corner2, rate);
        const double cc = firstOrderGain (corner1, rate, gain) * firstOrderGain (corner2, rate, gain);
        // Expands (1 - d/z)(1 - l/z); the numerator cc (1 - 1/z)^2 puts both zeros at DC.
        section.setCoefficients (cc, -2.0 * cc, cc, -(d + l), d * l);
    }
    c.process (rate, samples, count);
    section.process (samples[0], count);
}
