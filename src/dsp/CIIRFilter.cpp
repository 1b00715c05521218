/*
 * Runs one second-order filter section over a block in place: the feedback value w is formed
 * first, then the output from it.
 */
#include "dsp/CIIRFilter.h"

void CIIRFilter::setCoefficients (double nb0, double nb1, double nb2, double na1, double na2) noexcept
{
    b0 = nb0;
    b1 = nb1;
    b2 = nb2;
    a1 = na1;
    a2 = na2;
    w1 = w2 = 0.0;
}

void CIIRFilter::process (double* x, int count) noexcept
{
    for (int n = 0; n < count; ++n)
    {
        const double w = x[n] - a1 * w1 - a2 * w2;
        x[n] = b0 * w + b1 * w1 + b2 * w2;
        w2 = w1;
        w1 = w;
    }
}
