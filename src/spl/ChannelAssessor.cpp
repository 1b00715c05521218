#include "spl/ChannelAssessor.h"

#include "dsp/NumericHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

// The loops of one block are built for plain x86-64 and for processors with AVX2 and FMA
// (x86-64-v3), whose fused multiply-adds shorten the filters' recurrences; the processor's own
// is picked when the program loads. Like the kit's loops, not under the sanitizers and not with
// clang, which emits no resolver for a cloned function template.
#if defined(__x86_64__) && ! defined(__clang__) && ! defined(__SANITIZE_THREAD__) && ! defined(__SANITIZE_ADDRESS__)
 #define VANTOR_ASSESSOR_CLONES __attribute__ ((target_clones ("arch=x86-64-v3", "default")))
#else
 #define VANTOR_ASSESSOR_CLONES
#endif

namespace
{
// The values of the channels of a group, side by side, and their bits.
typedef double Lanes __attribute__ ((vector_size (4 * sizeof (double))));
typedef std::uint64_t Bits __attribute__ ((vector_size (4 * sizeof (std::uint64_t))));

inline void loadLanes (Lanes& lanes, const double* values) noexcept
{
    std::memcpy (&lanes, values, sizeof lanes);
}

inline void storeLanes (double* values, const Lanes& lanes) noexcept
{
    std::memcpy (values, &lanes, sizeof lanes);
}
}

void ChannelAssessor::Levels::add (double meanSquare, float& target) noexcept
{
    jassert (count < capacity);
    meanSquares[count] = meanSquare;
    targets[count++] = &target;
}

// ln x four at a time without branches: within 2e-13 of the maths library's (1e-12 dB), and a
// whole assessment's levels cost what a few calls of it cost. x = m 2^e with m in
// [sqrt(1/2), sqrt(2)); ln m = 2 atanh s with s = (m - 1) / (m + 1), |s| < 0.172, whose odd
// series ends at s^15 (the rest is below 2e-14). A subnormal x is scaled by 2^54 first.
VANTOR_ASSESSOR_CLONES void ChannelAssessor::Levels::write (float offset) noexcept
{
    const Lanes none {};
    const Lanes smallest = none + std::numeric_limits<double>::min(), one = none + 1.0;
    const Lanes twoTo52 = none + 4503599627370496.0, twoTo54 = none + 18014398509481984.0;
    const Lanes normalBias = none + 1023.0, subnormalBias = none + 1077.0, sqrt2 = none + 1.41421356237309504880;
    constexpr double ln2 = 0.69314718055994530942, log10OfE = 0.43429448190325182765;

    for (int i = count; i % 4 != 0; ++i)
        meanSquares[i] = 1.0;
    for (int first = 0; first < count; first += 4)
    {
        Lanes x;
        loadLanes (x, meanSquares + first);
        x = (Lanes) ((Bits) x & 0x7fffffffffffffffull);
        x = x == none ? smallest : x;
        const auto subnormal = x < smallest;
        x = subnormal ? x * twoTo54 : x;
        const auto bits = (Bits) x;
        // The biased exponent read as the low bits of 2^52's mantissa.
        Lanes exponent = (Lanes) ((bits >> 52) | 0x4330000000000000ull) - twoTo52 - (subnormal ? subnormalBias : normalBias);
        Lanes m = (Lanes) ((bits & 0x000fffffffffffffull) | 0x3ff0000000000000ull);
        const auto high = m > sqrt2;
        m = high ? m * 0.5 : m;
        exponent = high ? exponent + one : exponent;
        const Lanes s = (m - one) / (m + one), s2 = s * s;
        const Lanes series = s2 * (1.0 / 3 + s2 * (1.0 / 5 + s2 * (1.0 / 7 + s2 * (1.0 / 9 + s2 * (1.0 / 11 + s2 * (1.0 / 13 + s2 * (1.0 / 15)))))));
        const Lanes ln = exponent * ln2 + (2.0 * s + 2.0 * s * series);
        for (int l = 0; l < 4 && first + l < count; ++l)
            *targets[first + l] = 10.0f * (float) (ln[l] * log10OfE) + offset;
    }
    count = 0;
}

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

// The C and A sections of four channels at once, each value a vector of the channels' values
// (plain x86-64 computes it as two halves). Each section's state update puts the newest state
// last ((x - a2 w2) - a1 w1): one sample waits on the previous one for a multiply and a
// subtraction, time in which the other channels' and sections' arithmetic goes on. Every
// channel of one rate has the same coefficients: the first channel's are taken for all.
template <bool withLowPass>
VANTOR_ASSESSOR_CLONES void ChannelAssessor::weigh (ChannelAssessor* const* group, const float* const* samples, int count,
                                                   GroupSquares& squares) noexcept
{
    static_assert (sizeof (Lanes) == lanes * sizeof (double));
    struct LaneSection
    {
        Lanes b0, b1, b2, a1, a2, w1, w2;
    };
    auto load = [group] (Section ChannelAssessor::*member, LaneSection& s) noexcept
    {
        const Section& first = group[0]->*member;
        s.b0 = first.b0 + Lanes {};
        s.b1 = first.b1 + Lanes {};
        s.b2 = first.b2 + Lanes {};
        s.a1 = first.a1 + Lanes {};
        s.a2 = first.a2 + Lanes {};
        for (int l = 0; l < lanes; ++l)
        {
            s.w1[l] = (group[l]->*member).w1;
            s.w2[l] = (group[l]->*member).w2;
        }
    };
    // A missing channel's lane repeats the last channel, so its copy leaves the same values.
    auto store = [group] (Section ChannelAssessor::*member, const LaneSection& s) noexcept
    {
        for (int l = 0; l < lanes; ++l)
        {
            (group[l]->*member).w1 = s.w1[l];
            (group[l]->*member).w2 = s.w2[l];
        }
    };
    auto run = [] (LaneSection& s, const Lanes& x, Lanes& y) noexcept
    {
        const Lanes w = (x - s.a2 * s.w2) - s.a1 * s.w1;
        y = s.b0 * w + (s.b1 * s.w1 + s.b2 * s.w2);
        s.w2 = s.w1;
        s.w1 = w;
    };

    LaneSection high, low, extra;
    load (&ChannelAssessor::cHighPass, high);
    if constexpr (withLowPass)
        load (&ChannelAssessor::cLowPass, low);
    load (&ChannelAssessor::aSection, extra);
    for (int i = 0; i < count; ++i)
    {
        const Lanes x = { samples[0][i], samples[1][i], samples[2][i], samples[3][i] };
        Lanes highOut, weightedC, weightedA;
        run (high, x, highOut);
        if constexpr (withLowPass)
            run (low, highOut, weightedC);
        else
            weightedC = highOut;
        run (extra, weightedC, weightedA);
        storeLanes (squares.z + (i + 1) * lanes, x * x);
        storeLanes (squares.c + (i + 1) * lanes, weightedC * weightedC);
        storeLanes (squares.a + (i + 1) * lanes, weightedA * weightedA);
    }
    store (&ChannelAssessor::cHighPass, high);
    if constexpr (withLowPass)
        store (&ChannelAssessor::cLowPass, low);
    store (&ChannelAssessor::aSection, extra);
}

// Fast and Slow are exponential averages of the squares, read only at the end of a block:
// after n squares s_i, v = keep^n v + take sum keep^(n-1-i) s_i, a dot product with the powers
// of keep (fastWeights[i] is keep^(n-1-i)). The squares become their running sums on the way.
VANTOR_ASSESSOR_CLONES void ChannelAssessor::sum (const double* fastWeights, const double* slowWeights, int count,
                                                 GroupSquares& squares, StretchSums* sums) noexcept
{
    Lanes runningZ {}, runningC {}, runningA {}, peakC2 {}, fastZ {}, slowZ {}, fastC {}, slowC {}, fastA {}, slowA {};
    storeLanes (squares.z, runningZ);
    storeLanes (squares.c, runningC);
    storeLanes (squares.a, runningA);
    for (int i = 1; i <= count; ++i)
    {
        Lanes z2, c2, a2;
        loadLanes (z2, squares.z + i * lanes);
        loadLanes (c2, squares.c + i * lanes);
        loadLanes (a2, squares.a + i * lanes);
        const double fast = fastWeights[i - 1], slow = slowWeights[i - 1];
        fastZ += fast * z2;
        slowZ += slow * z2;
        fastC += fast * c2;
        slowC += slow * c2;
        fastA += fast * a2;
        slowA += slow * a2;
        peakC2 = c2 > peakC2 ? c2 : peakC2;
        runningZ += z2;
        runningC += c2;
        runningA += a2;
        storeLanes (squares.z + i * lanes, runningZ);
        storeLanes (squares.c + i * lanes, runningC);
        storeLanes (squares.a + i * lanes, runningA);
    }
    for (int l = 0; l < lanes; ++l)
        sums[l] = { runningZ[l], peakC2[l], fastZ[l], slowZ[l], fastC[l], slowC[l], fastA[l], slowA[l] };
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
    if (samples == nullptr)
        return;
    ChannelAssessor* const self = this;
    ILevelAssessor::Assessment* const results = &result;
    assessAll (&self, &samples, &results, 1, count, sampleRate);
}

void ChannelAssessor::assessAll (ChannelAssessor* const* assessors, const float* const* samples,
                                 ILevelAssessor::Assessment* const* results, int channelCount, int count, int sampleRate) noexcept
{
    // Assessor thread.
    if (count <= 0 || sampleRate <= 0)
        return;
    const auto time = juce::Time::currentTimeMillis();   // one time for the block's channels
    GroupSquares squares;
    for (int first = 0; first < channelCount; first += lanes)
    {
        const int used = std::min (lanes, channelCount - first);
        ChannelAssessor* group[lanes];
        const float* input[lanes];
        for (int l = 0; l < lanes; ++l)
        {
            const int k = first + std::min (l, used - 1);
            group[l] = assessors[k];
            input[l] = samples[k];
        }
        for (int l = 0; l < used; ++l)
            group[l]->begin (input[l], count, sampleRate);
        for (int done = 0; done < count; done += stretch)
        {
            const int n = std::min (stretch, count - done);
            const float* part[lanes];
            for (int l = 0; l < lanes; ++l)
                part[l] = input[l] + done;
            if (group[0]->useLowPass)
                weigh<true> (group, part, n, squares);
            else
                weigh<false> (group, part, n, squares);
            StretchSums sums[lanes];
            const auto& lead = *group[0];
            sum (lead.fastPowers.data() + stretch - n + 1, lead.slowPowers.data() + stretch - n + 1, n, squares, sums);
            for (int l = 0; l < used; ++l)
                group[l]->takeStretch (sums[l], { squares.z + l, squares.a + l, squares.c + l, lanes, n });
        }
        for (int l = 0; l < used; ++l)
            group[l]->finish (count, time, *results[first + l]);
    }
}

void ChannelAssessor::begin (const float* samples, int count, int sampleRate) noexcept
{
    if (sampleRate != rate)
        setSampleRate (sampleRate);
    blockClipped = peakAndClip (samples, count, blockPeak);
    blockPeakC2 = blockSumZ = 0.0;
}

void ChannelAssessor::takeStretch (const StretchSums& sums, const Squares& squares) noexcept
{
    const int n = squares.count;
    const double fastKeepN = fastPowers[(size_t) (stretch - n)], slowKeepN = slowPowers[(size_t) (stretch - n)];
    fastZ = fastKeepN * fastZ + fastTake * sums.fastZ;
    slowZ = slowKeepN * slowZ + slowTake * sums.slowZ;
    fastC = fastKeepN * fastC + fastTake * sums.fastC;
    slowC = slowKeepN * slowC + slowTake * sums.slowC;
    fastA = fastKeepN * fastA + fastTake * sums.fastA;
    slowA = slowKeepN * slowA + slowTake * sums.slowA;
    blockSumZ += sums.z;
    blockPeakC2 = std::max (blockPeakC2, sums.peakC2);
    addToLeq (squares, rate);
}

void ChannelAssessor::finish (int count, juce::int64 time, ILevelAssessor::Assessment& result) noexcept
{
    result.clipped = result.clipped || blockClipped;
    double peak = blockPeak;
    amplitudeToDecibels (&peak, 1);
    result.peak = (float) peak;
    Levels levels;
    levels.add (fastZ, result.fastZ);
    levels.add (slowZ, result.slowZ);
    levels.add (fastC, result.fastC);
    levels.add (slowC, result.slowC);
    levels.add (fastA, result.fastA);
    levels.add (slowA, result.slowA);
    levels.add (blockPeakC2, result.peakC);
    levels.add (blockSumZ / count, result.instant);
    updateLeq (result, levels);
    levels.write (offset);
    result.time = time;
}

void ChannelAssessor::addToLeq (const Squares& squares, int sampleRate) noexcept
{
    // Leq 1 and Leq T of one weighting take the same squares.
    LeqWindow* const z[] = { &leq1Z, &leqTZ };
    LeqWindow* const c[] = { &leq1C, &leqTC };
    LeqWindow* const a[] = { &leq1A, &leqTA };
    LeqWindow::addToAll (z, 2, squares.z, squares.stride, squares.count, sampleRate);
    LeqWindow::addToAll (c, 2, squares.c, squares.stride, squares.count, sampleRate);
    LeqWindow::addToAll (a, 2, squares.a, squares.stride, squares.count, sampleRate);
}

void ChannelAssessor::updateLeq (ILevelAssessor::Assessment& result, Levels& levels) noexcept
{
    levels.add (leq1Z.getMean(), result.leq1Z);
    levels.add (leqTZ.getMean(), result.leqTZ);
    levels.add (leq1C.getMean(), result.leq1C);
    levels.add (leqTC.getMean(), result.leqTC);
    levels.add (leq1A.getMean(), result.leq1A);
    levels.add (leqTA.getMean(), result.leqTA);
    result.leq1Fill = leq1Z.getFillPercent();
    result.leqTFill = leqTZ.getFillPercent();
}
