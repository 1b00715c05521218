/*
 * Feeds signals of known power to a spectrum module and checks the levels, the description and the
 * timing of the data sets it publishes. Most tests go through the fixture: samples enter by way of
 * the scripted device, a step of the clock lets the module thread run one period, and getDataSet
 * hands over the result. Taking a set is also what allows the next one to be computed, so the
 * order of reading, stepping and reading again matters. Levels are mean squares per bin, so sums
 * over bins can be compared with the power of the signal.
 */
#include "ModuleTestSupport.h"

#include "dsp/CWeighting.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

using namespace vantor::test;

namespace
{
double toDb (double power) { return 10.0 * std::log10 (power); }

// Sums all bins, DC and Nyquist included, which gives the mean square of the whole frame.
double total (const CDataSetSpectrum& set, bool averaged)
{
    const double* levels = set.getLevels (averaged);
    double sum = 0.0;
    for (int k = 0; k < set.getBinCount(); ++k)
        sum += levels[k];
    return sum;
}
}

class SpectrumModule : public SpectrumModuleFixture
{
};

// A full-scale 1 kHz sine at 48 kHz: its bins add up to its mean square 0.5 (-3.01 dB) with
// every window that keeps its leakage near the peak.
TEST_F (SpectrumModule, FullScaleSineReadsMinusThreeDecibels)
{
    startModule (16384);
    struct Case { int window; const char* name; };
    // Counts the samples delivered so far, so that each sine continues the phase of the one before
    // it.
    int64_t fed = 0;
    for (const auto& c : { Case { 6, "Hann" }, Case { 5, "Hamming" }, Case { 3, "Blackman-Harris" }, Case { 4, "Flat Top" } })
    {
        module->setWindowType (c.window);
        const auto set = frameOf (sine (16384, 1000.0, 1.0, fed));
        fed += 16384;
        ASSERT_NE (set, nullptr) << c.name;
        EXPECT_EQ (set->windowType, c.window);

        // 1000 Hz lies at bin 341.33, between two bins, so the power is spread. The range of 120
        // Hz takes in about 41 bins of 2.93 Hz, enough for the main lobe of each window.
        const double aroundSine = sumBins (*set, set->getLevels (false), 940.0, 1060.0);
        EXPECT_NEAR (aroundSine, 0.5, 1e-3) << c.name;
        EXPECT_NEAR (toDb (aroundSine), -3.0103, 0.005) << c.name;
        EXPECT_NEAR (total (*set, false), 0.5, 1e-3) << c.name;
        EXPECT_LT (set->getLevels (false)[0], 1e-9) << "the other channel (a constant 0.75) must not show";
        EXPECT_NEAR (set->getLevelsDb (false)[binOf (*set, 1000.0)], toDb (set->getLevels (false)[binOf (*set, 1000.0)]), 1e-9);
    }
}

// A sine, a DC offset and a tone at Nyquist each read their own mean square: the bins they
// occupy (one without a window, a few with Hann) add up to it within 0.01 dB. DC and Nyquist
// have no mirror bin in the one-sided spectrum, so they must not be doubled.
TEST_F (SpectrumModule, SineDcAndNyquistToneReadTheirOwnLevels)
{
    startModule (16384);
    struct Case
    {
        const char* name;
        double hz, amplitude, offset, meanSquare, low, high;
    };
    // A sine of amplitude 0.5 has a mean square of 0.5 * 0.5 / 2 = 0.125. At Nyquist the samples
    // alternate between +0.5 and -0.5, so theirs is the full 0.25, and an offset of 0.25 gives
    // 0.0625. 3000 Hz falls exactly on bin 1024, which keeps it in one bin without a window.
    const Case cases[] = {
        { "sine", 3000.0, 0.5, 0.0, 0.125, 2900.0, 3100.0 },
        { "DC offset", 0.0, 0.0, 0.25, 0.0625, 0.0, 20.0 },
        { "Nyquist tone", 24000.0, 0.5, 0.0, 0.25, 23900.0, 24000.0 },
    };
    int64_t fed = 0;
    for (const int window : { 0, 6 })
    {
        module->setWindowType (window);
        for (const auto& c : cases)
        {
            // A cosine so that the Nyquist tone is +-A rather than 0.
            auto samples = sine (16384, c.hz, c.amplitude, fed, M_PI / 2.0);
            fed += 16384;
            for (auto& v : samples)
                v += (float) c.offset;
            const auto set = frameOf (samples);
            ASSERT_NE (set, nullptr) << c.name;
            const double level = sumBins (*set, set->getLevels (false), c.low, c.high);
            EXPECT_NEAR (toDb (level), toDb (c.meanSquare), 0.01) << c.name << ", window " << window;
        }
    }
}

TEST_F (SpectrumModule, DataSetDescribesItsFrame)
{
    startModule (16384);
    module->setDelay (2.0f);
    // A delay of 2 ms is 96 samples, so the frame needs 16384 + 96 = 16480 of the 17000.
    const auto set = frameOf (sine (17000, 1000.0, 0.5));
    ASSERT_NE (set, nullptr);

    // The one-sided spectrum has 16384 / 2 + 1 bins, from DC to Nyquist inclusive.
    EXPECT_EQ (set->getBinCount(), 8193);
    EXPECT_EQ (set->fftSize, 16384);
    EXPECT_EQ (set->fftSizeLabel, "16k");
    EXPECT_EQ (set->sampleRate, 48000.0f);
    EXPECT_EQ (set->binWidth, 48000.0f / 16384.0f);
    EXPECT_EQ (set->bitDepth, 24);
    EXPECT_EQ (set->value, 2.0f) << "the delay in ms";
    EXPECT_EQ (set->measurementName, fullName);
    EXPECT_EQ (set->measurementChannel, 1);
    EXPECT_EQ (set->referenceChannel, -1);
    EXPECT_EQ (set->windowType, 6) << "Hann unless set otherwise";
    EXPECT_EQ (set->averagingName, "None");
    EXPECT_EQ (set->peakHoldMode, 0);
    EXPECT_EQ (set->time, clock->nowMs());
    EXPECT_EQ (set->getLevels (true), nullptr) << "no averager, no averaged levels";
    EXPECT_EQ (set->getPeakLevels (false), nullptr);
    const float* f = set->getFrequencies();
    EXPECT_EQ (f[0], 0.0f);
    for (int k : { 1, 2, 341, 8192 })
        EXPECT_EQ (f[k], (float) k * set->binWidth) << k;
    EXPECT_EQ (clock->getLastPeriodMs(), 42);
}

// Samples i / 2^20 with no window: the DC bin holds mean^2, and the mean tells which
// samples the frame took.
TEST_F (SpectrumModule, DelaySelectsTheFrameThatEndsThatMuchEarlier)
{
    constexpr int n = 4096;
    startModule (n);
    module->setWindowType (0);
    const int total = 20000;
    // Fed once for all cases: each delay picks another stretch of the same samples in the ring.
    feed (ramp (total));

    struct Case { float ms; int samples; };
    // The delay is rounded to the nearest sample: 10.01 ms is 480.48 and becomes 480, 10.02 ms is
    // 480.96 and becomes 481. A negative delay takes the newest frame, yet the data set still
    // reports the value as it was set.
    const Case cases[] = { { 0.0f, 0 }, { 10.0f, 480 }, { 2.5f, 120 }, { -5.0f, 0 }, { 10.01f, 480 }, { 10.02f, 481 } };
    for (const auto& c : cases)
    {
        module->setDelay (c.ms);
        EXPECT_EQ (module->getDataSet(), nullptr) << "a delay change drops the set";
        const auto set = nextFrame();
        ASSERT_NE (set, nullptr) << c.ms;
        EXPECT_EQ (set->value, c.ms);
        const double mean = std::sqrt (set->getLevels (false)[0]);
        // For 10 ms the frame starts at sample 20000 - 480 - 4096 = 15424, so the mean of the ramp
        // is 15424 + 2047.5 = 17471.5 steps.
        const double firstSample = total - c.samples - n;
        EXPECT_NEAR (mean * 1048576.0, firstSample + (n - 1) / 2.0, 1e-6) << c.ms << " ms";
    }
}

TEST_F (SpectrumModule, AFrameWaitsUntilTheRingHoldsItAndItsDelay)
{
    startModule (4096);
    module->setDelay (10.0f);
    // 10 ms are 480 samples, so 4576 are needed and this is one too few. The next call delivers
    // the last one.
    EXPECT_EQ (frameOf (ramp (4096 + 479)), nullptr);
    const auto set = frameOf (ramp (1, 4096 + 479));
    ASSERT_NE (set, nullptr);
}

// Parseval: the bins of white noise add up to its mean square.
TEST_F (SpectrumModule, WhiteNoiseReadsItsMeanSquare)
{
    startModule (16384);
    struct Case { int window; int n; };
    // Without a window the sum equals the mean square of the samples. A window weights the samples
    // unevenly, so the noise only agrees on average, and the longer frames keep the deviation
    // within 0.1 dB.
    for (const auto& c : { Case { 0, 16384 }, Case { 6, 65536 }, Case { 3, 65536 } })
    {
        module->setWindowType (c.window);
        module->setFFTSize (c.n);
        const auto noise = whiteNoise (c.n, 0.5, (uint32_t) (c.window + 1));
        const auto set = frameOf (noise);
        ASSERT_NE (set, nullptr) << "window " << c.window << ", " << c.n;
        EXPECT_NEAR (toDb (total (*set, false)), toDb (meanSquare (noise.data(), c.n)), 0.1)
            << "window " << c.window << ", " << c.n;
    }
}

TEST_F (SpectrumModule, FftSizeOneProducesNothing)
{
    startModule (1);
    // More than enough samples, so the missing data set can only come from the FFT size.
    feed (sine (40000, 1000.0, 0.5));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (nextFrame(), nullptr);
}

// The thread computes only after the previous set was taken, and then from the newest samples.
TEST_F (SpectrumModule, NeverRunsAheadOfItsReaders)
{
    startModule (4096);
    feed (sine (5000, 1000.0, 0.5));
    EXPECT_EQ (module->getDataSet(), nullptr);   // taken: the next period computes
    ASSERT_TRUE (clock->step());
    ASSERT_TRUE (clock->step());
    ASSERT_TRUE (clock->step());
    const auto first = module->getDataSet();
    ASSERT_NE (first, nullptr);
    // The two later periods computed nothing, because the first set had not been taken yet: 2 * 42
    // = 84 ms.
    EXPECT_EQ (first->time, clock->nowMs() - 84) << "made in the first of the three periods";

    ASSERT_TRUE (clock->step());
    const auto second = module->getDataSet();
    EXPECT_NE (second, first);
    EXPECT_EQ (second->time, clock->nowMs());

    module->reset();
    EXPECT_EQ (module->getDataSet(), nullptr) << "a reset drops the set";
    // No samples are fed after the reset, so the set that follows shows that neither the reset nor
    // the new size loses the samples in the ring.
    module->setFFTSize (2048);
    EXPECT_EQ (module->getDataSet(), nullptr);
    ASSERT_TRUE (clock->step());
    const auto resized = module->getDataSet();
    ASSERT_NE (resized, nullptr);
    EXPECT_EQ (resized->getBinCount(), 1025);
}

// With the real clock the module publishes one set per period (42 ms) while a reader keeps
// taking them.
TEST_F (SpectrumModule, PublishesAboutEvery42Milliseconds)
{
    useSteppedClock = false;
    startModule (16384);
    // One delivery is enough: the module analyses the newest samples again each period, even if
    // none have arrived since.
    feed (sine (20000, 1000.0, 1.0));

    std::vector<juce::int64> times;
    std::shared_ptr<CDataSetSpectrum> last;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (1500);
    while (std::chrono::steady_clock::now() < end)
    {
        const auto set = module->getDataSet();
        // The same set is returned until a new one is published, so sets are told apart by
        // pointer. Holding the last one keeps its address from being used again.
        if (set != nullptr && set != last)
        {
            times.push_back (set->time);
            last = set;
            EXPECT_NEAR (sumBins (*set, set->getLevels (false), 940.0, 1060.0), 0.5, 1e-3);
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }

    // 1500 ms hold about 35 periods. Asking for 10 leaves room for a busy machine.
    ASSERT_GE (times.size(), 10u);
    std::vector<juce::int64> intervals;
    for (size_t i = 1; i < times.size(); ++i)
        intervals.push_back (times[i] - times[i - 1]);
    std::sort (intervals.begin(), intervals.end());
    // The 2 ms below the period allow for the rounding of times to whole milliseconds. The upper
    // bound looks at the median, so that a few long stalls do not fail the test.
    EXPECT_GE (intervals.front(), 40) << "never faster than the period";
    EXPECT_LE (intervals[intervals.size() / 2], 70) << "the median interval is about one period";
}

struct PeakCase
{
    int mode, holdMs;
    int heldFrames;   // frames after the loud one that still show it; -1: always
};

// A loud frame, then quiet ones 42 ms apart: the held value stays as long as the mode says.
TEST_F (SpectrumModule, PeakHoldHoldsForItsTime)
{
    constexpr int n = 4096;
    startModule (n);
    // Frames are 42 ms apart: 23 * 42 = 966 ms lies within a hold of 1000 ms and 24 * 42 = 1008
    // does not. For 200 ms the last held frame is the fourth, at 168 ms.
    const PeakCase cases[] = { { 1, 1000, 23 }, { 1, 200, 4 }, { 2, 0, -1 }, { 2, 500, -1 } };
    int64_t fed = 0;
    for (const auto& c : cases)
    {
        // The last argument chooses the levels to hold: true for the instantaneous ones, false for
        // the averaged ones.
        EXPECT_TRUE (module->setPeakHold (c.mode, c.holdMs, true));
        const auto loud = frameOf (sine (n, 1000.0, 1.0, fed));
        fed += n;
        ASSERT_NE (loud, nullptr);
        const int bin = binOf (*loud, 1000.0);
        const double loudLevel = loud->getLevels (false)[bin];
        ASSERT_NE (loud->getPeakLevels (false), nullptr);
        EXPECT_EQ (loud->getPeakLevels (false)[bin], loudLevel);
        EXPECT_EQ (loud->peakHoldMode, c.mode);
        // Only the timed mode reports its time. The infinite hold set with 500 ms reports 0.
        EXPECT_EQ (loud->peakHoldMs, c.mode == 1 ? c.holdMs : 0);

        feed (sine (n, 1000.0, 0.1, fed));
        fed += n;
        // 30 frames cover 1260 ms, past the longest timed hold. They all analyse the same quiet
        // samples, so exact comparison is possible.
        for (int frame = 1; frame <= 30; ++frame)
        {
            const auto set = nextFrame();
            const double quietLevel = set->getLevels (false)[bin];
            // A tenth of the amplitude is a hundredth of the power. The factor of 50 leaves a
            // margin for the different phase of the two frames.
            ASSERT_LT (quietLevel, loudLevel / 50.0);
            const bool held = c.heldFrames < 0 || frame <= c.heldFrames;
            // When the time is over, the held value drops straight to the current level, without a
            // decay.
            EXPECT_EQ (set->getPeakLevels (false)[bin], held ? loudLevel : quietLevel)
                << "mode " << c.mode << ", hold " << c.holdMs << " ms, frame " << frame << " (" << frame * 42 << " ms)";
        }
    }
}

TEST_F (SpectrumModule, ATimedPeakHoldWithoutTimeIsRefused)
{
    startModule (4096);
    // The refused call leaves the hold off, as the data set below confirms.
    EXPECT_FALSE (module->setPeakHold (1, 0, true));
    const auto set = frameOf (sine (4096, 1000.0, 0.5));
    ASSERT_NE (set, nullptr);
    EXPECT_EQ (set->peakHoldMode, 0);
    EXPECT_EQ (set->getPeakLevels (false), nullptr);
    EXPECT_EQ (peakHoldTypeName (0), "None");
    EXPECT_EQ (peakHoldTypeName (1), "Timed");
    EXPECT_EQ (peakHoldTypeName (2), "Infinite");
    // An unknown mode gets the name of mode 0.
    EXPECT_EQ (peakHoldTypeName (7), "None");
}

TEST_F (SpectrumModule, PeakHoldOfTheAveragedLevels)
{
    startModule (4096);
    module->setAverager (createAverage (1));   // 4 FIFO
    EXPECT_TRUE (module->setPeakHold (2, 0, false));
    const auto set = frameOf (sine (4096, 1000.0, 0.5));
    ASSERT_NE (set, nullptr);
    EXPECT_EQ (set->getPeakLevels (false), nullptr);
    ASSERT_NE (set->getPeakLevels (true), nullptr);
    const int bin = binOf (*set, 1000.0);
    EXPECT_EQ (set->getPeakLevels (true)[bin], set->getLevels (true)[bin]);
    EXPECT_EQ (set->averagingName, "4 FIFO");
    EXPECT_EQ (module->getAveragingName(), "4 FIFO");
    // This is the number of averaged bins, 4096 / 2 + 1, and not the number of frames averaged.
    EXPECT_EQ (module->getAverageCount(), 2049);

    module->setAverager (nullptr);   // no averager: the instantaneous levels are held instead
    const auto plain = nextFrame();
    EXPECT_NE (plain->getPeakLevels (false), nullptr);
    EXPECT_EQ (plain->getLevels (true), nullptr);
    // The module gives an empty name when it has no averager, whereas its data sets say "None".
    EXPECT_EQ (module->getAveragingName(), "");
}

// A curve of +6 dB divides every bin's power by 10^0.6; the averager sees the unweighted power,
// so for a steady signal the averaged and instantaneous levels agree.
TEST_F (SpectrumModule, WeightingDividesThePowerAfterAveraging)
{
    startModule (4096);
    const auto signal = sine (4096, 1000.0, 0.5);
    const auto unweighted = frameOf (signal);
    ASSERT_NE (unweighted, nullptr);

    const float points[] = { 1.0f, 10.0f, 1000.0f, 30000.0f };
    const double plusSix[] = { 6.0, 6.0, 6.0, 6.0 };
    auto curve = std::make_unique<CWeighting>();
    // The curve is flat at +6 dB, so the same factor of about 3.98 applies wherever the signal's
    // bin falls.
    ASSERT_TRUE (curve->setCurve ("Plus 6", points, plusSix, 4));
    module->setWeighting (std::move (curve));
    module->setAverager (createAverage (0));   // 2 FIFO

    // Nothing new is fed, so the two periods put identical frames into the averager.
    nextFrame();
    const auto weighted = nextFrame();   // the averager holds two equal frames
    ASSERT_NE (weighted, nullptr);
    const int bin = binOf (*weighted, 1000.0);
    const double ratio = std::pow (10.0, 0.6);
    EXPECT_NEAR (weighted->getLevels (false)[bin] * ratio / unweighted->getLevels (false)[bin], 1.0, 1e-9);
    // Had the averager been given weighted power, dividing again afterwards would leave the
    // averaged level lower by another factor of 3.98.
    EXPECT_NEAR (weighted->getLevels (true)[bin] / weighted->getLevels (false)[bin], 1.0, 1e-9);
    EXPECT_EQ (weighted->getLevels (false)[0], unweighted->getLevels (false)[0]) << "DC is never weighted";

    module->setWeighting (nullptr);
    const auto plain = nextFrame();
    // Exact equality holds because the same samples are analysed again with the curve gone.
    EXPECT_EQ (plain->getLevels (false)[bin], unweighted->getLevels (false)[bin]);
}

// pushSamples directly: a new rate empties the ring, so a frame never mixes two rates.
TEST (SpectrumModuleInput, ANewRateStartsTheRingAfresh)
{
    auto clock = std::make_shared<SteppedClock>();
    CMathModuleSpectrum module ("Meas", "In", 0);
    module.setClock (clock);
    module.clearFaultDetection();
    module.setFFTSize (1024);

    const auto samples = sine (2048, 1000.0, 0.5);
    module.pushSamples (nullptr, samples.data(), 1024, 48000.0f, 24);
    EXPECT_EQ (module.getSampleRate(), 0.0f) << "ignored while the thread does not run";

    module.setRunning (true);
    EXPECT_TRUE (module.isRunning());
    // A full frame at the first rate, followed by 1023 samples at another. If the old ones stayed
    // in the ring, the next period would publish a set.
    module.pushSamples (nullptr, samples.data(), 1024, 48000.0f, 24);
    module.pushSamples (nullptr, samples.data(), 1023, 44100.0f, 16);
    EXPECT_EQ (module.getSampleRate(), 44100.0f);
    EXPECT_EQ (module.getBitDepth(), 16);
    // Takes the current set, although there is none yet, so that the thread may compute in the
    // next period.
    module.getDataSet();
    ASSERT_TRUE (clock->step());
    EXPECT_EQ (module.getDataSet(), nullptr) << "1023 samples at the new rate are not a frame";

    // None of these three pushes may supply the missing sample or disturb the 1023 already held:
    // one has no measurement, one has no samples and one has a rate of 0.
    module.pushSamples (samples.data(), nullptr, 1024, 44100.0f, 16);   // no measurement: ignored
    module.pushSamples (nullptr, samples.data(), 0, 44100.0f, 16);
    module.pushSamples (nullptr, samples.data(), 1, 0.0f, 16);
    ASSERT_TRUE (clock->step());
    EXPECT_EQ (module.getDataSet(), nullptr);

    // Sample 1024 completes the frame. That it is published proves that the ignored pushes did not
    // empty the ring.
    module.pushSamples (nullptr, samples.data(), 1, 44100.0f, 16);
    ASSERT_TRUE (clock->step());
    const auto set = module.getDataSet();
    ASSERT_NE (set, nullptr);
    EXPECT_EQ (set->sampleRate, 44100.0f);
    EXPECT_EQ (set->binWidth, 44100.0f / 1024.0f);
    EXPECT_EQ (set->getFrequencies()[3], 3.0f * (44100.0f / 1024.0f));
    EXPECT_EQ (set->bitDepth, 16);

    module.setRunning (false);
    EXPECT_FALSE (module.isRunning());
}
