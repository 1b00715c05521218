/*
 * Checks two numeric kernels on small hand-made arrays: one unwraps phase in degrees, the other
 * turns phase over frequency into group delay in milliseconds. Both use noValueMarker for bins
 * without a value.
 */
#include "dsp/NumericHelpers.h"
#include "traces/PhaseKernels.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
std::vector<double> unwrapped (const std::vector<double>& in)
{
    // Prefilled with -1, which no case expects, so a bin the kernel leaves unwritten fails the
    // comparison.
    std::vector<double> out (in.size(), -1.0);
    unwrapPhase (in.data(), out.data(), (int) in.size());
    return out;
}
}

TEST (PhaseKernels, UnwrappingTakesATurnOnlyBeyond270DegreesInTheDirectionOfTravel)
{
    constexpr double m = noValueMarker;
    struct Case { const char* what; std::vector<double> in, expected; };
    // In the first case -170 to 170 jumps by 340 and the next step falls, so a turn comes off from
    // there on: 170 - 360 = -190, 100 - 360 = -260. At 270.5 the step after the jump decides:
    // falling to 100 takes the turn, rising to 175 does not.
    const Case cases[] = {
        { "falling through -180", { 0, -100, -170, 170, 100 }, { 0, -100, -170, -190, -260 } },
        { "rising through +180", { 0, 100, 170, -170, -100 }, { 0, 100, 170, 190, 260 } },
        { "a jump of exactly 270 is kept", { 0, 0, -100, 170, 100 }, { 0, 0, -100, 170, 100 } },
        { "just above 270 with a falling step", { 0, 0, -100, 170.5, 100 }, { 0, 0, -100, -189.5, -260 } },
        { "just above 270, but the next step rises", { 0, 0, -100, 170.5, 175 }, { 0, 0, -100, 170.5, 175 } },
        { "markers neither move the offset nor count", { 0, -100, m, -170, m, m, 170, 100 }, { 0, -100, m, -170, m, m, -190, -260 } },
        { "a marker in bin 0 is copied", { m, -10, -20 }, { m, -10, -20 } },
        { "one bin", { 42 }, { 42 } },
    };
    for (const auto& c : cases)
    {
        const auto out = unwrapped (c.in);
        ASSERT_EQ (out.size(), c.expected.size());
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_DOUBLE_EQ (out[i], c.expected[i]) << c.what << " bin " << i;
    }
}

TEST (PhaseKernels, GroupDelayUsesOneSidedDifferencesAtTheEndsAndNeverDividesByZero)
{
    const std::vector<double> phase { 0.0, -36.0, -72.0, -108.0 };   // -36 degrees per 100 Hz: 1 ms
    const std::vector<float> f { 0.0f, 100.0f, 200.0f, 300.0f };
    std::vector<double> delay (4, 0.0);
    // Each slope is 36 / 360 of a turn per 100 Hz, or 0.001 s; falling phase gives positive delay.
    groupDelayMs (phase.data(), f.data(), delay.data(), 4);
    for (double d : delay)
        EXPECT_NEAR (d, 1.0, 1e-12);

    double single = 0.0;
    groupDelayMs (phase.data(), f.data(), &single, 1);
    // A lone bin has no neighbour to take a difference with, so the result is the marker.
    EXPECT_EQ (single, noValueMarker);
}
