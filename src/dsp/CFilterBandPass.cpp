#include "dsp/CFilterBandPass.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace
{
struct PoleSection { float multiplier, q; bool highPass; };

// Sections 0, 1: pole pairs above the band (low-pass shape); 2, 4: below it (high-pass shape).
// Sections 3 and 5 have zeros only: they correct the shape near the Nyquist frequency and set
// the gain.
const PoleSection octaveSections[4] = { { 1.4249999523162842f, 1.850000023841858f, false },
                                        { 1.4249999523162842f, 0.5199999809265137f, false },
                                        { 0.7017543911933899f, 1.850000023841858f, true },
                                        { 0.7017543911933899f, 0.5199999809265137f, true } };
const PoleSection thirdSections[4] = { { 1.13332998752594f, 8.137999534606934f, false },
                                       { 0.9633060097694397f, 3.0110599994659424f, false },
                                       { 0.8823555707931519f, 8.137999534606934f, true },
                                       { 1.038091778755188f, 3.0110599994659424f, true } };
const int sectionSlots[4] = { 0, 1, 2, 4 };

// The pole pair of an analog second-order section mapped by z = e^(sT).
void designPolePair (float q, float sampleRate, float multiplier, double centre, BiquadCoefficients& s)
{
    const double twoPi = (double) 6.2831854820251465f;
    const double w = twoPi * multiplier * centre / (double) (float) (unsigned) sampleRate;
    s.a1 = -2.0 * std::exp (-w / (2.0 * q)) * std::cos (w * std::sqrt (1.0 - 1.0 / std::pow (2.0 * q, 2.0)));
    s.a2 = std::exp (-w / q);
}

// Least squares for rows x 3 (row-major a, right-hand side v) by Householder QR: the
// relative weighting makes the rows span many decades, which normal equations would square.
bool leastSquares3 (std::vector<double>& a, std::vector<double>& v, int rows, double x[3])
{
    for (int c = 0; c < 3; ++c)
    {
        double norm = 0.0;
        for (int r = c; r < rows; ++r)
            norm += a[(size_t) (r * 3 + c)] * a[(size_t) (r * 3 + c)];
        norm = std::sqrt (norm);
        if (norm == 0.0)
            return false;
        const double alpha = a[(size_t) (c * 3 + c)] > 0 ? -norm : norm;
        // Householder vector u = column - alpha e_c, stored in place.
        a[(size_t) (c * 3 + c)] -= alpha;
        double uu = 0.0;
        for (int r = c; r < rows; ++r)
            uu += a[(size_t) (r * 3 + c)] * a[(size_t) (r * 3 + c)];
        for (int k = c + 1; k < 3; ++k)
        {
            double dot = 0.0;
            for (int r = c; r < rows; ++r)
                dot += a[(size_t) (r * 3 + c)] * a[(size_t) (r * 3 + k)];
            const double f = 2.0 * dot / uu;
            for (int r = c; r < rows; ++r)
                a[(size_t) (r * 3 + k)] -= f * a[(size_t) (r * 3 + c)];
        }
        double dot = 0.0;
        for (int r = c; r < rows; ++r)
            dot += a[(size_t) (r * 3 + c)] * v[(size_t) r];
        const double f = 2.0 * dot / uu;
        for (int r = c; r < rows; ++r)
            v[(size_t) r] -= f * a[(size_t) (r * 3 + c)];
        a[(size_t) (c * 3 + c)] = alpha;   // R's diagonal
    }
    for (int c = 2; c >= 0; --c)
    {
        double sum = v[(size_t) c];
        for (int k = c + 1; k < 3; ++k)
            sum -= a[(size_t) (c * 3 + k)] * x[k];
        x[c] = sum / a[(size_t) (c * 3 + c)];
    }
    return std::isfinite (x[0]) && std::isfinite (x[1]) && std::isfinite (x[2]);
}

// The minimum-phase numerator whose squared magnitude on the unit circle is c0 + c1 s + c2 s^2,
// s = sin^2 (theta/2). Each zero q of B(z) contributes |1 - q e^(-j theta)|^2 = 4 q (s - sq)
// with sq = -(1 - q)^2 / (4 q); working in s keeps zeros near z = 1 (low bands) accurate.
bool factorNumerator (double c0, double c1, double c2, BiquadCoefficients& s)
{
    using C = std::complex<double>;
    if (c2 == 0.0 || ! std::isfinite (c2))
        return false;
    const C disc = std::sqrt (C (c1 * c1 - 4.0 * c2 * c0));
    // Roots of c2 s^2 + c1 s + c0 without cancellation.
    const C t = -0.5 * (C (c1) + (c1 >= 0 ? disc : -disc));
    const C roots[2] = { t / c2, t == 0.0 ? C (0.0) : C (c0) / t };
    C q[2];
    for (int i = 0; i < 2; ++i)
    {
        const C sr = roots[i];
        const C r = 2.0 * std::sqrt (sr * (sr - 1.0));
        const C z1 = 1.0 - 2.0 * sr + r, z2 = 1.0 - 2.0 * sr - r;
        q[i] = std::abs (z1) <= std::abs (z2) ? z1 : z2;
    }
    const C product = q[0] * q[1];
    const double k2 = c2 / (16.0 * product.real());
    if (! (k2 > 0.0) || std::fabs (product.imag()) > 1e-9 * std::abs (product))
        return false;
    const double k = std::sqrt (k2);
    s.b0 = k;
    s.b1 = -k * (q[0] + q[1]).real();
    s.b2 = k * product.real();
    return std::isfinite (s.b1) && std::isfinite (s.b2);
}

// The squared magnitude of the analog section at f Hz.
double analogSquared (const PoleSection& p, double centre, double f)
{
    const double wa = 2.0 * M_PI * p.multiplier * centre, w = 2.0 * M_PI * f;
    const double den = std::pow (wa * wa - w * w, 2.0) + std::pow (wa * w / p.q, 2.0);
    return (p.highPass ? std::pow (w, 4.0) : std::pow (wa, 4.0)) / den;
}

// Fits the zeros of s (its numerator) so that |B|^2 follows wanted (f) in relative terms at
// log-spaced frequencies from low to high Hz: |B|^2 is c0 + c1 sn + c2 sn^2 with
// sn = sin^2 (theta / 2), linear in c, then factored into a minimum-phase numerator.
template <typename Wanted>
bool fitNumerator (double low, double high, double sampleRate, Wanted&& wanted, BiquadCoefficients& s)
{
    constexpr int points = 80;
    std::vector<double> a ((size_t) points * 3), v ((size_t) points);
    for (int k = 0; k < points; ++k)
    {
        const double f = low * std::pow (high / low, (double) k / (points - 1));
        const double theta = 2.0 * M_PI * f / sampleRate;
        const double target = wanted (f, theta);
        const double sn = std::pow (std::sin (theta / 2.0), 2.0);
        a[(size_t) k * 3] = 1.0 / target;
        a[(size_t) k * 3 + 1] = sn / target;
        a[(size_t) k * 3 + 2] = sn * sn / target;
        v[(size_t) k] = 1.0;
    }
    double c[3];
    return leastSquares3 (a, v, points, c) && factorNumerator (c[0], c[1], c[2], s);
}

// Zeros for one pole section: the numerator whose magnitude brings the digital section closest,
// in relative terms, to its analog counterpart between an eighth and eight times the centre.
void designZeros (const PoleSection& p, double centre, double sampleRate, BiquadCoefficients& s)
{
    const double low = centre / 8.0, high = std::min (centre * 8.0, 0.99 * sampleRate / 2.0);
    const auto wanted = [&] (double f, double theta) {
        const std::complex<double> z1 = std::polar (1.0, -theta);
        return analogSquared (p, centre, f) * std::norm (1.0 + z1 * (s.a1 + z1 * s.a2));
    };
    if (fitNumerator (low, high, sampleRate, wanted, s))
        return;
    // Fallback: double zeros at Nyquist (low-pass) or DC (high-pass), unity gain in the passband.
    const double g = p.highPass ? (1.0 - s.a1 + s.a2) / 4.0 : (1.0 + s.a1 + s.a2) / 4.0;
    s.b0 = g;
    s.b1 = p.highPass ? -2.0 * g : 2.0 * g;
    s.b2 = g;
}
}

CFilterBandPass::CFilterBandPass (int type, float centre, float upper, float nominal, float rate, float lower)
    : IFilterFIR ("FilterFIRBandPass", nominal, rate)
{
    bandType = type == 1 ? 1 : (type == 3 ? 2 : -1);
    if (bandType < 0 || ! (rate > 0.0f && lower >= 0.0f && centre > lower && upper > centre))
        return;
    lowerEdge = lower;
    exactCentre = centre;
    upperEdge = upper;
    design();
}

bool CFilterBandPass::design()
{
    enabled = false;
    if (bandType < 0)
        return false;
    const double rate = (double) (float) (unsigned) sampleRate;
    designRate = (float) rate;
    const PoleSection* poles = bandType == 1 ? octaveSections : thirdSections;
    for (auto& c : coefficients)
        c = BiquadCoefficients();
    for (int i = 0; i < 4; ++i)
    {
        BiquadCoefficients& s = coefficients[sectionSlots[i]];
        designPolePair (poles[i].q, sampleRate, poles[i].multiplier, exactCentre, s);
        designZeros (poles[i], exactCentre, rate, s);
    }
    // Section 3 (zeros only) takes out what the four sections still miss of the analog shape
    // over the band and half a band either side, which matters near the Nyquist frequency;
    // it also sets the gain.
    // Sections 3 and 5 (zeros only) take out what the four sections still miss of the analog
    // shape, first over the band and half a band either side, then over the band itself; this
    // matters near the Nyquist frequency, where mapping the poles alone bends the shape.
    const double halfBand = upperEdge / exactCentre;
    const double nyquistLimit = 0.99 * rate / 2.0;
    const struct { int slot; double low, high; } corrections[2] = {
        { 3, lowerEdge / halfBand, std::min (upperEdge * halfBand, nyquistLimit) },
        { 5, lowerEdge, std::min (upperEdge, nyquistLimit) } };
    for (const auto& c : corrections)
    {
        const auto residual = [&] (double f, double theta) {
            double analog = 1.0, digital = 1.0;
            for (int i = 0; i < 4; ++i)
                analog *= analogSquared (poles[i], exactCentre, f);
            for (const auto& section : coefficients)
                digital *= std::norm (section.responseAt (theta));
            return analog / digital;
        };
        BiquadCoefficients fitted;
        if (fitNumerator (c.low, c.high, rate, residual, fitted))
            coefficients[c.slot] = fitted;
    }

    // Both passes together give 0 dB at the exact centre.
    double magnitude = 1.0;
    const double theta = 2.0 * M_PI * exactCentre / rate;
    for (const auto& c : coefficients)
        magnitude *= std::abs (c.responseAt (theta));
    if (magnitude > 0.0 && std::isfinite (magnitude))
    {
        coefficients[3].b0 /= magnitude;
        coefficients[3].b1 /= magnitude;
        coefficients[3].b2 /= magnitude;
    }

    const double limit = (bandType == 1 ? 0.4 : 0.73) * (rate / 2.0);
    const bool topBandAt48k = rate == 48000.0 && (bandType == 1 ? frequency == 16000.0f : frequency == 20000.0f);
    enabled = (exactCentre <= limit || topBandAt48k) && magnitude > 0.0 && std::isfinite (magnitude);
    return true;
}

bool CFilterBandPass::process (const double* in, double* out, int count)
{
    if (bandType < 0 || in == nullptr || out == nullptr)
        return false;
    const float rate = (float) (unsigned) sampleRate;
    if (rate != designRate || ! enabled)
        design();
    if (! enabled || count <= 2)
        return false;
    scratchA.assign ((size_t) count, 0.0);
    scratchB.assign ((size_t) count, 0.0);
    std::copy (in, in + count, scratchA.begin());

    double* a = scratchA.data();
    double* b = scratchB.data();
    for (int i = 0; i < 6; ++i)
    {
        runSection (coefficients[i], a, b, count);
        std::swap (a, b);
    }
    std::reverse_copy (a, a + count, b);
    std::swap (a, b);
    for (int i = 5; i >= 0; --i)
    {
        runSection (coefficients[i], a, b, count);
        std::swap (a, b);
    }
    std::reverse_copy (a, a + count, out);
    done = true;
    return true;
}
