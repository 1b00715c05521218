/*
 * Tests the signal kit's building blocks against the standard library or hand-worked values: a
 * fast arctangent and logarithm, aligned arrays with element-wise loops, windows, random numbers
 * and Fourier transforms. The approximations are swept over wide ranges and then probed at zeros,
 * subnormals, infinities and NaN. A transform object owns its spectrum, and in the in-place mode
 * input and spectrum share one array, so the input has to be written again before each run.
 */
#include "dsp/DspKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <atomic>
#include <thread>
#include <vector>

using namespace vantor;

TEST (DspKit, FastAtan2MatchesTheLibraryEverywhere)
{
    // A fixed grid over all four quadrants and many magnitudes, plus the signed zeros.
    double worst = 0;
    for (int a = 0; a < 720; ++a)
    {
        // Half-degree steps, with the small offset keeping the grid off the axes, where the
        // expected angle could be 0 and a relative error would mean nothing. The axes are covered
        // by the cases below.
        const double angle = -M_PI + a * (2 * M_PI / 720) + 1e-3;
        // The square of 1e300 overflows and that of 1e-300 underflows, so these radii catch any
        // method that forms y * y + x * x.
        for (const double radius : { 1e-300, 1e-9, 1.0, 3.7e5, 1e300 })
        {
            const double y = radius * std::sin (angle), x = radius * std::cos (angle);
            const double expected = std::atan2 (y, x);
            worst = std::max (worst, std::fabs (kit::fastAtan2 (y, x) - expected) / std::max (std::fabs (expected), 1e-300));
        }
    }
    EXPECT_LT (worst, 1e-15);

    struct Case { double y, x; };
    // The sign of a zero y picks the side of the cut: (0.0, -1.0) gives pi and (-0.0, -1.0) gives
    // -pi. A negative zero x counts as the negative axis too.
    const Case cases[] = { { 0.0, 0.0 }, { -0.0, 0.0 }, { 0.0, -0.0 }, { -0.0, -0.0 }, { 0.0, -1.0 }, { -0.0, -1.0 },
                           { 1.0, 0.0 }, { -1.0, -0.0 }, { 1e-310, 1.0 }, { -2.225073858507202e-308, -1.0 },
                           { 1.0, 1.0 }, { 1.0, -1.0 }, { 2.0, 2.0 * std::tan (M_PI / 8) } };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (kit::fastAtan2 (c.y, c.x), std::atan2 (c.y, c.x)) << c.y << ", " << c.x;
    EXPECT_TRUE (std::isnan (kit::fastAtan2 (NAN, 1.0)));
}

TEST (DspKit, AlignedArraysAndElementWiseLoops)
{
    kit::AlignedArray<double> a (7);
    ASSERT_TRUE (a);
    EXPECT_EQ (reinterpret_cast<std::uintptr_t> (a.get()) % 64, 0u);
    EXPECT_FALSE (kit::AlignedArray<double> (0));

    kit::set (2.0, a.get(), 7);
    kit::multiplyByConstant (3.0, a.get(), 6);
    EXPECT_EQ (a[5], 6.0);
    EXPECT_EQ (a[6], 2.0);                     // exactly the count given
    kit::subtractConstant (1.0, a.get(), 7);
    EXPECT_EQ (a[0], 5.0);

    std::vector<double> b = { 1, 2, 3, 4, 5 }, c (5);
    kit::reverse (b.data(), c.data(), 5);
    EXPECT_EQ (c, (std::vector<double> { 5, 4, 3, 2, 1 }));
    kit::reverse (b.data(), 4);
    EXPECT_EQ (b, (std::vector<double> { 4, 3, 2, 1, 5 }));
    // The second array is both operand and result: b becomes b * c, so 4 * 5 = 20 comes first. The
    // division below likewise computes b / c, with the first argument as divisor.
    kit::multiply (c.data(), b.data(), 5);
    EXPECT_EQ (b, (std::vector<double> { 20, 12, 6, 2, 5 }));
    kit::divide (c.data(), b.data(), 5);
    EXPECT_EQ (b, (std::vector<double> { 4, 3, 2, 1, 5 }));
    kit::zero (b.data(), 2);
    EXPECT_EQ (b[1], 0.0);
    EXPECT_EQ (b[2], 2.0);

    const double re[] = { -1, 0 }, im[] = { 0, 1 };
    double ph[2];
    kit::phase (re, im, ph, 2);
    EXPECT_DOUBLE_EQ (ph[0], M_PI);
    EXPECT_DOUBLE_EQ (ph[1], M_PI / 2);
}

TEST (DspKit, WindowsRefuseFewerThanThreePoints)
{
    double two[] = { 1, 1 };
    EXPECT_FALSE (kit::windowHann (two, 2));
    EXPECT_FALSE (kit::windowHamming (two, 2));
    EXPECT_FALSE (kit::windowBlackman (two, 2));
    EXPECT_EQ (two[0], 1.0);
    double three[] = { 1, 1, 1 };
    EXPECT_TRUE (kit::windowHann (three, 3));
    EXPECT_EQ (three[0], 0.0);
    // A middle value of exactly 1 means the window spans count - 1 steps: 0.5 - 0.5 cos(2 pi * 1 /
    // 2) = 1. Dividing by the count would give 0.75.
    EXPECT_EQ (three[1], 1.0);
}

TEST (DspKit, RandomStreamStaysInItsInterval)
{
    kit::UniformRandomStream stream (1234u);
    std::vector<double> v (1000);
    stream.fill (v.data(), 1000, -1.0, 1.0);
    for (double x : v)
    {
        EXPECT_GE (x, -1.0);
        EXPECT_LT (x, 1.0);
    }
    stream.fill (v.data(), 3, 2.0, 2.0);       // an empty interval gives its bound
    EXPECT_EQ (v[0], 2.0);
}

TEST (DspKit, PlansAreMadeSafelyFromManyThreads)
{
    // FFTW's planner is not thread-safe; the kit serialises it. Plan and run in parallel.
    std::vector<std::thread> threads;
    std::atomic<int> failures { 0 };
    for (int t = 0; t < 6; ++t)
    {
        // The thread index is captured by value because the loop goes on changing it. Failures are
        // counted atomically and asserted after the joins.
        threads.emplace_back ([t, &failures] {
            for (int round = 0; round < 4; ++round)
            {
                // Sizes run from 64 to 512 in a different order per thread, so different plans are
                // requested at once. The transform of n ones must hold n in bin 0.
                const int n = 64 << ((t + round) % 4);
                kit::RealFft fft (n);
                kit::ComplexFft inverse (n + t, false);
                std::vector<double> x ((size_t) n, 1.0);
                if (! fft.isValid() || ! inverse.isValid() || ! fft.forward (x.data()) || fft.getSpectrum()[0] != n)
                    ++failures;
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ (failures.load(), 0);
}

// The frame's transforms work in place in their own array: a cosine's bin holds n / 2 and the
// others nothing, and any signal gives the bins of the separate transform (FFTW's plans for the
// two may differ, hence a bound), also through forward().
TEST (DspKit, InPlaceRealTransformGivesTheBinsOfTheSeparateOne)
{
    for (const int n : { 8192, 16384, 1000 })
    {
        kit::RealFft separate (n), inPlace (n, true);
        ASSERT_TRUE (separate.isValid() && inPlace.isValid()) << n;
        EXPECT_EQ (separate.getBuffer(), nullptr);
        EXPECT_FALSE (separate.transformInPlace());
        // A real transform of n samples yields n / 2 + 1 complex bins, stored as real and
        // imaginary in turn. For n = 8192 that is 8194 doubles, two more than the input, which a
        // shared array must have room for.
        const int pairs = 2 * (n / 2 + 1);
        const auto largestDifference = [pairs] (const double* a, const double* b)
        {
            double worst = 0.0;
            for (int k = 0; k < pairs; ++k)
                worst = std::max (worst, std::fabs (a[k] - b[k]));
            return worst;
        };

        std::vector<double> cosine ((size_t) pairs, 0.0);
        for (int i = 0; i < n; ++i)
            inPlace.getBuffer()[i] = std::cos (2.0 * M_PI * 37.0 * i / n);
        ASSERT_TRUE (inPlace.transformInPlace());
        // Bin 37 starts at index 74; its imaginary part at 75 stays 0 because a cosine has no sine
        // component.
        cosine[2 * 37] = n / 2.0;
        EXPECT_LT (largestDifference (inPlace.getSpectrum(), cosine.data()), 1e-9 * n) << n;

        std::vector<double> x ((size_t) n);
        for (int i = 0; i < n; ++i)
            x[(size_t) i] = std::sin (0.1 * i * i) + 0.01 * i;
        ASSERT_TRUE (separate.forward (x.data()));
        std::copy (x.begin(), x.end(), inPlace.getBuffer());
        ASSERT_TRUE (inPlace.transformInPlace());
        EXPECT_LT (largestDifference (inPlace.getSpectrum(), separate.getSpectrum()), 1e-9 * n) << n;
        // Copied because the next transform overwrites this array. The same plan on the same input
        // must repeat its result exactly, hence the bound of 0.
        std::vector<double> before (inPlace.getSpectrum(), inPlace.getSpectrum() + pairs);
        ASSERT_TRUE (inPlace.forward (x.data()));
        EXPECT_EQ (largestDifference (inPlace.getSpectrum(), before.data()), 0.0) << n;
    }
}

TEST (DspKit, QuickLogarithmStaysWithinAMicrodecibelOfTheLibraryEverywhere)
{
    // Every binade of the doubles (subnormals included), 64 mantissas in each, against the C
    // library in 10 log10 (the frame pass's decibels).
    double worst = 0;
    for (int exponent = -1074; exponent <= 1023; ++exponent)
        for (int step = 0; step < 64; ++step)
        {
            // The 1/4096 moves the samples off exact powers of two, where the mantissa's logarithm
            // would simply be 0.
            const double x = std::ldexp (1.0 + step / 64.0 + 1.0 / 4096.0, exponent);
            if (! std::isfinite (x) || x == 0.0)
                continue;
            worst = std::max (worst, std::fabs (kit::quickScaledLog10 (x, 10.0, -200.0) - 10.0 * std::log10 (x)));
        }
    EXPECT_LT (worst, 1e-6);

    struct Case { double x, expected; };
    // The last argument is returned for a zero of either sign and is not a lower limit: the
    // smallest subnormal gives about -3233 dB, far below -200. Negative input is taken by
    // magnitude. The two values near 2.225e-308 sit on either side of the step from subnormal to
    // normal.
    const Case cases[] = { { 0.0, -200.0 }, { -0.0, -200.0 }, { 1.0, 0.0 }, { 0.25, 10.0 * std::log10 (0.25) },
                           { 4.9406564584124654e-324, 10.0 * std::log10 (4.9406564584124654e-324) },
                           { 2.2250738585072009e-308, 10.0 * std::log10 (2.2250738585072009e-308) },
                           { 2.2250738585072014e-308, 10.0 * std::log10 (2.2250738585072014e-308) },
                           { 1.7976931348623157e308, 10.0 * std::log10 (1.7976931348623157e308) },
                           { 1234.5678, 10.0 * std::log10 (1234.5678) }, { -1234.5678, 10.0 * std::log10 (1234.5678) },
                           { 1.0 + 1e-12, 10.0 * std::log10 (1.0 + 1e-12) } };
    for (const auto& c : cases)
        EXPECT_NEAR (kit::quickScaledLog10 (c.x, 10.0, -200.0), c.expected, 1e-6) << c.x;
    // The true value is only about 4.3e-12 dB, so the 1e-6 bound above would accept a plain 0
    // here; this one demands correct leading digits.
    EXPECT_NEAR (kit::quickScaledLog10 (1.0 + 1e-12, 10.0, -200.0), 10.0 * std::log10 (1.0 + 1e-12), 1e-17);   // relative near 0 dB
    EXPECT_EQ (kit::quickScaledLog10 (INFINITY, 10.0, -200.0), INFINITY);
    EXPECT_EQ (kit::quickScaledLog10 (-INFINITY, 10.0, -200.0), INFINITY);
    EXPECT_TRUE (std::isnan (kit::quickScaledLog10 (NAN, 10.0, -200.0)));
}
