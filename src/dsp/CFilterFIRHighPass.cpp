/*
 * Builds three biquads for one corner, a mild peak and two high-pass sections, and applies them to
 * a block in six runs. process calls design when the stored sections are out of date; design
 * stores all three or none, so the size tells process whether there is a usable design.
 */
#include "dsp/CFilterFIRHighPass.h"

#include <cmath>

namespace
{
// Poles of an analog second-order section of quality q at w0 (radians per sample), mapped by
// z = e^(sT).
void polePair (double w0, double q, BiquadCoefficients& s)
{
    // Needs q >= 0.5: below that the square root is of a negative number and gives NaN; at 0.5 the
    // two poles meet on the real axis.
    s.a1 = -2.0 * std::exp (-w0 / (2.0 * q)) * std::cos (w0 * std::sqrt (1.0 - 1.0 / std::pow (2.0 * q, 2.0)));
    s.a2 = std::exp (-w0 / q);
}

// Poles and zeros share w0, but the zeros have g times the damping, which raises the response near
// w0 by about g. For 3.35 dB g is about 1.47, and q = 1.805 becomes qp = 2.19.
bool peakingSection (double w0, double q, double gainDb, BiquadCoefficients& s)
{
    // These limits keep g / (2 qp) at or below about 0.77, so the square root for the zeros stays
    // real.
    if (q < 1.0 || gainDb > 7.5)
        return false;
    const double g = std::pow (10.0, gainDb / 20.0), qp = q * std::sqrt (g);
    polePair (w0, qp, s);
    const double z1 = -2.0 * std::exp (-g * w0 / (2.0 * qp)) * std::cos (w0 * std::sqrt (1.0 - std::pow (g / (2.0 * qp), 2.0)));
    const double z2 = std::exp (-g * w0 / qp);
    const double k = (1.0 + s.a1 + s.a2) / (1.0 + z1 + z2);   // unity gain at DC
    s.b0 = k;
    s.b1 = k * z1;
    s.b2 = k * z2;
    return std::isfinite (k);
}

bool highPassSection (double w0, double q, BiquadCoefficients& s)
{
    if (q < 0.5)
        return false;
    polePair (w0, q, s);
    const double f = (1.0 - s.a1 + s.a2) / 4.0;
    s.b0 = f;
    s.b1 = -2.0 * f;
    s.b2 = f;
    // Scaled so that the section's gain at the corner equals q.
    const double magnitude = std::abs (s.responseAt (w0));
    if (! (magnitude > 0.0) || ! std::isfinite (magnitude))
        return false;
    const double scale = q / magnitude;
    s.b0 *= scale;
    s.b1 *= scale;
    s.b2 *= scale;
    return true;
}
}

CFilterFIRHighPass::CFilterFIRHighPass (float corner, float rate) : IFilterFIR ("FilterFIRHighPass", corner, rate) {}

void CFilterFIRHighPass::design()
{
    // Cleared ahead of the checks so that an early return leaves no sections from an earlier
    // corner or rate.
    sections.clear();
    // A corner of 0 would divide by zero in the corner-gain scaling: no design.
    if (! (sampleRate > 0.0f && frequency > 0.0f && frequency <= sampleRate / 4.0f))
        return;
    const double w0 = 2.0 * M_PI * frequency / sampleRate;
    BiquadCoefficients peak, first, second;
    if (! peakingSection (w0, 1.8049999475479126, 3.3499999046325684, peak)
        || ! highPassSection (w0, 1.029099941253662, first)
        || ! highPassSection (w0, 0.5557000041007996, second))
        return;
    for (const auto& s : { peak, first, second })
        sections.push_back ({ s, frequency, sampleRate });
}

bool CFilterFIRHighPass::process (const double* in, double* out, int count)
{
    if (in == nullptr || out == nullptr || count <= 0)
        return false;
    if (! isDesignCurrent())
        design();
    if (sections.size() != 3)
        return false;
    if ((int) work.size() != count)
        work.assign ((size_t) count, 0.0);
    else
        std::fill (work.begin(), work.end(), 0.0);
    double* w = work.data();
    const auto& s1 = sections[0].coefficients;
    const auto& s2 = sections[1].coefficients;
    const auto& s3 = sections[2].coefficients;
    // The runs alternate between w and out, so the sixth ends in out. The input is read in the
    // first run alone, before out is written.
    runSection (s1, in, w, count);
    runSection (s2, w, out, count);
    runSection (s3, out, w, count);
    runSection (s3, w, out, count);
    runSection (s2, out, w, count);
    runSection (s1, w, out, count);
    return false;
}
