/*
 * Checks two live averages, one of spectrum levels and one of transfer responses, against means
 * worked out by hand from contributors with known levels or gains. Contributors are registered by
 * address, the average is switched active, update() combines their current data, and the copy
 * calls then read the result per bin. Contributors are declared ahead of the average that points
 * at them, so they are destroyed after it. Bins without data and contributors of a different size
 * get tests of their own.
 */
#include "LiveAvgContributors.h"

#include "engine/CLiveAvgResponse.h"
#include "engine/CLiveAvgSpectrum.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vantor::test;

namespace
{
constexpr int fftSize = contributorFftSize;
constexpr int testBin = contributorTestBin;

// Copies the whole spectrum and returns the test bin alone. A failed copy is recorded with EXPECT,
// since ASSERT cannot be used in a function that returns a value, so the caller carries on with
// whatever the zero-filled vector holds.
double levelAt (CLiveAvgSpectrum& average, bool instantaneous)
{
    std::vector<double> levels ((size_t) average.getBinCount());
    EXPECT_TRUE (average.copyLevels (levels.data(), average.getBinCount(), instantaneous));
    return levels[(size_t) testBin];
}
}

TEST (LiveAverageSpectrum, CombinesLevelsInPowerOrInDecibels)
{
    SpectrumContributor a ("A", -20.0), b ("B", -26.0);
    struct Case { int mode; double expected; };
    // Mode 2 averages the decibels: (-20 - 26) / 2 = -23. Mode 1 averages the powers: (0.01 +
    // 0.00251) / 2 = 0.00626, which is about -22.04 dB. The gap of nearly 1 dB is far wider than
    // the 1e-3 tolerance, so the modes cannot be mistaken for each other.
    for (const auto& c : { Case { 2, -23.0 }, Case { 1, 10.0 * std::log10 ((std::pow (10.0, -2.0) + std::pow (10.0, -2.6)) / 2.0) } })
    {
        SCOPED_TRACE (liveAvgModeName (c.mode));
        CLiveAvgSpectrum average ("Avg:SpectrumAvg");
        ASSERT_TRUE (average.addContributor (&a));
        ASSERT_TRUE (average.addContributor (&b));
        average.setMode (c.mode);
        EXPECT_FALSE (average.update());   // inactive
        average.setActive (true);
        ASSERT_TRUE (average.update());
        EXPECT_NEAR (levelAt (average, false), c.expected, 1e-3);
        EXPECT_NEAR (levelAt (average, true), c.expected, 1e-3);
        EXPECT_EQ (average.getContributorCount(), 2);
    }
    // Pins the power formula used above to a plain number, independently of the average under
    // test.
    EXPECT_NEAR (10.0 * std::log10 ((std::pow (10.0, -2.0) + std::pow (10.0, -2.6)) / 2.0), -22.04, 0.005);
}

TEST (LiveAverageSpectrum, ContributorWithAnotherSizeIsRefusedOrSkipped)
{
    SpectrumContributor a ("A", -20.0), b ("B", -26.0, 2 * fftSize);
    CLiveAvgSpectrum average ("Avg:SpectrumAvg");
    ASSERT_TRUE (average.addContributor (&a));
    EXPECT_FALSE (average.addContributor (&b));
    EXPECT_EQ (average.getContributorNames(), juce::StringArray ("A"));
}

TEST (LiveAverageSpectrum, ModeNames)
{
    // 3 and -1 lie just outside the named modes, so the lookup is tried past both ends.
    const std::pair<int, const char*> names[] = { { 0, "Magnitude" }, { 1, "Power" }, { 2, "dB" }, { 3, "" }, { -1, "" } };
    for (const auto& [mode, name] : names)
        EXPECT_EQ (liveAvgModeName (mode), juce::String (name)) << mode;
}

TEST (LiveAverageResponse, MeanOfDecibelsAndOfComplexResponse)
{
    ResponseContributor a ("A", 0.1, false), b ("B", 0.05, false);
    CLiveAvgResponse average ("Avg:ResponseAvg");
    ASSERT_TRUE (average.addContributor (&a));
    ASSERT_TRUE (average.addContributor (&b));
    average.setActive (true);
    ASSERT_TRUE (average.update());
    const int n = average.getBinCount();
    ASSERT_EQ (n, fftSize / 2 + 1);
    std::vector<double> magnitude ((size_t) n), phase ((size_t) n), re ((size_t) n);
    for (const bool instantaneous : { false, true })
    {
        ASSERT_TRUE (average.copyMagnitude (magnitude.data(), n, instantaneous, nullptr));
        ASSERT_TRUE (average.copyPhase (phase.data(), n, instantaneous, nullptr));
        ASSERT_TRUE (average.copyRealPart (re.data(), n, instantaneous));
        // Bin 0 (DC) and the last bin (Nyquist) are left out of the comparison.
        for (int k = 1; k < n - 1; ++k)
        {
            if (! average.hasDataAt (k, instantaneous))
                continue;
            // Float samples: gains hold to about 1e-7.
            ASSERT_NEAR (magnitude[(size_t) k], 0.5 * (20.0 * std::log10 (0.1) + 20.0 * std::log10 (0.05)), 1e-4) << k;
            ASSERT_NEAR (phase[(size_t) k], 0.0, 1e-4) << k;
            // The real part is the linear mean (0.1 + 0.05) / 2 = 0.075, or -22.50 dB, whereas the
            // magnitude above is the mean of decibels, -23.01 dB. One cannot be derived from the
            // other.
            ASSERT_NEAR (re[(size_t) k], 0.075, 1e-6) << k;
        }
    }
}

TEST (LiveAverageResponse, BinsWithoutReferenceEnergyNeverEnterTheMean)
{
    // B's reference is silent: its H is the marker everywhere, and only A counts.
    ResponseContributor a ("A", 0.1, false), b ("B", 0.5, true);
    CLiveAvgResponse average ("Avg:ResponseAvg");
    ASSERT_TRUE (average.addContributor (&a));
    ASSERT_TRUE (average.addContributor (&b));
    average.setActive (true);
    ASSERT_TRUE (average.update());
    const int n = average.getBinCount();
    std::vector<double> magnitude ((size_t) n);
    for (const bool instantaneous : { false, true })
    {
        ASSERT_TRUE (average.copyMagnitude (magnitude.data(), n, instantaneous, nullptr));
        for (int k = 1; k < n - 1; ++k)
        {
            // A's gain of 0.1 is -20 dB. Had B's 0.5 (-6.02 dB) been counted equally, the mean
            // would be near -13 dB.
            EXPECT_TRUE (! average.hasDataAt (k, instantaneous) || std::abs (magnitude[(size_t) k] + 20.0) < 1e-4) << k;
        }
    }
    // The loop also accepts bins without data, so this proves that A's response does get through.
    EXPECT_TRUE (average.hasDataAt (100, true));
}

TEST (LiveAverageResponse, CoherenceWeightingWeighsByCoherenceCubed)
{
    // B has uncorrelated noise in its measurement: its coherence falls below 1 and it counts less.
    ResponseContributor a ("A", 0.1, false), b ("B", 0.05, false, 0.05);
    std::vector<double> coherenceA ((size_t) fftSize / 2 + 1), coherenceB ((size_t) fftSize / 2 + 1);
    const auto setA = a.module.getDataSet();
    const auto setB = b.module.getDataSet();
    ASSERT_NE (setA, nullptr);
    ASSERT_NE (setB, nullptr);
    ASSERT_TRUE (setA->copyCoherence (coherenceA.data(), fftSize / 2 + 1));
    ASSERT_TRUE (setB->copyCoherence (coherenceB.data(), fftSize / 2 + 1));
    CLiveAvgResponse average ("Avg:ResponseAvg");
    ASSERT_TRUE (average.addContributor (&a));
    ASSERT_TRUE (average.addContributor (&b));
    average.setCoherenceWeighted (true);
    average.setActive (true);
    ASSERT_TRUE (average.update());
    const int n = average.getBinCount();
    std::vector<double> magnitude ((size_t) n);
    ASSERT_TRUE (average.copyMagnitude (magnitude.data(), n, false, nullptr));
    const double* magnitudeA = setA->getMagnitude (true, false);
    const double* averagedB = setB->getMagnitude (true, false);
    int weighedLess = 0;
    for (int k = 1; k < n - 1; ++k)
    {
        if (! setA->getBinMask (k, true) || ! setB->getBinMask (k, true))
            continue;
        const double wA = std::pow (coherenceA[(size_t) k], 3.0), w = std::pow (coherenceB[(size_t) k], 3.0);
        // With coherences of 1 and 0.5 the weights would be 1 and 0.125, pulling -20 and -26.02 dB
        // to about -20.67 instead of the plain mean of -23.01.
        ASSERT_NEAR (magnitude[(size_t) k], (wA * magnitudeA[k] + w * averagedB[k]) / (wA + w), 1e-9) << k;
        weighedLess += w < 0.99 ? 1 : 0;
    }
    // If B's weights were all close to 1, the formula would match an unweighted mean and prove
    // nothing about the weighting.
    EXPECT_GT (weighedLess, 0);
}
