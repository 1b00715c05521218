#include "dsp/DecimationTaps.h"
#include "dsp/DspKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace
{
double responseDb (const double* taps, int count, double f)
{
    std::complex<double> sum = 0;
    for (int k = 0; k < count; ++k)
        sum += taps[k] * std::polar (1.0, -2 * M_PI * f * k);
    return 20 * std::log10 (std::abs (sum));
}
}

TEST (Decimation, TapTablesMeetTheirBands)
{
    struct Case { int factor, taps; double passEdge, stopEdge; };
    const Case cases[] = { { 2, 114, 0.203, 0.2615 }, { 3, 132, 0.1265, 0.177 }, { 4, 226, 0.1015, 0.131 } };
    for (const auto& c : cases)
    {
        int count = 0;
        const double* taps = decimationTaps (c.factor, count);
        ASSERT_NE (taps, nullptr);
        ASSERT_EQ (count, c.taps);
        double sum = 0;
        for (int k = 0; k < count; ++k)
        {
            sum += taps[k];
            EXPECT_EQ (taps[k], taps[count - 1 - k]);              // linear phase
        }
        EXPECT_NEAR (sum, 1.0, 1e-12);
        double highest = -1e9, lowest = 1e9, stop = -1e9;
        for (int i = 0; i <= 2000; ++i)
        {
            const double pass = responseDb (taps, count, c.passEdge * i / 2000.0);
            highest = std::max (highest, pass);
            lowest = std::min (lowest, pass);
            stop = std::max (stop, responseDb (taps, count, c.stopEdge + (0.5 - c.stopEdge) * i / 2000.0));
        }
        EXPECT_LT (highest - lowest, 0.1) << c.factor;
        EXPECT_LE (stop, -100.0) << c.factor;
    }
    int count = 7;
    EXPECT_EQ (decimationTaps (5, count), nullptr);
    EXPECT_EQ (count, 0);
}

TEST (Decimation, DecimatorKeepsThePassBandAndRemovesTheStopBand)
{
    int count = 0;
    const double* taps = decimationTaps (2, count);
    vantor::kit::FirDecimator decimator;
    ASSERT_TRUE (decimator.prepare (taps, count, 2, 8192));
    struct Case { double frequency; double expectedDb; };
    const Case cases[] = { { 0.05, 0.0 }, { 0.19, 0.0 }, { 0.3, -100.0 } };
    for (const auto& c : cases)
    {
        std::vector<double> x (8192);
        for (int i = 0; i < 8192; ++i)
            x[(size_t) i] = std::sin (2 * M_PI * c.frequency * i);
        ASSERT_EQ (decimator.processInPlace (x.data(), 8192), 4096);
        double power = 0;
        for (int m = 1000; m < 4000; ++m)
            power += x[(size_t) m] * x[(size_t) m];
        const double db = 10 * std::log10 (power / 3000 / 0.5);
        if (c.expectedDb < 0)
            EXPECT_LT (db, c.expectedDb) << c.frequency;
        else
            EXPECT_NEAR (db, 0.0, 0.01) << c.frequency;
    }
    // The delay line starts cleared on every block: the first output is h[0] x[0].
    std::vector<double> ones (16, 1.0);
    ASSERT_EQ (decimator.processInPlace (ones.data(), 16), 8);
    EXPECT_DOUBLE_EQ (ones[0], taps[0]);
    std::vector<double> tooLong (9000, 0.0);
    EXPECT_EQ (decimator.processInPlace (tooLong.data(), 9000), -1);
}
