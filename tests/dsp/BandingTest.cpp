#include "dsp/CBandingFractionalOctave.h"

#include "FrequencyAxis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST (Banding, FactoryNamesAndMenuIds)
{
    struct Case { int type; const char* name; };
    const Case cases[] = { { 3, "Oct" }, { 4, "1/3" }, { 5, "1/6" }, { 6, "1/12" }, { 7, "1/24" }, { 8, "1/48" } };
    for (const auto& c : cases)
    {
        auto b = createBanding (c.type);
        ASSERT_NE (b, nullptr);
        EXPECT_EQ (b->getName(), juce::String (c.name));
        EXPECT_EQ (b->getMenuId(), c.type);
    }
    EXPECT_EQ (createBanding (2), nullptr);
    EXPECT_EQ (createBanding (9), nullptr);
}

TEST (Banding, SettersCheckTheirArguments)
{
    auto b = createBanding (4);
    EXPECT_FALSE (b->setFrequencyRange (0.5f, 100));
    EXPECT_FALSE (b->setFftSize (0));
    EXPECT_FALSE (b->setSampleRate (0));
    EXPECT_FALSE (b->configure (16384, 48000, 200, 100));
    const std::vector<float> f (8193, 1.0f);
    const std::vector<double> v (8193, 1.0);
    EXPECT_EQ (b->apply (f.data(), 24000, v.data(), 8193), nullptr);   // no bands yet

    // Accepted, but the band set needs a low edge of at least 1 Hz.
    EXPECT_TRUE (b->configure (16384, 48000, 0.5f, 20000));
    EXPECT_EQ (b->apply (f.data(), 24000, v.data(), 8193), nullptr);

    // Setters in any order.
    EXPECT_TRUE (b->setSampleRate (48000));
    EXPECT_TRUE (b->setFrequencyRange (20, 20000));
    const auto* bands = b->apply (f.data(), 24000, v.data(), 8193);
    ASSERT_NE (bands, nullptr);
    EXPECT_EQ (bands->size(), 29);
    float low, high;
    b->getFrequencyRange (low, high);
    EXPECT_EQ (low, 20.0f);
    EXPECT_EQ (b->getFftSize(), 16384);
}

TEST (Banding, WhiteSpectrumGivesBandWidthsAndToneLandsInItsBand)
{
    const int fftSize = 16384, bins = fftSize / 2 + 1;
    const double binWidth = 48000.0 / fftSize;
    auto b = createBanding (4);
    ASSERT_TRUE (b->configure (fftSize, 48000, 20, 20000));
    const auto f = fftAxis (bins, binWidth);

    // Unit power per bin: each band holds its width in bins.
    std::vector<double> white ((size_t) bins, 1.0);
    const auto* bands = b->apply (f.data(), 24000, white.data(), bins);
    ASSERT_NE (bands, nullptr);
    for (int i = 0; i < bands->size(); ++i)
    {
        const auto* band = bands->getBand (i);
        const double width = (band->upper - band->lower) / binWidth;
        EXPECT_NEAR (band->value, width, 0.01 * width + 0.02) << band->nominalCentre;
    }

    // A single bin at 1 kHz: its whole power goes to the 1 kHz band.
    std::vector<double> tone ((size_t) bins, 0.0);
    tone[(size_t) std::lround (1000.0 / binWidth)] = 2.0;
    bands = b->apply (f.data(), 24000, tone.data(), bins);
    int index;
    double value;
    ASSERT_TRUE (bands->findMaxValue (index, value));
    EXPECT_NEAR (bands->getBand (index)->nominalCentre, 1000, 1e-9);
    EXPECT_NEAR (value, 2.0, 1e-6);

    // A clone has the same bands with cleared values; count 1 clears and gives null.
    auto copy = b->clone();
    const auto* copied = copy->apply (f.data(), 24000, tone.data(), bins);
    ASSERT_NE (copied, nullptr);
    EXPECT_EQ (copied->size(), bands->size());
    EXPECT_EQ (b->apply (f.data(), 24000, tone.data(), 1), nullptr);
    EXPECT_EQ (bands->getBand (index)->value, 0.0);
}
