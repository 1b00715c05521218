// The analysis of a loaded impulse: loading, cropping, restoring and shifting, band selection and
// the band data sets' keys, the energy-time curve, the windowed response, the spectrogram and
// the decay-marker files.

#include "ImpulseTestSupport.h"
#include "TestSupport.h"

#include "engine/CImpulseAnalysis.h"
#include "dsp/NumericHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

using namespace vantor::test;

namespace
{
/** 1, 2, ... n: every sample tells where it came from. */
std::vector<double> counting (int n)
{
    std::vector<double> x ((size_t) n);
    std::iota (x.begin(), x.end(), 1.0);
    return x;
}

// Reads the current impulse back whole. The buffer takes its size from getImpulseLength (),
// because the copy methods want matching lengths. A refused copy is recorded as a failure without
// stopping the test, and the caller then gets zeros.
std::vector<double> impulseOf (CImpulseAnalysis& analysis)
{
    std::vector<double> x ((size_t) analysis.getImpulseLength());
    EXPECT_TRUE (analysis.copyImpulse (x.data(), (int) x.size()));
    return x;
}

// The arguments are indices into counting (), whose values are one higher: range (10, 50) holds
// the 40 values 11 to 50.
std::vector<double> range (int first, int last)   // first .. last - 1 of counting ()
{
    std::vector<double> x;
    for (int i = first; i < last; ++i)
        x.push_back (i + 1.0);
    return x;
}

// Rotates to the left: 1, 2, 3, 4 by 1 gives 2, 3, 4, 1. Nothing wraps the amount, so by must lie
// between 0 and the length; a rotation to the right by 5 of 20 values is written as 15.
std::vector<double> rotated (std::vector<double> x, int by)
{
    std::rotate (x.begin(), x.begin() + by, x.end());
    return x;
}
}

TEST (ImpulseAnalysis, LoadingNeedsSamplesALengthAndARateAndAFailedLoadKeepsTheResults)
{
    CImpulseAnalysis analysis;
    const auto x = counting (100);
    ASSERT_TRUE (analysis.loadImpulse (48000.0f, x.data(), 100, 24));
    // Each of the three refused loads has just one bad argument: no samples, no rate, no data. The
    // read-back after them shows that none has cleared or replaced the impulse of the first load.
    EXPECT_FALSE (analysis.loadImpulse (48000.0f, x.data(), 0, 24));
    EXPECT_FALSE (analysis.loadImpulse (0.0f, x.data(), 100, 24));
    // The cast gives the null pointer a sample type; a bare nullptr would not tell whether floats
    // or doubles are meant.
    EXPECT_FALSE (analysis.loadImpulse (48000.0f, (const double*) nullptr, 100, 24));
    EXPECT_EQ (impulseOf (analysis), x);

    std::vector<double> axis (100);
    ASSERT_TRUE (analysis.copyTimeAxis (axis.data(), 100));
    // The axis is in milliseconds: sample 48 at 48 kHz lies at 48 / 48000 s = 1 ms.
    EXPECT_DOUBLE_EQ (axis[48], 1.0);
    EXPECT_FALSE (analysis.copyTimeAxis (axis.data(), 99));   // lengths must agree

    // Halves and quarters are exact in float and in double, so the converted samples can be
    // compared for equality.
    const std::vector<float> floats { 0.5f, -1.0f, 0.25f };
    ASSERT_TRUE (analysis.loadImpulse (44100.0f, floats.data(), 3, 16));
    EXPECT_EQ (impulseOf (analysis), (std::vector<double> { 0.5, -1.0, 0.25 }));
    EXPECT_EQ (analysis.getCaptureLength(), 3);
    int peak = -1;
    double level = 0.0;
    float time = 0.0f;
    ASSERT_TRUE (analysis.getPeak (peak, level, time));
    // The peak is sought by magnitude, so -1.0 at index 1 wins over 0.5. Its level is in dB
    // relative to 1.0, hence 0, and its time is one sample, 1000 / 44100 = 0.0227 ms.
    EXPECT_EQ (peak, 1);
    EXPECT_NEAR (level, 0.0, 1e-12);
    EXPECT_NEAR (time, 1000.0f / 44100.0f, 1e-6f);
}

// Runs one analysis through a chain of edits, checking the impulse, the shift and the broadband
// set after each. The steps depend on one another: every expected impulse assumes the state the
// step before it left, so inserting, removing or reordering a step changes those that follow.
TEST (ImpulseAnalysis, CropRestoreAndShift)
{
    const int n = 100;
    const float msPerSample = 1000.0f / 48000.0f;
    // impulse and shift are the state expected after the step, also where the action is refused
    // and result is false.
    struct Step { const char* name; std::function<bool (CImpulseAnalysis&)> action; bool result; std::vector<double> impulse; int shift; };
    const std::vector<Step> steps {
        { "crop 10..50", [] (auto& a) { return a.cropImpulse (10, 50); }, true, range (10, 50), 0 },
        { "crop again, to the end", [] (auto& a) { return a.cropImpulse (5, -1); }, true, range (15, 50), 0 },
        { "restore gives the first crop", [] (auto& a) { return a.cropImpulse (-1, 7); }, true, range (10, 50), 0 },
        { "empty range refused", [] (auto& a) { return a.cropImpulse (20, 20); }, false, range (10, 50), 0 },
        { "end beyond the impulse ends at it", [] (auto& a) { return a.cropImpulse (30, 500); }, true, range (40, 50), 0 },
        { "restore", [] (auto& a) { return a.cropImpulse (-1, -1); }, true, range (10, 50), 0 },
        { "shift by 3 samples", [=] (auto& a) { return a.shiftImpulse (3 * msPerSample); }, true, rotated (range (10, 50), 3), 3 },
        { "the same shift changes nothing", [=] (auto& a) { return a.shiftImpulse (3 * msPerSample); }, true, rotated (range (10, 50), 3), 3 },
        { "shift is relative to time zero", [=] (auto& a) { return a.shiftImpulse (5 * msPerSample); }, true, rotated (range (10, 50), 5), 5 },
        { "a crop keeps the shift", [] (auto& a) { return a.cropImpulse (0, 20); }, true, range (15, 35), 5 },
        { "back before time zero", [=] (auto& a) { return a.shiftImpulse (0.0f); }, true, rotated (range (15, 35), 15), 0 },
    };
    CImpulseAnalysis analysis;
    EXPECT_FALSE (analysis.cropImpulse (-1, -1));   // nothing saved yet
    const auto x = counting (n);
    ASSERT_TRUE (analysis.loadImpulse (48000.0f, x.data(), n, 24));
    // Loading alone saves nothing to go back to; only a crop does, so a restore is still refused
    // here.
    EXPECT_FALSE (analysis.cropImpulse (-1, -1));
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        EXPECT_EQ (step.action (analysis), step.result);
        EXPECT_EQ (impulseOf (analysis), step.impulse);
        EXPECT_EQ (analysis.getTimeShift(), step.shift);
        // The analysis follows the impulse: its broadband set is the impulse itself.
        std::vector<double> set (step.impulse.size());
        ASSERT_TRUE (analysis.copyDataSetImpulse (set.data(), (int) set.size()));
        EXPECT_EQ (set, step.impulse);
    }
}

TEST (ImpulseAnalysis, BandsAreAddressedByNominalCentreAndTag)
{
    CImpulseAnalysis analysis;
    const auto x = reverberantImpulse (0.5, 48000, 48000.0, 0.05);
    ASSERT_TRUE (analysis.loadImpulse (48000.0f, x.data(), (int) x.size(), 24));

    // Both parts of the address must match. Tag 1 means octaves, 3 third octaves and 0 broadband;
    // there is no tag 2, and 1001 Hz is not rounded to the nominal 1000 Hz.
    EXPECT_FALSE (analysis.selectBand (1000.0f, 2));
    EXPECT_FALSE (analysis.selectBand (1001.0f, 1));
    std::vector<double> octave (x.size()), third (x.size()), broadband (x.size());
    ASSERT_TRUE (analysis.selectBand (1000.0f, 1));
    ASSERT_TRUE (analysis.copyDataSetImpulse (octave.data(), (int) x.size()));
    ASSERT_TRUE (analysis.selectBand (1000.0f, 3));
    ASSERT_TRUE (analysis.copyDataSetImpulse (third.data(), (int) x.size()));
    ASSERT_TRUE (analysis.selectBand (0.0f, 0));
    ASSERT_TRUE (analysis.copyDataSetImpulse (broadband.data(), (int) x.size()));
    // The same centre under two tags must give two different filters. The broadband set is
    // compared for exact equality, since it passes through no filter.
    EXPECT_NE (octave, third);
    EXPECT_EQ (broadband, x);

    // The refused selections have left no set behind. The key holds tag and centre, which keeps
    // the octave and the third octave at 1000 Hz apart.
    std::vector<CImpulseAnalysisDataSet> sets;
    ASSERT_TRUE (analysis.copyBandDataSets (sets));
    juce::StringArray keys;
    for (const auto& set : sets)
        keys.add (set.key);
    EXPECT_EQ (keys, juce::StringArray ({ "Broadband", "FilterFIRBandPass:1:1000.00", "FilterFIRBandPass:3:1000.00" }));

    // A band chosen before any impulse is applied by the next analysis.
    CImpulseAnalysis later;
    ASSERT_TRUE (later.selectBand (250.0f, 1));
    ASSERT_TRUE (later.loadImpulse (48000.0f, x.data(), (int) x.size(), 24));
    std::unique_ptr<CImpulseAnalysisDataSet> current;
    ASSERT_TRUE (later.copyCurrentDataSet (current));
    EXPECT_EQ (current->key, "FilterFIRBandPass:1:250.00");
}

TEST (ImpulseAnalysis, TheEnergyTimeCurveOfAToneBurstIsFlatAtItsAmplitude)
{
    // 1 kHz at amplitude 0.5 for 0.1 s in the middle of 0.5 s; odd and even lengths.
    for (const int n : { 24000, 24001 })
    {
        SCOPED_TRACE (n);
        std::vector<double> x ((size_t) n, 0.0);
        // The burst is 4800 samples, 100 whole periods of 48 samples each. The curve is the
        // envelope in linear amplitude, so it should stay at 0.5 while the sine itself swings
        // through zero.
        for (int i = 9600; i < 14400; ++i)
            x[(size_t) i] = 0.5 * std::sin (2.0 * M_PI * 1000.0 * i / 48000.0 + 0.3);
        CImpulseAnalysis analysis;
        // Set before the load, so that the load's own analysis already includes the curve.
        analysis.setComputeEnergyTimeCurve (true);
        ASSERT_TRUE (analysis.loadImpulse (48000.0f, x.data(), n, 24));
        std::vector<double> etc ((size_t) n);
        ASSERT_TRUE (analysis.copyEnergyTimeCurve (etc.data(), n));
        // Away from the edges, where the burst's own spectrum spreads.
        const auto [low, high] = std::minmax_element (etc.begin() + 10000, etc.begin() + 14000);
        EXPECT_NEAR (*low, 0.5, 0.005);
        EXPECT_NEAR (*high, 0.5, 0.005);
        // The stretch checked for silence ends at sample 8000, 1600 samples before the burst
        // starts at 9600; the flat part above likewise leaves out 400 samples at either end.
        EXPECT_LT (*std::max_element (etc.begin(), etc.begin() + 8000), 0.01);
    }
}

TEST (ImpulseAnalysis, WindowedResponseAndSpectrogram)
{
    CImpulseAnalysis analysis;
    std::vector<double> x (4800, 0.0);
    x[0] = 1.0;   // a unit impulse: flat response, every bin at power 1
    analysis.setComputeFrequencyResponse (true);
    ASSERT_TRUE (analysis.loadImpulse (48000.0f, x.data(), 4800, 24));
    // Asking for the response does not pick a window. Until computeFrequencyResponse is given one,
    // the length stays 0, and an empty window (100 to 100) is refused.
    EXPECT_EQ (analysis.getFrequencyResponseLength(), 0);   // no window yet
    EXPECT_FALSE (analysis.computeFrequencyResponse (100, 100));

    // The limits are clamped to 0 and 4800. The full length gives 4800 / 2 + 1 = 2401 bins spaced
    // 10 Hz apart, the last of them at 24 kHz.
    ASSERT_TRUE (analysis.computeFrequencyResponse (-5, 10000));   // the whole impulse, unweighted
    ASSERT_EQ (analysis.getFrequencyResponseLength(), 2401);
    std::vector<double> power (2401);
    std::vector<float> frequencies (2401);
    ASSERT_TRUE (analysis.copyFrequencyResponse (power.data(), frequencies.data(), 2401));
    EXPECT_NEAR (*std::min_element (power.begin(), power.end()), 1.0, 1e-12);
    EXPECT_NEAR (*std::max_element (power.begin(), power.end()), 1.0, 1e-12);
    EXPECT_FLOAT_EQ (frequencies[2400], 24000.0f);

    // Part of it: Hann-weighted, which at the window's first sample is 0.
    ASSERT_TRUE (analysis.computeFrequencyResponse (0, 480));
    // 480 samples give 241 bins spaced 100 Hz apart. The buffers keep their 2401 entries; only the
    // count passed to the copy has to match the new length.
    ASSERT_EQ (analysis.getFrequencyResponseLength(), 241);
    ASSERT_TRUE (analysis.copyFrequencyResponse (power.data(), frequencies.data(), 241));
    EXPECT_LT (power[10], 1e-6);
    EXPECT_FLOAT_EQ (frequencies[1], 100.0f);

    // Frames that fit wholly; a refused request keeps the last spectrogram.
    struct Case { int fftSize; float overlap; bool ok; size_t frames; int lastFftSize; };
    // The hop is fftSize * (1 - overlap), and the frames number 1 + (4800 - fftSize) / hop,
    // rounded down. For 1024 at 0.5 that is 1 + 3776 / 512 = 8; for 1000 at 0.25 it is 1 + 3800 /
    // 750 = 6. The refused cases, a size above the impulse or of zero and an overlap of 1 or below
    // 0, expect the 6 frames of 1000 that the last good case left, so they must stay after it.
    for (const auto& c : { Case { 1024, 0.5f, true, 8, 1024 }, Case { 4800, 0.0f, true, 1, 4800 }, Case { 1000, 0.25f, true, 6, 1000 },
                           Case { 4801, 0.0f, false, 6, 1000 }, Case { 0, 0.0f, false, 6, 1000 },
                           Case { 1024, 1.0f, false, 6, 1000 }, Case { 1024, -0.1f, false, 6, 1000 } })
    {
        SCOPED_TRACE (c.fftSize);
        EXPECT_EQ (analysis.computeSpectrogram (c.fftSize, c.overlap, 6), c.ok);
        ImpulseBufferSet set;
        ASSERT_TRUE (analysis.copySpectrogram (set));
        EXPECT_EQ (set.frames.size(), c.frames);
        EXPECT_EQ (set.fftSize, c.lastFftSize);
        EXPECT_EQ (set.frames.front().size(), (size_t) c.lastFftSize / 2 + 1);
        EXPECT_FLOAT_EQ (set.frequencies[1], 48000.0f / (float) c.lastFftSize);
    }
    // A new analysis drops the spectrogram.
    ASSERT_TRUE (analysis.computeSpectrogram (1024, 0.5f, 6));
    // Changing the filter analyses the impulse again at once, without another load. The
    // spectrogram belonged to the old result, so copying it now fails.
    analysis.setHighPassFrequency (100.0f);
    ImpulseBufferSet set;
    EXPECT_FALSE (analysis.copySpectrogram (set));
}

namespace
{
/** An analysis of a 0.5 s decay whose broadband and 1 kHz octave sets have decay curves. */
std::unique_ptr<CImpulseAnalysis> analysedDecay()
{
    auto analysis = std::make_unique<CImpulseAnalysis>();
    analysis->setComputeDecay (true);
    const auto x = reverberantImpulse (0.5, 48000, 48000.0, 0.05);
    EXPECT_TRUE (analysis->loadImpulse (48000.0f, x.data(), (int) x.size(), 24));
    // Selecting the octave creates its set and makes it the current one. Callers rely on both: the
    // marker file has a second line, and copyCurrentDataSet returns the 1 kHz octave.
    EXPECT_TRUE (analysis->selectBand (1000.0f, 1));
    return analysis;
}

/** The analysis's own marker file with the band's start and -10 dB markers moved. */
juce::String movedMarkers (const juce::File& file)
{
    auto analysis = analysedDecay();
    EXPECT_TRUE (analysis->writeDecayMarkers (file));
    juce::StringArray lines;
    // The final line end is trimmed, as it would otherwise count as an empty third line, and is
    // put back on return so that the text has the form of a written file.
    lines.addLines (file.loadFileAsString().trimEnd());
    EXPECT_EQ (lines.size(), 2);   // broadband and the 1 kHz octave
    juce::StringArray fields;
    fields.addTokens (lines[1], ",", {});
    // The comma also separates the fields, so a decimal comma in any number would raise this count
    // above 13.
    EXPECT_EQ (fields.size(), 13);
    EXPECT_EQ (fields.joinIntoString (",").substring (0, 16), "1,1,1000.000000,");
    // Field 3 is the start index, fields 5 and 6 are the index and the level of the -10 dB point.
    // The level is given with six decimals, as the analysis writes it, so that the text can later
    // be compared character by character.
    fields.set (3, juce::String (fields[3].getIntValue() + 10));
    fields.set (5, juce::String (fields[5].getIntValue() + 100));
    fields.set (6, "-12.000000");
    lines.set (1, fields.joinIntoString (","));
    return lines.joinIntoString ("\n") + "\n";
}
}

TEST (ImpulseAnalysis, DecayMarkersRoundTripInAnyLocaleAndWithEitherLineEnd)
{
    ScopedFreshHome home;
    ScopedDecimalCommaLocale comma;   // the file's numbers keep their dot regardless
    const auto file = home.getHome().getChildFile ("markers.csv");
    const auto text = movedMarkers (file);
    juce::StringArray fields;
    // Everything after the first line end is the octave's line, the one whose markers were moved.
    fields.addTokens (text.fromFirstOccurrenceOf ("\n", false, false), ",", {});
    EXPECT_TRUE (text.containsChar ('.'));
    EXPECT_FALSE (text.contains ("\r"));

    for (const auto& variant : { text, text.replace ("\n", "\r\n") })
    {
        ASSERT_TRUE (file.replaceWithText (variant));
        // A new analysis for each variant, with markers found by itself; otherwise the second pass
        // could succeed on what the first had read.
        auto analysis = analysedDecay();
        ASSERT_TRUE (analysis->readDecayMarkers (file));

        std::unique_ptr<CImpulseAnalysisDataSet> band;
        ASSERT_TRUE (analysis->copyCurrentDataSet (band));
        EXPECT_EQ (band->startIndex, fields[3].getIntValue());
        EXPECT_EQ (band->minus10Index, fields[5].getIntValue());
        EXPECT_DOUBLE_EQ (band->minus10Level, -12.0);

        const auto copy = home.getHome().getChildFile ("copy.csv");
        ASSERT_TRUE (analysis->writeDecayMarkers (copy));
        // The comparison is with text and not with variant: what is written does not depend on
        // which variant was read.
        EXPECT_EQ (copy.loadFileAsString(), text);
    }
}

TEST (ImpulseAnalysis, DecayMarkerLinesThatAreNotThirteenNumbersAreIgnored)
{
    ScopedFreshHome home;
    const auto file = home.getHome().getChildFile ("markers.csv");
    auto analysis = analysedDecay();
    std::unique_ptr<CImpulseAnalysisDataSet> before;
    // The lines below that start with 0,0,0 address the broadband set, so that one must be current
    // to see whether any of them took effect.
    ASSERT_TRUE (analysis->selectBand (0.0f, 0));
    ASSERT_TRUE (analysis->copyCurrentDataSet (before));
    // In order: 12 fields; 14 fields; a decimal comma that splits -1.5 and so makes 13 fields
    // again, but puts -11.25 where an index belongs; a field that is no number; and a well-formed
    // line for 1234 Hz, which is no band.
    ASSERT_TRUE (file.replaceWithText ("0,0,0.000000,3000,-1.500000,9000,-11.250000,4800,-6.000000,26000,-36.500000,30000\n"
                                       "0,0,0.000000,3000,-1.500000,9000,-11.250000,4800,-6.000000,26000,-36.500000,30000,-80,1\n"
                                       "0,0,0.000000,3000,-1,5,9000,-11.250000,4800,-6.000000,26000,-36.500000,30000\n"
                                       "0,0,0.000000,3000,x,9000,-11.250000,4800,-6.000000,26000,-36.500000,30000,-80\n"
                                       "1,1,1234.000000,3000,-1.5,9000,-11.25,4800,-6,26000,-36.5,30000,-80\n"));
    // Ignored lines are not an error: the call succeeds even though no line was used. It fails for
    // a file that does not exist, as at the end of this test.
    ASSERT_TRUE (analysis->readDecayMarkers (file));
    std::unique_ptr<CImpulseAnalysisDataSet> after;
    ASSERT_TRUE (analysis->copyCurrentDataSet (after));
    EXPECT_EQ (after->startIndex, before->startIndex);
    EXPECT_EQ (after->minus10Index, before->minus10Index);
    EXPECT_EQ (after->curveLength, before->curveLength);

    // Indices beyond the impulse are clamped into it.
    ASSERT_TRUE (file.replaceWithText ("0,0,0.0,-5,-1.5,7200,-11.25,4800,-6,26000,-36.5,999999,-80\n"));
    ASSERT_TRUE (analysis->readDecayMarkers (file));
    ASSERT_TRUE (analysis->copyCurrentDataSet (after));
    EXPECT_EQ (after->startIndex, 0);
    // The impulse has 48000 samples, so 999999 becomes its last index, 47999.
    EXPECT_EQ (after->curveLength, 47999);
    EXPECT_FALSE (analysis->readDecayMarkers (home.getHome().getChildFile ("missing.csv")));
}

TEST (ImpulseAnalysis, SpeechLevelAndNoiseCorrectionsReachTheSti)
{
    CImpulseAnalysis analysis;
    analysis.setComputeSti (true);
    const auto x = reverberantImpulse (0.8, 48000, 48000.0);
    ASSERT_TRUE (analysis.loadImpulse (48000.0f, x.data(), (int) x.size(), 24));
    double sti = 0.0, stipa = 0.0, cis = 0.0;
    ASSERT_TRUE (analysis.getSti (sti, stipa, cis));
    std::vector<StiBandRecord> records, stipaRecords;
    ASSERT_TRUE (analysis.copyStiRecords (records, stipaRecords));
    // One record for each of the seven octave bands; the corrections below carry seven values for
    // the same reason.
    EXPECT_EQ (records.size(), 7u);

    ASSERT_TRUE (analysis.setSpeechLevel (true, 60.0f));
    // One negative level is enough to have the whole set refused.
    EXPECT_FALSE (analysis.setStiCorrections ({ -1, 0, 0, 0, 0, 0, 0 }, {}, true));
    ASSERT_TRUE (analysis.setStiCorrections ({ 70, 70, 70, 70, 70, 70, 70 }, {}, true));
    double noisy = 0.0;
    ASSERT_TRUE (analysis.getSti (noisy, stipa, cis));
    // Noise at 70 in every band against speech at 60 must cost more than 0.05. The new figure is
    // there as soon as the corrections are set, without another load.
    EXPECT_LT (noisy, sti - 0.05);

    // The corrections outlive a new analysis of the impulse.
    analysis.setHighPassFrequency (20.0f);
    double again = 0.0;
    ASSERT_TRUE (analysis.getSti (again, stipa, cis));
    // The high-pass changes the impulse a little, hence the tolerance. It is still narrower than
    // the drop of 0.05 demanded above, so a result that had lost the corrections could not pass.
    EXPECT_NEAR (again, noisy, 0.02);
}

namespace
{
// The result is a copy that later edits do not touch, which lets a test hold the set from before a
// change against the one after it. It has to be fetched again to see new values.
std::unique_ptr<CImpulseAnalysisDataSet> currentSet (CImpulseAnalysis& analysis)
{
    std::unique_ptr<CImpulseAnalysisDataSet> set;
    EXPECT_TRUE (analysis.copyCurrentDataSet (set));
    return set;
}

// Looks up the reverberation time of an octave band without selecting it, so the current band
// stays as it is. Testing the tag keeps out a third octave of the same centre. The centres are
// nominal values that float holds exactly, so == is enough.
double bandRt60 (CImpulseAnalysis& analysis, float centre)
{
    std::vector<CImpulseAnalysisDataSet> sets;
    EXPECT_TRUE (analysis.copyBandDataSets (sets));
    for (const auto& set : sets)
        if (set.tag == 1 && set.centre == centre)
            return set.rt60;
    ADD_FAILURE() << "no octave band at " << centre;
    return 0.0;
}
}

// Moves single decay points and checks the effect at three levels: the band's own RT60 and EDT,
// the figures that combine several bands, and a second analysis that gets the same markers from a
// file. At the end a full recomputation has to bring back the first results, which are kept for
// that from the start.
TEST (ImpulseAnalysis, MovedDecayPointsGiveTheMetricsOfThoseMarkersAndTheFiguresAcrossBandsFollow)
{
    const auto x = reverberantImpulse (0.8, 96000, 48000.0, 0.05);
    CImpulseAnalysis analysis;
    analysis.setComputeDecay (true);
    analysis.setComputeAlcons (true);
    analysis.setComputeBassRatio (true);
    ASSERT_TRUE (analysis.loadImpulse (48000.0f, x.data(), (int) x.size(), 24));
    double alconsBefore = 0.0, second = 0.0;
    ASSERT_TRUE (analysis.getAlcons (alconsBefore, second));
    CDecayAnalysis::BassRatio bassBefore;
    ASSERT_TRUE (analysis.getBassRatio (bassBefore));

    // The 2 kHz octave: a later -5 dB point and an earlier end point, each a little lower.
    ASSERT_TRUE (analysis.selectBand (2000.0f, 1));
    const auto before = currentSet (analysis);
    // 480 samples are 10 ms and 4800 are 100 ms. Both points are moved because RT60 depends on the
    // line between them.
    const int minus5 = before->minus5Index + 480, end = before->endIndex - 4800;
    // Levels the marker file (six decimals) holds exactly, for the fresh analysis below.
    const auto sixDecimals = [] (double dB) { return std::round (dB * 1.0e6) / 1.0e6; };
    const double minus5Level = sixDecimals (before->minus5Level - 1.0), endLevel = sixDecimals (before->endLevel - 3.0);
    ASSERT_TRUE (analysis.setDecayPoint (CImpulseAnalysis::DecayPoint::minus5, minus5, minus5Level));
    ASSERT_TRUE (analysis.setDecayPoint (CImpulseAnalysis::DecayPoint::end, end, endLevel));
    auto after = currentSet (analysis);
    // RT60 is 60 dB over the slope between the two points; EDT does not depend on them.
    EXPECT_NEAR (after->rt60, 60.0 / std::abs ((endLevel - minus5Level) / ((end - minus5) / 48000.0)), 1e-9);
    EXPECT_NE (after->rt60, before->rt60);
    // Exact equality: moving these two points must leave EDT untouched, not merely close.
    EXPECT_EQ (after->edt, before->edt);

    const int minus10 = before->minus10Index + 960;
    const double minus10Level = sixDecimals (before->minus10Level - 2.0);
    ASSERT_TRUE (analysis.setDecayPoint (CImpulseAnalysis::DecayPoint::minus10, minus10, minus10Level));
    after = currentSet (analysis);
    // EDT uses the same rule on the line from the start point to the -10 dB point: 10 dB in 0.1 s
    // gives 60 / 100 = 0.6 s.
    EXPECT_NEAR (after->edt, 60.0 / std::abs ((minus10Level - after->startLevel) / ((minus10 - after->startIndex) / 48000.0)), 1e-9);

    // %ALcons follows the 2 kHz band's new RT60, as a fresh analysis given the same markers has it.
    double alconsAfter = 0.0;
    ASSERT_TRUE (analysis.getAlcons (alconsAfter, second));
    EXPECT_NE (alconsAfter, alconsBefore);
    ScopedFreshHome home;
    const auto markers = home.getHome().getChildFile ("markers.csv");
    ASSERT_TRUE (analysis.writeDecayMarkers (markers));
    CImpulseAnalysis fresh;
    fresh.setComputeDecay (true);
    fresh.setComputeAlcons (true);
    fresh.setComputeBassRatio (true);
    ASSERT_TRUE (fresh.loadImpulse (48000.0f, x.data(), (int) x.size(), 24));
    // The markers are read before 2 kHz is ever selected on this analysis. Its set already exists
    // because %ALcons needs it, so the band's line finds its target.
    ASSERT_TRUE (fresh.readDecayMarkers (markers));
    double freshAlcons = 0.0;
    ASSERT_TRUE (fresh.getAlcons (freshAlcons, second));
    EXPECT_NEAR (alconsAfter, freshAlcons, 1e-9);
    ASSERT_TRUE (fresh.selectBand (2000.0f, 1));
    EXPECT_NEAR (currentSet (fresh)->rt60, after->rt60, 1e-9);
    // EDT also uses the unmoved start level, which the file keeps to 1e-6 dB only.
    EXPECT_NEAR (currentSet (fresh)->edt, after->edt, 1e-6);

    // The bass ratio follows the 500 Hz octave's end point.
    ASSERT_TRUE (analysis.selectBand (500.0f, 1));
    const auto band500 = currentSet (analysis);
    // Only the end point moves here; the -5 dB point stays, and the slope between them still
    // changes.
    ASSERT_TRUE (analysis.setDecayPoint (CImpulseAnalysis::DecayPoint::end, band500->endIndex - 4800, band500->endLevel - 3.0));
    CDecayAnalysis::BassRatio bassAfter;
    ASSERT_TRUE (analysis.getBassRatio (bassAfter));
    EXPECT_NE (bassAfter.ratio, bassBefore.ratio);
    // The ratio is the mean RT60 of the 125 and 250 Hz octaves over that of 500 and 1000 Hz: means
    // of 0.9 s and 0.75 s give 1.2. Most of these bands were never selected in this test; their
    // sets come from computing the ratio.
    const double low = (bandRt60 (analysis, 125.0f) + bandRt60 (analysis, 250.0f)) / 2.0;
    const double mid = (bandRt60 (analysis, 500.0f) + bandRt60 (analysis, 1000.0f)) / 2.0;
    EXPECT_NEAR (bassAfter.ratio, low / mid, 1e-9);

    // Recomputing every set finds the markers afresh: the figures are those of the first analysis.
    ASSERT_TRUE (analysis.recomputeDecay (true));
    ASSERT_TRUE (analysis.getAlcons (alconsAfter, second));
    EXPECT_NEAR (alconsAfter, alconsBefore, 1e-9);
    ASSERT_TRUE (analysis.getBassRatio (bassAfter));
    EXPECT_NEAR (bassAfter.ratio, bassBefore.ratio, 1e-9);
    ASSERT_TRUE (analysis.selectBand (2000.0f, 1));
    EXPECT_NEAR (currentSet (analysis)->rt60, before->rt60, 1e-9);

    // Without an impulse nothing moves.
    CImpulseAnalysis empty;
    EXPECT_FALSE (empty.setDecayPoint (CImpulseAnalysis::DecayPoint::start, 10, -1.0));
    EXPECT_FALSE (empty.recomputeDecay (false));
}

TEST (ImpulseAnalysis, AlconsOfAFreshAnalysisTakesTheDefaultDirectWindowOfTenMilliseconds)
{
    const auto x = decayingTone2k (0.5, 65536, 4800);
    CImpulseAnalysis analysis;
    analysis.setComputeDecay (true);
    analysis.setComputeAlcons (true);
    ASSERT_TRUE (analysis.loadImpulse (48000.0f, x.data(), (int) x.size(), 24));
    double s = 0.0, l = 0.0;
    ASSERT_TRUE (analysis.getAlcons (s, l));
    // The test sets no direct window, so the 0.010 s given to the closed form is what the analysis
    // has to use of its own accord. The 0.5 s is the decay time the tone was made with.
    const auto expected = closedFormAlcons (0.5, 0.010);
    EXPECT_NEAR (s, expected.first, 0.01);
    EXPECT_NEAR (l, expected.second, 0.01);
}
