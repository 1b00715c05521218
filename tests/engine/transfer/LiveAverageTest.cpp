#include "ModuleTestSupport.h"

#include "engine/CLiveAvgResponse.h"
#include "engine/CLiveAvgSpectrum.h"
#include "engine/CMathModuleResponse.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vantor::test;

namespace
{
constexpr int fftSize = 1024;
constexpr int testBin = 64;   // 3000 Hz at 48 kHz, centred: a rectangular window keeps it in one bin

/** A running spectrum module with a stepped clock that has analysed a bin-centred sine of the
    given level (dB of its mean square) and stands as a contributor. */
struct SpectrumContributor : ILiveAvgContributor
{
    SpectrumContributor (const juce::String& contributorName, double levelDb, int size = fftSize, float offset = 0.0f)
        : name (contributorName), size (size), offset (offset)
    {
        module.setClock (clock);
        module.clearFaultDetection();
        module.setFFTSize (size);
        module.setWindowType (0);
        module.setRunning (true);
        const double amplitude = std::sqrt (2.0 * std::pow (10.0, levelDb / 10.0));
        const auto samples = sine (48000 + 2 * size, testBin * 48000.0 / size, amplitude);
        // The first block makes the rate known; the next frame sizes the ring for it.
        module.pushSamples (nullptr, samples.data(), 512, 48000.0f, 24);
        module.getDataSet();
        clock->step (42);
        module.pushSamples (nullptr, samples.data() + 512, (int) samples.size() - 512, 48000.0f, 24);
        module.getDataSet();
        clock->step (42);
    }
    ~SpectrumContributor() override { module.setRunning (false); }

    juce::String getContributorName() const override { return name; }
    int getContributorKind() const override { return 0; }
    int getContributorFFTSize() const override { return size; }
    int getContributorSampleRate() const override { return 48000; }
    int getContributorBitDepth() const override { return 24; }
    float getContributorCalibrationOffset() const override { return offset; }
    IMathModule* getContributorModule() override { return &module; }

    juce::String name;
    int size;
    float offset;
    std::shared_ptr<SteppedClock> clock = std::make_shared<SteppedClock>();
    CMathModuleSpectrum module { "Spectrum", "Device", 0 };
};

/** A running transfer-function module (FFT 1024, 4 averages) that has analysed a reference of
    white noise (or silence) against that noise times gain, plus noise of noiseAmplitude. */
struct ResponseContributor : ILiveAvgContributor
{
    ResponseContributor (const juce::String& contributorName, double gain, bool silentReference, double noiseAmplitude = 0.0)
        : name (contributorName)
    {
        module.setClock (clock);
        module.clearFaultDetection();
        module.setFFTSize (fftSize);
        module.setAverager (createAverage (1));
        module.setRunning (true);
        const int length = 48000 + 8192 + 4 * fftSize;
        const auto noise = whiteNoise (length, 0.5, 11);
        const auto extra = whiteNoise (length, noiseAmplitude, 23);
        std::vector<float> reference ((size_t) length, 0.0f), measurement ((size_t) length);
        for (size_t i = 0; i < (size_t) length; ++i)
        {
            reference[i] = silentReference ? 0.0f : noise[i];
            measurement[i] = (float) (gain * noise[i]) + extra[i];
        }
        // In driver-sized blocks: the pairing stage holds less than a second.
        const auto push = [&] (int from, int to)
        {
            for (int start = from; start < to; start += 512)
                module.pushSamples (reference.data() + start, measurement.data() + start, std::min (512, to - start), 48000.0f, 24);
        };
        // The first block makes the rate known; the next frame sizes the rings for it.
        push (0, 512);
        module.getDataSet();
        clock->step (42);
        const int first = length - 4 * fftSize;
        push (512, first);
        for (int frame = 0; frame < 4; ++frame)
        {
            push (first + frame * fftSize, first + (frame + 1) * fftSize);
            module.getDataSet();
            clock->step (42);
        }
    }
    ~ResponseContributor() override { module.setRunning (false); }

    juce::String getContributorName() const override { return name; }
    int getContributorKind() const override { return 1; }
    int getContributorFFTSize() const override { return fftSize; }
    int getContributorSampleRate() const override { return 48000; }
    int getContributorBitDepth() const override { return 24; }
    float getContributorCalibrationOffset() const override { return 0.0f; }
    IMathModule* getContributorModule() override { return &module; }

    juce::String name;
    std::shared_ptr<SteppedClock> clock = std::make_shared<SteppedClock>();
    CMathModuleResponse module { "TF", "Device", 0, "Device", 1, 1024 };
};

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
        for (int k = 1; k < n - 1; ++k)
        {
            if (! average.hasDataAt (k, instantaneous))
                continue;
            // Float samples: gains hold to about 1e-7.
            ASSERT_NEAR (magnitude[(size_t) k], 0.5 * (20.0 * std::log10 (0.1) + 20.0 * std::log10 (0.05)), 1e-4) << k;
            ASSERT_NEAR (phase[(size_t) k], 0.0, 1e-4) << k;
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
            EXPECT_TRUE (! average.hasDataAt (k, instantaneous) || std::abs (magnitude[(size_t) k] + 20.0) < 1e-4) << k;
        }
    }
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
        ASSERT_NEAR (magnitude[(size_t) k], (wA * magnitudeA[k] + w * averagedB[k]) / (wA + w), 1e-9) << k;
        weighedLess += w < 0.99 ? 1 : 0;
    }
    EXPECT_GT (weighedLess, 0);
}
