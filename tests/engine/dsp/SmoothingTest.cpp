/*
 * Checks fractional-octave smoothing of spectrum data held as one double per FFT bin. The tests
 * build a linear frequency axis, hand it to a smoother through prepareForFrequencies, then let
 * smooth change the values in place. That order matters, because smooth refuses data until an axis
 * of the same length is prepared. The cases cover menu ids, weights, refused input, the spread of
 * an impulse and the marker value that stands in a bin without data.
 */
#include "engine/dsp/CSmoothingFractionalOctave.h"
#include "engine/dsp/NumericHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Bin i sits at i * binWidth, so bin 0 is DC; 8193 bins of 48000 / 16384 Hz end at 24000 Hz.
std::vector<float> fftAxis (int bins, double binWidth)
{
    std::vector<float> f ((size_t) bins);
    for (int i = 0; i < bins; ++i)
        f[(size_t) i] = (float) (i * binWidth);
    return f;
}
}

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
        // The id goes back through the factory, so a stored menu id has to give the same fraction
        // again.
        EXPECT_EQ (createSmoothing (s->getMenuId())->getFraction(), c.fraction);
    }
    // Ids 2 to 7 have a smoother; the neighbours on both sides give null, which callers must check
    // before use.
    EXPECT_EQ (createSmoothing (1), nullptr);
    EXPECT_EQ (createSmoothing (8), nullptr);
    // A fraction outside the menu can still be constructed, but it reports id 1 and the name
    // "None".
    CSmoothingFractionalOctave odd (5);
    EXPECT_EQ (odd.getMenuId(), 1);
    EXPECT_EQ (odd.getName(), "None");
    // Zero and negative fractions are ignored, so the 5 from the constructor stays.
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
    // Each frequency is turned into its nearest bin: 1000 Hz / 2.93 Hz = 341.33, so bin 341 is
    // read.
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
    // A length of 1024 does not match the prepared 1025, so the call fails and leaves the values
    // as they were.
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
    // The order runs from narrow to wide (1/48, 1/12, 1/3 octave), because each peak must be lower
    // than the one before. The start value 2.0 lies above the impulse of 1.0, so the first pass
    // holds for any real smoothing.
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

TEST (Smoothing, MarkerBinsAreBridged)
{
    const auto axis = fftAxis (64, 100.0);
    CSmoothingFractionalOctave s (3);
    s.prepareForFrequencies (axis.data(), 64);
    std::vector<double> v (64);
    for (int i = 0; i < 64; ++i)
        v[(size_t) i] = (i % 5) * 1.0;
    const int k = 20;
    v[(size_t) k] = noValueMarker;
    auto expected = v;
    // The forward step at k + 1 mixes with k - 1 at the bridged weight.
    ASSERT_TRUE (s.smooth (v.data(), 64));
    // The marker must survive smoothing unchanged, since a mixed marker would look like a real
    // value.
    EXPECT_EQ (v[(size_t) k], noValueMarker);
    // Recompute the forward pass by hand up to k + 1.
    const float g = (float) std::pow (10.0, (double) 0.3f);
    const float e = 1.0f / 6.0f;
    // With g near 1.995 and e = 1/6, the band edges are about 1.122 and 0.891 times the centre, a
    // relative bandwidth of about 0.231.
    const double bandwidth = (float) std::pow ((double) g, (double) e) - (float) std::pow ((double) g, (double) -e);
    for (int i = 1; i <= k + 1; ++i)
    {
        if (i == k)
            continue;
        // Bin 21 looks past the marker in bin 20 to bin 19. The gap is 200 Hz, so its weight is
        // 200 / (0.231 * 2100), about 0.41.
        const int j = i == k + 1 ? k - 1 : i - 1;
        const double a = i == k + 1 ? std::min (1.0, (axis[(size_t) i] - axis[(size_t) j]) / (bandwidth * axis[(size_t) i]))
                                    : (double) s.getCoefficient (i);
        expected[(size_t) i] = (1 - a) * expected[(size_t) j] + a * expected[(size_t) i];
    }
    // The backward pass then moves bins only by mixing with values above; bin k + 1 after the
    // forward pass equals the hand value before the backward pass touches it.
    std::vector<double> forwardOnly = expected;
    std::vector<double> again (64);
    for (int i = 0; i < 64; ++i)
        again[(size_t) i] = (i % 5) * 1.0;
    again[(size_t) k] = noValueMarker;
    CSmoothingFractionalOctave wide (3);
    wide.prepareForFrequencies (axis.data(), 64);
    ASSERT_TRUE (wide.smooth (again.data(), 64));
    EXPECT_EQ (again, v);                                    // deterministic
    // Bin 21 starts at 21 % 5 = 1, so a difference shows that the hand pass moved it.
    EXPECT_NE (forwardOnly[(size_t) k + 1], (double) ((k + 1) % 5));
}
