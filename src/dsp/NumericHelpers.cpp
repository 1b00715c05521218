/*
 * Numeric routines for levels, peaks, rounding, note names and resampling of curves. The array
 * conversions share one loop that rejects null or empty input, and the logarithms replace an exact
 * zero before taking its magnitude. Peak search first finds the largest value in vector lanes,
 * then its position. Both interpolators walk ascending axes once and treat phase curves by turning
 * them half a turn away from the ±180 degree seam.
 */
#include "dsp/NumericHelpers.h"

#include "dsp/DspKit.h"

#include <climits>
#include <cmath>
#include <cstring>

// The four-lane loop is built for AVX2 and for plain x86-64; its vectors never cross a call.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace
{
// Turns a base-10 logarithm into a base-2 one for the note names.
float reciprocalLog10Of2() noexcept
{
    static const float value = 1.0f / (float) std::log10 (2.0);
    return value;
}

// What a zero power or amplitude reads as in dB: the 24-bit converter floor
// (full scale 8388607), rounded to float as bitDepthFloorDecibels gives it.
double floor24Decibels() noexcept
{
    static const double value = -(double) (float) (20.0 * std::log10 (8388607.0));
    return value;
}

// Corrects by one turn at most, so the input must lie within ±540 degrees. 190 becomes -170, while
// 180 and -180 both stay.
double wrapDegrees (double v) noexcept
{
    if (v > 180.0)
        return v - 360.0;
    if (v < -180.0)
        return v + 360.0;
    return v;
}

template <typename Convert>
bool convertInPlace (double* values, int count, Convert&& convert) noexcept
{
    if (values == nullptr || count < 1)
        return false;
    for (int i = 0; i < count; ++i)
        values[i] = convert (values[i]);
    return true;
}
}

float nonZeroFloat (float x) noexcept { return x == 0.0f ? zeroReplacementFloat : x; }
double nonZeroDouble (double x) noexcept { return x == 0.0 ? zeroReplacementDouble : x; }

float log10AbsFloat (float x) noexcept
{
    return (float) std::log10 ((double) std::fabs (nonZeroFloat (x)));
}

double log10AbsDouble (double x) noexcept
{
    return std::log10 (std::fabs (nonZeroDouble (x)));
}

bool powerToDecibels (double* values, int count) noexcept
{
    const double floor = floor24Decibels();
    // Zero is tested here because log10AbsDouble would replace it and give a level other than the
    // converter floor. Negative input counts by magnitude.
    return convertInPlace (values, count, [floor] (double x) { return x == 0.0 ? floor : 10.0 * log10AbsDouble (x); });
}

bool amplitudeToDecibels (double* values, int count) noexcept
{
    const double floor = floor24Decibels();
    return convertInPlace (values, count, [floor] (double x) { return x == 0.0 ? floor : 20.0 * log10AbsDouble (x); });
}

bool decibelsToPower (double* values, int count) noexcept
{
    return convertInPlace (values, count, [] (double x) { return std::pow (10.0, x * 0.1); });
}

bool squareValues (double* values, int count) noexcept
{
    return convertInPlace (values, count, [] (double x) { return std::pow (x, 2.0); });
}

bool sqrtValues (double* values, int count) noexcept
{
    return convertInPlace (values, count, [] (double x) { return std::sqrt (x); });
}

bool decibelsToAmplitude (double* value) noexcept
{
    if (value == nullptr)
        return false;
    *value = std::pow (10.0, *value * (double) 0.05f);
    return true;
}

float bitDepthFloorDecibels (int bits) noexcept
{
    double fullScale;
    switch (bits)
    {
        case 16: fullScale = 32767.0; break;
        case 18: fullScale = 8388544.0; break;      // 131071 left-justified in 24 bits
        case 20: fullScale = 8388592.0; break;      // 524287 left-justified in 24 bits
        case 24: fullScale = 8388607.0; break;
        case 32: fullScale = 2147483647.0; break;
        default:
            // Other widths use the largest signed value: 8 bits give 127, about -42.1 dB. Widths
            // outside 2 to 31 fall back to 24 bits.
            fullScale = (bits >= 2 && bits <= 31) ? std::ldexp (1.0, bits - 1) - 1.0 : 8388607.0;
            break;
    }
    amplitudeToDecibels (&fullScale, 1);
    return -(float) fullScale;
}

int msToSamples (float ms, float sampleRate) noexcept
{
    // Written as a negation so that a NaN rate is refused too.
    if (! (sampleRate > 0.0f))
        return 0;
    const float product = (sampleRate / 1000.0f) * ms;
    // Ties go to the even count: 0.5 ms at 5000 Hz is 2.5 samples and gives 2.
    const double rounded = std::nearbyint ((double) product);   // default rounding: ties to even
    if (std::isnan (rounded))
        return 0;
    // Clamped before the cast, since converting a double outside the int range is undefined.
    if (rounded <= (double) INT_MIN)
        return INT_MIN;
    return rounded < (double) INT_MAX ? (int) rounded : INT_MAX;
}

double roundToTenth (double x) noexcept
{
    // Halves go upwards for either sign: 0.25 gives 0.3, -0.25 gives -0.2.
    return std::floor (x * 10.0 + 0.5) / 10.0;
}

bool isPowerOfTwo (int n) noexcept
{
    // n & (n - 1) clears the lowest set bit, so only a single-bit number leaves zero; 1 counts as
    // a power.
    return n > 0 && (n & (n - 1)) == 0;
}

unsigned nextPowerOfTwo (unsigned n) noexcept
{
    // Subtracting first keeps exact powers: 512 becomes 511 and returns to 512, while 513 fills up
    // to 1023 and gives 1024. Zero wraps round and gives 0, as does anything above 2^31.
    unsigned v = n - 1;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return v + 1;
}

namespace
{
// The largest of the values (their magnitudes when absolute) that exceeds start, four lanes at
// a time; start when none does. A NaN is passed over.
VANTOR_KIT_CLONES
double largestAbove (const double* values, int count, bool absolute, double start) noexcept
{
    using vantor::kit::detail::absOf;
    using vantor::kit::detail::Double4;
    Double4 lanes = Double4 {} + start;
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        Double4 v;
        // Copied rather than dereferenced, because values need not be aligned for a vector.
        std::memcpy (&v, values + i, sizeof (v));
        v = absolute ? absOf (v) : v;
        // A comparison with NaN is false, so the lane keeps its earlier maximum; swapping the
        // operands would lose that.
        lanes = v > lanes ? v : lanes;
    }
    double maximum = start;
    for (int lane = 0; lane < 4; ++lane)
        maximum = lanes[lane] > maximum ? lanes[lane] : maximum;
    // The up to three values left over after the last full group of four.
    for (; i < count; ++i)
    {
        const double v = absolute ? std::fabs (values[i]) : values[i];
        maximum = v > maximum ? v : maximum;
    }
    return maximum;
}
}

int findPeakIndex (const double* values, int count, bool absolute) noexcept
{
    if (values == nullptr || count < 1)
        return -1;
    // The first bin that holds the largest value: what one scan that takes only a strictly
    // larger value finds.
    const double start = absolute ? (double) zeroReplacementFloat : -9999999.0;
    const double maximum = largestAbove (values, count, absolute, start);
    // Nothing exceeded the start value, as with all zeros in absolute mode, so there is no peak.
    if (! (maximum > start))
        return -1;
    // Exact equality is sound here because maximum is a copy of one of these values, not a
    // computed result.
    for (int i = 0; i < count; ++i)
        if ((absolute ? std::fabs (values[i]) : values[i]) == maximum)
            return i;
    return -1;
}

float speedOfSound (bool metric, float temperature) noexcept
{
    // The formula works in Celsius: 20 degrees gives 343.6 m/s, and 68 degrees Fahrenheit gives
    // the same speed as about 1127 ft/s.
    const float celsius = metric ? temperature : (temperature - 32.0f) * 5.0f / 9.0f;
    const float speed = 331.4f + 0.61f * celsius;
    return metric ? speed : speed * 3.281f;
}

juce::String frequencyToNoteName (float hz)
{
    if (! (hz >= 30.0f && hz <= 16000.0f))
        return {};
    static const char* const formats[] = { "C%d", "C#%d/Db%d", "D%d", "D#%d/Eb%d", "E%d", "F%d",
                                           "F#%d/Gb%d", "G%d", "G#%d/Ab%d", "A%d", "A#%d/Bb%d", "B%d" };
    const float semitones = 12.0f * log10AbsFloat (hz / 440.0f) * reciprocalLog10Of2();
    // Adding or subtracting a half makes the truncating cast round to the nearest semitone. 57 is
    // A4 counted from C0: 440 Hz gives n = 57, octave 4, note 9.
    const int n = (int) (semitones > 0.0f ? semitones + 0.5f : semitones - 0.5f) + 57;
    const int octave = (int) std::floor (n / 12.0);
    const int note = n - 12 * octave;
    // The lowest accepted frequencies still end here: 30 Hz rounds to n = 11, which is octave 0.
    if (octave <= 0)
        return {};
    // The octave is passed twice for the names with two spellings; the others ignore the second
    // argument.
    return juce::String::formatted (formats[note], octave, octave);
}

double sensitivityPerPascal (double levelDb, double value) noexcept
{
    // 94 dB leaves the value as it is; at 114 dB the divisor is 10, so 0.5 becomes 0.05.
    return value / nonZeroDouble (std::pow (10.0, (levelDb - 94.0) * 0.05));
}

bool isPhaseJump (double a, double b) noexcept
{
    return std::fabs (b - a) >= 180.0;
}

template <typename Abscissa>
bool interpolateLinear (const Abscissa* x, const double* y, int n, const Abscissa* newX, double* out, int m, bool wrapPhase) noexcept
{
    if (x == nullptr || y == nullptr || newX == nullptr || out == nullptr || n <= 3 || m <= 0)
        return false;

    int j = 0;
    while (j < m && ! (newX[j] >= x[0]))
        ++j;
    // Steps back to the last target below the curve, which the first segment then extrapolates.
    // Targets before it are not written.
    j = (j == 0 || j == m) ? 0 : j - 1;

    for (int k = 0; k < n - 1 && j < m; ++k)
    {
        double y0 = y[k], y1 = y[k + 1];
        const bool shifted = wrapPhase && isPhaseJump (y0, y1);
        // Between 170 and -170 the ends become -10 and 10, so the line takes the short way across
        // the seam. Its midpoint 0 turns back into -180 instead of a false 0.
        if (shifted)
        {
            y0 = wrapDegrees (y0 + 180.0);
            y1 = wrapDegrees (y1 + 180.0);
        }
        // Equal abscissae would divide by zero; such a segment takes its start value.
        const double dx = (double) x[k + 1] - (double) x[k];
        const double slope = dx != 0.0 ? (y1 - y0) / dx : 0.0;
        // j carries on from segment to segment, so both axes must ascend. Targets beyond the last
        // abscissa leave out unchanged.
        for (; j < m && newX[j] <= x[k + 1]; ++j)
        {
            const double v = y0 + ((double) newX[j] - (double) x[k]) * slope;
            out[j] = shifted ? wrapDegrees (v - 180.0) : v;
        }
    }
    return true;
}

template <typename Abscissa>
bool interpolateCubic (const Abscissa* x, const double* y, int n, const Abscissa* newX, double* out, int m, bool wrapPhase) noexcept
{
    if (x == nullptr || y == nullptr || newX == nullptr || out == nullptr || n <= 3 || m <= 0)
        return false;

    int i = 0;
    for (int j = 0; j < m; ++j)
    {
        const double t = (double) newX[j];
        // The search resumes at the segment of the previous target, which is enough while targets
        // ascend.
        while (i <= n - 2 && ! ((double) x[i] <= t && t <= (double) x[i + 1]))
            ++i;
        if (i > n - 2)
        {
            // Later targets lie further above the curve, so the rest of out stays as it was.
            if (t > (double) x[n - 1])
                return true;
            i = 0;   // a target below the curve: skipped, the next one searches from the start
            continue;
        }

        const double xi = x[i], xi1 = x[i + 1];
        double yi = y[i], yi1 = y[i + 1];
        double yPrev = i >= 2 ? y[i - 1] : 0.0;
        double yNext = i < n - 2 ? y[i + 2] : 0.0;
        const double dx = xi1 - xi;

        bool shifted = false;
        if (wrapPhase && (isPhaseJump (yPrev, yi) || isPhaseJump (yi, yi1) || isPhaseJump (yi1, yNext)))
        {
            yPrev = wrapDegrees (yPrev + 180.0);
            yi = wrapDegrees (yi + 180.0);
            yi1 = wrapDegrees (yi1 + 180.0);
            yNext = wrapDegrees (yNext + 180.0);
            shifted = true;
        }

        // Tangents are in value per segment, not per unit of x. Since n > 3, the last segment has
        // i >= 2, so at least one of the two branches below sets both.
        double m0 = 0.0, m1 = 0.0;
        if (i >= 2)
        {
            const double d = (yi1 - yPrev) / 2.0;
            const double span = xi1 - (double) x[i - 1];
            // Uneven spacing turns the half difference into the slope across both neighbours times
            // dx. With dx = 1 and span = 3 the factor is 2/3; with even spacing it is 1.
            m0 = (span != 0.0 && span != dx) ? d * 2.0 * dx / span : d;
            m1 = d;
        }
        if (i < n - 2)
        {
            const double d = (yNext - yi) / 2.0;
            const double span = (double) x[i + 2] - xi;
            m1 = (span != 0.0 && span != dx) ? d * 2.0 * dx / span : d;
            // The first two segments take no left neighbour and borrow the right-hand half
            // difference.
            if (i <= 1)
                m0 = d;
        }

        // The position within the segment, 0 to 1. With dx = 0 the target equals xi, so s is 0 and
        // the result is yi.
        const double s = (t - xi) / (dx != 0.0 ? dx : 1.0);
        const double s2 = s * s, s3 = s2 * s;
        // Cubic Hermite form: s = 0 gives yi and s = 1 gives yi1, so adjoining segments meet. At s
        // = 0.5 it is the mean of both plus (m0 - m1) / 8.
        const double v = (2.0 * s3 - 3.0 * s2 + 1.0) * yi + (3.0 * s2 - 2.0 * s3) * yi1
                       + (s3 - 2.0 * s2 + s) * m0 + (s3 - s2) * m1;
        out[j] = shifted ? wrapDegrees (v - 180.0) : v;
    }
    return true;
}

// The template bodies are in this source file, so the float and double versions are instantiated
// here for other callers to link against.
template bool interpolateLinear<float> (const float*, const double*, int, const float*, double*, int, bool) noexcept;
template bool interpolateLinear<double> (const double*, const double*, int, const double*, double*, int, bool) noexcept;
template bool interpolateCubic<float> (const float*, const double*, int, const float*, double*, int, bool) noexcept;
template bool interpolateCubic<double> (const double*, const double*, int, const double*, double*, int, bool) noexcept;
