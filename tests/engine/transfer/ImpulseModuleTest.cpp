#include "ModuleTestSupport.h"

#include "engine/CMathModuleImpulseResponse.h"
#include "dsp/NumericHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vantor::test;

namespace
{
constexpr int blockLength = 4096;

/** Records what the module reports as its delay. */
struct DelayRecorder : IDelayListener
{
    void delayChanged (const juce::String&, float ms) override { delays.push_back (ms); }
    std::vector<float> delays;
};

/** A module of blockLength with fault detection cleared. */
std::unique_ptr<CMathModuleImpulseResponse> makeModule()
{
    auto module = std::make_unique<CMathModuleImpulseResponse> ("IR", "Ref", 0, "Meas", 1);
    module->clearFaultDetection();
    module->setFFTSize (blockLength);
    return module;
}

/** The block of `noise` that starts at offset (so that offset 10 lags the reference by 10). */
std::vector<double> blockAt (const std::vector<float>& noise, int offset)
{
    return { noise.begin() + 100 - offset, noise.begin() + 100 - offset + blockLength };
}
}

TEST (ImpulseModule, FindsTheLagOfAShiftedBlock)
{
    const auto noise = whiteNoise (blockLength + 200, 0.5, 2024);
    const auto reference = blockAt (noise, 0);
    struct Case { int shift; int peakIndex; };
    for (const auto& c : { Case { 10, 10 }, Case { -10, blockLength - 10 }, Case { 0, 0 } })
    {
        SCOPED_TRACE (c.shift);
        auto module = makeModule();
        DelayRecorder recorder;
        module->addSettingsListener (&recorder);
        const auto measurement = blockAt (noise, c.shift);
        module->pushBlocks (reference.data(), measurement.data(), blockLength, 48000.0f, 24);
        ASSERT_TRUE (module->computeImpulse());

        const double* impulse = module->getImpulse (false);
        ASSERT_NE (impulse, nullptr);
        EXPECT_EQ (findPeakIndex (impulse, blockLength, true), c.peakIndex);
        EXPECT_EQ (module->getPeakLag(), c.shift);
        EXPECT_NEAR (module->getDelay(), c.shift / 48.0f, 1e-5f);
        ASSERT_FALSE (recorder.delays.empty());
        EXPECT_NEAR (recorder.delays.back(), c.shift / 48.0f, 1e-5f);
        module->removeSettingsListener (&recorder);
    }
}

TEST (ImpulseModule, EnvelopePeakAndAveragedImpulse)
{
    const auto noise = whiteNoise (blockLength + 200, 0.5, 99);
    const auto reference = blockAt (noise, 0);
    const auto measurement = blockAt (noise, 25);
    auto module = makeModule();
    module->setEnvelopes (true, true);
    module->setAverager (createAverage (1));
    for (int frame = 0; frame < 2; ++frame)
    {
        module->pushBlocks (reference.data(), measurement.data(), blockLength, 48000.0f, 24);
        ASSERT_TRUE (module->computeImpulse());
    }
    EXPECT_EQ (module->getPeakLag(), 25);
    const double* envelope = module->getEnvelope (false);
    ASSERT_NE (envelope, nullptr);
    EXPECT_EQ (findPeakIndex (envelope, blockLength, true), 25);
    const double* averaged = module->getImpulse (true);
    ASSERT_NE (averaged, nullptr);
    EXPECT_EQ (findPeakIndex (averaged, blockLength, true), 25);

    // Only the averaged impulse when the instantaneous one is switched off.
    module->setComputeInstantaneous (false);
    module->pushBlocks (reference.data(), measurement.data(), blockLength, 48000.0f, 24);
    ASSERT_TRUE (module->computeImpulse());
    EXPECT_EQ (module->getImpulse (false), nullptr);
    EXPECT_NE (module->getImpulse (true), nullptr);
}

TEST (ImpulseModule, SilentOrBandLimitedReferenceNeverGivesNaN)
{
    const auto noise = whiteNoise (blockLength + 200, 0.5, 7);
    const std::vector<double> silence (blockLength, 0.0);
    // A pure tone excites only a few bins: the others have Gxx of (nearly) 0.
    std::vector<double> tone (blockLength);
    for (int i = 0; i < blockLength; ++i)
        tone[(size_t) i] = 0.5 * std::sin (2.0 * M_PI * 64.0 * i / blockLength);
    const std::vector<double>* const references[] = { &silence, &tone };
    for (const auto* reference : references)
    {
        auto module = makeModule();
        module->setEnvelopes (true, false);
        const auto measurement = blockAt (noise, 0);
        module->pushBlocks (reference->data(), measurement.data(), blockLength, 48000.0f, 24);
        module->computeImpulse();
        for (const double* values : { module->getImpulse (false), module->getEnvelope (false) })
        {
            ASSERT_NE (values, nullptr);
            for (int i = 0; i < blockLength; ++i)
                ASSERT_TRUE (std::isfinite (values[i])) << i;
        }
    }
}

TEST (ImpulseModule, ThresholdZeroesBinsOfAWeakReference)
{
    // Reference: a strong tone at bin 64 plus a weak one (-60 dB) at bin 300; with a threshold
    // of -40 dB only bin 64 keeps its H, so the impulse is a pure cosine at bin 64.
    std::vector<double> reference (blockLength), measurement (blockLength);
    for (int i = 0; i < blockLength; ++i)
    {
        reference[(size_t) i] = 0.5 * std::cos (2.0 * M_PI * 64.0 * i / blockLength) + 0.0005 * std::cos (2.0 * M_PI * 300.0 * i / blockLength);
        measurement[(size_t) i] = reference[(size_t) i];
    }
    auto module = makeModule();
    module->setWindowType (0);
    module->setThresholdDb (-40.0f);
    module->pushBlocks (reference.data(), measurement.data(), blockLength, 48000.0f, 24);
    ASSERT_TRUE (module->computeImpulse());
    const double* impulse = module->getImpulse (false);
    ASSERT_NE (impulse, nullptr);
    // Projection on bin 300 is zero, on bin 64 it is not.
    double at64 = 0.0, at300 = 0.0;
    for (int i = 0; i < blockLength; ++i)
    {
        at64 += impulse[i] * std::cos (2.0 * M_PI * 64.0 * i / blockLength);
        at300 += impulse[i] * std::cos (2.0 * M_PI * 300.0 * i / blockLength);
    }
    EXPECT_GT (std::abs (at64), 0.1);
    EXPECT_NEAR (at300, 0.0, 1e-9);
}
