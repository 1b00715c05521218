/*
 * Tests the weighting curves applied to spectra: the analytic A, B and C responses, and curves
 * given as points or read from a text file. A weighting is first prepared for a frequency axis,
 * which fills a table with one value per bin; applying it then needs an array of the same length.
 * The table can be held in dB or as linear power ratios, and inversion turns the correction round.
 * The file tests write their input into a temporary home and repeat the parsing under a locale
 * with a decimal comma.
 */
#include "dsp/CWeighting.h"
#include "dsp/NumericHelpers.h"

#include "TestSupport.h"

#include "FrequencyAxis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

double db (double ratio) { return 20.0 * std::log10 (ratio); }

// A null line ending makes JUCE write the text unchanged, so the mix of CRLF and LF reaches the
// parser. A second call in the same folder replaces the first file, so the earlier curve has to be
// read before that.
juce::File writeCurveFile (const juce::File& folder, const char* text)
{
    auto file = folder.getChildFile ("curve.txt");
    file.replaceWithText (text, false, false, nullptr);
    return file;
}
}

TEST (Weighting, AnalyticCurvesAtReferenceFrequencies)
{
    struct Case { float hz; double a, b, c; };
    // The values at 31.5 Hz are partly rounded to one decimal: C is therefore checked with a wider
    // tolerance there, and B is not checked at all.
    const Case cases[] = { { 100, -19.15, -5.64, -0.30 }, { 1000, 0.0, 0.0, 0.0 }, { 10000, -2.49, -4.30, -4.40 },
                           { 31.5f, -39.53, -17.1, -3.0 } };
    for (const auto& c : cases)
    {
        EXPECT_NEAR (db (CWeightingA::response (c.hz)), c.a, 0.01) << c.hz;
        EXPECT_NEAR (db (CWeightingC::response (c.hz)), c.c, c.hz == 31.5f ? 0.05 : 0.01) << c.hz;
        if (c.hz != 31.5f)
        {
            EXPECT_NEAR (db (CWeightingB::response (c.hz)), c.b, 0.01) << c.hz;
        }
    }
}

TEST (Weighting, PreparedTableInDbAndLinearWithInversion)
{
    const double binWidth = 48000.0 / 16384.0;
    const auto axis = fftAxis (8193, binWidth);
    CWeightingA a;
    EXPECT_EQ (a.getName(), "A");
    EXPECT_FALSE (a.isPrepared());
    ASSERT_TRUE (a.prepareForFrequencies (axis.data(), 8193));
    const int bin1k = (int) std::lround (1000.0 / binWidth);
    EXPECT_NEAR (a.getTableValue (bin1k), 0.0, 0.01);
    // The A curve has no response at 0 Hz; its table entry is the finite floor that
    // amplitudeToDecibels() also gives for zero.
    EXPECT_NEAR (a.getTableValue (0), -138.4738, 1e-4);

    // Levels in dB are weighted by adding the table value. Bin 0 is left out, as the floor value
    // would otherwise push it down by 138 dB, and a bin holding the marker keeps it, so that it is
    // still recognised as empty afterwards.
    std::vector<double> levels (8193, 10.0);
    levels[5] = noValueMarker;
    ASSERT_TRUE (a.applyToArray (levels.data(), 8193));
    EXPECT_EQ (levels[0], 10.0);                              // DC untouched
    EXPECT_EQ (levels[5], noValueMarker);
    EXPECT_NEAR (levels[(size_t) bin1k], 10.0, 0.01);
    EXPECT_NEAR (levels[100], 10.0 + a.getTableValue (100), 1e-12);
    EXPECT_FALSE (a.applyToArray (levels.data(), 8192));

    // Linear and inverted: a power spectrum is divided by the power ratio.
    a.setLinear (true);
    a.setInverted (true);
    std::vector<double> power (8193, 2.0);
    ASSERT_TRUE (a.applyToArray (power.data(), 8193));
    // The linear table works on power, so the amplitude response is squared. Inverted, the
    // spectrum is divided by this ratio.
    const double ratio100 = std::pow (CWeightingA::response (axis[100]), 2.0);
    EXPECT_NEAR (power[100], 2.0 / ratio100, 1e-9 * 2.0 / ratio100);
    // Back to dB and to linear again: the same table.
    const double before = a.getTableValue (300);
    // The switch converts the stored table, so no new preparation is needed. Inversion is still on
    // here, yet the table holds the plain curve: it takes effect when the weighting is applied,
    // not in the table.
    a.setLinear (false);
    EXPECT_NEAR (a.getTableValue (300), 20.0 * std::log10 (CWeightingA::response (axis[300])), 1e-9);
    a.setLinear (true);
    EXPECT_NEAR (a.getTableValue (300), before, 1e-12 * before);

    // The copy takes over the table together with the linear and inverted settings, so it gives
    // the same result without being prepared. Bin 8193 is one past the last, 8192.
    auto copy = a.clone();
    EXPECT_TRUE (copy->isPrepared());
    EXPECT_TRUE (copy->isInverted());
    double v = 2.0;
    ASSERT_TRUE (copy->applyAtBin (v, 100));
    EXPECT_NEAR (v, 2.0 / ratio100, 1e-9 * v);
    EXPECT_FALSE (copy->applyAtBin (v, 8193));
}

TEST (Weighting, PointCurvesLeaveOutsideBinsAtZero)
{
    const float f[] = { 20, 100, 1000, 20000 };
    const double v[] = { -10, -4, 0, 6 };
    CWeighting w;
    // Three points are too few for a curve; the same points with a fourth are accepted below.
    EXPECT_FALSE (w.setCurve ("Mic", f, v, 3));
    EXPECT_FALSE (w.setCurve ("", f, v, 4));
    const auto axis = fftAxis (2049, 48000.0 / 4096.0);
    // The refused calls above have left no curve behind, so there is nothing to build a table
    // from.
    EXPECT_FALSE (w.prepareForFrequencies (axis.data(), 2049));  // no curve yet
    ASSERT_TRUE (w.setCurve ("Mic", f, v, 4));
    ASSERT_TRUE (w.prepareForFrequencies (axis.data(), 2049));
    // Bins are 11.72 Hz wide. Outside 20 Hz to 20 kHz the table is 0 dB, meaning no correction;
    // the end values of -10 and 6 dB are not carried on.
    EXPECT_EQ (w.getTableValue (1), 0.0);                           // 11.7 Hz: below the curve
    EXPECT_EQ (w.getTableValue (2048), 0.0);                        // 24 kHz: above
    EXPECT_NEAR (w.getTableValue ((int) std::lround (1000.0 / (48000.0 / 4096.0))), 0.0, 0.1);
    EXPECT_NEAR (w.getTableValue (1706), 6.0, 0.05);                // 19.99 kHz
    EXPECT_EQ (w.getTableValue (1707), 0.0);                        // 20.004 kHz
}

TEST (Weighting, CurveFilesParseTheSameInAnyLocale)
{
    vantor::test::ScopedFreshHome home;
    // Covers what a curve file may contain: lines starting with a semicolon or an asterisk, a
    // sensitivity line, a blank line, and tab, comma or comma and space as separators. The
    // negative frequency and the 5000 Hz line without a value are dropped, as is the second 1000
    // Hz line. The rest is not in ascending order in the file, but has to work as a rising curve.
    const char* text = "; microphone\r\n"
                       "SENSITIVITY: -38.0\r\n"
                       "* comment\r\n"
                       "\r\n"
                       "1000\t1.5\r\n"
                       "100,-2.25\r\n"
                       "1000,9\r\n"
                       "-10\t4\r\n"
                       "20\t-6.5\n"
                       "20000, 3\n"
                       "5000\t\n";
    const auto file = writeCurveFile (home.getHome(), text);
    auto check = [&] {
        CWeighting w;
        ASSERT_TRUE (w.loadFromFile ("Mic", file.getFullPathName()));
        EXPECT_EQ (w.getName(), "Mic");
        EXPECT_EQ (w.getCurveCount(), 4);                          // 20, 100, 1000, 20000
        // The axis sits exactly on the four points, so the table must return their values without
        // any interpolation error.
        const float axis[] = { 20, 100, 1000, 20000 };
        ASSERT_TRUE (w.prepareForFrequencies (axis, 4));
        EXPECT_NEAR (w.getTableValue (0), -6.5, 1e-6);
        EXPECT_NEAR (w.getTableValue (1), -2.25, 1e-6);
        EXPECT_NEAR (w.getTableValue (2), 1.5, 1e-6);             // the first 1000 Hz line wins
        EXPECT_NEAR (w.getTableValue (3), 3.0, 1e-6);
    };
    check();
    // Here a comma would count as the decimal sign, so a parser that follows the locale could
    // misread "100,-2.25". The locale may not be installed, in which case the second run is
    // skipped.
    vantor::test::ScopedDecimalCommaLocale comma;
    if (comma.isActive())
        check();

    CWeighting three;
    // This overwrites curve.txt, which is why both runs of check() come first. Its three points
    // are below the minimum of four.
    const auto few = writeCurveFile (home.getHome(), "20\t1\n100\t2\n1000\t3\n");
    EXPECT_FALSE (three.loadFromFile ("Few", few.getFullPathName()));
    EXPECT_FALSE (three.loadFromFile ("None", home.getHome().getChildFile ("missing.txt").getFullPathName()));
    EXPECT_FALSE (three.loadFromFile ("Relative", "curve.txt"));
}

TEST (Weighting, TheDisplayNameMarksAnInvertedCurve)
{
    CWeightingA a;
    EXPECT_EQ (a.getDisplayName(), "A");
    a.setInverted (true);
    EXPECT_EQ (a.getDisplayName(), "A Inv");

    CWeighting unnamed;
    unnamed.setInverted (true);
    EXPECT_EQ (unnamed.getDisplayName(), " Inv") << "nothing is trimmed";
    // The free function accepts null, so a caller without a weighting need not check first.
    EXPECT_EQ (weightingDisplayName (nullptr), "");
    EXPECT_EQ (weightingDisplayName (&a), "A Inv");
}
