#include "spl/ChannelAssessor.h"

#include "dsp/NumericHelpers.h"

#include <algorithm>
#include <cmath>
#include <limits>

// The loops of one block are built for plain x86-64 and for processors with AVX2 and FMA
// (x86-64-v3), whose fused multiply-adds shorten the filters' recurrences; the processor's own
// is picked when the program loads. Like the kit's loops, not under the sanitizers.
#if defined(__x86_64__) && ! defined(__SANITIZE_THREAD__) && ! defined(__SANITIZE_ADDRESS__)
 #define VANTOR_ASSESSOR_CLONES __attribute__ ((target_clones ("arch=x86-64-v3", "default")))
#else
 #define VANTOR_ASSESSOR_CLONES
#endif

void ChannelAssessor::Section::takeCoefficients (const CIIRFilter& design) noexcept
{
    b0 = design.b0;
    b1 = design.b1;
    b2 = design.b2;
    a1 = design.a1;
    a2 = design.a2;
}

ChannelAssessor::ChannelAssessor (float calibrationOffsetDb, int channelIndex)
    : offset (calibrationOffsetDb),
      channel (channelIndex),
      scratch ((size_t) (3 * stretch), 0.0),
      fastPowers ((size_t) stretch + 1, 0.0),
      slowPowers ((size_t) stretch + 1, 0.0)
{
}

void ChannelAssessor::reset()
{
    for (auto* window : { &leq1Z, &leq1C, &leq1A, &leqTZ, &leqTC, &leqTA })
        window->clear();
}

void ChannelAssessor::setLeqTime (int minutes)
{
    for (auto* window : { &leqTZ, &leqTC, &leqTA })
        window->setLength (minutes * 60000.0);
}

void ChannelAssessor::setSampleRate (int sampleRate) noexcept
{
    rate = sampleRate;
    const double period = 1.0 / sampleRate;
    const double fastKeep = 0.125 / (period + 0.125);
    const double slowKeep = 1.0 / (period + 1.0);
    fastTake = 1.0 - fastKeep;
    slowTake = 1.0 - slowKeep;
    fastPowers[stretch] = slowPowers[stretch] = 1.0;
    for (int k = 1; k <= stretch; ++k)
    {
        fastPowers[(size_t) (stretch - k)] = fastPowers[(size_t) (stretch - k + 1)] * fastKeep;
        slowPowers[(size_t) (stretch - k)] = slowPowers[(size_t) (stretch - k + 1)] * slowKeep;
    }

    // A weighting filter designs its sections at the first block of a rate: one silent sample
    // makes them design theirs, whose coefficients the running sections then take.
    double silence[2] = {};
    double* block[] = { silence };
    cDesign.process (sampleRate, block, 1);
    block[0] = silence + 1;
    aDesign.process (sampleRate, block, 1);
    cHighPass.takeCoefficients (cDesign.getHighPass());
    useLowPass = cDesign.usesLowPass();
    if (useLowPass)
        cLowPass.takeCoefficients (cDesign.getLowPass());
    aSection.takeCoefficients (aDesign.getSection());
}

float ChannelAssessor::level (double meanSquare) const noexcept
{
    // log10 through the natural logarithm, which the maths library computes faster; zero
    // becomes the smallest normal double, as everywhere.
    constexpr double log10OfE = 0.43429448190325182765;
    const double x = meanSquare == 0.0 ? std::numeric_limits<double>::min() : std::abs (meanSquare);
    return 10.0f * (float) (std::log (x) * log10OfE) + offset;
}

// The C and A sections in one pass: the recurrences of the three sections do not wait on each
// other, so the processor overlaps them. Each state update puts the newest state last
// ((x - a2 w2) - a1 w1): one sample waits on the previous one for a multiply and a subtraction.
template <bool withLowPass>
VANTOR_ASSESSOR_CLONES void ChannelAssessor::weight (Section& high, Section& low, Section& extra, const float* samples,
                                                double* c, double* a, int count) noexcept
{
    auto h = high, l = low, e = extra;
    auto run = [] (Section& s, double x) noexcept
    {
        const double w = (x - s.a2 * s.w2) - s.a1 * s.w1;
        const double y = s.b0 * w + (s.b1 * s.w1 + s.b2 * s.w2);
        s.w2 = s.w1;
        s.w1 = w;
        return y;
    };
    for (int i = 0; i < count; ++i)
    {
        double y = run (h, samples[i]);
        if constexpr (withLowPass)
            y = run (l, y);
        c[i] = y;
        a[i] = run (e, y);
    }
    high = h;
    low = l;
    extra = e;
}

// Squares the three signals in place (z from the samples) and sums them. Fast and Slow are
// exponential averages of the squares, read only at the end of a block: after n squares s_i,
// v = keep^n v + take sum keep^(n-1-i) s_i, a dot product with the powers that vectorises
// (sample by sample, each update would wait on the one before).
VANTOR_ASSESSOR_CLONES ChannelAssessor::StretchSums ChannelAssessor::square (const float* samples, double* z, double* c, double* a,
                                                                        const double* fastWeights, const double* slowWeights,
                                                                        int count) noexcept
{
    double sum = 0.0, peak = 0.0, fz = 0.0, sz = 0.0, fc = 0.0, sc = 0.0, fa = 0.0, sa = 0.0;
#pragma omp simd reduction(+ : sum, fz, sz, fc, sc, fa, sa) reduction(max : peak)
    for (int i = 0; i < count; ++i)
    {
        const double x = samples[i];
        const double z2 = x * x, c2 = c[i] * c[i], a2 = a[i] * a[i];
        z[i] = z2;
        c[i] = c2;
        a[i] = a2;
        sum += z2;
        peak = std::max (peak, c2);
        fz += fastWeights[i] * z2;
        sz += slowWeights[i] * z2;
        fc += fastWeights[i] * c2;
        sc += slowWeights[i] * c2;
        fa += fastWeights[i] * a2;
        sa += slowWeights[i] * a2;
    }
    return { sum, peak, fz, sz, fc, sc, fa, sa };
}

// The largest magnitude, and whether three samples in a row of one sign reach full scale (their
// sum 3 or more, or -3 or less); the two samples before the block count as 0.
VANTOR_ASSESSOR_CLONES bool ChannelAssessor::peakAndClip (const float* samples, int count, double& peak) noexcept
{
    const double first = samples[0], second = count > 1 ? (double) samples[1] : 0.0;
    double largest = std::max (std::abs (first), std::abs (second));
    double highestRun = std::max (first, second + first), lowestRun = std::min (first, second + first);
#pragma omp simd reduction(max : largest, highestRun) reduction(min : lowestRun)
    for (int i = 2; i < count; ++i)
    {
        const double x = samples[i];
        const double run = (x + (double) samples[i - 1]) + (double) samples[i - 2];
        largest = std::max (largest, std::abs (x));
        highestRun = std::max (highestRun, run);
        lowestRun = std::min (lowestRun, run);
    }
    peak = largest;
    return highestRun >= 3.0 || lowestRun <= -3.0;
}

void ChannelAssessor::assess (const float* samples, int count, int sampleRate, ILevelAssessor::Assessment& result) noexcept
{
    // Assessor thread.
    if (samples == nullptr || count <= 0 || sampleRate <= 0)
        return;
    if (sampleRate != rate)
        setSampleRate (sampleRate);

    double peak = 0.0;
    const bool clipped = peakAndClip (samples, count, peak);
    double* z = scratch.data();
    double* c = z + stretch;
    double* a = c + stretch;
    double peakC2 = 0.0, sumZ = 0.0;
    for (int done = 0; done < count; done += stretch)
    {
        const int n = std::min (stretch, count - done);
        if (useLowPass)
            weight<true> (cHighPass, cLowPass, aSection, samples + done, c, a, n);
        else
            weight<false> (cHighPass, cLowPass, aSection, samples + done, c, a, n);
        const auto sums = square (samples + done, z, c, a, fastPowers.data() + stretch - n + 1, slowPowers.data() + stretch - n + 1, n);
        const double fastKeepN = fastPowers[(size_t) (stretch - n)], slowKeepN = slowPowers[(size_t) (stretch - n)];
        fastZ = fastKeepN * fastZ + fastTake * sums.fastZ;
        slowZ = slowKeepN * slowZ + slowTake * sums.slowZ;
        fastC = fastKeepN * fastC + fastTake * sums.fastC;
        slowC = slowKeepN * slowC + slowTake * sums.slowC;
        fastA = fastKeepN * fastA + fastTake * sums.fastA;
        slowA = slowKeepN * slowA + slowTake * sums.slowA;
        sumZ += sums.z;
        peakC2 = std::max (peakC2, sums.peakC2);
        addToLeq (z, a, c, n, sampleRate);
    }

    result.clipped = result.clipped || clipped;
    amplitudeToDecibels (&peak, 1);
    result.peak = (float) peak;
    result.fastZ = level (fastZ);
    result.slowZ = level (slowZ);
    result.fastC = level (fastC);
    result.slowC = level (slowC);
    result.fastA = level (fastA);
    result.slowA = level (slowA);
    result.peakC = level (peakC2);
    result.instant = level (sumZ / count);
    updateLeq (result);
    result.time = juce::Time::currentTimeMillis();
}

void ChannelAssessor::addToLeq (const double* squaresZ, const double* squaresA, const double* squaresC, int count, int sampleRate) noexcept
{
    // Leq 1 and Leq T of one weighting sum the same squares.
    LeqWindow* const z[] = { &leq1Z, &leqTZ };
    LeqWindow* const c[] = { &leq1C, &leqTC };
    LeqWindow* const a[] = { &leq1A, &leqTA };
    LeqWindow::addToAll (z, 2, squaresZ, count, sampleRate);
    LeqWindow::addToAll (c, 2, squaresC, count, sampleRate);
    LeqWindow::addToAll (a, 2, squaresA, count, sampleRate);
}

void ChannelAssessor::updateLeq (ILevelAssessor::Assessment& result) noexcept
{
    result.leq1Z = level (leq1Z.getMean());
    result.leqTZ = level (leqTZ.getMean());
    result.leq1C = level (leq1C.getMean());
    result.leqTC = level (leqTC.getMean());
    result.leq1A = level (leq1A.getMean());
    result.leqTA = level (leqTA.getMean());
    result.leq1Fill = leq1Z.getFillPercent();
    result.leqTFill = leqTZ.getFillPercent();
}
