// Decay curve and room metrics on synthetic impulses whose answers are known in closed form:
// ideal exponential decays, pure noise, decays cut short, and inputs that would give infinite
// or undefined figures.

#include "ImpulseTestSupport.h"

#include "engine/CDecayAnalysis.h"
#include "dsp/NumericHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace vantor::test;

namespace
{
const int impulseLength = 1 << 17;

double c80 (double reverberationTime)
{
    return 10.0 * std::log10 (std::exp (13.815510557964274 * 0.08 / reverberationTime) - 1.0);
}
}

TEST (DecayAnalysis, AnIdealExponentialDecayGivesItsReverberationTimeEarlyDecayAndClarity)
{
    for (const double t : { 1.0, 2.0 })
    {
        CImpulseAnalysisDataSet set ("Broadband");
        loadImpulse (set, exponentialDecay (t, impulseLength));
        const CDecayAnalysis analysis (48000.0f);
        ASSERT_TRUE (analysis.analyseDecay (set));

        EXPECT_NEAR (set.rt60, t, 0.005 * t) << t;
        EXPECT_NEAR (set.edt, t, 0.005 * t) << t;
        EXPECT_NEAR (set.rt60Slope, -60.0 / t, 0.005 * 60.0 / t);
        // T30: from the -5 dB point to 30 dB below it.
        EXPECT_EQ (set.startIndex, 0);
        EXPECT_NEAR (set.startLevel, 0.0, 1e-9);
        EXPECT_NEAR (set.minus5Level, -5.0, 0.01);
        EXPECT_NEAR (set.minus10Level, -10.0, 0.01);
        EXPECT_NEAR (set.endLevel - set.minus5Level, -30.0, 0.01);
        EXPECT_NEAR (set.getClarity (80.0f), c80 (t), 0.05) << t;
        // D/R: the energy to the -10 dB point against the rest, 0.9 : 0.1.
        EXPECT_NEAR (set.directToReverberant, 10.0 * std::log10 (9.0), 0.02);
        ASSERT_EQ (set.clarity.size(), 4u);
        for (const auto& c : set.clarity)
            EXPECT_TRUE (c.valid) << c.windowMs;
    }
}

// Short decays (small rooms) are truncated at their last sample; clarity still reads the
// closed form 10 lg (e^(6 ln10 t / T) - 1) of an ideal exponential decay.
TEST (DecayAnalysis, ClarityOfIdealDecaysShortAndLongFollowsTheClosedForm)
{
    for (const double t : { 0.3, 0.5, 1.0, 2.0 })
    {
        CImpulseAnalysisDataSet set ("Broadband");
        loadImpulse (set, exponentialDecay (t, impulseLength));
        const CDecayAnalysis analysis (48000.0f);
        ASSERT_TRUE (analysis.analyseDecay (set));
        for (const float windowMs : { 50.0f, 80.0f })
        {
            const double expected = 10.0 * std::log10 (std::exp (13.815510557964274 * windowMs / 1000.0 / t) - 1.0);
            EXPECT_NEAR (set.getClarity (windowMs), expected, 0.01) << "T " << t << " s, C" << windowMs;
        }
    }
}

TEST (DecayAnalysis, TheEndPointIsThirtyTwentyOrTenDecibelsBelowTheMinus5PointAsTheCurveAllows)
{
    // An ideal decay of 1 s cut at 1 s, 0.55 s and 0.33 s: within 85 % of the curve it falls
    // 46, 24 and 12 dB below the -5 dB point, giving T30, T20 and T10.
    struct Case
    {
        int curveLength;
        double drop;
    };
    const Case cases[] = { { 48000, 30.0 }, { 26400, 20.0 }, { 15840, 10.0 } };
    for (const auto& c : cases)
    {
        CImpulseAnalysisDataSet set;
        loadImpulse (set, exponentialDecay (1.0, impulseLength));
        const CDecayAnalysis analysis (48000.0f);
        ASSERT_TRUE (analysis.analyseDecay (set, c.curveLength));
        EXPECT_EQ (set.curveLength, c.curveLength);
        EXPECT_NEAR (set.endLevel - set.minus5Level, -c.drop, 0.01) << c.curveLength;
        EXPECT_LT (set.endIndex, 0.85 * c.curveLength);

        // The cut bends the curve down towards its end: in closed form the curve of a decay
        // e^(-a t) cut at M is 10 log10 ((e^(-a t) - e^(-a M)) / (1 - e^(-a M))), so the time at
        // which it reaches L dB is t (L) = -ln (e^(-a M) + 10^(L/10) (1 - e^(-a M))) / a.
        const double a = 13.815510557964274, tail = std::exp (-a * c.curveLength / 48000.0);
        const auto reached = [&] (double level) { return -std::log (tail + std::pow (10.0, level / 10.0) * (1.0 - tail)) / a; };
        const double expected = 60.0 * (reached (-5.0 - c.drop) - reached (-5.0)) / c.drop;
        EXPECT_NEAR (set.rt60, expected, 0.002 * expected) << c.curveLength;
    }
}

TEST (DecayAnalysis, PureNoiseTakesTheFallBackMarkers)
{
    CImpulseAnalysisDataSet set;
    loadImpulse (set, deterministicNoise (48000));
    const CDecayAnalysis analysis (48000.0f);
    ASSERT_TRUE (analysis.analyseDecay (set));

    const int m = set.curveLength;
    EXPECT_EQ (m, 43200);   // no decay meets the noise: 90 % of the impulse
    EXPECT_FALSE (analysis.findDecayMarkers (set, false));
    EXPECT_EQ (set.startIndex, (int) (0.2 * m));
    EXPECT_EQ (set.minus10Index, (int) (0.4 * m));
    EXPECT_EQ (set.minus5Index, (int) (0.6 * m));
    EXPECT_EQ (set.endIndex, (int) (0.8 * m));
    for (const double level : { set.startLevel, set.minus10Level, set.minus5Level, set.endLevel, set.noiseLevel })
        EXPECT_EQ (level, -12.0);
    EXPECT_TRUE (std::all_of (set.getDecayCurve(), set.getDecayCurve() + m, [] (double v) { return v == -12.0; }));
    EXPECT_EQ (set.rt60, 0.0);
    EXPECT_EQ (set.edt, 0.0);
    EXPECT_TRUE (allFinite (set));
}

TEST (DecayAnalysis, TheSchroederCurveMeetsThePeakLevelEvenWhenItEndsBeforeThePeak)
{
    // Low noise, then a decay whose peak (0.5) lies at sample 1000.
    const auto impulse = leadInThenDecay (deterministicNoise (1000, 0.001), 0.3, 20000, 0.5);
    const double peakLevel = 20.0 * std::log10 (0.5);

    std::vector<double> curve (24001);
    ASSERT_TRUE (CDecayAnalysis::schroederCurve (curve.data(), (int) impulse.size(), impulse.data(), (int) impulse.size()));
    EXPECT_NEAR (curve[1000], peakLevel, 1e-9);

    // Cut before the peak: the curve's maximum is lifted to the peak level, not pushed away.
    ASSERT_TRUE (CDecayAnalysis::schroederCurve (curve.data(), 500, impulse.data(), (int) impulse.size()));
    EXPECT_NEAR (*std::max_element (curve.begin(), curve.begin() + 500), peakLevel, 1e-9);

    // A peak at sample 0: the curve starts at the peak's level.
    const auto decay = exponentialDecay (0.5, 24000);
    ASSERT_TRUE (CDecayAnalysis::schroederCurve (curve.data(), 24000, decay.data(), 24000));
    EXPECT_NEAR (curve[0], 0.0, 1e-9);

    EXPECT_FALSE (CDecayAnalysis::schroederCurve (curve.data(), 24001, decay.data(), 24000));
    EXPECT_FALSE (CDecayAnalysis::schroederCurve (curve.data(), 0, decay.data(), 24000));
}

TEST (DecayAnalysis, AMissingMinus10PointGivesNoEdtAndNoDirectToReverberantRatio)
{
    // Quiet noise before the peak makes the curve at sample 0 stand above the start. A -10 dB
    // point at 0 (where the search puts a point it does not find) lies before the start: EDT
    // and D/R have no result, where a slope from the start back to it would give a bogus EDT.
    const auto impulse = leadInThenDecay (deterministicNoise (4800, 0.01), 1.0, 96000);
    CImpulseAnalysisDataSet set;
    loadImpulse (set, impulse);
    const CDecayAnalysis analysis (48000.0f);
    ASSERT_TRUE (analysis.analyseDecay (set));
    EXPECT_EQ (set.startIndex, 4800);
    EXPECT_NEAR (set.edt, 1.0, 0.005);
    const double rt60 = set.rt60;

    analysis.setMinus10Marker (set.getDecayCurve()[0], 0, set);
    EXPECT_EQ (set.edt, 0.0);
    EXPECT_EQ (set.directToReverberant, 0.0);
    EXPECT_EQ (set.rt60, rt60);

    // Moved to a real point later on, EDT and D/R change, RT60 does not.
    const int later = set.startIndex + 9600;
    analysis.setMinus10Marker (set.getDecayCurve()[later], later, set);
    EXPECT_NEAR (set.edt, 1.0, 0.005);
    // 0.2 s of a 1 s decay hold all but 10^-1.2 of the energy.
    const double late = std::pow (10.0, -1.2);
    EXPECT_NEAR (set.directToReverberant, 10.0 * std::log10 ((1.0 - late) / late), 0.02);
    EXPECT_EQ (set.rt60, rt60);
}

TEST (DecayAnalysis, NoDirectEnergyGivesAFiniteRatioAndAZeroRangeGivesNoTime)
{
    // Silence, then a decay; the start is put in the silence and the -10 dB point too.
    const auto impulse = leadInThenDecay (std::vector<double> (1000, 0.0), 0.5, 48000);
    CImpulseAnalysisDataSet set;
    loadImpulse (set, impulse);
    const CDecayAnalysis analysis (48000.0f);
    ASSERT_TRUE (analysis.analyseDecay (set));
    analysis.setStartMarker (set.getDecayCurve()[10], 10, set);
    analysis.setMinus10Marker (set.getDecayCurve()[50], 50, set);
    EXPECT_LT (set.directToReverberant, -300.0);
    EXPECT_TRUE (allFinite (set));

    double seconds = 1.0, slope = 1.0;
    EXPECT_FALSE (analysis.decayTime (100, 100, 0.0, -10.0, seconds, slope));
    EXPECT_FALSE (analysis.decayTime (100, 200, -10.0, -10.0, seconds, slope));
    EXPECT_FALSE (analysis.decayTime (100, 200, -20.0, -10.0, seconds, slope));   // rising
    EXPECT_FALSE (analysis.decayTime (200, 100, 0.0, -10.0, seconds, slope));     // markers the wrong way round
    EXPECT_EQ (seconds, 0.0);
    EXPECT_TRUE (analysis.decayTime (0, 4800, 0.0, -6.0, seconds, slope));
    EXPECT_DOUBLE_EQ (seconds, 1.0);
    EXPECT_DOUBLE_EQ (slope, -60.0);
}

TEST (DecayAnalysis, ClarityWindowsLongerThanTheDecayStayInvalid)
{
    CImpulseAnalysisDataSet set;
    auto impulse = exponentialDecay (0.05, 3000);
    impulse.resize (3100, 0.0);
    loadImpulse (set, impulse);
    const CDecayAnalysis analysis (48000.0f);
    ASSERT_TRUE (analysis.analyseDecay (set, 3000));
    ASSERT_EQ (set.clarity.size(), 4u);
    const float windows[] = { 10.0f, 35.0f, 50.0f, 80.0f };
    const bool valid[] = { true, true, true, false };   // 80 ms is 3840 samples
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (set.clarity[i].windowMs, windows[i]);
        EXPECT_EQ (set.clarity[i].valid, valid[i]) << windows[i];
    }
    EXPECT_NEAR (set.getClarity (10.0f), c80 (0.05 * 8.0), 0.05);   // C10 of T is C80 of 8 T
    EXPECT_EQ (set.getClarity (80.0f), 0.0);
}

TEST (DecayAnalysis, NoFigureIsEverInfiniteOrNaN)
{
    struct Case
    {
        const char* what;
        std::vector<double> impulse;
    };
    std::vector<double> spike (2000, 0.0);
    spike[700] = 1.0;
    std::vector<double> alternating (5000);
    for (size_t i = 0; i < alternating.size(); ++i)
        alternating[i] = (i % 2) != 0 ? 1.0 : -1.0;
    const Case cases[] = {
        { "silence", std::vector<double> (4800, 0.0) },
        { "one sample", { 0.3 } },
        { "two samples", { 0.3, -0.1 } },
        { "a lone spike", spike },
        { "a constant", std::vector<double> (4800, 0.25) },
        { "alternating full scale", alternating },
        { "huge values", std::vector<double> (1000, 1e150) },
        { "tiny values", std::vector<double> (1000, 1e-200) },
        { "noise", deterministicNoise (20000) },
    };
    for (const auto& c : cases)
    {
        for (const int window : { 0, 10 })
        {
            CImpulseAnalysisDataSet set;
            set.tag = 1;
            set.centre = 2000.0f;
            loadImpulse (set, c.impulse);
            const CDecayAnalysis analysis (48000.0f, window);
            EXPECT_TRUE (analysis.analyseDecay (set)) << c.what;
            EXPECT_TRUE (allFinite (set)) << c.what;
            CDecayAnalysis::Alcons alcons;
            if (analysis.computeAlcons (set, alcons))
            {
                EXPECT_TRUE (std::isfinite (alcons.alcons) && std::isfinite (alcons.second)) << c.what;
                EXPECT_TRUE (alcons.alcons >= 0.0 && alcons.alcons <= 100.0) << c.what;
            }
            for (int index : { 0, 1, (int) c.impulse.size() / 2, (int) c.impulse.size() + 5 })
            {
                analysis.setStartMarker (-3.0, index, set);
                analysis.setEndMarker (-40.0, index, set);
                analysis.setCurveLength (-90.0, index, set);
                EXPECT_TRUE (allFinite (set)) << c.what << " marker " << index;
            }
        }
    }
}

TEST (DecayAnalysis, AlconsOfTheBandFollowsItsFormulaAndHasNoResultWithoutAReverberationTime)
{
    CImpulseAnalysisDataSet band ("FilterFIRBandPass:1:2000.00");
    band.tag = 1;
    band.centre = 2000.0f;
    auto impulse = exponentialDecay (1.2, 96000);
    const auto floor = deterministicNoise (96000);
    for (size_t i = 0; i < impulse.size(); ++i)
        impulse[i] += 1e-3 * floor[i];
    loadImpulse (band, impulse);

    for (const int window : { 0, 10 })
    {
        CDecayAnalysis analysis (48000.0f, window);
        CDecayAnalysis::Alcons result;
        band.clearDecay();
        ASSERT_TRUE (analysis.computeAlcons (band, result));   // analyses the band first

        // The same figures worked out here: with a window of 0 ms only the start sample is direct.
        const int start = band.startIndex, last = std::min (band.curveLength, band.getImpulseLength() - 1);
        const int directEnd = start + msToSamples ((float) window, 48000.0f);
        double d = 0.0, r = 0.0;
        for (int i = start; i <= last; ++i)
            (i <= directEnd ? d : r) += impulse[(size_t) i] * impulse[(size_t) i];
        const double n = std::pow (10.0, band.noiseLevel / 10.0), rt = band.rt60;
        const double a = std::min (1.0, -0.32 * std::log10 ((r + n) / (10 * d + r + n)));
        const double c = std::min (1.0, -0.32 * std::log10 (n / (10 * r + n)));
        const double b = -0.5 * std::log10 (rt / 12.0);
        EXPECT_NEAR (result.alcons, 100.0 * (std::pow (10.0, -2.0 * (a + b * c - a * b * c)) + 0.015), 1e-9);
        const double q1 = -std::log10 (0.9 / std::sqrt (10 * d / r + 1) + 0.1);
        const double q2 = -std::log10 (0.9 / std::sqrt (50 / (rt * rt) + 1) + 0.1);
        EXPECT_NEAR (result.second, 100.0 * std::pow (10.0, -1.7 * (q1 + q2 - q1 * q2)), 1e-9);
    }

    // A band whose curve gives no reverberation time has no %ALcons (log10 of 0 would follow).
    band.rt60 = 0.0;
    CDecayAnalysis::Alcons none { 7.0, 7.0 };
    EXPECT_FALSE (CDecayAnalysis (48000.0f).computeAlcons (band, none));
    EXPECT_EQ (none.alcons, 7.0);
    CImpulseAnalysisDataSet empty;
    EXPECT_FALSE (CDecayAnalysis (48000.0f).computeAlcons (empty, none));
}

TEST (DecayAnalysis, BassRatioNeedsAllFourReverberationTimes)
{
    CDecayAnalysis::BassRatio result;
    ASSERT_TRUE (CDecayAnalysis::computeBassRatio (1.0, 1.2, 0.8, 1.0, result));
    EXPECT_DOUBLE_EQ (result.low, 1.1);
    EXPECT_DOUBLE_EQ (result.mid, 0.9);
    EXPECT_DOUBLE_EQ (result.ratio, 1.1 / 0.9);
    for (const auto& rts : { std::vector<double> { 0.0, 1.2, 0.8, 1.0 }, std::vector<double> { 1.0, 1.2, 0.0, 0.0 },
                             std::vector<double> { 1.0, 1.2, 0.8, -1.0 } })
        EXPECT_FALSE (CDecayAnalysis::computeBassRatio (rts[0], rts[1], rts[2], rts[3], result));
}

TEST (DecayAnalysis, MovingTheStartRecomputesTheLaterMarkersAndMarkersAskForTheirFollowUps)
{
    std::vector<double> impulse = exponentialDecay (1.0, 96000);
    CImpulseAnalysisDataSet set;
    set.tag = 1;
    set.centre = 2000.0f;
    loadImpulse (set, impulse);
    const CDecayAnalysis analysis (48000.0f);
    ASSERT_TRUE (analysis.analyseDecay (set));

    // From a start 0.1 s (6 dB) later every point moves on by the same span.
    const int before10 = set.minus10Index;
    auto followUp = analysis.setStartMarker (set.getDecayCurve()[4800], 4800, set);
    EXPECT_EQ (set.startIndex, 4800);
    EXPECT_NEAR (set.minus10Index - before10, 4800, 2);
    EXPECT_NEAR (set.rt60, 1.0, 0.005);
    EXPECT_TRUE (followUp.alcons);
    EXPECT_FALSE (followUp.bassRatio);

    set.centre = 500.0f;
    followUp = analysis.setEndMarker (set.getDecayCurve()[30000], 30000, set);
    EXPECT_FALSE (followUp.alcons);
    EXPECT_TRUE (followUp.bassRatio);
    followUp = analysis.setMinus10Marker (set.getDecayCurve()[20000], 20000, set);
    EXPECT_FALSE (followUp.alcons || followUp.bassRatio);

    // A new curve length with a noise level: the analysis runs again on that length and keeps
    // the level given.
    followUp = analysis.setCurveLength (-70.0, 60000, set);
    EXPECT_EQ (set.curveLength, 60000);
    EXPECT_EQ (set.getDecayCurveLength(), 60000);
    EXPECT_EQ (set.noiseLevel, -70.0);
    EXPECT_EQ (set.startIndex, 0);
    EXPECT_TRUE (followUp.bassRatio);

    // Without a curve the setters do nothing.
    CImpulseAnalysisDataSet bare;
    loadImpulse (bare, impulse);
    analysis.setEndMarker (-30.0, 100, bare);
    EXPECT_EQ (bare.endIndex, 0);
}

TEST (DecayAnalysis, TheTruncationPointIsWhereTheDecayMeetsTheNoise)
{
    // A decay of 0.5 s (60 dB in 24000 samples) into noise 60 dB down: the truncation point
    // lies near where the two meet, far from the 90 % fall-back.
    auto impulse = exponentialDecay (0.5, 96000);
    const auto noise = deterministicNoise (96000);
    for (size_t i = 0; i < impulse.size(); ++i)
        impulse[i] += 1.7e-3 * noise[i];   // mean square 1e-6
    const int m = CDecayAnalysis::findTruncation (impulse.data(), (int) impulse.size(), 48000.0f);
    EXPECT_GT (m, 20000);
    EXPECT_LT (m, 40000);

    EXPECT_EQ (CDecayAnalysis::findTruncation (nullptr, 100, 48000.0f), 0);
    EXPECT_EQ (CDecayAnalysis::findTruncation (impulse.data(), 100, 0.0f), 0);
}

TEST (DecayAnalysis, FindDropGivesTheFirstPointThatFarDownOrZero)
{
    const double curve[] = { 0.0, -2.0, -4.9, -5.0, -7.0, -11.0 };
    EXPECT_EQ (CDecayAnalysis::findDrop (curve, 6, 0, 5.0), 3);
    EXPECT_EQ (CDecayAnalysis::findDrop (curve, 6, 1, 5.0), 4);
    EXPECT_EQ (CDecayAnalysis::findDrop (curve, 6, 0, 12.0), 0);
    EXPECT_EQ (CDecayAnalysis::findDrop (curve, 6, 6, 1.0), 0);
    EXPECT_EQ (CDecayAnalysis::findDrop (curve, 6, -1, 1.0), 0);
    EXPECT_EQ (CDecayAnalysis::findDrop (nullptr, 6, 0, 1.0), 0);
}
