#include "ModuleTestSupport.h"

#include "dsp/NumericHelpers.h"
#include "engine/CMathModuleResponse.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vantor::test;

namespace
{
/** The windows the data manager installs, highest range first. */
const CMathModuleResponse::MTWWindow defaultWindows[] = {
    { 0, 360.0f, 9600.0f, 20100.0f }, { 2, 900.0f, 1850.0f, 9599.0f }, { 4, 750.0f, 560.0f, 1849.0f },
    { 3, 512.0f, 280.0f, 559.0f },    { 0, 1024.0f, 140.0f, 279.0f },  { 2, 1024.0f, 10.0f, 139.0f },
};

/** Sets a module up for the multi-time window with the default windows and 2 FIFO averaging,
    its frames stepped by clock. */
void useDefaultWindows (CMathModuleResponse& module, std::shared_ptr<SteppedClock> clock)
{
    module.setClock (std::move (clock));
    module.clearFaultDetection();
    for (const auto& window : defaultWindows)
        EXPECT_TRUE (module.addMTWWindow (window));
    module.setFFTSize (1);
    module.setAverager (createAverage (0));
}

/** A multi-time-window module with the default windows, fed directly at the given rate with
    the same white noise on both inputs; returns the data set of one frame (or null). */
std::shared_ptr<CDataSetResponse> frameAt (float rate)
{
    auto clock = std::make_shared<SteppedClock>();
    CMathModuleResponse module ("TF", "Device", 0, "Device", 1, 1024);
    useDefaultWindows (module, clock);
    module.setRunning (true);
    EXPECT_FALSE (module.addMTWWindow (defaultWindows[0]));   // not while running

    // One second plus the frame: the last window's 1024 points after decimation by 48.
    const int length = (int) rate + 48 * 1024 + 1024;
    const auto noise = whiteNoise (length, 0.5, 8);
    const auto push = [&] (int from, int to)
    {
        for (int start = from; start < to; start += 512)
            module.pushSamples (noise.data() + start, noise.data() + start, std::min (512, to - start), rate, 24);
    };
    push (0, 512);   // the rate is known from here on; the next frame sizes the rings
    module.getDataSet();
    clock->step (42);
    push (512, length);
    module.getDataSet();
    clock->step (42);
    auto set = module.getDataSet();
    module.setRunning (false);
    return set;
}
}

TEST (MultiTimeWindow, RefusesInvalidWindows)
{
    CMathModuleResponse module ("TF", "Device", 0, "Device", 1, 1024);
    const CMathModuleResponse::MTWWindow invalid[] = { { 0, 0.0f, 10.0f, 20.0f }, { 0, 512.0f, -1.0f, 20.0f }, { 0, 512.0f, 20.0f, 20.0f } };
    for (const auto& window : invalid)
        EXPECT_FALSE (module.addMTWWindow (window)) << window.fftLength << " " << window.lowHz << " " << window.highHz;
    EXPECT_TRUE (module.addMTWWindow (defaultWindows[0]));
}

TEST (MultiTimeWindow, MergedSpectrumAtSupportedRatesOnly)
{
    struct Case { float rate; bool produces; };
    for (const auto& c : { Case { 48000.0f, true }, Case { 96000.0f, true }, Case { 44100.0f, true }, Case { 32000.0f, false }, Case { 50000.0f, false } })
    {
        SCOPED_TRACE (c.rate);
        const auto set = frameAt (c.rate);
        ASSERT_EQ (set != nullptr, c.produces);
        if (set == nullptr)
            continue;
        const int n = set->getBinCount();
        ASSERT_GT (n, 100);
        const float* f = set->getFrequencies();
        EXPECT_EQ (f[0], 0.0f);
        // The axis ascends from the lowest range (10 Hz) to the highest (below 20100 Hz).
        for (int k = 2; k < n; ++k)
            ASSERT_GT (f[k], f[k - 1]) << k;
        EXPECT_GE (f[1], 10.0f);
        EXPECT_LT (f[n - 1], 20100.0f);
        EXPECT_GT (f[n - 1], 19000.0f);
        // Equal inputs: H = 1 at every bin of every range.
        const double* magnitude = set->getMagnitude (false, false);
        for (int k = 1; k < n; ++k)
            ASSERT_NEAR (magnitude[k], 0.0, 1e-6) << k << " at " << f[k] << " Hz";
    }
}

// Fed period by period (2016 samples, as at 48 kHz), each frame filters only the new samples
// into the windows' histories. A measurement that is the reference halved and 96 samples
// (2 ms) later reads -6.02 dB at every bin of every frame, also after the delay was changed
// and set back (the histories start again from the ring).
TEST (MultiTimeWindow, PeriodByPeriodFramesKeepTheResponse)
{
    auto clock = std::make_shared<SteppedClock>();
    CMathModuleResponse module ("TF", "Device", 0, "Device", 1, 1024);
    useDefaultWindows (module, clock);
    module.setDelay (2.0f);
    module.setRunning (true);

    constexpr float rate = 48000.0f;
    constexpr int delay = 96, period = 2016, periods = 30, start = 48000 + 48 * 1024 + 1024;
    // Noise with a 100 Hz and a 5 kHz tone, which the last frame shows in their windows.
    auto noise = whiteNoise (start + periods * period + delay, 0.5, 9);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] += (float) (std::sin (2 * M_PI * 100.0 * (double) i / rate) + std::sin (2 * M_PI * 5000.0 * (double) i / rate));
    std::vector<float> reference (noise.begin() + delay, noise.end()), measurement;
    for (size_t i = 0; i + delay < noise.size(); ++i)
        measurement.push_back (0.5f * noise[i]);
    const auto push = [&] (int from, int to)
    {
        for (int at = from; at < to; at += 504)
            module.pushSamples (reference.data() + at, measurement.data() + at, std::min (504, to - at), rate, 24);
    };
    push (0, 512);
    module.getDataSet();
    ASSERT_TRUE (clock->step (42));
    push (512, start);

    const double halfDb = 20.0 * std::log10 (0.5);
    for (int p = 0; p < periods; ++p)
    {
        SCOPED_TRACE (p);
        push (start + p * period, start + (p + 1) * period);
        const bool changed = p == 12;
        if (changed)
            module.setDelay (0.0f);
        if (p == 13)
            module.setDelay (2.0f);
        module.getDataSet();
        ASSERT_TRUE (clock->step (42));
        const auto set = module.getDataSet();
        ASSERT_NE (set, nullptr);
        if (changed)
            continue;
        const double* magnitude = set->getMagnitude (false, false);
        const float* f = set->getFrequencies();
        for (int k = 1; k < set->getBinCount(); ++k)
            ASSERT_NEAR (magnitude[k], halfDb, 1e-6) << k << " at " << f[k] << " Hz";
        if (p + 1 < periods)
            continue;
        const double* re = set->getSpectrumBuffer (true, false);
        const double* im = set->getSpectrumBuffer (true, true);
        for (const double tone : { 100.0, 5000.0 })
        {
            int peak = 1;
            for (int k = 1; k < set->getBinCount(); ++k)
                if (std::abs (f[k] - tone) < 0.5 * tone && re[k] * re[k] + im[k] * im[k] > re[peak] * re[peak] + im[peak] * im[peak])
                    peak = k;
            EXPECT_NEAR (f[peak], tone, 0.03 * tone) << tone;
        }
    }
    module.setRunning (false);
}

// The merged axis has no inverse transform: the live impulse of a multi-time-window frame is
// that of the newest samples at the full rate, at the live impulse length (bounded by the
// largest power of two within the 49152-sample frame). The measurement lags its reference by
// 96 samples at half its level: with the delay set to match, the impulse is 0.5 at time zero,
// without it the peak stands 96 samples later; either way nothing else comes near it.
TEST (MultiTimeWindow, LiveImpulseFromTheNewestSamplesAtTheFullRate)
{
    struct Case
    {
        float delayMs;
        int lengthSetting, length, peakIndex;
        double peakValue, tolerance;
    };
    const Case cases[] = {
        { 2.0f, 8192, 8192, 0, 0.5, 1e-3 },
        { 2.0f, 4096, 4096, 0, 0.5, 1e-3 },
        { 0.0f, 8192, 8192, 96, 0.5, 0.03 },
        { 2.0f, 65536, 32768, 0, 0.5, 1e-3 },
    };
    constexpr float rate = 48000.0f;
    constexpr int lag = 96, start = 48000 + 48 * 1024 + 1024 + 65536;
    const auto noise = whiteNoise (start + lag, 0.5, 11);
    std::vector<float> reference (noise.begin() + lag, noise.end()), measurement;
    for (size_t i = 0; i + lag < noise.size(); ++i)
        measurement.push_back (0.5f * noise[i]);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.delayMs) + " ms, setting " + juce::String (c.lengthSetting));
        auto clock = std::make_shared<SteppedClock>();
        CMathModuleResponse module ("TF", "Device", 0, "Device", 1, 1024);
        useDefaultWindows (module, clock);
        module.setDelay (c.delayMs);
        module.setLiveIRFFTSize (c.lengthSetting);
        module.setLiveIREnabled (true);
        module.setRunning (true);
        const auto push = [&] (int from, int to)
        {
            for (int at = from; at < to; at += 512)
                module.pushSamples (reference.data() + at, measurement.data() + at, std::min (512, to - at), rate, 24);
        };
        push (0, 512);
        module.getDataSet();
        ASSERT_TRUE (clock->step (42));
        push (512, start);
        module.getDataSet();
        ASSERT_TRUE (clock->step (42));
        const auto set = module.getDataSet();
        module.setRunning (false);
        ASSERT_NE (set, nullptr);
        ASSERT_EQ (set->getImpulseLength(), c.length);
        std::vector<double> impulse ((size_t) c.length);
        ASSERT_TRUE (set->copyImpulse (impulse.data(), c.length));
        for (const double v : impulse)
            ASSERT_TRUE (std::isfinite (v));
        const int peak = findPeakIndex (impulse.data(), c.length, true);
        EXPECT_EQ (peak, c.peakIndex);
        EXPECT_NEAR (impulse[(size_t) c.peakIndex], c.peakValue, c.tolerance);
        double elsewhere = 0.0;
        for (int i = 0; i < c.length; ++i)
            if (std::abs (i - c.peakIndex) > 2)
                elsewhere = std::max (elsewhere, std::abs (impulse[(size_t) i]));
        EXPECT_LT (elsewhere, 0.1 * c.peakValue);
    }

    // Switched off, the sets carry none.
    auto clock = std::make_shared<SteppedClock>();
    CMathModuleResponse module ("TF", "Device", 0, "Device", 1, 1024);
    useDefaultWindows (module, clock);
    module.setRunning (true);
    for (int at = 0; at < start; at += 512)
    {
        module.pushSamples (reference.data() + at, measurement.data() + at, std::min (512, start - at), rate, 24);
        if (at == 0)
        {
            module.getDataSet();
            ASSERT_TRUE (clock->step (42));
        }
    }
    module.getDataSet();
    ASSERT_TRUE (clock->step (42));
    const auto set = module.getDataSet();
    module.setRunning (false);
    ASSERT_NE (set, nullptr);
    EXPECT_EQ (set->getImpulseLength(), 0);
}

// The first frame waits for one second plus the longest window. Once the missing samples are
// due within a period, the rings are looked at every few milliseconds, so that the first frame
// follows the last block at once; an input that stops coming is looked at once a period again.
TEST (MultiTimeWindow, TheFirstFrameFollowsTheLastMissingBlockAtOnce)
{
    auto clock = std::make_shared<SteppedClock>();
    CMathModuleResponse module ("TF", "Device", 0, "Device", 1, 1024);
    useDefaultWindows (module, clock);
    module.setRunning (true);

    constexpr float rate = 48000.0f;
    constexpr int block = 1024, full = 48000 + 48 * 1024;
    const auto noise = whiteNoise (full, 0.5, 10);
    const auto push = [&] (int from, int to)
    {
        for (int at = from; at < to; at += block)
            module.pushSamples (noise.data() + at, noise.data() + at, std::min (block, to - at), rate, 24);
    };
    const auto waitsOnePeriod = [&] { return clock->getLastPeriodMs() >= 40 && clock->getLastPeriodMs() <= 42; };

    // One sample tells the rate; whether the sized rings keep it changes nothing below.
    module.pushSamples (noise.data(), noise.data(), 1, rate, 24);
    module.getDataSet();
    ASSERT_TRUE (clock->step (42));
    EXPECT_TRUE (waitsOnePeriod()) << "the rings far from full: " << clock->getLastPeriodMs() << " ms";

    push (0, full - 3 * block);
    ASSERT_TRUE (clock->step (42));
    EXPECT_TRUE (waitsOnePeriod()) << "three blocks (64 ms) missing: " << clock->getLastPeriodMs() << " ms";

    push (full - 3 * block, full - block);
    ASSERT_TRUE (clock->step (42));
    const int pollMs = clock->getLastPeriodMs();
    EXPECT_LE (pollMs, 5) << "one block (21.3 ms) missing";
    EXPECT_EQ (module.getDataSet(), nullptr);

    // The block is late: looked at every few milliseconds for about a period, then once a period.
    int polls = 0;
    while (! waitsOnePeriod() && polls < 50)
    {
        ASSERT_TRUE (clock->step (pollMs));
        ++polls;
    }
    EXPECT_GE (polls * pollMs, 40);
    EXPECT_LE (polls * pollMs, 42 + pollMs);
    EXPECT_EQ (module.getDataSet(), nullptr);

    push (full - block, full);
    ASSERT_TRUE (clock->step (42));
    EXPECT_NE (module.getDataSet(), nullptr) << "no frame once the rings were full";
    EXPECT_TRUE (waitsOnePeriod()) << "frames keep their period: " << clock->getLastPeriodMs() << " ms";
    module.setRunning (false);
}
