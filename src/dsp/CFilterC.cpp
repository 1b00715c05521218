/*
 * Turns the sample rate into one or two biquads, each with a double real pole, and runs samples[0]
 * through them in place. The 4000 Hz tests in design and process must agree, or process would run
 * a low-pass whose coefficients were not set for the current rate.
 */
#include "dsp/CFilterC.h"

#include "dsp/WeightingFilterDesign.h"
#include "dsp/OptionNames.h"

using namespace weighting_design;

namespace
{
// Low-pass numerator polynomials of the C weighting in 1 / y, y = (rate / 2) / 12200 (float data).
const float lowPassNumerator[3][5] = {
    { 0.7386532425880432f, 0.10452452301979065f, 0.00437301816418767f, -0.006401346065104008f, 0.0006541499751619995f },
    { 0.28629302978515625f, -0.08866085857152939f, -0.022488435730338097f, 0.010775896720588207f, -0.0009703289833851159f },
    { -0.029811259359121323f, 0.0015196149470284581f, 0.0011399079812690616f, 7.187399751273915e-05f, -3.124000068055466e-05f },
};
}

CFilterC::CFilterC() : IFilter (OptionNames::weightingC) {}

void CFilterC::design (double rate) noexcept
{
    const double p1 = realPole (lowCorner, rate);
    const double a1 = -2.0 * p1, a2 = p1 * p1;
    // Dividing by 4 offsets the double zero at DC, whose numerator sums to 4 m at Nyquist; the
    // last factor lifts the gain there to about 1.0065.
    const double m = (1.0 - a1 + a2) * 0.25 * 1.00650262;
    highPass.setCoefficients (m, -2.0 * m, m, a1, a2);

    if (rate >= 4000.0)
    {
        const double p2 = realPole (highCorner, rate);
        const double l1 = -2.0 * p2, l2 = p2 * p2;
        const double y = (rate / 2.0) / 12200.0;
        double v[3];
        for (int k = 0; k < 3; ++k)
        {
            const float* c = lowPassNumerator[k];
            v[k] = c[0] + c[1] / y + c[2] / (y * y) + c[3] / (y * y * y) + c[4] / (y * y * y * y);
        }
        // g is the denominator at DC, so the low-pass gain at DC is v[0] + v[1] + v[2].
        const double g = 1.0 + l1 + l2;
        lowPass.setCoefficients (g * v[0], g * v[1], g * v[2], l1, l2);
    }
}

void CFilterC::process (double rate, double* const* samples, int count) noexcept
{
    if (! usable (rate, samples, count))
        return;
    if (rateChanged (rate))
        design (rate);
    highPass.process (samples[0], count);
    if (rate >= 4000.0)
        lowPass.process (samples[0], count);
}

