/*
 * Checks fractional-octave arithmetic at three levels: functions that compute edges and nominal
 * centres, a band set built for a sample rate and FFT size, and one band's list of weighted bins.
 * A set is built before it is searched, and each search takes its hint by reference, so the index
 * found by one lookup steers the next. Expected figures follow the base-ten octave ratio, 10^0.3
 * or about 1.9953, not 2.
 */
#include "dsp/COctaveBands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

TEST (COctaveBands, ExactAndNominalFrequencies)
{
    double lower, centre, upper;
    // For an odd fraction b, band i is centred on octaveRatio^(i / b), so octave band 10 and
    // third-octave band 30 both give 1 kHz. The octave's edges are 1000 / 1.41254 = 707.9 and 1000
    // * 1.41254 = 1412.5.
    bandFrequencies (1, 10, lower, centre, upper);
    EXPECT_NEAR (centre, 1000.0, 1e-9);
    EXPECT_NEAR (lower, 707.9, 0.05);
    EXPECT_NEAR (upper, 1412.5, 0.05);
    bandFrequencies (3, 30, lower, centre, upper);
    EXPECT_NEAR (centre, 1000.0, 1e-9);
    bandFrequencies (6, 0, lower, centre, upper);
    EXPECT_NEAR (centre, std::pow (octaveRatio, 1.0 / 12.0), 1e-15);
    bandFrequencies (2, 20, lower, centre, upper);
    EXPECT_NEAR (lower, 1000.0, 1e-9);   // even fractions have 1 kHz on an edge
    bandFrequencies (0, 3, lower, centre, upper);
    EXPECT_EQ (lower + centre + upper, 0.0);

    struct Case { int b; double exact, nominal; };
    const Case cases[] = { { 3, 125.89, 125 }, { 3, 794.33, 800 }, { 3, 19952.6, 20000 }, { 1, 31.62, 31.5 },
                           { 3, 12.589, 12.5 }, { 1, 63.1, 63 }, { 3, 1000.0, 1000 }, { 3, 0.0, 0.0 } };
    for (const auto& c : cases)
        EXPECT_NEAR (nominalCentre (c.b, c.exact), c.nominal, 1e-9) << c.exact;
}

TEST (COctaveBands, MakeBands)
{
    // Bands 11 to 43 fit: the first starts at 12.589 / 1.122 = 11.2 Hz, the last ends at 19952.6 *
    // 1.122 = 22387 Hz.
    const auto third = makeBands (3, 48000, 11, 22560);
    ASSERT_EQ (third.size(), 33u);
    EXPECT_NEAR (third.front().nominalCentre, 12.5, 1e-9);
    EXPECT_NEAR (third.back().nominalCentre, 20000, 1e-9);
    std::vector<double> names;
    for (const auto& b : third)
        names.push_back (b.nominalCentre);
    for (double expected : { 125.0, 800.0, 20000.0, 31.5, 63.0, 6300.0 })
        EXPECT_NE (std::find_if (names.begin(), names.end(), [&] (double v) { return std::fabs (v - expected) < 1e-9; }), names.end()) << expected;

    const auto octave = makeBands (1, 48000, 11, 22560);
    ASSERT_EQ (octave.size(), 11u);
    EXPECT_NEAR (octave.front().nominalCentre, 16, 1e-9);
    EXPECT_NEAR (octave.back().nominalCentre, 16000, 1e-9);
    EXPECT_NEAR (makeBands (3, 48000, 13, 22560).front().nominalCentre, 16, 1e-9);
    EXPECT_TRUE (makeBands (3, 0, 11, 22560).empty());
    EXPECT_TRUE (makeBands (3, 48000, 100, 100).empty());
}

TEST (COctaveBands, FindBandUsesTheHintAndSearches)
{
    COctaveBands bands;
    // The 20 kHz band is left out although its centre, 19952.6 Hz, is below the limit: its upper
    // edge is 22387 Hz.
    ASSERT_EQ (bands.build (48000, 16384, 3, 20, 20000), 29);   // 25 Hz .. 16 kHz
    int hint = -1;
    const auto* band = bands.findBand (1000.0f, hint);
    ASSERT_NE (band, nullptr);
    EXPECT_NEAR (band->nominalCentre, 1000, 1e-9);
    EXPECT_EQ (bands.getBand (hint), band);

    const int at1k = hint;
    EXPECT_EQ (bands.findBand (1200.0f, hint), bands.getBand (at1k + 1));   // the neighbour
    EXPECT_EQ (hint, at1k + 1);
    hint = 0;
    EXPECT_EQ (bands.findBand (5000.0f, hint)->nominalCentre, 5000);        // binary search
    // A shared edge, searched from below with the hint there, belongs to the lower band.
    hint = at1k;
    const double edge = bands.getBand (at1k)->upper;
    EXPECT_EQ (bands.findBand ((float) edge, hint), bands.getBand (at1k));

    // A miss resets the hint to -1, which the next search accepts as "no hint".
    hint = 3;
    EXPECT_EQ (bands.findBand (30000.0f, hint), nullptr);
    EXPECT_EQ (hint, -1);
    EXPECT_EQ (bands.findBand (-1.0f, hint), nullptr);
    EXPECT_EQ (bands.getBand (29), nullptr);
}

TEST (COctaveBands, BinWeightsSumToOneAndToTheBandWidths)
{
    COctaveBands bands;
    ASSERT_EQ (bands.build (48000, 16384, 3, 20, 20000), 29);
    const double binWidth = 48000.0 / 16384.0;
    // A bin cut by a shared edge has an entry in both bands, so its parts are added up across the
    // bands.
    std::map<int, double> perBin;
    for (int i = 0; i < bands.size(); ++i)
    {
        const auto* band = bands.getBand (i);
        double sum = 0;
        for (const auto& e : band->getEntries())
        {
            sum += e.weight;
            perBin[e.bin] += e.weight;
        }
        const double widthInBins = (band->upper - band->lower) / binWidth;
        EXPECT_NEAR (sum, widthInBins, 0.01 * widthInBins + 0.02) << band->nominalCentre;
    }
    EXPECT_NEAR ((bands.getBand (0)->upper - bands.getBand (0)->lower) / binWidth, 1.98, 0.01);
    // Every bin well inside the covered range spreads exactly all of its power.
    for (const auto& [bin, weight] : perBin)
    {
        // The outermost edges lie near 22.4 Hz and 17.8 kHz. A bin cut there has no second band to
        // take the rest of its weight, so the check stays well inside.
        if (bin * binWidth > 60 && bin * binWidth < 15000)
        {
            EXPECT_NEAR (weight, 1.0, 1e-6) << bin;
        }
    }
}

TEST (COctaveBands, RebuildOnlyOnChangeAndValues)
{
    COctaveBands bands;
    EXPECT_EQ (bands.build (48000, 16384, 3, 0.5f, 20000), 0);   // low edge below 1 Hz
    EXPECT_EQ (bands.build (48000, 4096, 1, 20, 20000), 9);
    bands.getBand (0)->value = 1;
    bands.getBand (1)->value = 3;
    bands.getBand (2)->value = 3;
    const auto entries = bands.getBand (4)->getEntries().size();
    EXPECT_EQ (bands.build (48000, 4096, 1, 20, 20000), 9);      // unchanged: nothing rebuilt
    EXPECT_EQ (bands.getBand (4)->getEntries().size(), entries);
    int index;
    double value;
    // The values set above survive the second build. Bands 1 and 2 tie at 3 and the later index
    // wins; likewise bands 3 to 8 share the minimum 0, giving 8.
    ASSERT_TRUE (bands.findMaxValue (index, value));
    EXPECT_EQ (index, 2);
    EXPECT_EQ (value, 3.0);
    ASSERT_TRUE (bands.findMinValue (index, value));
    EXPECT_EQ (index, 8);
    EXPECT_EQ (value, 0.0);

    COctaveBands copy;
    // The copy takes the layout and entries but not the values: band 2 holds 3 in the source and 0
    // here.
    copy.assign (bands);
    EXPECT_EQ (copy.size(), 9);
    EXPECT_EQ (copy.getBand (2)->value, 0.0);
    EXPECT_EQ (copy.getBand (4)->getEntries().size(), entries);

    COctaveBands empty;
    EXPECT_FALSE (empty.findMaxValue (index, value));
    EXPECT_EQ (index, -1);
}

TEST (CBandOctave, EntriesMergeByFrequency)
{
    CBandOctave band (1000, 1000, 900, 1100);
    band.addEntry (950, 0.25, 10);
    band.addEntry (950, 0.5, 10);
    band.addEntry (960, 0.0, 11);
    band.addEntry (0, 1.0, 0);
    band.addEntry (970, 1.0, 12);
    ASSERT_EQ (band.getEntries().size(), 2u);
    EXPECT_EQ (band.getEntries()[0].weight, 0.75);
    // The second argument is only a starting guess: 99 with two entries still finds the match. A
    // frequency without its own entry gives -1, not the nearest one.
    EXPECT_EQ (band.findEntry (970, 0), 1);
    EXPECT_EQ (band.findEntry (965, 1), -1);
    EXPECT_EQ (band.findEntry (950, 99), 0);
    EXPECT_EQ (band.findEntry (-1, 0), -1);
}
