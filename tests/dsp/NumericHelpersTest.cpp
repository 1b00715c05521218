/*
 * Pins the results of the numeric helpers at their edges as well as in ordinary use: decibel
 * conversions, rounding, sizes, peak search, note names and interpolation over a curve. The array
 * conversions work in place and report refused input by returning false, so the tests check both
 * the return value and that the buffer kept its contents. Interpolation outputs are filled with
 * -99 beforehand, which shows the targets that were skipped.
 */
#include "dsp/NumericHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST (NumericHelpers, DecibelConversionsFloorZeroAndUseMagnitudes)
{
    struct Case { double in, power, amplitude; };
    // The power column is 10 log10 and the amplitude column 20 log10 of the magnitude: 100 gives
    // 20 and 40 dB, and -1 gives 0 dB like +1. Zero has no logarithm and lands on a floor, the
    // same figure that 24 bits give in BitDepthFloors.
    const Case cases[] = { { 0.0, -138.4738, -138.4738 }, { -1.0, 0.0, 0.0 }, { 1.0, 0.0, 0.0 },
                           { 100.0, 20.0, 40.0 }, { 1e-3, -30.0, -60.0 } };
    for (const auto& c : cases)
    {
        // Each conversion overwrites its argument, so the two need separate copies of the input.
        double p = c.in, a = c.in;
        ASSERT_TRUE (powerToDecibels (&p, 1));
        ASSERT_TRUE (amplitudeToDecibels (&a, 1));
        EXPECT_NEAR (p, c.power, 5e-5) << c.in;
        EXPECT_NEAR (a, c.amplitude, 5e-5) << c.in;
    }
    EXPECT_FALSE (powerToDecibels (nullptr, 3));
    double untouched[] = { 4.0 };
    EXPECT_FALSE (amplitudeToDecibels (untouched, 0));
    EXPECT_EQ (untouched[0], 4.0);
}

TEST (NumericHelpers, InverseConversions)
{
    // The exponent is dB / 10: 10 dB becomes a factor of 10 and -20 dB becomes 0.01.
    double v[] = { 0.0, 10.0, -20.0 };
    ASSERT_TRUE (decibelsToPower (v, 3));
    EXPECT_DOUBLE_EQ (v[0], 1.0);
    EXPECT_NEAR (v[1], 10.0, 1e-12);
    EXPECT_NEAR (v[2], 0.01, 1e-15);

    double a = 20.0;
    ASSERT_TRUE (decibelsToAmplitude (&a));
    EXPECT_NEAR (a, 10.0, 1e-6);   // the factor is the float 0.05
    EXPECT_FALSE (decibelsToAmplitude (nullptr));

    // Squaring loses the sign, so the way back through the root gives magnitudes: -3 becomes 9,
    // then 3.
    double s[] = { -3.0, 0.0, 4.0 };
    ASSERT_TRUE (squareValues (s, 3));
    EXPECT_EQ (s[0], 9.0);
    ASSERT_TRUE (sqrtValues (s, 3));
    EXPECT_EQ (s[0], 3.0);
    EXPECT_EQ (s[2], 4.0);
}

TEST (NumericHelpers, BitDepthFloors)
{
    struct Case { int bits; float db; };
    // For 8, 16, 24 and 32 bits the floor is 20 log10 (1 / (2^(bits - 1) - 1)): 8 bits give 1 /
    // 127, or -42.0761 dB. 18 and 20 bits do not follow this rule, which would put 18 bits near
    // -102 dB; they sit next to the 24-bit floor.
    const Case cases[] = { { 16, -90.3087f }, { 24, -138.4738f }, { 32, -186.6386f }, { 8, -42.0761f },
                           { 18, -138.4737f }, { 20, -138.4738f } };
    for (const auto& c : cases)
        EXPECT_NEAR (bitDepthFloorDecibels (c.bits), c.db, 6e-5f) << c.bits;
    // The near-equal floors are still different floats, so code that compares them for equality
    // can tell 18 or 20 bits from 24.
    EXPECT_NE (bitDepthFloorDecibels (18), bitDepthFloorDecibels (24));
    EXPECT_NE (bitDepthFloorDecibels (20), bitDepthFloorDecibels (24));
    EXPECT_NEAR (bitDepthFloorDecibels (18), bitDepthFloorDecibels (24), 2e-4f);
}

TEST (NumericHelpers, SamplesSizesAndRounding)
{
    // A rate of zero or NaN yields 0 samples instead of an undefined conversion to int.
    EXPECT_EQ (msToSamples (1000.0f, 48000.0f), 48000);
    EXPECT_EQ (msToSamples (1000.0f, 0.0f), 0);
    EXPECT_EQ (msToSamples (1000.0f, NAN), 0);
    EXPECT_EQ (msToSamples (0.5f, 1000.0f), 0);    // ties to even
    EXPECT_EQ (msToSamples (1.5f, 1000.0f), 2);
    EXPECT_EQ (msToSamples (2.5f, 1000.0f), 2);

    // Ties differ from msToSamples(): 1.25 is 12.5 tenths and goes to 13, not to the even 12.
    EXPECT_DOUBLE_EQ (roundToTenth (1.25), 1.3);
    EXPECT_DOUBLE_EQ (roundToTenth (-1.26), -1.3);

    // 1 counts as a power of two, being 2 to the power 0.
    EXPECT_TRUE (isPowerOfTwo (1));
    EXPECT_TRUE (isPowerOfTwo (16384));
    EXPECT_FALSE (isPowerOfTwo (0));
    EXPECT_FALSE (isPowerOfTwo (-8));
    EXPECT_FALSE (isPowerOfTwo (1000));

    struct Case { unsigned in, out; };
    // A power of two maps to itself. Above 0x80000000 the next power no longer fits in 32 bits and
    // the result is 0, so a caller with sizes that large must check for it.
    const Case cases[] = { { 0, 0 }, { 1, 1 }, { 1000, 1024 }, { 1024, 1024 }, { 1025, 2048 },
                           { 0x80000000u, 0x80000000u }, { 0x80000001u, 0 } };
    for (const auto& c : cases)
        EXPECT_EQ (nextPowerOfTwo (c.in), c.out) << c.in;
}

TEST (NumericHelpers, PeakIndex)
{
    // Of equal peaks the first wins: index 1, not 2.
    const double a[] = { 1, 3, 3 };
    EXPECT_EQ (findPeakIndex (a, 3, false), 1);
    const double b[] = { -5, 4 };
    EXPECT_EQ (findPeakIndex (b, 2, true), 0);
    EXPECT_EQ (findPeakIndex (b, 2, false), 1);
    // The signed search starts from -9999999, so values below that are never taken as a peak and
    // the result is -1, the same as for null or empty input.
    const double c[] = { -1e8, -2e7 };
    EXPECT_EQ (findPeakIndex (c, 2, false), -1);
    const double zeros[] = { 0.0, 0.0 };
    EXPECT_EQ (findPeakIndex (zeros, 2, true), 0);   // 0 beats the tiny negative start
    EXPECT_EQ (findPeakIndex (nullptr, 2, false), -1);
    EXPECT_EQ (findPeakIndex (a, 0, false), -1);
}

// Long arrays are searched several values at a time: still the first of equal peaks (in any
// position of a group, or in the tail), NaN passed over, as one plain scan finds.
TEST (NumericHelpers, PeakIndexOfLongArraysIsTheFirstOfEqualPeaks)
{
    // The plain reference for the grouped search. The strict comparison keeps the first of equal
    // values, and comparing with NaN is false, so NaN is passed over. The start values have to
    // match those of findPeakIndex(): the absolute one is just below zero so that an array of
    // zeros still yields index 0.
    const auto scan = [] (const std::vector<double>& v, bool absolute)
    {
        double maximum = absolute ? -1.18e-38 : -9999999.0;
        int index = -1;
        for (int i = 0; i < (int) v.size(); ++i)
            if ((absolute ? std::fabs (v[i]) : v[i]) > maximum)
                maximum = absolute ? std::fabs (v[i]) : v[i], index = i;
        return index;
    };
    struct Case { int length; std::vector<std::pair<int, double>> planted; };
    // In the second case the two modes must disagree: the signed search finds 21, because -5 is no
    // peak there, while the absolute one finds 9. The last case is NaN throughout and has to give
    // -1.
    const Case cases[] = {
        { 37, { { 6, 5.0 }, { 9, 5.0 } } },          // two lanes of different groups
        { 37, { { 9, -5.0 }, { 21, 5.0 } } },        // equal magnitudes of both signs
        { 37, { { 35, 7.0 }, { 36, 7.0 } } },        // in the tail
        { 40, { { 0, NAN }, { 3, 2.0 }, { 4, NAN } } },
        { 8, { { 0, NAN }, { 1, NAN }, { 2, NAN }, { 3, NAN }, { 4, NAN }, { 5, NAN }, { 6, NAN }, { 7, NAN } } },
    };
    for (const auto& c : cases)
    {
        std::vector<double> v ((size_t) c.length);
        for (int i = 0; i < c.length; ++i)
            v[(size_t) i] = std::sin (0.7 * i) * 1.5;   // below every planted peak
        for (const auto& [at, value] : c.planted)
            v[(size_t) at] = value;
        for (const bool absolute : { false, true })
            EXPECT_EQ (findPeakIndex (v.data(), c.length, absolute), scan (v, absolute)) << c.length << " " << absolute;
    }
}

TEST (NumericHelpers, SpeedOfSoundAndSensitivity)
{
    // 68 degrees Fahrenheit are 20 degrees Celsius, so both calls describe the same air, once in
    // metres and once in feet per second: 343.6 * 3.281 = 1127.35.
    EXPECT_NEAR (speedOfSound (true, 20.0f), 343.6f, 1e-3f);
    EXPECT_NEAR (speedOfSound (false, 68.0f), 343.6f * 3.281f, 2e-2f);
    EXPECT_NEAR (speedOfSound (false, 68.0f), 1127.35f, 2e-2f);
    // 114 dB is 20 dB above 94 dB, ten times the pressure, so a reading of 10 means 1 per pascal.
    // At 94 dB, about one pascal, the reading is the sensitivity itself.
    EXPECT_NEAR (sensitivityPerPascal (114.0, 10.0), 1.0, 1e-12);
    EXPECT_NEAR (sensitivityPerPascal (94.0, 0.05), 0.05, 1e-15);
}

TEST (NumericHelpers, NoteNames)
{
    struct Case { float hz; const char* name; };
    // A black key carries both spellings. The octave number changes at C, so 261.63 Hz and the
    // higher 440 Hz both belong to octave 4.
    const Case cases[] = { { 440.0f, "A4" }, { 277.2f, "C#4/Db4" }, { 16000.0f, "B9" }, { 261.63f, "C4" },
                           { 29.9f, "" }, { 16001.0f, "" }, { 30.0f, "" }, { 33.0f, "C1" } };
    for (const auto& c : cases)
        EXPECT_EQ (frequencyToNoteName (c.hz), juce::String (c.name)) << c.hz;
}

TEST (NumericHelpers, LinearInterpolation)
{
    // Target 9 is carried on along the first segment, which rises 10 over 10: 0 - 1 = -1. Target
    // 25 is halfway between 10 and 30, hence 20.
    const double x[] = { 10, 20, 30, 40 };
    const double y[] = { 0, 10, 30, 30 };
    const double targets[] = { 5, 9, 10, 15, 25, 40, 41 };
    std::vector<double> out (7, -99.0);
    ASSERT_TRUE (interpolateLinear (x, y, 4, targets, out.data(), 7, false));
    EXPECT_EQ (out[0], -99.0);                       // only the one target just below is extrapolated
    EXPECT_DOUBLE_EQ (out[1], -1.0);
    EXPECT_DOUBLE_EQ (out[2], 0.0);
    EXPECT_DOUBLE_EQ (out[3], 5.0);
    EXPECT_DOUBLE_EQ (out[4], 20.0);
    EXPECT_DOUBLE_EQ (out[5], 30.0);
    EXPECT_EQ (out[6], -99.0);                       // above the curve: untouched

    // Refused input: a curve of three points where four pass, null targets, and a target count of
    // zero.
    EXPECT_FALSE (interpolateLinear (x, y, 3, targets, out.data(), 7, false));
    EXPECT_FALSE (interpolateLinear<double> (x, y, 4, nullptr, out.data(), 7, false));
    EXPECT_FALSE (interpolateLinear (x, y, 4, targets, out.data(), 0, false));
}

TEST (NumericHelpers, LinearInterpolationWrapsPhaseAcrossTheSeam)
{
    const double x[] = { 0, 1, 2, 3 };
    // From 170 to -170 is a step of +20 degrees, not -340. At 0.2 that gives 174; at 0.8 it gives
    // 186, which wraps to -174. The midpoint 180 comes out as -180.
    const double y[] = { 170, -170, -150, -130 };
    std::vector<double> targets, out;
    for (int i = 0; i <= 30; ++i)
        targets.push_back (i * 0.1);
    out.assign (targets.size(), 0.0);
    ASSERT_TRUE (interpolateLinear (x, y, 4, targets.data(), out.data(), (int) out.size(), true));
    EXPECT_DOUBLE_EQ (out[5], -180.0);
    for (double v : out)
    {
        EXPECT_GE (v, -180.0);
        EXPECT_LE (v, 180.0);
    }
    EXPECT_NEAR (out[2], 174.0, 1e-9);               // the short way: 170 -> 180 -> -170
    EXPECT_NEAR (out[8], -174.0, 1e-9);
}

TEST (NumericHelpers, CubicInterpolation)
{
    // A cubic through equally spaced points is followed closely inside; the ends are exact.
    std::vector<double> x, y;
    for (int i = 0; i < 8; ++i)
    {
        x.push_back (i);
        y.push_back (2.0 * i + 1.0);
    }
    // Unlike the linear version, the cubic one does not extrapolate to the target just below the
    // curve, so -1 keeps its fill value.
    const double targets[] = { -1.0, 0.0, 0.5, 2.25, 4.0, 6.75, 7.0, 8.0, 9.0 };
    std::vector<double> out (9, -99.0);
    ASSERT_TRUE (interpolateCubic (x.data(), y.data(), 8, targets, out.data(), 9, false));
    EXPECT_EQ (out[0], -99.0);                       // below the curve: skipped
    EXPECT_DOUBLE_EQ (out[1], 1.0);
    EXPECT_NEAR (out[3], 5.5, 1e-12);                // a straight line stays straight inside
    EXPECT_NEAR (out[4], 9.0, 1e-12);
    EXPECT_NEAR (out[5], 14.5, 1e-12);
    EXPECT_DOUBLE_EQ (out[6], 15.0);
    EXPECT_EQ (out[7], -99.0);                       // the walk ends at the first target above
    EXPECT_EQ (out[8], -99.0);

    const double xs[] = { 1, 2, 3, 4 };
    const double ys[] = { 10, 20, 30, 40 };
    EXPECT_FALSE (interpolateCubic (xs, ys, 3, targets, out.data(), 9, false));
}

TEST (NumericHelpers, CubicInterpolationWrapsPhase)
{
    const double x[] = { 0, 1, 2, 3, 4, 5 };
    // The phase rises by 20 degrees per step through the seam. Halfway from 170 to -170 it may
    // come out as 180 or -180, so that check takes the magnitude.
    const double y[] = { 150, 170, -170, -150, -130, -110 };
    const double targets[] = { 1.5, 2.0, 2.5 };
    double out[3] = {};
    ASSERT_TRUE (interpolateCubic (x, y, 6, targets, out, 3, true));
    EXPECT_NEAR (std::fabs (out[0]), 180.0, 1e-9);
    EXPECT_NEAR (out[1], -170.0, 1e-9);
    EXPECT_NEAR (out[2], -160.0, 0.5);
}
