#include "dsp/CFilterBandPass.h"
#include "dsp/COctaveBands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// The response of one pass through the six sections, in dB.
double passDb (const CFilterBandPass& filter, double hz, double rate)
{
    double magnitude = 1.0;
    for (int i = 0; i < 6; ++i)
        magnitude *= std::abs (filter.getSection (i).responseAt (2.0 * M_PI * hz / rate));
    return 20.0 * std::log10 (magnitude);
}

// The zero-phase response of the forward and backward run: twice the pass in dB.
double responseDb (const CFilterBandPass& filter, double hz, double rate)
{
    return 2.0 * passDb (filter, hz, rate);
}

CFilterBandPass makeFilter (int type, int band, float rate)
{
    const int b = type == 1 ? 1 : 3;
    double lower, centre, upper;
    bandFrequencies (b, band, lower, centre, upper);
    return CFilterBandPass (type, (float) centre, (float) upper, (float) nominalCentre (b, centre), rate, (float) lower);
}

// Class 1 acceptance limits on relative attenuation at the breakpoints G^x (x in octave-band
// terms, mapped onto the band's width): the minimum and maximum attenuation in dB.
struct MaskPoint { double x, minAttenuation, maxAttenuation; };
const MaskPoint class1Mask[] = { { 0.0, -0.3, 0.3 }, { 1.0 / 8, -0.3, 0.4 }, { 1.0 / 4, -0.3, 0.6 }, { 3.0 / 8, -0.3, 1.3 },
                                 { 0.5, 2.0, 5.0 }, { 1.0, 17.5, 1e9 }, { 2.0, 42.0, 1e9 }, { 3.0, 61.0, 1e9 },
                                 { 4.0, 70.0, 1e9 } };

double maskFrequency (double centre, int b, double x, bool above)
{
    const double g = octaveRatio;
    const double ratio = 1.0 + (std::pow (g, 1.0 / (2 * b)) - 1.0) / (std::sqrt (g) - 1.0) * (std::pow (g, x) - 1.0);
    return above ? centre * ratio : centre / ratio;
}
}

TEST (FilterBandPass, ResponseTableAt1kHz48kHz)
{
    // The table's figures are those of one pass through the sections; the zero-phase run
    // doubles them in dB (octave -3.0 dB at the band edges, third-octave -2.3 dB).
    struct Case { int type; double edge, oneOctave, twoOctaves, halfWay; };
    const Case cases[] = { { 1, -1.5, -12.5, -37.3, -0.09 }, { 3, -1.15, -55.2, -86.8, -0.03 } };
    for (const auto& c : cases)
    {
        const int b = c.type == 1 ? 1 : 3;
        const auto filter = makeFilter (c.type, c.type == 1 ? 10 : 30, 48000);
        ASSERT_TRUE (filter.isEnabled());
        const double fc = 1000.0, e = std::pow (octaveRatio, 1.0 / (2 * b));
        EXPECT_NEAR (responseDb (filter, fc, 48000), 0.0, 1e-9);
        for (const double sign : { 1.0, -1.0 })
        {
            EXPECT_NEAR (passDb (filter, fc * std::pow (e, sign), 48000), c.edge, 0.1) << c.type;
            EXPECT_NEAR (passDb (filter, fc * std::pow (2.0, sign), 48000), c.oneOctave, 0.25) << c.type;
            EXPECT_NEAR (passDb (filter, fc * std::pow (4.0, sign), 48000), c.twoOctaves, 0.6) << c.type;
            EXPECT_NEAR (passDb (filter, fc * std::pow (e, sign / 2), 48000), c.halfWay, 0.05) << c.type;
            EXPECT_NEAR (responseDb (filter, fc * std::pow (e, sign), 48000), 2 * c.edge, 0.2) << c.type;
        }
    }
}

TEST (FilterBandPass, ShapeHoldsAcrossBandsAndRates)
{
    // Every enabled band at 44.1, 48 and 96 kHz: 0 dB at the centre, one pass within 0.3 dB of
    // the table at the edges, and one octave away at least as deep as the table less 1 dB.
    for (const float rate : { 44100.0f, 48000.0f, 96000.0f })
    {
        for (const int type : { 1, 3 })
        {
            const int b = type == 1 ? 1 : 3;
            const double edgeTarget = type == 1 ? -1.5 : -1.15, octaveTarget = type == 1 ? -12.5 : -55.2;
            int enabledBands = 0;
            for (int band = b * 1; band < 800; ++band)
            {
                const auto filter = makeFilter (type, band, rate);
                if (! filter.isEnabled())
                    break;
                ++enabledBands;
                double lower, centre, upper;
                bandFrequencies (b, band, lower, centre, upper);
                // The top bands at 48 kHz reach within 1.6 kHz of the Nyquist frequency; their
                // shape is checked separately below.
                const bool top = rate == 48000.0f && filter.getFrequency() == (type == 1 ? 16000.0f : 20000.0f);
                EXPECT_NEAR (responseDb (filter, centre, rate), 0.0, 1e-5);
                if (top)
                    continue;
                EXPECT_NEAR (passDb (filter, lower, rate), edgeTarget, 0.3) << rate << " " << centre;
                EXPECT_NEAR (passDb (filter, upper, rate), edgeTarget, 0.3) << rate << " " << centre;
                if (centre * 2 < rate / 2)
                {
                    EXPECT_LT (passDb (filter, centre * 2, rate), octaveTarget + 1.0) << rate << " " << centre;
                }
                EXPECT_LT (passDb (filter, centre / 2, rate), octaveTarget + 1.0) << rate << " " << centre;
            }
            EXPECT_GT (enabledBands, 10);
        }
    }
}

TEST (FilterBandPass, ZeroPhaseResponseInsideTheClass1Masks)
{
    for (const float rate : { 44100.0f, 48000.0f, 96000.0f })
    {
        for (const int type : { 1, 3 })
        {
          const int b = type == 1 ? 1 : 3;
          for (int band = b; band < 800; ++band)
          {
            const auto filter = makeFilter (type, band, rate);
            if (! filter.isEnabled())
                break;
            double lower, centre, upper;
            bandFrequencies (b, band, lower, centre, upper);
            for (const auto& p : class1Mask)
            {
                for (const bool above : { true, false })
                {
                    const double f = maskFrequency (centre, b, p.x, above);
                    if (f >= 0.45 * rate || (rate == 48000.0f && filter.getFrequency() == (type == 1 ? 16000.0f : 20000.0f)))
                        continue;
                    const double attenuation = -responseDb (filter, f, rate);
                    EXPECT_GE (attenuation, p.minAttenuation - 1e-9) << rate << " " << centre << " x=" << p.x << " " << above;
                    EXPECT_LE (attenuation, p.maxAttenuation) << rate << " " << centre << " x=" << p.x << " " << above << " " << attenuation;
                }
            }
          }
        }
    }
}

TEST (FilterBandPass, TopBandsAt48kHz)
{
    // Octave 16 kHz and third-octave 20 kHz at 48 kHz: 0 dB at the centre, the lower half of
    // the band within 1.2 dB of the table's shape, and the stop band below the band as deep as
    // the other bands.
    struct Case { int type, band; double lowerEdge, lowerOctave; };
    const Case cases[] = { { 1, 14, -1.5, -12.5 }, { 3, 43, -1.15, -55.2 } };
    for (const auto& c : cases)
    {
        const auto filter = makeFilter (c.type, c.band, 48000);
        ASSERT_TRUE (filter.isEnabled());
        double lower, centre, upper;
        bandFrequencies (c.type == 1 ? 1 : 3, c.band, lower, centre, upper);
        EXPECT_NEAR (responseDb (filter, centre, 48000), 0.0, 1e-5);
        EXPECT_NEAR (passDb (filter, lower, 48000), c.lowerEdge, 1.2);
        EXPECT_LT (passDb (filter, centre / 2, 48000), c.lowerOctave + 1.0);
    }
}

TEST (FilterBandPass, EnableRulesAndInvalidInput)
{
    EXPECT_EQ (CFilterBandPass (2, 1000, 1122, 1000, 48000, 891).getBandType(), -1);
    EXPECT_FALSE (CFilterBandPass (2, 1000, 1122, 1000, 48000, 891).isEnabled());
    EXPECT_EQ (CFilterBandPass (3, 1000, 1122, 1000, 48000, 891).getBandType(), 2);
    EXPECT_FALSE (CFilterBandPass (3, 1000, 900, 1000, 48000, 891).isEnabled());   // upper below centre
    EXPECT_FALSE (CFilterBandPass (1, 1000, 1412, 1000, 0, 708).isEnabled());

    // The octave band at 16 kHz: enabled at 48 kHz (the top band), not at 44.1 kHz.
    EXPECT_TRUE (makeFilter (1, 14, 48000).isEnabled());
    EXPECT_FALSE (makeFilter (1, 14, 44100).isEnabled());
    EXPECT_TRUE (makeFilter (1, 13, 44100).isEnabled());      // 7.9 kHz centre <= 0.4 x 22050
    EXPECT_FALSE (makeFilter (1, 14, 96000 / 2 - 8000).isEnabled());
    EXPECT_TRUE (makeFilter (3, 43, 48000).isEnabled());      // 20 kHz third-octave at 48 kHz
    EXPECT_FALSE (makeFilter (3, 43, 44100).isEnabled());

    auto filter = makeFilter (3, 30, 48000);
    std::vector<double> in (2, 1.0), out (2, 7.0);
    EXPECT_FALSE (filter.process (in.data(), out.data(), 2));
    EXPECT_EQ (out[0], 7.0);
    EXPECT_EQ (filter.getName(), "FilterFIRBandPass");
    EXPECT_EQ (filter.getTag(), -1);
}

TEST (FilterBandPass, ProcessIsZeroPhaseAndFollowsTheDesign)
{
    // A centred impulse comes out time-symmetric around the same sample, and the power of a
    // long tone at the band edge drops by the designed amount.
    auto filter = makeFilter (3, 30, 48000);
    const int n = 8192, middle = n / 2;
    std::vector<double> impulse ((size_t) n, 0.0), out ((size_t) n);
    impulse[(size_t) middle] = 1.0;
    ASSERT_TRUE (filter.process (impulse.data(), out.data(), n));
    for (int k = 1; k < 2000; ++k)
        EXPECT_NEAR (out[(size_t) (middle + k)], out[(size_t) (middle - k)], 1e-12) << k;

    double lower, centre, upper;
    bandFrequencies (3, 30, lower, centre, upper);
    const int length = 48000;
    std::vector<double> tone ((size_t) length), filtered ((size_t) length);
    for (int i = 0; i < length; ++i)
        tone[(size_t) i] = std::sin (2 * M_PI * upper * i / 48000.0);
    ASSERT_TRUE (filter.process (tone.data(), filtered.data(), length));
    double inPower = 0, outPower = 0;
    for (int i = 12000; i < 36000; ++i)
    {
        inPower += tone[(size_t) i] * tone[(size_t) i];
        outPower += filtered[(size_t) i] * filtered[(size_t) i];
    }
    EXPECT_NEAR (10 * std::log10 (outPower / inPower), responseDb (filter, upper, 48000), 0.02);
}
