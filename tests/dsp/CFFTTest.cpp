/*
 * Checks forward and inverse Fourier transforms against a directly summed DFT, against each other
 * and against hand-worked values. Power-of-two lengths are set up with initIppSpec and run through
 * transformInPlace or the real-input forward, other lengths with initDftiDescriptor and
 * transformAnySize or inverseAnySize. A set-up covers one direction, so it has to come before the
 * transform of that same direction. The free helpers for power and phase, polar conversion and
 * log2 are tested on small inputs, including null arguments and refused ones.
 */
#include "dsp/CFFT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

using vantor::kit::AlignedArray;

namespace
{
// A deterministic test signal with content in every bin.
std::vector<double> testSignal (int n, int seed)
{
    std::vector<double> x ((size_t) n);
    // The seed changes the sine's frequency and the cosine's phase, so two seeds give different
    // signals for the real and imaginary parts.
    for (int i = 0; i < n; ++i)
        x[(size_t) i] = std::sin (0.37 * i * (seed + 1)) + 0.5 * std::cos (1.91 * i + seed) + 0.01 * (i % 7);
    return x;
}

// The textbook DFT in long double, as the reference for the sign convention.
std::vector<std::complex<long double>> referenceDft (const std::vector<double>& re, const std::vector<double>& im, int sign)
{
    // The length comes from re alone, so im must hold at least as many values.
    const size_t n = re.size();
    std::vector<std::complex<long double>> out (n);
    for (size_t k = 0; k < n; ++k)
    {
        std::complex<long double> sum = 0;
        for (size_t j = 0; j < n; ++j)
        {
            // The exponential repeats every n steps, so j * k is reduced modulo n to keep the
            // angle within one turn and its rounding error small. For n = 1000 and j = k = 999,
            // 998001 becomes 1.
            const long double angle = sign * 2.0L * M_PIl * (long double) ((j * k) % n) / (long double) n;
            sum += std::complex<long double> (re[j], im[j]) * std::polar (1.0L, angle);
        }
        out[k] = sum;
    }
    return out;
}
}

TEST (CFFT, ForwardAndInverseFollowTheSignConventionUnscaled)
{
    for (const int n : { 8, 64, 1000 })
    {
        CFFT fft;
        // Clearing the lowest set bit leaves zero only for a power of two: 64 & 63 is 0, while
        // 1000 & 999 is 992 and selects the any-length path.
        const bool powerOfTwo = (n & (n - 1)) == 0;
        const auto re = testSignal (n, 1), im = testSignal (n, 2);
        for (const bool forward : { true, false })
        {
            std::vector<double> outRe ((size_t) n), outIm ((size_t) n);
            if (powerOfTwo)
            {
                ASSERT_TRUE (fft.initIppSpec (n, forward));
                // The transform overwrites its arrays, so it gets copies; re and im are still
                // needed for the reference and for the other direction.
                outRe = re;
                outIm = im;
                ASSERT_TRUE (fft.transformInPlace (forward, outRe.data(), outIm.data(), n, false, false));
            }
            else
            {
                ASSERT_TRUE (fft.initDftiDescriptor (n, forward));
                ASSERT_TRUE (fft.transformAnySize (forward, re.data(), im.data(), outRe.data(), outIm.data(), n, false, false));
            }
            const auto expected = referenceDft (re, im, forward ? -1 : 1);
            for (int k = 0; k < n; ++k)
            {
                // The bound grows with n because each bin is an unscaled sum of n terms; at n =
                // 1000 it is 1e-8.
                EXPECT_NEAR (outRe[(size_t) k], (double) expected[(size_t) k].real(), 1e-11 * n) << n << " " << forward << " " << k;
                EXPECT_NEAR (outIm[(size_t) k], (double) expected[(size_t) k].imag(), 1e-11 * n) << n << " " << forward << " " << k;
            }
        }
    }
}

TEST (CFFT, RoundTripsGiveTheScaleFactors)
{
    // Forward scaled by 2/n then inverse unscaled: twice the input; both scaled: 4/n times it.
    struct Case { int n; bool anySize; bool scaleInverse; double factor; };
    // An unscaled forward and inverse pair multiplies by n. One factor of 2/n leaves 2, and a
    // second at n = 256 leaves 2 * 2/256 = 0.015625. The last case sends a power of two through
    // the any-length path.
    const Case cases[] = { { 256, false, false, 2.0 }, { 256, false, true, 4.0 / 256 },
                           { 1000, true, false, 2.0 }, { 1000, true, true, 4.0 / 1000 },
                           { 256, true, false, 2.0 } };
    for (const auto& c : cases)
    {
        CFFT fft;
        const auto input = testSignal (c.n, 3);
        auto re = input;
        std::vector<double> im ((size_t) c.n, 0.0);
        if (c.anySize)
        {
            ASSERT_TRUE (fft.initDftiDescriptor (c.n, true));
            ASSERT_TRUE (fft.initDftiDescriptor (c.n, false));
            // re is input and output at once, and the null imaginary input counts as zeros; im
            // only receives the result that the inverse then needs.
            ASSERT_TRUE (fft.transformAnySize (true, re.data(), nullptr, re.data(), im.data(), c.n, true, false));
            ASSERT_TRUE (fft.inverseAnySize (re.data(), im.data(), c.n, c.scaleInverse));
        }
        else
        {
            ASSERT_TRUE (fft.initIppSpec (c.n, true));
            ASSERT_TRUE (fft.initIppSpec (c.n, false));
            ASSERT_TRUE (fft.transformInPlace (true, re.data(), im.data(), c.n, true, false));
            ASSERT_TRUE (fft.transformInPlace (false, re.data(), im.data(), c.n, c.scaleInverse, false));
        }
        // The any-length scale is the float 2/n, so its round trip is exact only to float precision.
        const double tolerance = c.anySize && c.n == 1000 ? 2e-7 : 1e-12;
        for (int i = 0; i < c.n; ++i)
        {
            // The bound is absolute near zero and relative for large values. 2/256 is exact in
            // float but 2/1000 is not, so only length 1000 needs the looser tolerance.
            EXPECT_NEAR (re[(size_t) i], c.factor * input[(size_t) i], tolerance * (1 + std::fabs (c.factor * input[(size_t) i]))) << c.n << " " << i;
            EXPECT_NEAR (im[(size_t) i], 0.0, 1e-12);
        }
    }
}

TEST (CFFT, PowerOfTwoPathRefusesOtherLengthsAndMissingSetUp)
{
    // One object is taken through all the states, so the order matters: each missing set-up is
    // tested before the call that supplies it.
    CFFT fft;
    std::vector<double> re (1024, 1.0), im (1024, 0.0);
    EXPECT_FALSE (fft.initIppSpec (1000, true));
    EXPECT_FALSE (fft.transformInPlace (true, re.data(), im.data(), 1000, false, false));
    EXPECT_FALSE (fft.transformInPlace (true, re.data(), im.data(), 1024, false, false));   // not set up
    // A refused call must return before it writes anything.
    EXPECT_EQ (re[0], 1.0);

    ASSERT_TRUE (fft.initIppSpec (512, true));
    // A length other than the one set up would run past the arrays: refused, data untouched.
    EXPECT_FALSE (fft.transformInPlace (true, re.data(), im.data(), 1024, false, false));
    EXPECT_FALSE (fft.forward (re.data(), re.data(), im.data(), 1024, false, false));
    EXPECT_EQ (re[0], 1.0);
    EXPECT_FALSE (fft.transformInPlace (false, re.data(), im.data(), 512, false, false));  // inverse not set up

    // The power-of-two set-up does not serve the any-length path, which is refused until it has
    // its own descriptor.
    EXPECT_FALSE (fft.transformAnySize (true, re.data(), im.data(), re.data(), im.data(), 1000, false, false));
    ASSERT_TRUE (fft.initDftiDescriptor (1000, true));
    // With both inputs null the call fails, while a null imaginary part alone is accepted.
    EXPECT_FALSE (fft.transformAnySize (true, nullptr, nullptr, re.data(), im.data(), 1000, false, false));
    EXPECT_TRUE (fft.transformAnySize (true, re.data(), nullptr, re.data(), im.data(), 1000, false, false));
    EXPECT_FALSE (fft.initDftiDescriptor (0, true));
}

TEST (CFFT, RealForwardEqualsTheComplexTransform)
{
    // Aligned and unaligned inputs, with and without scaling and power/phase.
    const int n = 4096;
    CFFT fft;
    ASSERT_TRUE (fft.initIppSpec (n, true));
    // The extra element lets the input start one double past the beginning of the storage for the
    // unaligned case.
    AlignedArray<double> storage (n + 1);
    const auto signal = testSignal (n, 5);
    for (const bool aligned : { true, false })
    {
        double* input = storage.get() + (aligned ? 0 : 1);
        std::copy (signal.begin(), signal.end(), input);
        for (const bool scale : { false, true })
        {
            for (const bool powerPhase : { false, true })
            {
                // The reference is the complex transform of the same signal with a zero imaginary
                // part.
                std::vector<double> re = signal, im ((size_t) n, 0.0);
                ASSERT_TRUE (fft.transformInPlace (true, re.data(), im.data(), n, scale, powerPhase));
                std::vector<double> outRe ((size_t) n), outIm ((size_t) n);
                ASSERT_TRUE (fft.forward (input, outRe.data(), outIm.data(), n, scale, powerPhase));
                // Unscaled bins can grow to the order of n, and power squares that, so the bound
                // takes the magnitude twice: 1e-12 * 4096 * 4096 is about 1.7e-5.
                const double magnitude = scale ? 1.0 : (double) n;
                for (int k = 0; k < n; ++k)
                {
                    EXPECT_NEAR (outRe[(size_t) k], re[(size_t) k], 1e-12 * magnitude * (powerPhase ? magnitude : 1.0)) << k;
                    if (powerPhase)
                    {
                        // Where the imaginary part is zero to rounding, -180 and +180 are the same phase.
                        const double difference = std::remainder (outIm[(size_t) k] - im[(size_t) k], 360.0);
                        // The remainder drops the nearest multiple of 360, so 180 against -180
                        // differs by 360 and counts as 0.
                        EXPECT_NEAR (difference, 0.0, 1e-8) << k;
                    }
                    else
                    {
                        EXPECT_NEAR (outIm[(size_t) k], im[(size_t) k], 1e-12 * magnitude) << k;
                    }
                }
                EXPECT_EQ (input[0], signal[0]);   // the input stays untouched
                EXPECT_EQ (input[n - 1], signal[(size_t) n - 1]);
            }
        }
    }
}

TEST (CFFT, ScaledForwardPowerOfASineUnderHann)
{
    // With the 2/n scaling and a window of unit mean square the bins a sine occupies add to A^2.
    const int n = 1024;
    CFFT fft;
    ASSERT_TRUE (fft.initIppSpec (n, true));
    std::vector<double> x ((size_t) n);
    const double amplitude = 0.5;
    // 100.25 cycles fall between two bins, so the power spreads over several neighbours and has to
    // be summed.
    for (int i = 0; i < n; ++i)
        x[(size_t) i] = amplitude * std::sin (2.0 * M_PI * 100.25 * i / n);
    double meanSquare = 0;
    std::vector<double> w ((size_t) n, 1.0);
    vantor::kit::windowHann (w.data(), n);
    for (double v : w) meanSquare += v * v;
    // Dividing by the root of the mean square removes the window's own gain. An unnormalized Hann,
    // with a mean square near 3/8, would pull the sum from 0.25 down to about 0.094.
    for (int i = 0; i < n; ++i)
        x[(size_t) i] *= w[(size_t) i] / std::sqrt (meanSquare / n);
    std::vector<double> power ((size_t) n), phase ((size_t) n);
    ASSERT_TRUE (fft.forward (x.data(), power.data(), phase.data(), n, true, true));
    double sum = 0;
    // Only the peak near bin 100 is summed, not its mirror near 924. Half of the total n * n * A^2
    // / 2, times (2/n)^2, gives A^2 = 0.25.
    for (int k = 95; k <= 106; ++k)
        sum += power[(size_t) k];
    EXPECT_NEAR (sum, amplitude * amplitude, 1e-3);
}

TEST (CFFT, PowerAndPhaseConventions)
{
    struct Case { double re, im, power, phase; };
    // Power is re^2 + im^2 without a root, and phase is in degrees. Unlike atan2, the negative
    // real axis gives -180 instead of 180, and the origin -90 instead of 0.
    const Case cases[] = { { -1, 0, 1, -180 }, { 0, 0, 0, -90 }, { 0, 1, 1, 90 }, { 0, -1, 1, -90 },
                           { 1, 1, 2, 45 }, { -1, -1, 2, -135 }, { -1, 1, 2, 135 }, { 3, -4, 25, -53.13010235415598 } };
    for (const auto& c : cases)
    {
        double power = 0, phase = 0;
        ASSERT_TRUE (powerAndPhase (&c.re, &c.im, &power, &phase, 1));
        EXPECT_DOUBLE_EQ (power, c.power) << c.re << "," << c.im;
        EXPECT_DOUBLE_EQ (phase, c.phase) << c.re << "," << c.im;
    }
    // (1, 0): a phase of 0 reached from below.
    double re = 1, im = 0, power = 0, phase = 1;
    ASSERT_TRUE (powerAndPhase (&re, &im, &power, &phase, 1));
    // The phase must be strictly negative yet tiny, so even minus zero would fail.
    EXPECT_LT (phase, 0.0);
    EXPECT_GT (phase, -1e-300);

    // In place, either output alone, and the refusals.
    double r[] = { -1, 0 }, i[] = { 0, 2 };
    // The results replace the inputs, so both parts of an element must be read before either is
    // stored: (0, 2) becomes power 4 and phase 90.
    ASSERT_TRUE (powerAndPhase (r, i, r, i, 2));
    EXPECT_EQ (r[0], 1.0);
    EXPECT_EQ (i[0], -180.0);
    EXPECT_EQ (r[1], 4.0);
    EXPECT_EQ (i[1], 90.0);
    double only = 0;
    // Either output may be null, but not both; a null input part or a count of 0 is refused too.
    EXPECT_TRUE (powerAndPhase (&re, &im, nullptr, &only, 1));
    EXPECT_FALSE (powerAndPhase (&re, &im, nullptr, nullptr, 1));
    EXPECT_FALSE (powerAndPhase (nullptr, &im, &power, &phase, 1));
    EXPECT_FALSE (powerAndPhase (&re, &im, &power, &phase, 0));
}

TEST (CFFT, PolarToCartesian)
{
    const double magnitude[] = { 2, 1, 3 }, phase[] = { 0, 90, -180 };
    double re[3], im[3];
    ASSERT_TRUE (polarToCartesian (magnitude, phase, re, im, 3));
    EXPECT_NEAR (re[0], 2, 1e-15);
    EXPECT_NEAR (im[1], 1, 1e-15);
    // The cosine of a rounded quarter turn need not be exactly 0, hence a tolerance.
    EXPECT_NEAR (re[1], 0, 1e-15);
    EXPECT_NEAR (re[2], -3, 1e-15);
    EXPECT_TRUE (polarToCartesian (magnitude, phase, nullptr, im, 3));
    EXPECT_FALSE (polarToCartesian (magnitude, phase, nullptr, nullptr, 3));
}

TEST (CFFT, Log2OfPowerOfTwo)
{
    EXPECT_EQ (log2OfPowerOfTwo (1), 0);
    EXPECT_EQ (log2OfPowerOfTwo (1024), 10);
    EXPECT_EQ (log2OfPowerOfTwo (524288), 19);
    // A length that is no power of two also gives 0, so the result alone does not tell it from 1.
    EXPECT_EQ (log2OfPowerOfTwo (1000), 0);
}

TEST (CFFT, EnsureBuffersZeroesAndNullArraysMeanZeros)
{
    CFFT fft;
    EXPECT_TRUE (fft.ensureBuffers (64));
    ASSERT_TRUE (fft.initIppSpec (64, true));
    std::vector<double> re (64, 0.0);
    // A null input is a block of zeros: every bin comes out 0.
    std::vector<double> outRe (64, 5.0), outIm (64, 5.0);
    ASSERT_TRUE (fft.forward (nullptr, outRe.data(), outIm.data(), 64, false, false));
    // The outputs started at 5, so zeros here prove that they were written.
    for (int k = 0; k < 64; ++k)
    {
        EXPECT_EQ (outRe[(size_t) k], 0.0);
        EXPECT_EQ (outIm[(size_t) k], 0.0);
    }
    std::vector<double> x (64, 1.0);
    EXPECT_TRUE (fft.transformInPlace (true, x.data(), nullptr, 64, false, false));
    // Bin 0 is the plain sum of the 64 ones, and it is delivered even though no imaginary array
    // was given.
    EXPECT_DOUBLE_EQ (x[0], 64.0);
    fft.freeBuffers();
    // No new initIppSpec call is needed after freeBuffers. Both outputs may be null here, and only
    // the return value is checked.
    EXPECT_TRUE (fft.forward (x.data(), nullptr, nullptr, 64, false, false));   // regrows its work arrays
}
