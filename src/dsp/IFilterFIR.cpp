/*
 * Checks whether a filter's sections still match its settings, and runs one recursive section over
 * a block.
 */
#include "dsp/IFilterFIR.h"

bool IFilterFIR::isDesignCurrent() const
{
    if (! (frequency > 0 && sampleRate > 0) || sections.empty())
        return false;
    for (const auto& s : sections)
        if (s.frequency != frequency || s.sampleRate != sampleRate)
            return false;
    return true;
}

void IFilterFIR::runSection (const BiquadCoefficients& s, const double* x, double* y, int count) noexcept
{
    if (count <= 0)
        return;
    y[0] = s.b0 * x[0];
    if (count == 1)
        return;
    y[1] = s.b0 * x[1] + s.b1 * x[0] - s.a1 * y[0];
    // Reads earlier inputs after writing earlier outputs, so filtering in place would feed outputs
    // back as inputs.
    for (int n = 2; n < count; ++n)
        y[n] = s.b0 * x[n] + s.b1 * x[n - 1] + s.b2 * x[n - 2] - s.a1 * y[n - 1] - s.a2 * y[n - 2];
}
