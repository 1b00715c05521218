// Capturing an impulse response from a running reference / measurement pair through the device
// manager: a known system (a delay and an exponential tail) comes back with its peak, its
// reverberation time in every octave band and its STI; averages, cancels and the capture modes.

#include "ImpulseCaptureSupport.h"

#include "engine/CImpulseAnalysis.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace vantor::test;

namespace
{
// These tests run CImpulseAnalysis against a scripted input device and compare what it captures
// with systems worked out beforehand. Each capture test applies its settings, calls start(), then
// feedCapture(), and reads results only after that. The capture reports to ProgressRecorder, whose
// counters and flags tell the test when samples are wanted and when the run is over, while its
// preset answers can end the run early. The looped signals come from LoopFeeder, with the
// reference on channel 0 and the measurement on channel 1.
const juce::String deviceName = "Analyser";
// The analysis and the manager's queries know the device by this name with the driver type in
// front, whereas type().findDevice() takes the bare deviceName. The prefix has to match the type
// name installed in SetUp().
const juce::String fullName = "Scripted: Analyser";

/** Records the capture thread's reports; the answers can be set beforehand. */
struct ProgressRecorder : IImpulseAnalysisProgress
{
    bool captureStarting() override { starts++; return startAnswer; }
    // The count doubles as a signal: feedCapture() holds its samples back until the first call
    // arrives here.
    bool keepWaiting() override { waits++; return waitAnswer; }
    bool averageDone (int index, int count) override
    {
        // The index counts from one, so a run of three averages leaves 3 here and not 2.
        lastAverage = index;
        averageCount = count;
        return averageAnswer;
    }
    bool captureFinished (bool ok, bool wasCancelled) override
    {
        success = ok;
        cancelled = wasCancelled;
        // Stored last, so that a test which sees finished as true also sees the success and
        // cancelled values of the same run.
        finished = true;
        return false;
    }

    // Plain bools, unlike the fields below, so set them before startCapture() and leave them alone
    // while a capture runs.
    bool startAnswer = true, waitAnswer = true, averageAnswer = true;
    std::atomic<int> starts { 0 }, waits { 0 }, lastAverage { 0 }, averageCount { 0 };
    std::atomic<bool> finished { false }, success { false }, cancelled { false };
};

class ImpulseCapture : public DeviceManagerTest
{
protected:
    void SetUp() override { install ({ { "Scripted", { inputDescription (deviceName) } } }); }

    /** Starts a capture from the device (reference on input 0, measurement on input 1) with
        the given capture length and rectangular frames. */
    void start (int length)
    {
        ASSERT_TRUE (analysis->setDevices (fullName, 0, fullName, 1, captureRate, 24));
        ASSERT_TRUE (analysis->setCaptureLength (length));
        // Type 0 is the rectangular frame. The noise repeats exactly every frame length, so a
        // tapered frame would spoil the leakage-free match on which the tight tolerances rest.
        analysis->setCaptureWindowType (0);
        ASSERT_TRUE (analysis->startCapture (&progress));
    }

    /** Once the capture waits for samples, feeds it count samples of the looped signals (no
        more: the device must not be fed while the capture thread stops it), then waits for
        the capture's end. */
    void feedCapture (LoopFeeder& feeder, int count)
    {
        // Finishing also ends this wait, because a refused start is over before keepWaiting() is
        // ever called and would otherwise sit here until the limit.
        ASSERT_TRUE (runMessageLoopUntil ([this] { return progress.waits > 0 || progress.finished; }));
        if (! progress.finished && count > 0)
        {
            auto* driver = type().findDevice (deviceName);
            ASSERT_NE (driver, nullptr);
            ASSERT_TRUE (feeder.feed (*driver, count));
        }
        // With nothing fed, the capture has to give up by itself within this limit, as the
        // "nothing delivered" case expects.
        ASSERT_TRUE (runMessageLoopUntil ([this] { return progress.finished.load(); }, 20000));
        waitForThread();
    }

    // The finished flag is set from inside a callback, so the capture can still be winding down
    // when it is seen. This polls up to 2000 times at 5 ms, about 10 s, before the test reads
    // results or starts the next capture.
    void waitForThread()
    {
        for (int i = 0; i < 2000 && analysis->isCapturing(); ++i)
            juce::Thread::sleep (5);
        ASSERT_FALSE (analysis->isCapturing());
    }

    void TearDown() override
    {
        analysis.reset();   // stops the capture before the manager goes
        DeviceManagerTest::TearDown();
    }

    // Members are destroyed in reverse order, so progress would go before analysis, which was
    // given its address. The reset in TearDown() ends the capture while progress still exists.
    std::unique_ptr<CImpulseAnalysis> analysis = std::make_unique<CImpulseAnalysis>();
    ProgressRecorder progress;
};
}

TEST_F (ImpulseCapture, AKnownSystemGivesItsDelayReverberationTimesAndSti)
{
    // At 48 kHz this is about 2.73 s. A 0.8 s decay falls by some 200 dB in that time, so the
    // circular convolution wraps practically nothing back onto the start.
    constexpr int n = 131072;
    constexpr int delay = 480;   // 10 ms
    constexpr double reverberationTime = 0.8;
    constexpr double scale = 0.01;   // keeps the measurement well below full scale
    auto h = reverberantImpulse (reverberationTime, n, captureRate, delay / (double) captureRate);
    for (auto& v : h)
        v *= scale;
    const auto reference = periodicNoise (n, 0.15);
    const auto measurement = circularConvolution (reference, h);
    // Samples at full scale make a capture fail with measurementFault, as the clipped case further
    // down shows, so the premise is checked first.
    ASSERT_LT (*std::max_element (measurement.begin(), measurement.end()), 0.95);

    analysis->setComputeBands (true);
    analysis->setComputeSti (true);
    start (n);
    LoopFeeder feeder (reference, measurement);
    // That makes 163840 samples, or 320 blocks of 512. The surplus runs on into the next period of
    // the loop, and since any n consecutive samples hold one whole period, it does not matter
    // where the frame begins.
    feedCapture (feeder, n * 5 / 4);   // what the capture waits for: a quarter more than its length
    ASSERT_TRUE (progress.success);
    EXPECT_FALSE (progress.cancelled);
    EXPECT_EQ (progress.starts, 1);

    // The impulse is the system's (but its mean, which the module leaves out).
    std::vector<double> captured ((size_t) n);
    ASSERT_TRUE (analysis->copyImpulse (captured.data(), n));
    double worst = 0.0;
    for (size_t i = 0; i < (size_t) n; ++i)
        worst = std::max (worst, std::abs (captured[i] - h[i]));
    // The bound is relative to the expected peak of 7 * scale = 0.07, which allows an error of
    // 7e-6 per sample, the missing mean included.
    EXPECT_LT (worst, 1e-4 * 7 * scale);

    int peak = -1;
    double peakLevel = 0.0;
    float peakTime = 0.0f;
    ASSERT_TRUE (analysis->getPeak (peak, peakLevel, peakTime));
    EXPECT_EQ (peak, delay);
    EXPECT_NEAR (peakTime, 10.0f, 1e-4f);
    // 20 lg 0.07 is about -23.1 dB.
    EXPECT_NEAR (peakLevel, 20.0 * std::log10 (7 * scale), 0.01);

    std::vector<CImpulseAnalysisDataSet> sets;
    ASSERT_TRUE (analysis->copyBandDataSets (sets));
    EXPECT_EQ (sets.front().key, "Broadband");
    for (const float centre : CSpeechTransmissionIndex::stiBandCentres())
    {
        const auto band = std::find_if (sets.begin(), sets.end(), [centre] (const auto& s) { return s.tag == 1 && s.centre == centre; });
        ASSERT_NE (band, sets.end()) << centre;
        // The key carries the centre with two decimals, for example "FilterFIRBandPass:1:2000.00".
        EXPECT_EQ (band->key, "FilterFIRBandPass:1:" + juce::String (centre, 2));
        EXPECT_NEAR (band->rt60, reverberationTime, 0.02 * reverberationTime) << centre << " Hz";
    }

    std::vector<std::vector<double>> closedForm;
    for (int band = 0; band < 7; ++band)
    {
        // One row per band and one column per modulation frequency. All seven rows are equal
        // because the system decays at the same rate in every band, and its pure delay leaves the
        // modulation depth unchanged.
        closedForm.emplace_back();
        for (const float f : modulationFrequencies)
            closedForm.back().push_back (closedFormModulation (f, reverberationTime));
    }
    double sti = 0.0, stipa = 0.0, cis = 0.0;
    ASSERT_TRUE (analysis->getSti (sti, stipa, cis));
    EXPECT_NEAR (sti, indexOf (closedForm), 0.01);
    EXPECT_GT (analysis->getTimeStamp (CImpulseAnalysis::Result::capture), 0);
}

TEST_F (ImpulseCapture, AveragesAreReportedAndAnOverlapOfOneNeedsNoNewSamples)
{
    constexpr int n = 8192;
    std::vector<double> h ((size_t) n, 0.0);
    // A single tap, so the expected peak is sample 100 at 20 lg 0.5, about -6.02 dB.
    h[100] = 0.5;
    const auto reference = periodicNoise (n, 0.15);
    LoopFeeder feeder (reference, circularConvolution (reference, h));

    analysis->setAverages (3);
    // With full overlap the next frame advances by no samples, so all three averages use the same
    // one. If a later average needed more, it would wait for samples that never come and
    // lastAverage would not reach 3.
    analysis->setOverlap (1.0f);
    start (n);
    feedCapture (feeder, n * 5 / 4);   // nothing more for the second and third average
    EXPECT_TRUE (progress.success);
    EXPECT_EQ (progress.lastAverage, 3);
    EXPECT_EQ (progress.averageCount, 3);
    int peak = -1;
    double level = 0.0;
    float time = 0.0f;
    ASSERT_TRUE (analysis->getPeak (peak, level, time));
    EXPECT_EQ (peak, 100);
    EXPECT_NEAR (level, 20.0 * std::log10 (0.5), 1e-3);
}

TEST_F (ImpulseCapture, TheListenerCanAbortBeforeOrCancelWhileWaitingOrAveraging)
{
    constexpr int n = 4096;
    struct Case { const char* name; bool start, wait, average; int feed; };
    // The first two cases feed nothing, since their runs end before any samples are needed. The
    // third needs a full frame, because averageDone() is the call that cancels it.
    for (const auto& c : { Case { "refused start", false, true, true, 0 },
                           Case { "cancelled wait", true, false, true, 0 },
                           Case { "cancelled average", true, true, false, n * 5 / 4 } })
    {
        SCOPED_TRACE (c.name);
        // The recorder is shared by all cases. A finished flag left from the previous one would
        // let feedCapture() return at once, and a stale wait count would let it feed too early.
        progress.finished = progress.success = progress.cancelled = false;
        progress.waits = 0;
        progress.startAnswer = c.start;
        progress.waitAnswer = c.wait;
        progress.averageAnswer = c.average;
        const auto reference = periodicNoise (n, 0.15);
        // The same signal on both inputs gives a good capture, as the last case of the failure
        // test shows, so only the listener's answer can stop these runs.
        LoopFeeder feeder (reference, reference);
        start (n);
        feedCapture (feeder, c.feed);
        EXPECT_FALSE (progress.success);
        EXPECT_TRUE (progress.cancelled);
        // The third case cancels after an average was reported, and even then no partial impulse
        // is kept.
        EXPECT_FALSE (analysis->hasImpulse());
        // The devices were released: nothing keeps the device in use.
        EXPECT_FALSE (manager().isDeviceInUse (fullName, true));
    }
}

TEST_F (ImpulseCapture, ACaptureNeedsDevicesOrBufferedSamplesAndNeverRunsOnALoadedImpulse)
{
    EXPECT_FALSE (analysis->startCapture (&progress));   // no capture length
    ASSERT_TRUE (analysis->setCaptureLength (4096));
    EXPECT_FALSE (analysis->startCapture (&progress));   // mode 1: the rings are empty

    struct Case { juce::String reference; int referenceChannel; juce::String measurement; int measurementChannel; float rate; int bits; };
    // Each row spoils one argument of an otherwise valid call: a name, a channel, the rate or the
    // bit depth.
    for (const auto& c : { Case { "", 0, fullName, 1, 48000.0f, 24 }, Case { fullName, 0, "", 1, 48000.0f, 24 },
                           Case { fullName, -1, fullName, 1, 48000.0f, 24 }, Case { fullName, 0, fullName, -1, 48000.0f, 24 },
                           Case { fullName, 0, fullName, 1, 0.0f, 24 }, Case { fullName, 0, fullName, 1, 48000.0f, 0 } })
        EXPECT_FALSE (analysis->setDevices (c.reference, c.referenceChannel, c.measurement, c.measurementChannel, c.rate, c.bits));

    // A device that does not exist fails the start and leaves nothing open.
    ASSERT_TRUE (analysis->setDevices ("Scripted: Nowhere", 0, "Scripted: Nowhere", 1, 48000.0f, 24));
    // setDevices() accepts a name that matches no device; only the start, which has to open it,
    // finds out.
    EXPECT_FALSE (analysis->startCapture (&progress));
    EXPECT_TRUE (manager().getOpenDeviceNames().isEmpty());

    const std::vector<double> samples (1000, 0.25);
    ASSERT_TRUE (analysis->loadImpulse (48000.0f, samples.data(), 1000, 24));
    EXPECT_FALSE (analysis->startCapture (&progress));
}

TEST_F (ImpulseCapture, AFailedCaptureTellsWhatWentWrongWithItsSamples)
{
    using Failure = CImpulseAnalysis::CaptureFailure;
    constexpr int n = 4096;
    const auto noise = periodicNoise (n, 0.15);
    const std::vector<double> silence ((size_t) n, 0.0), clipped ((size_t) n, 1.0);
    // The signals are held by reference, so the vectors above must outlive the loop. LoopFeeder
    // takes its own copies and starts each case at position 0.
    struct Case { const char* name; const std::vector<double>& reference; const std::vector<double>& measurement; int feed; Failure failure; };
    for (const auto& c : { Case { "silent reference", silence, noise, n * 5 / 4, Failure::silentReference },
                           Case { "silent measurement", noise, silence, n * 5 / 4, Failure::silentMeasurement },
                           Case { "clipped reference", clipped, noise, n * 5 / 4, Failure::referenceFault },
                           Case { "clipped measurement", noise, clipped, n * 5 / 4, Failure::measurementFault },
                           Case { "nothing delivered", noise, noise, 0, Failure::noSamples },
                           Case { "a good capture", noise, noise, n * 5 / 4, Failure::none } })
    {
        SCOPED_TRACE (c.name);
        progress.finished = progress.success = progress.cancelled = false;
        progress.waits = 0;
        LoopFeeder feeder (c.reference, c.measurement);
        start (n);
        feedCapture (feeder, c.feed);
        // Only the case without a failure may succeed, and a failure is reported apart from a
        // cancel, which the next line checks.
        EXPECT_EQ (progress.success, c.failure == Failure::none);
        EXPECT_FALSE (progress.cancelled);
        // One analysis object serves all cases, so the good capture at the end also shows that a
        // failure from an earlier run does not stick.
        EXPECT_EQ (analysis->getCaptureFailure(), c.failure);
    }
}
