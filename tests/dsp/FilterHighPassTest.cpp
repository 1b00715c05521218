/*
 * Checks the high-pass filter from two sides: the gain computed from its designed sections, and
 * the level a real tone has after process(). responseDb() supplies the computed figure in both
 * tests, so the measured level is held to the same sum. The first test calls design() itself; the
 * second leaves that to process().
 */
#include "dsp/CFilterFIRHighPass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Both passes of all three sections.
double responseDb (const CFilterFIRHighPass& f, double hz, double rate)
{
    // Adding decibels multiplies the gains. With no sections the sum is 0 dB, so the design has to
    // be run before this is called.
    double db = 0;
    for (int i = 0; i < f.getSectionCount(); ++i)
        db += 2 * 20 * std::log10 (std::abs (f.getSection (i).responseAt (2 * M_PI * hz / rate)));
    return db;
}
}

TEST (FilterHighPass, ResponseAroundTheCorner)
{
    for (const float corner : { 20.0f, 100.0f, 500.0f })
    {
        CFilterFIRHighPass f (corner, 48000);
        f.design();
        ASSERT_EQ (f.getSectionCount(), 3);
        // The figures below the corner fix the slope at about 48 dB per octave: -48.1 one octave
        // down, -96.3 two octaves down.
        EXPECT_NEAR (responseDb (f, corner, 48000), -3.01, 0.05) << corner;
        EXPECT_NEAR (responseDb (f, corner / 2, 48000), -48.1, 0.3) << corner;
        EXPECT_NEAR (responseDb (f, corner / 4, 48000), -96.3, 0.5) << corner;
        for (double hz = 1.41 * corner; hz < 20000; hz *= 1.05)
            EXPECT_NEAR (responseDb (f, hz, 48000), 0.0, 0.05) << corner << " " << hz;
    }
}

TEST (FilterHighPass, ProcessRunsTheDesignAndRefusesBadCorners)
{
    CFilterFIRHighPass f (100, 48000);
    const int n = 48000;
    std::vector<double> in ((size_t) n), out ((size_t) n, 0.0);
    for (int i = 0; i < n; ++i)
        in[(size_t) i] = std::sin (2 * M_PI * 50 * i / 48000.0);
    EXPECT_FALSE (f.process (in.data(), out.data(), n));   // always false; the result is in out
    double inPower = 0, outPower = 0;
    // The first half is left out so that the start-up transient does not count. The remaining
    // 24000 samples hold 25 whole periods of 50 Hz, so no partial cycle skews the power.
    for (int i = n / 2; i < n; ++i)
    {
        inPower += in[(size_t) i] * in[(size_t) i];
        outPower += out[(size_t) i] * out[(size_t) i];
    }
    EXPECT_NEAR (10 * std::log10 (outPower / inPower), responseDb (f, 50, 48000), 0.05);
    EXPECT_TRUE (f.isDesignCurrent());
    EXPECT_EQ (f.getName(), "FilterFIRHighPass");

    // A quarter of 48 kHz is 12000 Hz, so the first corner lies just above it. A refused corner
    // leaves the output buffer as it was.
    for (const float corner : { 12001.0f, 0.0f })
    {
        CFilterFIRHighPass bad (corner, 48000);
        std::vector<double> untouched (64, 5.0);
        bad.process (in.data(), untouched.data(), 64);
        EXPECT_EQ (untouched[10], 5.0) << corner;
        EXPECT_EQ (bad.getSectionCount(), 0);
    }
}
