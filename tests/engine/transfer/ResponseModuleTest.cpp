#include "ModuleTestSupport.h"

#include "engine/CMathModuleResponse.h"
#include "dsp/NumericHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>

using namespace vantor::test;

namespace
{
constexpr int frameSize = 8192;
// One second plus a frame: what the module waits for before its first frame.
constexpr int ringSamples = 48000 + frameSize;

/** The measurement x filtered by the FIR taps (taps[i] at lag i), from zero history. */
std::vector<float> filtered (const std::vector<float>& x, const std::vector<double>& taps)
{
    std::vector<float> y (x.size());
    for (size_t i = 0; i < x.size(); ++i)
    {
        double sum = 0.0;
        for (size_t t = 0; t < taps.size() && t <= i; ++t)
            sum += taps[t] * x[i - t];
        y[i] = (float) sum;
    }
    return y;
}

std::vector<float> delayed (const std::vector<float>& x, int samples)
{
    return filtered (x, [samples] { std::vector<double> taps ((size_t) samples + 1, 0.0); taps.back() = 1.0; return taps; }());
}

std::vector<float> sum (const std::vector<float>& a, const std::vector<float>& b)
{
    std::vector<float> out (a.size());
    for (size_t i = 0; i < a.size(); ++i)
        out[i] = a[i] + b[i];
    return out;
}

/** A transfer-function module fed through the device manager: a scripted two-input device
    "Scripted: Analyser" at 48000 Hz, reference on input 0, measurement on input 1. */
class ResponseModule : public DeviceManagerTest
{
protected:
    const juce::String deviceName = "Analyser";
    const juce::String fullName = "Scripted: Analyser";

    /** Creates the module with the given settings (before the thread starts) and starts it. */
    void startModule (int averagerIndex, float delayMs, const std::function<void (CMathModuleResponse&)>& configure = {})
    {
        install ({ { "Scripted", { inputDescription (deviceName) } } });
        module = std::make_unique<CMathModuleResponse> ("TF 1", fullName, 0, fullName, 1, 1024);
        module->setClock (clock);
        module->clearFaultDetection();
        module->setFFTSize (frameSize);
        module->setDelay (delayMs);
        if (averagerIndex >= 0)
            module->setAverager (createAverage (averagerIndex));
        if (configure)
            configure (*module);
        module->setRunning (true);
        input = std::make_unique<CInput> (module.get(), fullName, 1, fullName, 0);
        ASSERT_TRUE (manager().addDeviceListener (fullName, input.get(), listenerId));
        openAndStart (fullName, channelSet ({ 0, 1 }));
    }

    /** Delivers samples [from, to) of both signals in blocks of 512. */
    void feed (const std::vector<float>& reference, const std::vector<float>& measurement, size_t from, size_t to)
    {
        auto* driver = type().findDevice (deviceName);
        ASSERT_NE (driver, nullptr);
        for (size_t start = from; start < to; start += 512)
        {
            const auto count = std::min ((size_t) 512, to - start);
            std::vector<std::vector<float>> block { { reference.begin() + (long) start, reference.begin() + (long) (start + count) },
                                                    { measurement.begin() + (long) start, measurement.begin() + (long) (start + count) } };
            ASSERT_TRUE (driver->deliver (block, (int) count).delivered);
        }
    }

    /** Delivers the first `to` samples; after the first block the module sizes its rings for
        the rate it has seen. */
    void feedStart (const std::vector<float>& reference, const std::vector<float>& measurement, size_t to)
    {
        feed (reference, measurement, 0, 512);
        nextFrame();
        feed (reference, measurement, 512, to);
    }

    std::shared_ptr<CDataSetResponse> nextFrame()
    {
        module->getDataSet();
        EXPECT_TRUE (clock->step (42));
        return module->getDataSet();
    }

    /** Feeds the first ringSamples, then `frames` frames, each after another frameSize fresh
        samples; returns the last set. The signals must hold ringSamples + frames * frameSize. */
    std::shared_ptr<CDataSetResponse> run (const std::vector<float>& reference, const std::vector<float>& measurement, int frames)
    {
        feedStart (reference, measurement, ringSamples);
        std::shared_ptr<CDataSetResponse> set;
        for (int f = 0; f < frames; ++f)
        {
            feed (reference, measurement, (size_t) ringSamples + (size_t) f * frameSize, (size_t) ringSamples + (size_t) (f + 1) * frameSize);
            set = nextFrame();
        }
        return set;
    }

    void checkSilentReference (int averagerIndex);

    static size_t lengthFor (int frames) { return (size_t) ringSamples + (size_t) frames * frameSize; }

    void TearDown() override
    {
        if (input != nullptr)
            manager().removeDeviceListener (fullName, listenerId);
        if (module != nullptr)
            module->setRunning (false);
        DeviceManagerTest::TearDown();
    }

    std::shared_ptr<SteppedClock> clock = std::make_shared<SteppedClock>();
    std::unique_ptr<CMathModuleResponse> module;
    std::unique_ptr<CInput> input;
    int listenerId = -1;
};

std::vector<double> phaseDegrees (CDataSetResponse& set, bool averaged)
{
    std::vector<double> phase ((size_t) set.getBinCount());
    EXPECT_EQ (set.copyPhase (phase.data(), set.getBinCount(), averaged, false, nullptr), set.getBinCount());
    return phase;
}
}

TEST_F (ResponseModule, DelayedNoiseWithMatchingDelayIsUnity)
{
    // 10 ms at 48 kHz: the measurement lags the reference by 480 samples.
    startModule (1, 10.0f);
    const auto reference = whiteNoise ((int) lengthFor (4), 0.5);
    const auto set = run (reference, delayed (reference, 480), 4);
    ASSERT_NE (set, nullptr);
    ASSERT_EQ (set->getBinCount(), frameSize / 2 + 1);

    const auto phase = phaseDegrees (*set, true);
    const double* magnitude = set->getMagnitude (true, false);
    std::vector<double> coherence ((size_t) set->getBinCount());
    ASSERT_TRUE (set->copyCoherence (coherence.data(), set->getBinCount()));
    int checked = 0;
    for (int k = 1; k < set->getBinCount() - 1; ++k)
    {
        if (! set->getBinMask (k, true))
            continue;
        ++checked;
        ASSERT_NEAR (magnitude[k], 0.0, 0.01) << "bin " << k;
        ASSERT_NEAR (phase[(size_t) k], 0.0, 0.5) << "bin " << k;
        ASSERT_NEAR (coherence[(size_t) k], 1.0, 1e-3) << "bin " << k;
    }
    // White noise passes the threshold nearly everywhere.
    EXPECT_GT (checked, set->getBinCount() * 9 / 10);
}

TEST_F (ResponseModule, EchoFilterGivesItsAnalyticResponse)
{
    // A direct path and two short echoes; its notch reaches -12 dB at 24 kHz.
    const std::vector<double> taps { 1.0, 0.5, -0.25 };
    // 16 frames, complex averaging: the filter's memory reaching across the frame edges
    // averages out of the complex mean.
    startModule (3, 0.0f, [] (CMathModuleResponse& m) { m.setDbMagnitudeAveraging (false); });
    const auto reference = whiteNoise ((int) lengthFor (16), 0.5, 777);
    const auto set = run (reference, filtered (reference, taps), 16);
    ASSERT_NE (set, nullptr);
    EXPECT_EQ (module->getAverageCount(), set->getBinCount());

    const auto phase = phaseDegrees (*set, true);
    const double* magnitude = set->getMagnitude (true, false);
    int checked = 0;
    for (int k = 1; k < set->getBinCount() - 1; ++k)
    {
        // The lowest bins of white noise stay below the pink threshold.
        if (! set->getBinMask (k, true))
            continue;
        ++checked;
        const double w = 2.0 * M_PI * k / frameSize;
        std::complex<double> h = 0.0;
        for (size_t t = 0; t < taps.size(); ++t)
            h += taps[t] * std::polar (1.0, -w * (double) t);
        ASSERT_NEAR (magnitude[k], 20.0 * std::log10 (std::abs (h)), 0.05) << "bin " << k;
        double difference = phase[(size_t) k] - std::arg (h) * 180.0 / M_PI;
        difference -= 360.0 * std::round (difference / 360.0);
        ASSERT_NEAR (difference, 0.0, 1.0) << "bin " << k;
    }
    EXPECT_GT (checked, set->getBinCount() * 9 / 10);
}

TEST_F (ResponseModule, UncorrelatedNoiseAtEqualPowerGivesCoherenceOfItsSignalToNoiseRatio)
{
    // y = x + n with n as strong as x: |Gxy|^2 / (Gxx Gyy) = 1 / (1 + 1), coherence 0.707
    // (16 averages bias it up by about (1 - 0.5)^2 / 16 in the square).
    startModule (3, 0.0f);
    const auto reference = whiteNoise ((int) lengthFor (16), 0.25, 4242);
    const auto set = run (reference, sum (reference, whiteNoise ((int) lengthFor (16), 0.25, 9999)), 16);
    ASSERT_NE (set, nullptr);
    std::vector<double> coherence ((size_t) set->getBinCount());
    ASSERT_TRUE (set->copyCoherence (coherence.data(), set->getBinCount()));
    double mean = 0.0;
    for (int k = 1; k < set->getBinCount() - 1; ++k)
        mean += coherence[(size_t) k];
    mean /= set->getBinCount() - 2;
    EXPECT_NEAR (mean, std::sqrt (0.5 + 0.25 / 16.0), 0.02);
}

// Gxx = 0 at every bin: H, its magnitude and their averages hold the marker, never Inf or NaN.
void ResponseModule::checkSilentReference (int averagerIndex)
{
    startModule (averagerIndex, 0.0f);
    const std::vector<float> silence (lengthFor (2), 0.0f);
    const auto set = run (silence, whiteNoise ((int) lengthFor (2), 0.5), 2);
    ASSERT_NE (set, nullptr);
    const int n = set->getBinCount();
    std::vector<double> re ((size_t) n), im ((size_t) n), coherence ((size_t) n);
    for (const bool averaged : { false, true })
    {
        if (averaged && averagerIndex < 0)
            continue;
        ASSERT_TRUE (set->copyRealPart (re.data(), n, averaged));
        ASSERT_TRUE (set->copyImagPart (im.data(), n, averaged));
        const double* magnitude = set->getMagnitude (averaged, false);
        for (int k = 1; k < n; ++k)
        {
            ASSERT_EQ (re[(size_t) k], noValueMarker) << k;
            ASSERT_EQ (im[(size_t) k], noValueMarker) << k;
            ASSERT_EQ (magnitude[k], noValueMarker) << k;
        }
    }
    ASSERT_TRUE (set->copyCoherence (coherence.data(), n));
    for (int k = 1; k < n; ++k)
    {
        // Without averaging every bin reads 1; an average with no frame in it reads 0.
        ASSERT_EQ (coherence[(size_t) k], averagerIndex < 0 ? 1.0 : 0.0) << k;
        EXPECT_TRUE (averagerIndex < 0 || ! set->getBinMask (k, true)) << k;
    }
}

TEST_F (ResponseModule, SilentReferenceGivesTheMarker)
{
    checkSilentReference (-1);
}

TEST_F (ResponseModule, SilentReferenceGivesTheMarkerInTheAverages)
{
    checkSilentReference (1);
}

TEST_F (ResponseModule, TrackerMovesAtMostTheTetherAndDropsFramesThatJump)
{
    // True delay 100 samples, set delay 0, tether 0.5 ms = 24 samples, sensitivity 10.
    startModule (-1, 0.0f, [] (CMathModuleResponse& m)
    {
        m.setDelayTracking (true);
        m.setDelayTrackTether (0.5f);
        m.setDelayTrackSensitivity (10);
    });
    const auto reference = whiteNoise ((int) lengthFor (1) + 8 * frameSize, 0.5, 31337);
    const auto measurement = delayed (reference, 100);
    feedStart (reference, measurement, lengthFor (1));

    struct Step { int delaySamples; bool published; };
    const Step steps[] = { { 24, false }, { 48, false }, { 72, false }, { 96, false }, { 100, true }, { 100, true } };
    std::shared_ptr<CDataSetResponse> previous = module->getDataSet();
    for (const auto& step : steps)
    {
        const auto set = nextFrame();
        EXPECT_NEAR (module->getDelay(), step.delaySamples / 48.0f, 1e-4f);
        EXPECT_EQ (set != nullptr && set != previous, step.published) << step.delaySamples;
        previous = set;
    }
    // Aligned by the tracked delay the two frames are equal: 0 dB.
    ASSERT_NE (previous, nullptr);
    EXPECT_NEAR (previous->getMagnitude (false, false)[1000], 0.0, 1e-6);
}

TEST_F (ResponseModule, QuietReferenceLeavesTheTrackedDelayAlone)
{
    startModule (-1, 0.0f, [] (CMathModuleResponse& m) { m.setDelayTracking (true); });
    // Peaks just below -48 dBFS.
    const auto reference = whiteNoise ((int) lengthFor (2), 0.0039, 5);
    const auto set = run (reference, delayed (reference, 100), 2);
    EXPECT_EQ (module->getDelay(), 0.0f);
    EXPECT_NE (set, nullptr);
}

TEST_F (ResponseModule, BinsBelowTheThresholdKeepTheirResponseButStayOutOfTheAverage)
{
    // Noise at -66 dBFS lies far below the default -58 dB pink threshold in every bin.
    startModule (1, 0.0f);
    const auto reference = whiteNoise ((int) lengthFor (2), 0.0005, 66);
    const auto set = run (reference, reference, 2);
    ASSERT_NE (set, nullptr);
    const int n = set->getBinCount();
    std::vector<double> averagedRe ((size_t) n);
    ASSERT_TRUE (set->copyRealPart (averagedRe.data(), n, true));
    const double* magnitude = set->getMagnitude (false, false);
    const double* averagedMagnitude = set->getMagnitude (true, false);
    for (int k = 1; k < n - 1; ++k)
    {
        ASSERT_FALSE (set->getBinMask (k, false)) << k;
        ASSERT_FALSE (set->getBinMask (k, true)) << k;
        ASSERT_NEAR (magnitude[k], 0.0, 1e-6) << k;   // the frame's own H is still there
        ASSERT_EQ (averagedRe[(size_t) k], noValueMarker) << k;
        ASSERT_EQ (averagedMagnitude[k], noValueMarker) << k;
    }
}

namespace
{
/** One frame of a module that took the signals in whole (directly, without a device), with
    faulty frames dropped and told to listener, or with no fault detection at all. */
std::shared_ptr<CDataSetResponse> frameOf (const std::vector<float>& reference, const std::vector<float>& measurement, int fftSize,
                                           bool tracking, RecordingFaultListener* listener)
{
    auto clock = std::make_shared<SteppedClock>();
    CMathModuleResponse module ("TF", "Ref", 0, "Meas", 1, 1024);
    module.setClock (clock);
    if (listener != nullptr)
    {
        module.setDropOnFault (true);
        module.setFaultListener (listener);
    }
    else
        module.clearFaultDetection();
    if (fftSize == 1)
        for (const auto& window : CMathModuleResponse::getStandardMTWWindows())
            module.addMTWWindow (window);
    module.setFFTSize (fftSize);
    module.setDelayTracking (tracking);
    module.setRunning (true);
    const auto push = [&] (size_t from, size_t to)
    {
        for (size_t start = from; start < to; start += 512)
            module.pushSamples (reference.data() + start, measurement.data() + start, (int) std::min ((size_t) 512, to - start), 48000.0f, 24);
    };
    push (0, 512);
    module.getDataSet();
    EXPECT_TRUE (clock->step (42));   // sizes the rings for the rate seen
    push (512, reference.size());
    module.getDataSet();
    EXPECT_TRUE (clock->step (42));
    auto set = module.getDataSet();
    module.setRunning (false);
    return set;
}
}

// Each frame is screened for faults as it leaves the rings, windowed in the same pass; one that
// may hold a fault (an exact zero or a sample at the clip level) is examined as it arrived. A
// faulty frame is dropped and its input named; any other frame equals, bit for bit, the frame
// of a module that checks nothing (table: single FFT, with delay tracking, multi-time window).
TEST (ResponseModuleFaults, AFrameHoldingAFaultIsDroppedAndAnyOtherEqualsTheUncheckedFrame)
{
    struct Case
    {
        const char* name;
        int fftSize;
        bool tracking;
        bool onReference;
        std::vector<float> piece;   // written 1000 samples before the end of one input
        bool fault;
    };
    const std::vector<float> lone { 0.0f, 0.3f, 0.99f, -0.99f, 0.99f, 0.3f };   // a zero and clips, no run
    const Case cases[] = {
        { "clean", frameSize, false, true, {}, false },
        { "a lone zero and clips on the reference", frameSize, false, true, lone, false },
        { "a lone zero and clips on the measurement, tracking", frameSize, true, false, lone, false },
        { "a lone zero and clips, multi-time window", 1, false, true, lone, false },
        { "11 zeros on the reference", frameSize, false, true, std::vector<float> (11, 0.0f), true },
        { "4 clips on the measurement", frameSize, false, false, std::vector<float> (4, -0.99f), true },
        { "11 zeros on the measurement, tracking", frameSize, true, false, std::vector<float> (11, 0.0f), true },
        { "4 clips on the reference, multi-time window", 1, false, true, std::vector<float> (4, 1.0f), true },
    };
    const size_t length = 48000 + 49152 + 2048;   // fills the rings of every mode
    for (const auto& c : cases)
    {
        auto reference = whiteNoise ((int) length, 0.5, 31);
        auto measurement = reference;   // in step, so that the tracking keeps its delay
        for (auto& s : measurement)
            s *= 0.8f;
        auto& faulty = c.onReference ? reference : measurement;
        std::copy (c.piece.begin(), c.piece.end(), faulty.end() - 1000);

        RecordingFaultListener listener;
        const auto checked = frameOf (reference, measurement, c.fftSize, c.tracking, &listener);
        const auto notices = listener.get();
        if (c.fault)
        {
            EXPECT_EQ (checked, nullptr) << c.name;
            ASSERT_FALSE (notices.empty()) << c.name;
            EXPECT_EQ (notices[0].input, c.onReference ? "Ref" : "Meas") << c.name;
            EXPECT_EQ (notices[0].channel, c.onReference ? 0 : 1) << c.name;
            EXPECT_TRUE (notices[0].fault) << c.name;
            continue;
        }
        EXPECT_TRUE (notices.empty()) << c.name;
        const auto unchecked = frameOf (reference, measurement, c.fftSize, c.tracking, nullptr);
        ASSERT_NE (checked, nullptr) << c.name;
        ASSERT_NE (unchecked, nullptr) << c.name;
        ASSERT_EQ (checked->getBinCount(), unchecked->getBinCount()) << c.name;
        for (const bool measured : { false, true })
            for (const bool imaginary : { false, true })
                ASSERT_EQ (0, std::memcmp (checked->getSpectrumBuffer (measured, imaginary), unchecked->getSpectrumBuffer (measured, imaginary),
                                           sizeof (double) * (size_t) checked->getBinCount()))
                    << c.name;
    }
}
