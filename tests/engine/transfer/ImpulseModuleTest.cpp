#include "ModuleTestSupport.h"

#include "engine/CMathModuleImpulseResponse.h"
#include "dsp/CDataWindow.h"
#include "dsp/NumericHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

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

// What an owner that copies the blocks itself does: both blocks windowed into the module's arrays.
bool fillWindowedBlocks (CMathModuleImpulseResponse& module, const std::vector<double>& reference, const std::vector<double>& measurement)
{
    const double* weights = module.getWindowWeights();
    double* blocks[2] = { module.getWindowedBlock (true), module.getWindowedBlock (false) };
    if (weights == nullptr || blocks[0] == nullptr || blocks[1] == nullptr)
        return false;
    for (int i = 0; i < blockLength; ++i)
    {
        blocks[0][i] = reference[(size_t) i] * weights[i];
        blocks[1][i] = measurement[(size_t) i] * weights[i];
    }
    return true;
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

TEST (ImpulseModule, AReferenceBinAtRoundingLevelCarriesNoTransferFunction)
{
    // A periodic pink noise made digitally, as the generator makes its own: every bin but DC
    // and Nyquist (those at rounding level), one period, in single precision. Whatever the
    // measurement holds at Nyquist must not be divided by that. The measurement is the
    // reference delayed by 10 samples at half the level, with what a real one brings along.
    std::vector<double> reference ((size_t) blockLength, 0.0);
    for (int k = 1; k < blockLength / 2; ++k)
    {
        const double phase = M_PI * k * k / (blockLength / 2);   // Schroeder's: a low crest factor
        for (int i = 0; i < blockLength; ++i)
            reference[(size_t) i] += 0.01 / std::sqrt ((double) k) * std::cos (2.0 * M_PI * k * i / blockLength + phase);
    }
    for (auto& x : reference)
        x = (double) (float) x;
    std::vector<double> delayed ((size_t) blockLength);
    for (int i = 0; i < blockLength; ++i)
        delayed[(size_t) i] = 0.5 * reference[(size_t) ((i - 10 + blockLength) % blockLength)];

    const auto noise = whiteNoise (blockLength, 1.0e-4, 5);
    struct Case { const char* what; std::function<void (std::vector<double>&)> disturb; };
    const Case cases[] {
        { "noise at -80 dB", [&] (std::vector<double>& m) { for (int i = 0; i < blockLength; ++i) m[(size_t) i] += noise[(size_t) i]; } },
        // An audio cycle the server ran late in: its 64 samples came again.
        { "a cycle repeated", [] (std::vector<double>& m) { std::copy (m.begin() + 1024, m.begin() + 1088, m.begin() + 1088); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto measurement = delayed;
        c.disturb (measurement);
        auto module = makeModule();
        module->setWindowType (0);
        module->pushBlocks (reference.data(), measurement.data(), blockLength, 48000.0f, 24);
        ASSERT_TRUE (module->computeImpulse());
        const double* impulse = module->getImpulse (false);
        ASSERT_NE (impulse, nullptr);
        EXPECT_EQ (findPeakIndex (impulse, blockLength, true), 10);
        // A repeated cycle leaves its own error; a bin divided by rounding left thousands.
        EXPECT_NEAR (impulse[10], 0.5, 0.2);
        double elsewhere = 0.0;
        for (int i = 0; i < blockLength; ++i)
            if (i != 10)
                elsewhere = std::max (elsewhere, std::abs (impulse[i]));
        EXPECT_LT (elsewhere, 0.25);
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

namespace
{
/** The impulse as a direct sum: the blocks windowed by the module's window, their DFTs,
    H = conj (R) M / |R|^2 on bins 1 .. n/2 (0 elsewhere) and the real part of the inverse sum
    over those one-sided bins, scaled by 2 / n (in single precision, as the module's transform
    scales). */
std::vector<double> impulseBySums (const std::vector<double>& reference, const std::vector<double>& measurement, int windowType)
{
    const int n = (int) reference.size();
    CDataWindow window (windowType);
    const double* weights = window.coefficientsFor (n);
    const int bins = n / 2 + 1;
    std::vector<double> hRe ((size_t) bins), hIm ((size_t) bins);
    for (int k = 1; k < bins; ++k)
    {
        double rRe = 0.0, rIm = 0.0, mRe = 0.0, mIm = 0.0;
        for (int t = 0; t < n; ++t)
        {
            const double w = weights != nullptr ? weights[t] : 1.0;
            const double a = -2.0 * M_PI * (double) k * (double) t / (double) n;
            rRe += w * reference[(size_t) t] * std::cos (a);
            rIm += w * reference[(size_t) t] * std::sin (a);
            mRe += w * measurement[(size_t) t] * std::cos (a);
            mIm += w * measurement[(size_t) t] * std::sin (a);
        }
        const double g = rRe * rRe + rIm * rIm;
        hRe[(size_t) k] = (rRe * mRe + rIm * mIm) / g;
        hIm[(size_t) k] = (rRe * mIm - rIm * mRe) / g;
    }
    std::vector<double> impulse ((size_t) n);
    for (int t = 0; t < n; ++t)
    {
        double sum = 0.0;
        for (int k = 1; k < bins; ++k)
        {
            const double a = 2.0 * M_PI * (double) k * (double) t / (double) n;
            sum += hRe[(size_t) k] * std::cos (a) - hIm[(size_t) k] * std::sin (a);
        }
        impulse[(size_t) t] = sum * (double) (2.0f / (float) n);
    }
    return impulse;
}
}

// Even lengths have a Nyquist bin, odd ones none; the blocks handed in directly give what the
// pushed ones give, and the averaged impulse of equal frames is the instantaneous one.
TEST (ImpulseModule, ImpulseIsTheInverseSumOfTheOneSidedResponse)
{
    struct Case { int length; int windowType; bool direct; };
    for (const auto& c : { Case { 64, 6, false }, Case { 64, 0, true }, Case { 25, 6, true }, Case { 50, 0, false } })
    {
        SCOPED_TRACE (juce::String (c.length) + (c.direct ? " direct" : " pushed") + " window " + juce::String (c.windowType));
        const auto noise = whiteNoise (c.length + 20, 0.5, 31);
        const std::vector<double> reference (noise.begin() + 10, noise.begin() + 10 + c.length);
        const std::vector<double> measurement (noise.begin() + 7, noise.begin() + 7 + c.length);
        const auto expected = impulseBySums (reference, measurement, c.windowType);

        auto module = std::make_unique<CMathModuleImpulseResponse> ("IR", "Ref", 0, "Meas", 1);
        module->clearFaultDetection();
        module->setFFTSize (c.length);
        module->setWindowType (c.windowType);
        module->setAverager (createAverage (0));
        for (int frame = 0; frame < 2; ++frame)
        {
            if (c.direct)
                ASSERT_TRUE (module->computeImpulse (reference.data(), measurement.data(), c.length, 48000.0f, 24));
            else
            {
                module->pushBlocks (reference.data(), measurement.data(), c.length, 48000.0f, 24);
                ASSERT_TRUE (module->computeImpulse());
            }
        }
        for (const bool averaged : { false, true })
        {
            const double* impulse = module->getImpulse (averaged);
            ASSERT_NE (impulse, nullptr);
            for (int t = 0; t < c.length; ++t)
                ASSERT_NEAR (impulse[t], expected[(size_t) t], 1e-12) << "averaged " << averaged << " at " << t;
        }
        int lag = findPeakIndex (expected.data(), c.length, true);
        EXPECT_EQ (module->getPeakLag(), lag > c.length / 2 ? lag - c.length : lag);
    }
}

TEST (ImpulseModule, DirectBlocksShorterThanTheFrameAreRefused)
{
    auto module = makeModule();
    const std::vector<double> block (blockLength - 1, 0.25);
    EXPECT_FALSE (module->computeImpulse (block.data(), block.data(), blockLength - 1, 48000.0f, 24));
    EXPECT_FALSE (module->computeImpulse (nullptr, block.data(), blockLength, 48000.0f, 24));
    EXPECT_EQ (module->getImpulse (false), nullptr);
}

TEST (ImpulseModule, BlocksWindowedByTheOwnerGiveWhatTheModulesOwnWindowingGives)
{
    // An owner that copies the blocks itself, windowed as it copies, gets the very impulses,
    // peak and envelopes of the same blocks handed over as they came.
    const auto noise = whiteNoise (blockLength + 200, 0.5, 7);
    const auto reference = blockAt (noise, 0);
    auto measurement = blockAt (noise, -17);
    for (size_t i = 0; i < measurement.size(); i += 2)
        measurement[i] *= 0.5;   // a response that is no pure delay
    struct Case { bool averaged, envelopes; float thresholdDb; };
    for (const auto& c : { Case { false, false, 0.0f }, Case { true, true, 0.0f }, Case { false, true, -60.0f }, Case { true, false, -60.0f } })
    {
        SCOPED_TRACE (juce::String (c.averaged ? "averaged" : "plain") + (c.envelopes ? ", envelopes" : "") + ", threshold "
                      + juce::String (c.thresholdDb));
        auto asTheyCame = makeModule();
        auto windowedByOwner = makeModule();
        for (auto* module : { asTheyCame.get(), windowedByOwner.get() })
        {
            module->setEnvelopes (c.envelopes, c.envelopes);
            module->setThresholdDb (c.thresholdDb);
            if (c.averaged)
                module->setAverager (createAverage (1));
        }
        for (int frame = 0; frame < 2; ++frame)
        {
            ASSERT_TRUE (asTheyCame->computeImpulse (reference.data(), measurement.data(), blockLength, 48000.0f, 24));
            ASSERT_TRUE (fillWindowedBlocks (*windowedByOwner, reference, measurement));
            ASSERT_TRUE (windowedByOwner->computeWindowedImpulse (48000.0f, 24));
        }
        EXPECT_EQ (windowedByOwner->getPeakLag(), asTheyCame->getPeakLag());
        EXPECT_EQ (asTheyCame->getPeakLag(), -17);
        for (const bool averaged : { false, true })
            for (const bool envelope : { false, true })
            {
                const double* expected = envelope ? asTheyCame->getEnvelope (averaged) : asTheyCame->getImpulse (averaged);
                const double* actual = envelope ? windowedByOwner->getEnvelope (averaged) : windowedByOwner->getImpulse (averaged);
                ASSERT_EQ (actual == nullptr, expected == nullptr) << (averaged ? "averaged " : "") << (envelope ? "envelope" : "impulse");
                for (int i = 0; expected != nullptr && i < blockLength; ++i)
                    ASSERT_EQ (actual[i], expected[i]) << (averaged ? "averaged " : "") << (envelope ? "envelope" : "impulse") << " at " << i;
            }
    }
}

TEST (ImpulseModule, AskingForTheNextMeasurementBlockGivesUpTheImpulseThatLiesInIt)
{
    // The instantaneous impulse is left where the measurement's block was transformed: once
    // the owner asks for that array again to fill it, the impulse is no longer there to read.
    const auto noise = whiteNoise (blockLength + 200, 0.5, 11);
    const auto reference = blockAt (noise, 0);
    const auto measurement = blockAt (noise, -5);
    auto module = makeModule();
    module->setAverager (createAverage (1));
    ASSERT_TRUE (fillWindowedBlocks (*module, reference, measurement));
    ASSERT_TRUE (module->computeWindowedImpulse (48000.0f, 24));
    EXPECT_EQ (module->getPeakLag(), -5);
    ASSERT_NE (module->getImpulse (false), nullptr);
    ASSERT_NE (module->getImpulse (true), nullptr);

    EXPECT_NE (module->getWindowedBlock (true), nullptr);
    EXPECT_NE (module->getImpulse (false), nullptr) << "the reference's array holds no impulse";
    EXPECT_NE (module->getWindowedBlock (false), nullptr);
    EXPECT_EQ (module->getImpulse (false), nullptr);
    EXPECT_NE (module->getImpulse (true), nullptr) << "the averaged impulse has an array of its own";
    EXPECT_EQ (module->getPeakLag(), -5);
}
