/*
 * Feeds recorded stereo samples through a transfer-function module and compares the results bin by
 * bin, or sample by sample, with tables computed beforehand. loadSamples splits the recording into
 * reference and measurement; runFrames pushes them in blocks, advances a stepped clock so that
 * frames are computed at known positions, and hands back the last data set. One test checks the
 * complex response and coherence, the other the live impulse response. The framing constants tie
 * samples, run and tables together, so changing one means regenerating the fixtures.
 */
#include "ModuleTestSupport.h"

#include "engine/CMathModuleResponse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace vantor::test;

// H and coherence from scipy.signal.csd, welch and coherence of the same samples, made by
// tools/fixtures/transfer_reference.py (see there for the signals, frames and conventions).
namespace
{
constexpr int frame = 4096;
constexpr int hop = 1024;
// Must equal the length of the averager chosen in the first test, so that its coherence covers
// this many frames.
constexpr int segments = 8;
constexpr int prefill = 48000 + 8192;

struct Expected
{
    double re, im, coherence;
};
}

namespace
{
// Returns through parameters because ASSERT macros need a void function; callers wrap it in
// ASSERT_NO_FATAL_FAILURE to stop as well.
void loadSamples (std::vector<float>& reference, std::vector<float>& measurement)
{
    juce::MemoryBlock data;
    ASSERT_TRUE (testDataFile (VANTOR_TEST_DATA_DIR, "transfer_reference_samples.f32").loadFileAsData (data));
    const int length = (int) (data.getSize() / (2 * sizeof (float)));
    // 56192 + 7 * 1024 = 63360 sample pairs, exactly what runFrames pushes; a shorter file would
    // make it read past the vectors.
    ASSERT_EQ (length, prefill + (segments - 1) * hop);
    reference.resize ((size_t) length);
    measurement.resize ((size_t) length);
    for (int i = 0; i < length; ++i)
    {
        // Pairs are interleaved 32-bit floats, 8 bytes a pair: the reference at byte 8 * i, the
        // measurement 4 bytes later.
        std::memcpy (&reference[(size_t) i], static_cast<const char*> (data.getData()) + 8 * i, 4);
        std::memcpy (&measurement[(size_t) i], static_cast<const char*> (data.getData()) + 8 * i + 4, 4);
    }
}

/** Feeds the samples as the device would and lets the module compute its frames; the last
    data set. */
void runFrames (CMathModuleResponse& module, SteppedClock& clock, const std::vector<float>& reference,
                const std::vector<float>& measurement, std::shared_ptr<CDataSetResponse>& set)
{
    module.setRunning (true);
    const auto push = [&] (int from, int to)
    {
        // The last block may be short: from 512 to 56192 there are 108 full blocks and one of 384
        // samples.
        for (int start = from; start < to; start += 512)
            module.pushSamples (reference.data() + start, measurement.data() + start, std::min (512, to - start), 48000.0f, 24);
    };
    // A failed assertion leaves just this lambda, and the run goes on; the caller's
    // ASSERT_NO_FATAL_FAILURE then ends the test.
    const auto step = [&]
    {
        module.getDataSet();
        ASSERT_TRUE (clock.step (42));
    };
    push (0, 512);
    step();   // sizes the rings for the rate seen
    push (512, prefill);
    step();
    // Seven more steps, each after 1024 fresh samples, which with the step after the prefill makes
    // eight.
    for (int i = 1; i < segments; ++i)
    {
        push (prefill + (i - 1) * hop, prefill + i * hop);
        step();
    }
    // Fetched before the module stops, so that it is the set from the last step.
    set = module.getDataSet();
    module.setRunning (false);
}
}

TEST (TransferScipyReference, LastFrameAndCoherenceAgreeBinForBin)
{
    std::vector<float> reference, measurement;
    ASSERT_NO_FATAL_FAILURE (loadSamples (reference, measurement));
    juce::StringArray lines;
    testDataFile (VANTOR_TEST_DATA_DIR, "transfer_reference.txt").readLines (lines);
    // Indexed by bin number, 0 to 2047; bin 0 has no row and stays zero.
    std::vector<Expected> expected ((size_t) frame / 2);
    int rows = 0;
    for (const auto& line : lines)
    {
        if (line.startsWith ("#") || line.trim().isEmpty())
            continue;
        const auto fields = juce::StringArray::fromTokens (line, " ", "");
        ASSERT_EQ (fields.size(), 4);
        expected[(size_t) fields[0].getIntValue()] = { fields[1].getDoubleValue(), fields[2].getDoubleValue(), fields[3].getDoubleValue() };
        ++rows;
    }
    // Bins 1 to 2047 are expected, without DC and Nyquist. A missing or truncated table fails
    // here, since the result of readLines is not checked.
    ASSERT_EQ (rows, frame / 2 - 1);

    auto clock = std::make_shared<SteppedClock>();
    CMathModuleResponse module ("TF", "Device", 0, "Device", 1, 1024);
    module.setClock (clock);
    module.clearFaultDetection();
    module.setFFTSize (frame);
    module.setThresholdDb (-300.0f);   // every bin takes part in the averages
    module.setAverager (createAverage (2));   // 8 frames
    std::shared_ptr<CDataSetResponse> set;
    ASSERT_NO_FATAL_FAILURE (runFrames (module, *clock, reference, measurement, set));
    ASSERT_NE (set, nullptr);
    ASSERT_EQ (set->getBinCount(), frame / 2 + 1);

    std::vector<double> re (frame / 2 + 1), im (frame / 2 + 1), coherence (frame / 2 + 1);
    // False asks for the last frame's own response, not the average; the coherence below does
    // depend on the averager.
    ASSERT_TRUE (set->copyRealPart (re.data(), frame / 2 + 1, false));
    ASSERT_TRUE (set->copyImagPart (im.data(), frame / 2 + 1, false));
    ASSERT_TRUE (set->copyCoherence (coherence.data(), frame / 2 + 1));
    for (int k = 1; k < frame / 2; ++k)
    {
        const auto& e = expected[(size_t) k];
        // Relative to the size of H, with a small absolute floor for bins near zero: for |H| = 1
        // it is about 1e-9.
        const double tolerance = 1e-9 * std::hypot (e.re, e.im) + 1e-12;
        ASSERT_NEAR (re[(size_t) k], e.re, tolerance) << "bin " << k;
        ASSERT_NEAR (im[(size_t) k], e.im, tolerance) << "bin " << k;
        ASSERT_NEAR (coherence[(size_t) k], e.coherence, 1e-9) << "bin " << k;
    }
}

// The live impulse response of the last frame's H (no averager) against numpy's irfft of the
// scipy H above, made by tools/fixtures/live_impulse_reference.py: at the transform's own
// length and at a quarter of it (every fourth bin). At full length the samples' echo shows at
// 0, 3 and 7.
TEST (TransferScipyReference, LiveImpulseIsTheInverseTransformOfTheLastFramesH)
{
    std::vector<float> reference, measurement;
    ASSERT_NO_FATAL_FAILURE (loadSamples (reference, measurement));
    juce::StringArray lines;
    testDataFile (VANTOR_TEST_DATA_DIR, "live_impulse_reference.txt").readLines (lines);

    for (const int length : { frame, frame / 4 })
    {
        // The huge filler makes a sample without a row in the table fail the comparison.
        std::vector<double> expected ((size_t) length, 1.0e9);
        for (const auto& line : lines)
        {
            const auto fields = juce::StringArray::fromTokens (line, " ", "");
            // Rows hold length, sample index and value; both lengths share one table, so rows of
            // the other length are skipped.
            if (line.startsWith ("#") || fields.size() != 3 || fields[0].getIntValue() != length)
                continue;
            expected[(size_t) fields[1].getIntValue()] = fields[2].getDoubleValue();
        }

        auto clock = std::make_shared<SteppedClock>();
        CMathModuleResponse module ("TF", "Device", 0, "Device", 1, 1024);
        module.setClock (clock);
        module.clearFaultDetection();
        module.setFFTSize (frame);
        module.setThresholdDb (-300.0f);
        module.setLiveIRFFTSize (length);
        module.setLiveIREnabled (true);
        std::shared_ptr<CDataSetResponse> set;
        ASSERT_NO_FATAL_FAILURE (runFrames (module, *clock, reference, measurement, set));
        ASSERT_NE (set, nullptr);
        ASSERT_EQ (set->getImpulseLength(), length);
        std::vector<double> impulse ((size_t) length);
        ASSERT_TRUE (set->copyImpulse (impulse.data(), length));
        for (int i = 0; i < length; ++i)
            ASSERT_NEAR (impulse[(size_t) i], expected[(size_t) i], 1.0e-7) << "length " << length << ", sample " << i;
        if (length == frame)
        {
            // Checks the known echo taps directly, independent of the table.
            EXPECT_NEAR (impulse[0], 1.0, 0.02);
            EXPECT_NEAR (impulse[3], 0.5, 0.02);
            EXPECT_NEAR (impulse[7], -0.25, 0.02);
        }
    }

    // Switched off, the sets carry no impulse.
    auto clock = std::make_shared<SteppedClock>();
    // Live impulse is left unset here, so this also pins its default to off.
    CMathModuleResponse module ("TF", "Device", 0, "Device", 1, 1024);
    module.setClock (clock);
    module.clearFaultDetection();
    module.setFFTSize (frame);
    std::shared_ptr<CDataSetResponse> set;
    ASSERT_NO_FATAL_FAILURE (runFrames (module, *clock, reference, measurement, set));
    ASSERT_NE (set, nullptr);
    EXPECT_EQ (set->getImpulseLength(), 0);
}
