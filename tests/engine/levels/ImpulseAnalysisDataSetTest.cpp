// The impulse-analysis data set (arrays, copies, band identity, clarity look-up) and the band
// filters that make band data sets.

#include "ImpulseTestSupport.h"

#include "engine/CDecayAnalysis.h"
#include "engine/CImpulseBandFilters.h"

#include <gtest/gtest.h>

using namespace vantor::test;

// Tests two things: the rules by which a data set owns its impulse, energy-time curve and decay
// curve, and the filling of such a set by the band filters. A set is loaded with an ideal decay,
// analysed and copied to show which state travels with a copy. Further tests request arrays at
// agreeing and conflicting lengths, and look up clarity and band membership from values set by
// hand. The last ones find filters by centre and tag, then pass an impulse through one into a set.
TEST (ImpulseAnalysisDataSet, ACopyCarriesTheResultsButNoneOfTheArrays)
{
    CImpulseAnalysisDataSet set ("FilterFIRBandPass:1:1000.00");
    set.tag = 1;
    set.centre = 1000.0f;
    loadImpulse (set, exponentialDecay (1.0, 96000));
    ASSERT_NE (set.ensureEnergyTimeCurve (96000), nullptr);
    ASSERT_TRUE (CDecayAnalysis (48000.0f).analyseDecay (set));

    const CImpulseAnalysisDataSet copy (set);
    EXPECT_EQ (copy.key, set.key);
    EXPECT_EQ (copy.rt60, set.rt60);
    EXPECT_EQ (copy.edt, set.edt);
    EXPECT_EQ (copy.endIndex, set.endIndex);
    EXPECT_EQ (copy.noiseLevel, set.noiseLevel);
    EXPECT_EQ (copy.getClarity (80.0f), set.getClarity (80.0f));
    EXPECT_EQ (copy.getImpulse(), nullptr);
    EXPECT_EQ (copy.getDecayCurve(), nullptr);
    EXPECT_EQ (copy.getEnergyTimeCurve(), nullptr);
    EXPECT_EQ (copy.getDecayCurveLength(), 0);
    // The source still holds its curve, so the nulls above come from copying and not from an
    // analysis that produced nothing.
    EXPECT_NE (set.getDecayCurve(), nullptr);
}

TEST (ImpulseAnalysisDataSet, ArraysAreMadeOnlyAtALengthTheOtherArrayAllows)
{
    CImpulseAnalysisDataSet set;
    double* impulse = set.ensureImpulse (100);
    ASSERT_NE (impulse, nullptr);
    impulse[3] = 0.5;
    EXPECT_EQ (set.ensureImpulse (100), impulse);   // the same length keeps the samples
    EXPECT_EQ (set.getImpulse()[3], 0.5);

    EXPECT_EQ (set.ensureEnergyTimeCurve (50), nullptr);   // must match the impulse
    ASSERT_NE (set.ensureEnergyTimeCurve (100), nullptr);
    // A refused length also drops the impulse already held: the length reads 0 afterwards, so the
    // pointer taken above must not be used from here on.
    EXPECT_EQ (set.ensureImpulse (80), nullptr);           // must match the energy-time curve
    EXPECT_EQ (set.getImpulseLength(), 0);

    double* curve = set.ensureDecayCurve (40);
    ASSERT_NE (curve, nullptr);
    curve[0] = -3.0;
    EXPECT_EQ (set.ensureDecayCurve (40)[0], -3.0);
    EXPECT_EQ (set.ensureDecayCurve (41)[0], 0.0);   // another length: made afresh, zeroed
    EXPECT_EQ (set.ensureDecayCurve (0), nullptr);
    // The zero-length request above left no curve, so one of 10 samples is made to give clearDecay
    // something to remove.
    set.ensureDecayCurve (10);
    set.clearDecay();
    EXPECT_EQ (set.getDecayCurveLength(), 0);

    // The 100-sample energy-time curve is what blocked an impulse of 80. Once it is cleared, the
    // same request succeeds.
    set.clearArrays();
    EXPECT_EQ (set.getEnergyTimeCurveLength(), 0);
    EXPECT_NE (set.ensureImpulse (80), nullptr);
}

TEST (ImpulseAnalysisDataSet, BandIdentityClarityLookUpAndTheBandsOfAlconsAndBassRatio)
{
    CImpulseAnalysisDataSet set ("Broadband");
    // Starting both at -1 shows that getBand writes zeros even when it returns false.
    int tag = -1;
    float centre = -1.0f;
    EXPECT_FALSE (set.getBand (tag, centre));
    EXPECT_EQ (tag, 0);
    EXPECT_EQ (centre, 0.0f);
    EXPECT_EQ (set.getClarity (50.0f), 0.0);

    // With 50 entered twice the first entry wins, giving -2.5 and not 9.0. A time without an
    // entry, such as 35, yields 0.0 and not a neighbour's value.
    set.clarity = { { true, 10.0f, 1.5 }, { true, 50.0f, -2.5 }, { true, 50.0f, 9.0 } };
    EXPECT_EQ (set.getClarity (50.0f), -2.5);
    EXPECT_EQ (set.getClarity (35.0f), 0.0);

    struct Case
    {
        int tag;
        float centre;
        bool band, alcons, bass;
    };
    // Centre alone does not decide: 2000 Hz counts for %ALcons with tag 1 but not with tag 3. A
    // centre of 0 is no band, even with a valid tag.
    const Case cases[] = { { 1, 2000.0f, true, true, false }, { 3, 2000.0f, true, false, false },
                           { 1, 125.0f, true, false, true }, { 1, 1000.0f, true, false, true },
                           { 3, 250.0f, true, false, false }, { 1, 4000.0f, true, false, false },
                           { 1, 0.0f, false, false, false } };
    for (const auto& c : cases)
    {
        set.tag = c.tag;
        set.centre = c.centre;
        EXPECT_EQ (set.getBand (tag, centre), c.band) << c.tag << " " << c.centre;
        EXPECT_EQ (set.isAlconsBand(), c.alcons) << c.tag << " " << c.centre;
        EXPECT_EQ (set.isBassRatioBand(), c.bass) << c.tag << " " << c.centre;
    }
}

TEST (ImpulseBandFilters, ElevenOctavesAndThirtyThreeThirdOctavesAddressedByCentreAndTag)
{
    CImpulseBandFilters filters;
    int octaves = 0, thirds = 0;
    // Anything not tagged 1 is counted as a third octave, so a band with a stray tag would upset
    // the 33.
    for (int i = 0; i < filters.size(); ++i)
        (filters.getBand (i).filter->getTag() == 1 ? octaves : thirds)++;
    EXPECT_EQ (octaves, 11);
    EXPECT_EQ (thirds, 33);

    const auto* octave = filters.find (1000.0f, 1);
    const auto* third = filters.find (1000.0f, 3);
    ASSERT_NE (octave, nullptr);
    ASSERT_NE (third, nullptr);
    EXPECT_NE (octave, third);
    EXPECT_EQ (CImpulseBandFilters::dataSetKey (*octave->filter), "FilterFIRBandPass:1:1000.00");
    EXPECT_EQ (CImpulseBandFilters::dataSetKey (*filters.find (12.5f, 3)->filter), "FilterFIRBandPass:3:12.50");
    EXPECT_EQ (filters.find (1000.0f, 2), nullptr);
    // The centre must match a band; 1001 Hz does not fall back to the nearest one.
    EXPECT_EQ (filters.find (1001.0f, 1), nullptr);
}

TEST (ImpulseBandFilters, ABandDataSetIsTheFilteredImpulseWithTheBandsIdentity)
{
    CImpulseBandFilters filters;
    const auto impulse = exponentialDecay (0.8, 48000);

    CImpulseAnalysisDataSet set;
    ASSERT_TRUE (filters.fillDataSet (1000.0f, 1, impulse.data(), (int) impulse.size(), 48000.0f, set));
    EXPECT_EQ (set.key, "FilterFIRBandPass:1:1000.00");
    EXPECT_EQ (set.tag, 1);
    EXPECT_EQ (set.centre, 1000.0f);
    EXPECT_NEAR (set.exactCentre, 1000.0f, 0.01f);
    // The edges lie a factor of 10^0.15 = 1.4125 from the centre: 1000 / 1.4125 = 707.9 and 1000 *
    // 1.4125 = 1412.5. Edges at a factor of sqrt (2), 707.1 and 1414.2, would miss the tolerance.
    EXPECT_NEAR (set.lower, 707.9f, 0.1f);
    EXPECT_NEAR (set.upper, 1412.5f, 0.1f);
    ASSERT_EQ (set.getImpulseLength(), 48000);
    EXPECT_NE (std::vector<double> (set.getImpulse(), set.getImpulse() + 48000), impulse);

    // The 16 kHz octave is disabled at 32 kHz: no band data.
    EXPECT_FALSE (filters.fillDataSet (16000.0f, 1, impulse.data(), (int) impulse.size(), 32000.0f, set));
    // The set still held the 1 kHz result, so null here shows that a failed fill leaves no stale
    // samples behind.
    EXPECT_EQ (set.getImpulse(), nullptr);
    EXPECT_FALSE (filters.fillDataSet (1000.0f, 1, impulse.data(), 2, 48000.0f, set));
    EXPECT_FALSE (filters.fillDataSet (1100.0f, 1, impulse.data(), 100, 48000.0f, set));
}
