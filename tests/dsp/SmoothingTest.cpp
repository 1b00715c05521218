#include "dsp/CSmoothingFractionalOctave.h"
#include "dsp/NumericHelpers.h"

#include "FrequencyAxis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST (Smoothing, FactoryNamesAndMenuIds)
{
    struct Case { int type; const char* name; int fraction; };
    const Case cases[] = { { 2, "Octave", 1 }, { 3, "1/3 Oct", 3 }, { 4, "1/6 Oct", 6 },
                           { 5, "1/12 Oct", 12 }, { 6, "1/24 Oct", 24 }, { 7, "1/48 Oct", 48 } };
    for (const auto& c : cases)
    {
        auto s = createSmoothing (c.type);
        ASSERT_NE (s, nullptr);
        EXPECT_EQ (s->getName(), juce::String (c.name));
        EXPECT_EQ (s->getMenuId(), c.type);
        EXPECT_EQ (s->getFraction(), c.fraction);
        EXPECT_EQ (createSmoothing (s->getMenuId())->getFraction(), c.fraction);
    }
    EXPECT_EQ (createSmoothing (1), nullptr);
    EXPECT_EQ (createSmoothing (8), nullptr);
    CSmoothingFractionalOctave odd (5);
    EXPECT_EQ (odd.getMenuId(), 1);
    EXPECT_EQ (odd.getName(), "None");
    odd.setFraction (0);
    odd.setFraction (-3);
    EXPECT_EQ (odd.getFraction(), 5);
}

TEST (Smoothing, CoefficientsForAThirdOctaveAt16kAnd48k)
{
    const double binWidth = 48000.0 / 16384.0;
    const auto axis = fftAxis (8193, binWidth);
    CSmoothingFractionalOctave s (3);
    s.prepareForFrequencies (axis.data(), (int) axis.size());
    struct Case { double hz, coefficient, tolerance; };
    const Case cases[] = { { 100, 0.305, 0.001 }, { 1000, 0.040, 0.0005 }, { 10000, 0.0042, 0.00005 } };
    for (const auto& c : cases)
        EXPECT_NEAR (s.getCoefficient ((int) std::lround (c.hz / binWidth)), c.coefficient, c.tolerance) << c.hz;
    EXPECT_EQ (s.getCoefficient (0), 0.0f);
    EXPECT_EQ (s.getCoefficient (1), 1.0f);   // bin 1 is not smoothed against DC
}

TEST (Smoothing, ConstantsStayAndLengthMustMatch)
{
    const auto axis = fftAxis (1025, 46.875);
    auto s = createSmoothing (3);
    std::vector<double> v (1025, -20.0);
    EXPECT_FALSE (s->smooth (v.data(), 1025));              // not prepared
    s->prepareForFrequencies (axis.data(), 1025);
    ASSERT_TRUE (s->smooth (v.data(), 1025));
    for (double x : v)
        EXPECT_NEAR (x, -20.0, 1e-12);
    std::vector<double> shorter (1024, 3.0);
    EXPECT_FALSE (s->smooth (shorter.data(), 1024));
    EXPECT_EQ (shorter[10], 3.0);
    EXPECT_FALSE (s->smooth (nullptr, 1025));

    // A clone is prepared for the same axis.
    auto copy = s->clone();
    EXPECT_TRUE (copy->smooth (v.data(), 1025));
}

TEST (Smoothing, PeakSpreadsSymmetricallyInOctaves)
{
    // An impulse at 1 kHz on a fine axis: the smoothed shape is zero-phase (peak stays at 1 kHz)
    // and the wider the smoothing, the lower and broader the peak.
    const double binWidth = 48000.0 / 65536.0;
    const auto axis = fftAxis (32769, binWidth);
    const int peak = (int) std::lround (1000.0 / binWidth);
    double previousPeak = 2.0;
    for (int type : { 7, 5, 3 })
    {
        auto s = createSmoothing (type);
        s->prepareForFrequencies (axis.data(), (int) axis.size());
        std::vector<double> v (axis.size(), 0.0);
        v[(size_t) peak] = 1.0;
        ASSERT_TRUE (s->smooth (v.data(), (int) v.size()));
        int maxIndex = 0;
        for (int i = 0; i < (int) v.size(); ++i)
            if (v[(size_t) i] > v[(size_t) maxIndex])
                maxIndex = i;
        EXPECT_NEAR (maxIndex, peak, 1) << type;
        EXPECT_LT (v[(size_t) peak], previousPeak);
        previousPeak = v[(size_t) peak];
    }
}

TEST (Smoothing, MarkerBinsAreSkippedAndBridged)
{
    // A constant array with markers stays constant: no bin is mixed with a marker's value.
    const auto axis = fftAxis (256, 100.0);
    CSmoothingFractionalOctave s (3);
    s.prepareForFrequencies (axis.data(), 256);
    std::vector<double> v (256, -20.0);
    for (int k : { 20, 21, 100, 255 })
        v[(size_t) k] = noValueMarker;
    ASSERT_TRUE (s.smooth (v.data(), 256));
    for (int i = 0; i < 256; ++i)
    {
        if (i == 20 || i == 21 || i == 100 || i == 255)
            EXPECT_EQ (v[(size_t) i], noValueMarker);
        else
            EXPECT_NEAR (v[(size_t) i], -20.0, 1e-12) << i;
    }

    // A step across a marker: the forward pass mixes bin k + 1 with bin k - 1 at the bridged
    // weight min (1, (f[k+1] - f[k-1]) / (bandwidth f[k+1])); with nothing above it to mix in
    // afterwards (the last bin only takes part in the forward pass) that is its final value.
    const int k = 62;
    std::vector<double> step (64, 0.0);
    step[(size_t) k] = noValueMarker;
    step[63] = 1.0;
    ASSERT_TRUE (s.smooth (step.data(), 64) == false);   // prepared for 256 bins
    CSmoothingFractionalOctave short64 (3);
    short64.prepareForFrequencies (axis.data(), 64);
    ASSERT_TRUE (short64.smooth (step.data(), 64));
    const float g = (float) std::pow (10.0, (double) 0.3f);
    const float e = 1.0f / 6.0f;
    const double bandwidth = (float) std::pow ((double) g, (double) e) - (float) std::pow ((double) g, (double) -e);
    const double a = std::min (1.0, (axis[63] - axis[61]) / (bandwidth * axis[63]));
    EXPECT_NEAR (step[63], a * 1.0, 1e-12);
    EXPECT_EQ (step[(size_t) k], noValueMarker);
}
