/*
 * Checks the level computation of a single channel against results obtained another way: stored
 * reference levels, a plain sample-by-sample loop and closed formulas. Most tests push a generator
 * function through feed, which cuts the signal into blocks and returns the assessment of the last
 * one. The caller owns the sample position, so several feeds in a row form one continuous signal,
 * even when the generator changes between them. Further tests cover clipping, rejected input, a
 * change of rate, reset, and the absence of allocations while assessing.
 */
#include "SplTestSignals.h"
#include "TestSupport.h"

#include "AllocationCounter.h"
#include "dsp/CFilterA.h"
#include "spl/CalibratedChannelAssessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace vantor::test;

namespace
{
constexpr int rate = 48000;
// Added to the levels but not to the digital peak: a full scale sine reads -3.01 + 100 = 96.99 as
// Leq, while its peak reads 0.
constexpr float offset = 100.0f;

/** Feeds count samples of a generator in blocks of blockLength, keeping the last assessment. */
template <typename Generator>
ILevelAssessor::Assessment feed (ChannelAssessor& assessor, std::int64_t& position, std::int64_t count, int blockLength,
                                 Generator&& generate, int sampleRate = rate)
{
    std::vector<float> block ((size_t) blockLength);
    ILevelAssessor::Assessment result;
    for (std::int64_t done = 0; done < count; done += blockLength)
    {
        // The last block may be shorter: 48000 samples in blocks of 256 give 187 full blocks and
        // one of 128.
        const int n = (int) std::min<std::int64_t> (blockLength, count - done);
        for (int i = 0; i < n; ++i)
            block[(size_t) i] = generate (position + i);
        // Advanced in the caller's variable, so the next feed goes on where this one stopped and
        // the filters see no jump in a continuing signal.
        position += n;
        // Cleared before each block, so that what is returned speaks for the last block alone, not
        // for a clip further back.
        result.reset();
        assessor.assess (block.data(), n, sampleRate, result);
    }
    return result;
}

bool allFinite (const ILevelAssessor::Assessment& a)
{
    // The logarithm of a mean square of 0 is minus infinity, so a level computed from silence
    // without a floor would be caught here.
    for (float v : { a.peak, a.instant, a.fastZ, a.slowZ, a.fastC, a.slowC, a.fastA, a.slowA, a.leq1Z, a.leq1C,
                     a.leq1A, a.leqTZ, a.leqTC, a.leqTA, a.peakC })
        if (! std::isfinite (v))
            return false;
    return true;
}
}

// The parameter is the block length in samples.
class NoiseReference : public ::testing::TestWithParam<int> {};

// The levels a user reads (Leq 1, Leq T; unweighted, A, C) of a fixed noise, against numpy and
// scipy over the same stretch, at a driver's smallest and a large block length.
TEST_P (NoiseReference, LeqLevelsEqualTheReferenceOverTheSameWindow)
{
    const auto reference = readNoiseReference (testDataFile (VANTOR_TEST_DATA_DIR, "noise_levels.txt"));
    ASSERT_EQ (reference.size(), 6u);

    ChannelAssessor assessor (offset, 0);
    // Two minutes, to match the reference entries ending in 2; those ending in 1 belong to the
    // fixed one-minute window.
    assessor.setLeqTime (2);
    std::int64_t position = 0;
    // 7372800 samples are 153.6 s, enough to fill the two-minute window. The number is a multiple
    // of both block lengths (115200 blocks of 64, 7200 of 1024), so both runs end on the same
    // sample and their windows cover the same noise.
    const auto result = feed (assessor, position, 7372800, GetParam(), [] (std::int64_t i) { return referenceNoise ((std::uint64_t) i); });

    EXPECT_NEAR (result.leq1Z, reference.at ("Z1") + offset, 0.01);
    EXPECT_NEAR (result.leq1A, reference.at ("A1") + offset, 0.01);
    EXPECT_NEAR (result.leq1C, reference.at ("C1") + offset, 0.01);
    EXPECT_NEAR (result.leqTZ, reference.at ("Z2") + offset, 0.01);
    EXPECT_NEAR (result.leqTA, reference.at ("A2") + offset, 0.01);
    EXPECT_NEAR (result.leqTC, reference.at ("C2") + offset, 0.01);
    EXPECT_EQ (result.leq1Fill, 100);
    EXPECT_EQ (result.leqTFill, 100);
}

INSTANTIATE_TEST_SUITE_P (BlockLengths, NoiseReference, ::testing::Values (64, 1024));

// Guards the premise of the reference test above: its stored levels mean something only if
// referenceNoise yields the very samples they were computed from. The seventh line of the data
// file lists the first eight of them after the word "first".
TEST (ChannelAssessor, TheSignalGeneratorMatchesTheFixtureScript)
{
    const auto lines = juce::StringArray::fromLines (testDataFile (VANTOR_TEST_DATA_DIR, "noise_levels.txt").loadFileAsString());
    const auto first = juce::StringArray::fromTokens (lines[6].fromFirstOccurrenceOf ("first ", false, false), " ", "");
    ASSERT_EQ (first.size(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ (referenceNoise ((std::uint64_t) i), first[i].getFloatValue()) << i;
}

TEST (ChannelAssessor, FastAndSlowDecayAtTheirStandardRates)
{
    ChannelAssessor assessor (offset, 0);
    std::int64_t position = 0;
    auto noise = [] (std::int64_t i) { return referenceNoise ((std::uint64_t) i); };
    auto silence = [] (std::int64_t) { return 0.0f; };
    feed (assessor, position, 5 * rate, 480, noise);

    // 10 ms blocks of silence: read Fast 0.25 s and 0.75 s in, Slow 1 s and 3 s in.
    const auto fast1 = feed (assessor, position, rate / 4, 480, silence);
    const auto fast2 = feed (assessor, position, rate / 2, 480, silence);
    // An exponential average with time constant T falls by 10 log10(e) / T dB per second in
    // silence: 4.343 / 0.125 = 34.7 for Fast and 4.343 / 1 = 4.3 for Slow. Taking the difference
    // of two readings cancels the level at which the decay began.
    EXPECT_NEAR ((fast1.fastZ - fast2.fastZ) / 0.5, 34.7, 0.1);
    EXPECT_NEAR ((fast1.fastA - fast2.fastA) / 0.5, 34.7, 0.1);
    const auto slow1 = feed (assessor, position, rate / 4, 480, silence);
    const auto slow2 = feed (assessor, position, 2 * rate, 480, silence);
    EXPECT_NEAR ((slow1.slowZ - slow2.slowZ) / 2.0, 4.3, 0.1);
    EXPECT_NEAR ((slow1.slowC - slow2.slowC) / 2.0, 4.3, 0.1);
}

// Fast, Slow, the C peak and the block mean square as their sample-by-sample definition gives
// them: the weighting filters' own streaming form, then exponential averages of the squares.
// Block lengths across several filter stretches, and a rate below 4 kHz (C without low-pass).
TEST (ChannelAssessor, TimeWeightedLevelsFollowTheSampleBySampleDefinition)
{
    struct Case { int sampleRate, blockLength; };
    for (const auto& c : { Case { rate, 64 }, Case { rate, 2500 }, Case { 44100, 1024 }, Case { 3000, 100 } })
    {
        SCOPED_TRACE (juce::String (c.sampleRate) + " Hz, blocks of " + juce::String (c.blockLength));
        ChannelAssessor assessor (offset, 0);
        CFilterC cFilter;
        CFilterA aFilter;
        // The share of the old average kept per sample, T / (dt + T). At 48 kHz Fast keeps about
        // 0.999833 and takes in 0.000167 of the new square.
        const double fastKeep = 0.125 / (1.0 / c.sampleRate + 0.125), slowKeep = 1.0 / (1.0 / c.sampleRate + 1.0);
        double fast[3] = {}, slow[3] = {};   // Z, C, A
        std::vector<float> block ((size_t) c.blockLength);
        std::vector<double> z, cw, aw;
        ILevelAssessor::Assessment result;
        // Loud noise, then a tenth of it: Fast and Slow part ways.
        const int blocks = 2 * c.sampleRate / c.blockLength;
        double peakC2 = 0.0, sumZ = 0.0;
        for (int b = 0, position = 0; b < blocks; ++b)
        {
            for (auto& x : block)
            {
                // The drop to a tenth of the amplitude after one second is 20 dB.
                x = referenceNoise ((std::uint64_t) position) * (position < c.sampleRate ? 1.0f : 0.1f);
                ++position;
            }
            z.assign (block.begin(), block.end());
            // The filters work in place, so each weighting needs its own copy of the unweighted
            // samples.
            cw = aw = z;
            double* cs[] = { cw.data() };
            double* as[] = { aw.data() };
            cFilter.process (c.sampleRate, cs, c.blockLength);
            aFilter.process (c.sampleRate, as, c.blockLength);
            // Started over for each block, because peakC and instant describe one block only,
            // while fast and slow run on across blocks.
            peakC2 = sumZ = 0.0;
            for (int i = 0; i < c.blockLength; ++i)
            {
                const double squares[] = { z[(size_t) i] * z[(size_t) i], cw[(size_t) i] * cw[(size_t) i], aw[(size_t) i] * aw[(size_t) i] };
                for (int w = 0; w < 3; ++w)
                {
                    fast[w] = (1.0 - fastKeep) * squares[w] + fastKeep * fast[w];
                    slow[w] = (1.0 - slowKeep) * squares[w] + slowKeep * slow[w];
                }
                peakC2 = std::max (peakC2, squares[1]);
                sumZ += squares[0];
            }
            result.reset();
            assessor.assess (block.data(), c.blockLength, c.sampleRate, result);
        }
        // The inputs are mean squares, hence a factor of 10 and not 20.
        auto dB = [] (double meanSquare) { return 10.0 * std::log10 (meanSquare) + offset; };
        EXPECT_NEAR (result.fastZ, dB (fast[0]), 0.001);
        EXPECT_NEAR (result.fastC, dB (fast[1]), 0.001);
        EXPECT_NEAR (result.fastA, dB (fast[2]), 0.001);
        EXPECT_NEAR (result.slowZ, dB (slow[0]), 0.001);
        EXPECT_NEAR (result.slowC, dB (slow[1]), 0.001);
        EXPECT_NEAR (result.slowA, dB (slow[2]), 0.001);
        EXPECT_NEAR (result.peakC, dB (peakC2), 0.001);
        EXPECT_NEAR (result.instant, dB (sumZ / c.blockLength), 0.001);
        // Proves that the two averages were really told apart. For a loud mean square of 1, Slow
        // reaches 0.63 after the first second and is still near 0.24 after the second (-6 dB),
        // while Fast has dropped to about 0.01 (-20 dB).
        EXPECT_GT (result.slowZ - result.fastZ, 3.0);
    }
}

// The device assessor hands all channels of a block over at once (their filters run side by
// side, four at a time): every channel must read as if it were assessed alone. Six channels
// (a full group and one of two), each its own signal, blocks within and across the filters'
// stretches, and a rate where C has no low-pass.
TEST (ChannelAssessor, ChannelsAssessedTogetherReadAsEachAlone)
{
    constexpr int channels = 6;
    struct Case { int sampleRate, blockLength; };
    for (const auto& c : { Case { rate, 64 }, Case { 44100, 700 }, Case { 3000, 100 } })
    {
        SCOPED_TRACE (juce::String (c.sampleRate) + " Hz, blocks of " + juce::String (c.blockLength));
        std::vector<std::unique_ptr<ChannelAssessor>> together, alone;
        std::vector<std::vector<float>> blocks ((size_t) channels, std::vector<float> ((size_t) c.blockLength));
        std::vector<ILevelAssessor::Assessment> results ((size_t) channels), own ((size_t) channels);
        std::vector<ChannelAssessor*> assessors;
        std::vector<const float*> samples;
        std::vector<ILevelAssessor::Assessment*> resultPointers;
        for (int k = 0; k < channels; ++k)
        {
            // Each channel has its own offset, and both sets get the same one. Separate objects
            // are needed because an assessor carries filter and window state from block to block.
            together.push_back (std::make_unique<ChannelAssessor> (offset - (float) k, k));
            alone.push_back (std::make_unique<ChannelAssessor> (offset - (float) k, k));
            assessors.push_back (together.back().get());
            // These pointers are taken once and used for each block, so the sample vectors may be
            // refilled but not resized.
            samples.push_back (blocks[(size_t) k].data());
            resultPointers.push_back (&results[(size_t) k]);
        }
        for (int b = 0, position = 0; b < c.sampleRate / c.blockLength; ++b, position += c.blockLength)
        {
            for (int k = 0; k < channels; ++k)
                for (int i = 0; i < c.blockLength; ++i)
                {
                    const auto at = (std::uint64_t) (position + i);
                    // Even channels carry noise read at different places and scaled by 1 / (k +
                    // 1), odd ones a sine whose frequency grows with k.
                    blocks[(size_t) k][(size_t) i] = k % 2 == 0 ? referenceNoise (at * 7 + (std::uint64_t) k) / (float) (k + 1)
                                                                : (float) std::sin (0.01 * (k + 1) * (double) at) * 0.3f;
                }
            for (int k = 0; k < channels; ++k)
            {
                results[(size_t) k].reset();
                own[(size_t) k].reset();
                alone[(size_t) k]->assess (blocks[(size_t) k].data(), c.blockLength, c.sampleRate, own[(size_t) k]);
            }
            ChannelAssessor::assessAll (assessors.data(), samples.data(), resultPointers.data(), channels, c.blockLength, c.sampleRate);
        }
        for (int k = 0; k < channels; ++k)
        {
            SCOPED_TRACE ("channel " + juce::String (k));
            const auto& a = results[(size_t) k];
            const auto& b = own[(size_t) k];
            // Pointers to members let one loop compare the same field on both sides.
            for (auto field : { &ILevelAssessor::Assessment::peak, &ILevelAssessor::Assessment::instant, &ILevelAssessor::Assessment::fastZ,
                                &ILevelAssessor::Assessment::slowZ, &ILevelAssessor::Assessment::fastC, &ILevelAssessor::Assessment::slowC,
                                &ILevelAssessor::Assessment::fastA, &ILevelAssessor::Assessment::slowA, &ILevelAssessor::Assessment::peakC,
                                &ILevelAssessor::Assessment::leq1Z, &ILevelAssessor::Assessment::leq1C, &ILevelAssessor::Assessment::leq1A,
                                &ILevelAssessor::Assessment::leqTZ, &ILevelAssessor::Assessment::leqTC, &ILevelAssessor::Assessment::leqTA })
                EXPECT_NEAR (a.*field, b.*field, 0.0001);
            EXPECT_EQ (a.leq1Fill, b.leq1Fill);
            // Compared within the group and not with the channel assessed alone, whose separate
            // call may fall into another millisecond.
            EXPECT_EQ (a.time, results[0].time);   // one time for the block
        }
        // The channels differ, so a lane mixed up with another would show.
        EXPECT_GT (std::abs (results[0].leq1A - results[2].leq1A), 1.0f);
    }
}

// Levels over the range a float signal can have, to the steps between the logarithm's own
// cases (the mean square's mantissa on either side of the square root of 2).
TEST (ChannelAssessor, ConstantSignalsReadTwentyLogTheirAmplitude)
{
    // 0.2973 and 0.2974 straddle the mantissa case: their squares times 16 are 1.41420 and
    // 1.41515, on either side of 1.41421. The last value is subnormal as a float, and its square,
    // near 1e-88, can be held only in a double.
    for (float amplitude : { 1.0f, 0.75f, 0.2973f, 0.2974f, 1.0e-3f, 1.0e-10f, 1.0e-20f, 1.2e-38f, 1.0e-44f })
    {
        SCOPED_TRACE (amplitude);
        ChannelAssessor assessor (offset, 0);
        std::int64_t position = 0;
        // Three seconds: Fast has settled to within e^-24 of the mean square.
        const auto result = feed (assessor, position, 3 * rate, 480, [amplitude] (std::int64_t i) { return i % 2 == 0 ? amplitude : -amplitude; });
        // Taken from the float as stored, not from the decimal literal: 1.0e-44f rounds to about
        // 9.8e-45, which is 0.17 dB lower.
        const double expected = 20.0 * std::log10 ((double) amplitude) + offset;
        // Relative, because float steps widen with the magnitude: an expected -780 dB gets about
        // 0.00026 dB, an expected 100 dB about 0.00012 dB.
        const double tolerance = 2.0e-7 * std::abs (expected) + 1.0e-4;   // the result is a float
        EXPECT_NEAR (result.instant, expected, tolerance);
        EXPECT_NEAR (result.leq1Z, expected, tolerance);
        EXPECT_NEAR (result.fastZ, expected, tolerance);
        EXPECT_NEAR (result.peak, 20.0 * std::log10 ((double) amplitude), tolerance);
    }
}

TEST (ChannelAssessor, FullScaleSineGivesMinusThreeDecibels)
{
    ChannelAssessor assessor (offset, 0);
    std::int64_t position = 0;
    // Blocks of whole periods, so that each block's own mean square is the tone's too.
    const auto result = feed (assessor, position, 10 * rate, 480,
                              [] (std::int64_t i) { return (float) std::sin (2.0 * M_PI * 1000.0 * (double) i / rate); });
    // A sine of amplitude 1 has a mean square of 0.5, and 10 log10(0.5) = -3.0103. At 48 samples
    // per period, a block of 480 holds exactly ten periods.
    EXPECT_NEAR (result.leq1Z, -3.0103 + offset, 0.01);
    EXPECT_NEAR (result.leqTZ, -3.0103 + offset, 0.01);
    EXPECT_NEAR (result.leq1A, -3.0103 + offset, 0.1);   // A and C are within 0.1 dB of 0 at 1 kHz
    EXPECT_NEAR (result.leq1C, -3.0103 + offset, 0.1);
    EXPECT_NEAR (result.slowZ, -3.0103 + offset, 0.05);
    EXPECT_NEAR (result.instant, -3.0103 + offset, 0.05);
    EXPECT_NEAR (result.peak, 0.0, 0.01);   // dB full scale, no offset
    // The tone touches full scale, but only for single samples: the neighbours of a crest are at
    // sin(82.5 degrees) = 0.991, so no run of three forms.
    EXPECT_FALSE (result.clipped);
}

TEST (ChannelAssessor, SilenceGivesFiniteLevelsAndTheConverterFloorAsPeak)
{
    ChannelAssessor assessor (offset, 0);
    std::int64_t position = 0;
    const auto result = feed (assessor, position, rate, 256, [] (std::int64_t) { return 0.0f; });
    // The floor stands in for a peak of exactly zero and is 20 log10(2^-23). It doesn't limit
    // small signals: the constant signal test expects -200 dB for an amplitude of 1.0e-10.
    EXPECT_NEAR (result.peak, -138.47, 0.01);
    EXPECT_TRUE (allFinite (result));
    // Silence has to stay finite and yet read below any constant signal a float can hold; the
    // smallest nonzero float gives about -897 dB before the offset.
    EXPECT_LT (result.leq1A, -1000.0f);
    EXPECT_GT (result.time, 0);
}

TEST (ChannelAssessor, ClipNeedsThreeFullScaleSamplesOfOneSignInOneBlock)
{
    // Each case is two blocks in a row. In the fourth the sign flips, so the longest run of one
    // sign is two samples; in the fifth the run is long enough but stays below full scale.
    struct Case { std::vector<float> first, second; bool firstClipped, secondClipped; };
    const Case cases[] = {
        { { 0.1f, 1.0f, 1.0f, 1.0f, 0.2f }, { 0.0f }, true, false },
        { { -1.0f, -1.0f, -1.0f }, { 0.0f }, true, false },
        { { 0.0f, 1.0f, 1.0f }, { 1.0f, 0.0f }, false, false },   // a run across two blocks
        { { 1.0f, -1.0f, 1.0f, 1.0f }, { 0.5f }, false, false },
        { { 0.99f, 0.99f, 0.99f }, { 0.0f }, false, false },
    };
    for (const auto& c : cases)
    {
        // One assessor takes both blocks, so a run count carried over from the first would show up
        // in the second.
        ChannelAssessor assessor (0.0f, 0);
        ILevelAssessor::Assessment result;
        assessor.assess (c.first.data(), (int) c.first.size(), rate, result);
        EXPECT_EQ (result.clipped, c.firstClipped);
        result.reset();
        assessor.assess (c.second.data(), (int) c.second.size(), rate, result);
        EXPECT_EQ (result.clipped, c.secondClipped);
    }
}

TEST (ChannelAssessor, NothingHappensWithoutSamplesCountOrRate)
{
    ChannelAssessor assessor (0.0f, 0);
    ILevelAssessor::Assessment result;
    const float one = 0.5f;
    assessor.assess (nullptr, 1, rate, result);
    assessor.assess (&one, 0, rate, result);
    assessor.assess (&one, 1, 0, result);
    // The result is not reset between the calls, so these starting values prove that none of the
    // three wrote to it.
    EXPECT_EQ (result.time, 0);
    EXPECT_EQ (result.peak, noSPLValue);
}

TEST (ChannelAssessor, ANewRateKeepsTheRunningLevels)
{
    ChannelAssessor assessor (offset, 0);
    std::int64_t position = 0;
    auto noise = [] (std::int64_t i) { return referenceNoise ((std::uint64_t) i); };
    const auto before = feed (assessor, position, 3 * rate, 480, noise);
    // A single block of 960 samples at 96 kHz, which is 10 ms. Slow takes in about 1 percent of
    // new signal in that time, so it should hardly move; an average begun again from zero would
    // read 20 dB too low.
    const auto after = feed (assessor, position, 960, 960, noise, 2 * rate);
    EXPECT_NEAR (after.slowZ, before.slowZ, 0.2);
    EXPECT_NEAR (after.slowA, before.slowA, 0.2);
}

TEST (ChannelAssessor, ResetEmptiesTheLeqWindowsAndTheNextBlockReadsAtOnce)
{
    ChannelAssessor assessor (offset, 0);
    std::int64_t position = 0;
    feed (assessor, position, rate, 480, [] (std::int64_t) { return 0.5f; });
    assessor.reset();
    const auto result = feed (assessor, position, 480, 480, [] (std::int64_t) { return 0.25f; });
    // Expected is 87.96 dB, the level of the new block alone. Had the second at 0.5 stayed in the
    // window, the mean would lie near 94 dB.
    EXPECT_NEAR (result.leq1Z, 20.0 * std::log10 (0.25) + offset, 0.001);
    // 10 ms of a one-minute window is less than one percent, and the fill is given in whole
    // percent.
    EXPECT_EQ (result.leq1Fill, 0);
}

TEST (ChannelAssessor, AssessingAllocatesNothingWhateverTheBlockLength)
{
    if (! ScopedAllocationCount::isAvailable())
        GTEST_SKIP() << "allocations are not counted under ThreadSanitizer";
    CalibratedChannelAssessor assessor (offset, 0);
    assessor.setLeqTime (1440);
    ILevelAssessor::CalibratedAssessment result;
    std::vector<float> block (8192, 0.25f);
    // Counting begins after the assessor, the result and the block exist, since their construction
    // may allocate. The first assessment is counted too, so buffers can't be set up lazily on
    // first use.
    const ScopedAllocationCount count;
    // The rate alternates with each block, so the work done on a change of rate is held to the
    // same rule as the steady case.
    for (int length : { 64, 1024, 8192, 100 })
        for (int i = 0; i < 20; ++i)
            assessor.assess (block.data(), length, i % 2 == 0 ? rate : 44100, result);
    EXPECT_EQ (count.get(), 0);
}

TEST (CalibratedChannelAssessor, TenSecondAndLongLeqFollowTheSelectedWeighting)
{
    for (auto weighting : { SPLWeighting::a, SPLWeighting::c, SPLWeighting::none })
    {
        CalibratedChannelAssessor assessor (offset, 0);
        assessor.setWeighting (weighting);
        assessor.setLongLeqTime (1);
        ILevelAssessor::CalibratedAssessment result;
        std::vector<float> block (480);
        // 1200 blocks of 480 samples are 12 s. The position starts at 0 again for each weighting,
        // so all three see the same noise.
        for (std::int64_t n = 0, position = 0; n < 12 * 100; ++n)
        {
            for (auto& x : block)
                x = referenceNoise ((std::uint64_t) position++);
            result.reset();
            assessor.assess (block.data(), (int) block.size(), rate, result);
        }
        const float expected = weighting == SPLWeighting::a ? result.leq1A : weighting == SPLWeighting::c ? result.leq1C : result.leq1Z;
        EXPECT_NEAR (result.leqLong, expected, 0.001);   // 12 s so far: both hold everything
        // The tolerance is wider here, because this window has already dropped the first 2 of the
        // 12 seconds.
        EXPECT_NEAR (result.leq10s, expected, 0.05);
    }
}
