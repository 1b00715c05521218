/*
 * Runs samples[0] in place through the C weighting and then a first-order high-pass, recomputed
 * when the rate changes.
 */
#include "dsp/CFilterB.h"

#include "dsp/WeightingFilterDesign.h"

using namespace weighting_design;

CFilterB::CFilterB() : IFilter ("B") {}

void CFilterB::process (double rate, double* const* samples, int count) noexcept
{
    if (! usable (rate, samples, count))
        return;
    if (rateChanged (rate))
    {
        const double c0 = firstOrderGain (corner, rate, gain);
        // Opposite b0 and b1 cancel DC; b2 = a2 = 0 leaves one pole.
        section.setCoefficients (c0, -c0, 0.0, -realPole (corner, rate), 0.0);
    }
    c.process (rate, samples, count);
    section.process (samples[0], count);
}

