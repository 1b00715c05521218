#include "ModuleTestSupport.h"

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

/** A multi-time-window module with the default windows, fed directly at the given rate with
    the same white noise on both inputs; returns the data set of one frame (or null). */
std::shared_ptr<CDataSetResponse> frameAt (float rate)
{
    auto clock = std::make_shared<SteppedClock>();
    CMathModuleResponse module ("TF", "Device", 0, "Device", 1, 1024);
    module.setClock (clock);
    module.clearFaultDetection();
    for (const auto& window : defaultWindows)
        EXPECT_TRUE (module.addMTWWindow (window));
    module.setFFTSize (1);
    module.setAverager (createAverage (0));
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
