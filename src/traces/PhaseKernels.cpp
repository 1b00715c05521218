/*
 * Turns wrapped phase into a continuous curve and derives delay from its slope. The unwrapping is
 * a single forward pass that settles each bin one valued bin late, because a wrap is judged from
 * the bins on both sides of it.
 */
#include "traces/PhaseKernels.h"

#include "dsp/NumericHelpers.h"

void unwrapPhase (const double* in, double* out, int n) noexcept
{
    if (in == nullptr || out == nullptr || n < 1)
        return;

    out[0] = in[0];
    double offset = 0.0;
    int older = -1, previous = -1;
    for (int i = 1; i < n; ++i)
    {
        if (in[i] == noValueMarker)
        {
            out[i] = noValueMarker;
            continue;
        }
        if (older < 0)
        {
            out[i] = in[i] + offset;
            older = i;
        }
        else if (previous < 0)
        {
            out[i] = in[i] + offset;
            previous = i;
        }
        else
        {
            // A wrap shows as a jump of nearly a full turn between the last two valued bins,
            // confirmed by the next bin going on in the phase's own direction.
            const double jump = in[previous] - (out[older] - offset);
            // The offset has not moved since out[older] was written, so jump compares raw input.
            // For 175, -178, -173 the jump is -353 and the step +5, so the offset gains 360 and
            // -178 becomes 182.
            const double step = in[i] - in[previous];
            if (jump > 270.0 && step < 0.0)
                offset -= 360.0;
            else if (jump < -270.0 && step > 0.0)
                offset += 360.0;
            out[previous] = in[previous] + offset;
            older = previous;
            previous = i;
        }
    }
    if (previous >= 0)
        out[previous] = in[previous] + offset;
}

void groupDelayMs (const double* phase, const float* frequencies, double* out, int n) noexcept
{
    if (phase == nullptr || frequencies == nullptr || out == nullptr)
        return;

    for (int i = 0; i < n; ++i)
    {
        // At either end the bin stands in for its missing neighbour; a single bin gives df 0 and
        // so the marker. A fall of 36 degrees over 100 Hz gives 1 ms.
        const int prev = i > 0 ? i - 1 : i;
        const int next = i < n - 1 ? i + 1 : i;
        const double df = (double) frequencies[next] - (double) frequencies[prev];
        if (phase[prev] == noValueMarker || phase[next] == noValueMarker || df == 0.0)
            out[i] = noValueMarker;
        else
            out[i] = -(phase[next] - phase[prev]) / (df * 360.0) * 1000.0;
    }
}
