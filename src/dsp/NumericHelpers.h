#pragma once

#include <juce_core/juce_core.h>

/** Numeric helpers shared by the whole application: decibel conversions that never take the
    logarithm of zero, converter level floors, sample/millisecond conversion, power-of-two sizes,
    peak search, the speed of sound, note names, microphone sensitivity and curve interpolation.

    Stateless apart from constants fixed before any code runs; safe on any thread. The array
    helpers work in place on (array, count), allocate nothing and return false, changing nothing,
    for a null array or a count below 1. */

/** Marks a bin without data in per-bin arrays, averages and trace files. */
constexpr double noValueMarker = 1234.5678;

/** The float that stands for 0 where a logarithm follows: -1.18e-38. */
constexpr float zeroReplacementFloat = -1.18e-38f;
/** The double that stands for 0 where a logarithm or a phase follows: -2.225073858507202e-308. */
constexpr double zeroReplacementDouble = -2.225073858507202e-308;

/** x, or the replacement when x is exactly 0 (a NaN comes back unchanged). */
float nonZeroFloat (float x) noexcept;
double nonZeroDouble (double x) noexcept;

/** log10 |x| with 0 replaced; the float variant rounds |x| to float and takes the log in double. */
float log10AbsFloat (float x) noexcept;
double log10AbsDouble (double x) noexcept;

/** 10 log10 |x| per element; 0 becomes the 24-bit floor (-138.4738 dB). */
bool powerToDecibels (double* values, int count) noexcept;
/** 20 log10 |x| per element; 0 becomes the 24-bit floor (-138.4738 dB). */
bool amplitudeToDecibels (double* values, int count) noexcept;
/** 10^(x/10) per element. */
bool decibelsToPower (double* values, int count) noexcept;
/** x^2 per element. */
bool squareValues (double* values, int count) noexcept;
/** sqrt (x) per element. */
bool sqrtValues (double* values, int count) noexcept;
/** One value: 10^(x * 0.05f); false only for a null pointer. */
bool decibelsToAmplitude (double* value) noexcept;

/** Minus the level of the full-scale integer of a converter of that depth, in dB:
    16 bits -90.3087, 24 bits -138.4738, 32 bits -186.6386. 18 and 20 bits use their
    maximum left-justified in 24 bits. Depths outside 2..32 give the 24-bit floor. */
float bitDepthFloorDecibels (int bits) noexcept;

/** (sampleRate / 1000) * ms in float, rounded half to even; 0 for a rate that is not positive. */
int msToSamples (float ms, float sampleRate) noexcept;
/** floor (x * 10 + 0.5) / 10 */
double roundToTenth (double x) noexcept;
bool isPowerOfTwo (int n) noexcept;
/** The smallest power of two not below n; 0 for 0 and for n above 2^31. */
unsigned nextPowerOfTwo (unsigned n) noexcept;

/** Index of the first maximum (of |x| when absolute), or -1 for no array, a count below 1, or
    when no element exceeds the start value (-1.18e-38 absolute, -9999999 otherwise). */
int findPeakIndex (const double* values, int count, bool absolute) noexcept;

/** 331.4 + 0.61 T in m/s (T in degrees C); in ft/s from degrees F when metric is false. */
float speedOfSound (bool metric, float temperature) noexcept;

/** The note nearest hz as "A4", "C#4/Db4", ...; empty outside 30..16000 Hz or below octave 1. */
juce::String frequencyToNoteName (float hz);

/** value / 10^((levelDb - 94) / 20): a calibrator reading at levelDb scaled to 1 Pa. */
double sensitivityPerPascal (double levelDb, double value) noexcept;

/** True when two phases in degrees differ by 180 or more. */
bool isPhaseJump (double a, double b) noexcept;

/** Lays the curve (x ascending, y, n points) onto the ascending abscissae newX (m of them),
    linearly; with wrapPhase, y are phases in degrees and segments across the +-180 seam are
    interpolated the short way. Targets above the curve keep their contents; the one target
    just below x[0] is extrapolated from the first segment. False (nothing written) for a null
    pointer, n <= 3 or m <= 0. */
template <typename Abscissa>
bool interpolateLinear (const Abscissa* x, const double* y, int n, const Abscissa* newX, double* out, int m, bool wrapPhase) noexcept;

/** The same with cubic Hermite segments (finite-difference tangents); targets below x[0] are
    skipped, and the first target above x[n - 1] ends the walk. */
template <typename Abscissa>
bool interpolateCubic (const Abscissa* x, const double* y, int n, const Abscissa* newX, double* out, int m, bool wrapPhase) noexcept;
