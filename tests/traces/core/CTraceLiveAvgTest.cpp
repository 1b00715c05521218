// Live-average traces over running modules fed with known signals: the trace recombines its
// average on update and shows what the average combined; a captured copy owns a frozen
// average of its own.

#include "LiveAvgContributors.h"

#include "dsp/CWeighting.h"
#include "dsp/COctaveBands.h"
#include "dsp/IBanding.h"
#include "dsp/NumericHelpers.h"
#include "traces/CTraceLiveAvgResponse.h"
#include "traces/CTraceLiveAvgSpectrum.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vantor::test;

namespace
{
// The bin of the contributors' sine, at 3000 Hz as the frequency checks below confirm.
constexpr int testBin = contributorTestBin;

// Builds an average that is ready but has combined nothing yet; the trace's update() does that.
// The contributors are passed as plain pointers to the test's own objects, which are declared
// before the average so that they outlive it.
std::shared_ptr<CLiveAvgSpectrum> activeSpectrumAverage (std::initializer_list<ILiveAvgContributor*> contributors, int mode = 1)
{
    auto average = std::make_shared<CLiveAvgSpectrum> ("Avg");
    for (auto* c : contributors)
        EXPECT_TRUE (average->addContributor (c));
    average->setMode (mode);
    average->setActive (true);
    return average;
}

// The counterpart for responses; it sets no mode, so the average works in the one it starts with.
std::shared_ptr<CLiveAvgResponse> activeResponseAverage (std::initializer_list<ILiveAvgContributor*> contributors)
{
    auto average = std::make_shared<CLiveAvgResponse> ("Avg");
    for (auto* c : contributors)
        EXPECT_TRUE (average->addContributor (c));
    average->setActive (true);
    return average;
}

/** The mean of two dB values as powers (mode 1) or as dB (mode 2). */
double mean (double a, double b, int mode)
{
    // For -20 and -26 dB this gives -23 dB, while the power mean below gives about -22.04 dB, far
    // enough apart for a tolerance of 0.001 to tell the modes from each other.
    if (mode == 2)
        return 0.5 * (a + b);
    return 10.0 * std::log10 (0.5 * (std::pow (10.0, a / 10.0) + std::pow (10.0, b / 10.0)));
}
}

// Goes through both modes with a fresh average and trace each time, first empty and then updated,
// and compares every bin with a mean worked out here from the contributors' own levels.
TEST (CTraceLiveAvgSpectrum, ShowsThePowerOrDecibelMeanOfItsContributorsBinForBin)
{
    SpectrumContributor a ("A", -20.0), b ("B", -26.0);
    const auto setA = a.module.getDataSet(), setB = b.module.getDataSet();
    ASSERT_NE (setA, nullptr);
    ASSERT_NE (setB, nullptr);
    for (const int mode : { 1, 2 })
    {
        SCOPED_TRACE (liveAvgModeName (mode));
        CTraceLiveAvgSpectrum trace (activeSpectrumAverage ({ &a, &b }, mode), "1:LiveAvgSpectrumTrace", "Avg");
        EXPECT_EQ (trace.getKind(), ITrace::liveAvgSpectrumKind);
        EXPECT_EQ (trace.getOrigin(), ITrace::live);
        // The count starts at -1 so that the 0 expected below can only have been written by the
        // call.
        int count = -1;
        EXPECT_EQ (trace.getPlotData (ITrace::levelData, count, false), nullptr) << "nothing combined before the first update";
        EXPECT_EQ (count, 0);

        trace.update();
        const int n = trace.getNumBins();
        ASSERT_EQ (n, contributorFftSize / 2 + 1);
        for (const bool raw : { false, true })
        {
            const auto* levels = trace.getPlotData (ITrace::levelData, count, raw);
            ASSERT_NE (levels, nullptr);
            ASSERT_EQ (count, n);
            // No averager: the averaged mean is made of the contributors' levels too.
            const auto* dbA = setA->getLevelsDb (false);
            const auto* dbB = setB->getLevelsDb (false);
            // This comparison can be as tight as 1e-9 because both sides start from the same
            // measured levels. The check against -20 and -26 dB after the loop is looser, as it
            // also takes in how exactly the analysis measures the sine.
            for (int k = 0; k < n; ++k)
                ASSERT_NEAR (levels[k], mean (dbA[k], dbB[k], mode), 1e-9) << k;
            EXPECT_NEAR (levels[testBin], mean (-20.0, -26.0, mode), 1e-3);
        }
        EXPECT_NEAR (trace.getValue (ITrace::levelData, testBin, false), mean (-20.0, -26.0, mode), 1e-3);
    }
}

TEST (CTraceLiveAvgSpectrum, AnswersFromTheAverageWithoutPeakHoldOrAveragedPair)
{
    SpectrumContributor a ("A", -20.0), b ("B", -26.0);
    CTraceLiveAvgSpectrum trace (activeSpectrumAverage ({ &a, &b }), "1:LiveAvgSpectrumTrace", "Avg");
    EXPECT_EQ (trace.getFFTSize(), contributorFftSize) << "known from the contributors before any update";
    trace.update();

    EXPECT_EQ (trace.getSampleRate(), 48000.0f);
    EXPECT_EQ (trace.getBitDepth(), 24);
    EXPECT_EQ (trace.getFFTLabel(), "1k");
    // False although the levels can be read: the question is whether there is an averaged set
    // beside the instantaneous one, and here there is none.
    EXPECT_FALSE (trace.hasData (ITrace::levelData));
    int count = -1;
    EXPECT_EQ (trace.getPlotData (ITrace::peakData, count, false), nullptr);
    EXPECT_EQ (count, 0);
    EXPECT_EQ (trace.getArray (ITrace::peakData, count), nullptr);
    EXPECT_EQ (trace.getPlotData (ITrace::magnitudeData, count, false), nullptr);
    const auto* f = trace.getArray (ITrace::levelData, count);
    ASSERT_EQ (count, trace.getNumBins());
    EXPECT_FLOAT_EQ (f[testBin], 3000.0f);
    EXPECT_DOUBLE_EQ (trace.getXValue (ITrace::levelData, testBin), 3000.0);

    const int n = trace.getNumBins();
    struct Case { int kind, index; double expected; };
    // The index 0 and the two just outside the range, -1 and n, all answer 0.0, as does a kind
    // that is not served; only the last case reads a real level, about -22.04 dB.
    const Case cases[] = { { ITrace::levelData, 0, 0.0 }, { ITrace::levelData, -1, 0.0 }, { ITrace::levelData, n, 0.0 },
                           { ITrace::peakData, testBin, 0.0 }, { ITrace::levelData, testBin, mean (-20.0, -26.0, 1) } };
    for (const auto& c : cases)
        EXPECT_NEAR (trace.getValue (c.kind, c.index, false), c.expected, 1e-3) << c.kind << " " << c.index;
}

// Compares the two ways of reading one bin under A weighting, then switches to bands, where an
// index means a band and no longer a bin.
TEST (CTraceLiveAvgSpectrum, WeightingIsAddedToPlotDataButNotToValuesAndBandsReadTheMean)
{
    SpectrumContributor a ("A", -20.0), b ("B", -26.0);
    CTraceLiveAvgSpectrum trace (activeSpectrumAverage ({ &a, &b }), "1:LiveAvgSpectrumTrace", "Avg");
    trace.setWeighting (std::make_unique<CWeightingA>());
    trace.update();
    int count = 0;
    const double weighted = trace.getPlotData (ITrace::levelData, count, false)[testBin];
    const double plain = trace.getValue (ITrace::levelData, testBin, false);
    EXPECT_NEAR (plain, mean (-20.0, -26.0, 1), 1e-3);
    // The response is a linear gain, hence the 20 log10; in decibels the weighting is a plain
    // addition, so the mean itself cancels out of the difference.
    EXPECT_NEAR (weighted - plain, 20.0 * std::log10 (CWeightingA::response (3000.0)), 1e-6);
    EXPECT_GT (trace.getPlotDataTime(), 0);

    trace.setWeighting (nullptr);
    EXPECT_EQ (trace.getPlotDataTime(), 0) << "a new weighting forgets the last band computation";
    trace.setBanding (createBanding (4));   // 1/3 octave
    // The cast gives access to findBand and exactCentre, which the checks below need from the
    // octave bands.
    const auto* bands = dynamic_cast<const COctaveBands*> (trace.getBands (false));
    ASSERT_NE (bands, nullptr);
    EXPECT_EQ (trace.getPeakBands (false), nullptr);
    int hint = 0;
    const auto* band = bands->findBand (3000.0f, hint);
    int index = 0;
    // findBand returns the band itself, but the trace is asked by index, so the index is found by
    // comparing pointers. If no band matches, it ends at size() and the ASSERT stops the test
    // before it is used.
    while (index < bands->size() && bands->getBand (index) != band)
        ++index;
    ASSERT_LT (index, bands->size());
    // All the sines' power sits in one bin of that band.
    EXPECT_NEAR (trace.getValue (ITrace::levelData, index, false), mean (-20.0, -26.0, 1), 1e-3);
    EXPECT_DOUBLE_EQ (trace.getXValue (ITrace::levelData, index), bands->getBand (index)->exactCentre);
}

TEST (CTraceLiveAvgSpectrum, RecombinesOnUpdateWhileACapturedCopyKeepsItsCurve)
{
    SpectrumContributor a ("A", -20.0, contributorFftSize, 94.0f), b ("B", -26.0, contributorFftSize, 90.0f);
    const auto average = activeSpectrumAverage ({ &a, &b });
    CTraceLiveAvgSpectrum live (average, "1:LiveAvgSpectrumTrace", "Avg");
    live.setComment ("live comment");
    live.update();
    // Every contributor calibrated: each offset applied, the largest taken off again.
    const double before = mean (-20.0 + 94.0, -26.0 + 90.0, 1) - 94.0;
    EXPECT_NEAR (live.getValue (ITrace::levelData, testBin, false), before, 1e-3);
    EXPECT_FLOAT_EQ (live.getCalibrationOffset(), 94.0f);

    CTraceLiveAvgSpectrum copy;
    // The id is given before the assignment to show that assignFrom keeps the copy's own; the
    // comment of the live trace is not taken over either.
    copy.setId ("2:LiveAvgSpectrumTrace");
    copy.assignFrom (live);
    EXPECT_EQ (copy.getKind(), ITrace::liveAvgSpectrumKind);
    EXPECT_EQ (copy.getOrigin(), ITrace::copied);
    EXPECT_EQ (copy.getId(), "2:LiveAvgSpectrumTrace");
    EXPECT_EQ (copy.getComment(), "");
    EXPECT_NE (copy.getLiveAverage(), average) << "the copy owns an average of its own";
    EXPECT_FLOAT_EQ (copy.getCalibrationOffset(), 94.0f);

    // New data in a contributor must not show until the trace's update() recombines the average,
    // so the old value is checked once more first.
    a.analyse (-10.0);
    EXPECT_NEAR (live.getValue (ITrace::levelData, testBin, false), before, 1e-3) << "no recombination before update";
    live.update();
    // The copy is updated as well, to show that its curve stays because its average is frozen and
    // not because nobody asked for a new one.
    copy.update();
    // Now 84 and 64 dB: the mean is about 81.03 dB, and less 94 it is -12.97 dB.
    const double after = mean (-10.0 + 94.0, -26.0 + 90.0, 1) - 94.0;
    EXPECT_NEAR (live.getValue (ITrace::levelData, testBin, false), after, 1e-3);
    EXPECT_NEAR (copy.getValue (ITrace::levelData, testBin, false), before, 1e-3);

    // Stopping the contributors empties the live average; the copy keeps its curve.
    a.module.setRunning (false);
    b.module.setRunning (false);
    live.update();
    int count = -1;
    EXPECT_EQ (live.getNumBins(), 0);
    EXPECT_EQ (live.getPlotData (ITrace::levelData, count, false), nullptr);
    EXPECT_NEAR (copy.getValue (ITrace::levelData, testBin, false), before, 1e-3);
    EXPECT_EQ (copy.getNumBins(), contributorFftSize / 2 + 1);
}

// Checks who owns which average: a live trace shares the one it is given, while a copy is the sole
// keeper of its own, which goes when the copy does.
TEST (CTraceLiveAvgTraces, ALiveTraceLeavesItsAverageAliveAndACopyTakesItsOwnAlong)
{
    SpectrumContributor a ("A", -20.0);
    ResponseContributor r ("R", 0.1, false);
    const auto spectrumAverage = activeSpectrumAverage ({ &a });
    const auto responseAverage = activeResponseAverage ({ &r });
    // Weak pointers watch the copies' averages without keeping them alive, so they can tell after
    // the inner block whether the averages are gone.
    std::weak_ptr<CLiveAvgSpectrum> copiedSpectrum;
    std::weak_ptr<CLiveAvgResponse> copiedResponse;
    {
        CTraceLiveAvgSpectrum spectrum (spectrumAverage, "1:LiveAvgSpectrumTrace", "S");
        CTraceLiveAvgResponse response (responseAverage, "2:LiveAvgResponseTrace", "R");
        spectrum.update();
        response.update();
        CTraceLiveAvgSpectrum spectrumCopy;
        spectrumCopy.assignFrom (spectrum);
        CTraceLiveAvgResponse responseCopy;
        responseCopy.assignFrom (response);
        copiedSpectrum = spectrumCopy.getLiveAverage();
        copiedResponse = responseCopy.getLiveAverage();
        EXPECT_FALSE (copiedSpectrum.expired());
        EXPECT_FALSE (copiedResponse.expired());
    }
    EXPECT_TRUE (copiedSpectrum.expired());
    EXPECT_TRUE (copiedResponse.expired());
    // One owner is left, this test's own pointer: the live trace has let go of its share, and the
    // copy never took one.
    EXPECT_EQ (spectrumAverage.use_count(), 1);
    EXPECT_EQ (responseAverage.use_count(), 1);
    EXPECT_TRUE (spectrumAverage->update()) << "the measurement's average lives on";
}

TEST (CTraceLiveAvgResponse, ShowsTheMeanOfItsContributorsInBothBuffers)
{
    ResponseContributor a ("A", 0.1, false), b ("B", 0.05, false);
    const auto average = activeResponseAverage ({ &a, &b });
    CTraceLiveAvgResponse trace (average, "1:LiveAvgResponseTrace", "Avg");
    EXPECT_EQ (trace.getKind(), ITrace::liveAvgResponseKind);
    EXPECT_EQ (trace.getOrigin(), ITrace::live);
    EXPECT_EQ (trace.getNumBins(), 0);
    EXPECT_FALSE (trace.hasData (ITrace::magnitudeData));
    trace.update();
    EXPECT_GT (trace.getDataTime (ITrace::phaseData), 0);
    EXPECT_EQ (trace.getDataTime (ITrace::phaseData), trace.getDataTime (ITrace::magnitudeData));

    const int n = trace.getNumBins();
    ASSERT_EQ (n, contributorFftSize / 2 + 1);
    std::vector<double> expected ((size_t) n);
    // The mean is taken of the decibel values: -20 and about -26.02 dB give -23.01 dB.
    const double meanDb = 0.5 * (20.0 * std::log10 (0.1) + 20.0 * std::log10 (0.05));
    // Counts the bins that were really compared, since those without data are passed over.
    int judged = 0;
    for (const bool raw : { false, true })
    {
        SCOPED_TRACE (raw ? "instantaneous" : "averaged");
        int count = 0;
        const auto* magnitude = trace.getPlotData (ITrace::magnitudeData, count, raw);
        ASSERT_EQ (count, n);
        // The average is asked directly with the same raw flag. The trace should hand on these
        // very values, so they are compared for equality and not within a tolerance.
        ASSERT_TRUE (average->copyMagnitude (expected.data(), n, raw, nullptr));
        for (int k = 0; k < n; ++k)
            ASSERT_DOUBLE_EQ (magnitude[k], expected[(size_t) k]) << k;
        const auto* phase = trace.getPlotData (ITrace::phaseData, count, raw);
        ASSERT_EQ (count, n);
        const auto* real = trace.getRealPart (count, raw);
        ASSERT_TRUE (average->copyRealPart (expected.data(), n, raw));
        // The first and the last bin, 0 Hz and half the sample rate, are left out of the
        // comparison.
        for (int k = 1; k < n - 1; ++k)
        {
            ASSERT_DOUBLE_EQ (real[k], expected[(size_t) k]) << k;
            // The mean is known only where the average has data; the check on judged keeps this
            // from skipping nearly everything.
            if (! average->hasDataAt (k, raw))
                continue;
            ASSERT_TRUE (trace.isBinValid (ITrace::magnitudeData, k, raw)) << k;
            ASSERT_NEAR (trace.getValue (ITrace::magnitudeData, k, raw), meanDb, 1e-4) << k;
            ASSERT_NEAR (phase[k], 0.0, 1e-4) << k;
            ++judged;
        }
    }
    // One pass can judge at most n - 2 bins, so more than n proves that both the averaged and the
    // instantaneous buffers were compared.
    EXPECT_GT (judged, n);

    // The contributors average: the average has coherence, raw or not.
    EXPECT_TRUE (trace.hasData (ITrace::groupDelayData));
    for (const bool raw : { false, true })
    {
        int count = 0;
        const auto* coherence = trace.getPlotData (ITrace::coherenceData, count, raw);
        ASSERT_EQ (count, n);
        EXPECT_NEAR (coherence[100], 1.0, 1e-6);
    }
    // judged has done its work by now and only serves as the count that the call fills in.
    const auto* groupDelay = trace.getPlotData (ITrace::groupDelayData, judged, false);
    ASSERT_NE (groupDelay, nullptr);
    EXPECT_NEAR (groupDelay[100], 0.0, 1e-3) << "ms: no delay between the inputs";
}

// Separates three things: which kinds have data at all, which bins count as valid, and how the
// coherence threshold narrows that choice for magnitude and phase.
TEST (CTraceLiveAvgResponse, ServesKindsTwoToSixAndJudgesBinsByDataAndCoherence)
{
    // B has uncorrelated noise in its measurement: the mean coherence falls below 1 in places.
    ResponseContributor a ("A", 0.1, false), b ("B", 0.05, false, 0.05);
    const auto average = activeResponseAverage ({ &a, &b });
    CTraceLiveAvgResponse trace (average, "1:LiveAvgResponseTrace", "Avg");
    trace.update();
    const int n = trace.getNumBins();
    ASSERT_GT (n, 100);

    int count = -1;
    for (const int kind : { (int) ITrace::windowedMagnitudeData, (int) ITrace::windowedPhaseData, (int) ITrace::liveImpulseData,
                            (int) ITrace::impulseAuxData, (int) ITrace::levelData })
    {
        EXPECT_EQ (trace.getPlotData (kind, count, false), nullptr) << kind;
        EXPECT_EQ (trace.getArray (kind, count), nullptr) << kind;
    }
    // These kinds must each have an array, in contrast to those in the loop above.
    for (const int kind : { 2, 3, 4, 5, 6 })
        EXPECT_NE (trace.getArray (kind, count), nullptr) << kind;
    // A bin's frequency is its index times the sample rate over the FFT size, for derived kinds as
    // well.
    EXPECT_DOUBLE_EQ (trace.getXValue (ITrace::unwrappedPhaseData, 100), 100.0 * 48000.0 / contributorFftSize);

    struct Case { int kind, index; bool valid; };
    // Bin 100 is valid for magnitude, phase and coherence but not for unwrapped phase or group
    // delay, although those have data to plot. Bin 0 is invalid like the indices outside the
    // range.
    const Case cases[] = { { ITrace::magnitudeData, 0, false }, { ITrace::magnitudeData, n, false }, { ITrace::magnitudeData, -1, false },
                           { ITrace::unwrappedPhaseData, 100, false }, { ITrace::groupDelayData, 100, false },
                           { ITrace::magnitudeData, 100, true }, { ITrace::phaseData, 100, true }, { ITrace::coherenceData, 100, true } };
    trace.setCoherenceBlanking (0.0f);
    for (const auto& c : cases)
        EXPECT_EQ (trace.isBinValid (c.kind, c.index, false), c.valid) << c.kind << " " << c.index;

    // With blanking, a bin of magnitude or phase must be more coherent than the threshold.
    std::vector<double> coherence ((size_t) n);
    // The reference is the averaged coherence (raw is false); the loop below judges by it even
    // where it asks for the instantaneous phase.
    ASSERT_TRUE (average->copyCoherence (coherence.data(), n, false));
    const float threshold = 0.999f;
    trace.setCoherenceBlanking (threshold);
    juce::BigInteger mask;
    trace.getBlankingMask (mask, ITrace::magnitudeData, false);
    int blanked = 0;
    for (int k = 1; k < n - 1; ++k)
    {
        if (! average->hasDataAt (k, false))
            continue;
        // The comparison is strict: a bin exactly at the threshold is blanked.
        const bool coherent = coherence[(size_t) k] > threshold;
        ASSERT_EQ (trace.isBinValid (ITrace::magnitudeData, k, false), coherent) << k;
        ASSERT_EQ (trace.isBinValid (ITrace::phaseData, k, true), coherent) << k;
        // The coherence itself is not blanked, so it stays visible where magnitude and phase are
        // hidden.
        ASSERT_TRUE (trace.isBinValid (ITrace::coherenceData, k, false)) << k;
        // Despite the name of the method, a set bit marks a bin that is kept, and a clear one a
        // bin that is blanked.
        ASSERT_EQ (mask[k], coherent) << k;
        blanked += coherent ? 0 : 1;
    }
    // Without at least one blanked bin the loop would also pass if the threshold were ignored.
    EXPECT_GT (blanked, 0);
}

// Gives the live trace settings of its own before the capture, so that the copy can be seen to
// take over the smoothing, the blanking and the data time along with the curve.
TEST (CTraceLiveAvgResponse, ACapturedCopySurvivesItsContributorsStopping)
{
    ResponseContributor a ("A", 0.1, false), b ("B", 0.05, false);
    CTraceLiveAvgResponse live (activeResponseAverage ({ &a, &b }), "1:LiveAvgResponseTrace", "Avg");
    live.setMagnitudeSmoothing (createSmoothing (4));
    live.setCoherenceBlanking (0.5f);
    live.update();
    int count = 0;
    const std::vector<double> before (live.getPlotData (ITrace::magnitudeData, count, false),
                                      live.getPlotData (ITrace::magnitudeData, count, false) + count);

    CTraceLiveAvgResponse copy;
    copy.assignFrom (live);
    EXPECT_EQ (copy.getKind(), ITrace::liveAvgResponseKind);
    EXPECT_EQ (copy.getOrigin(), ITrace::copied);
    EXPECT_EQ (copy.getSmoothingValue (true), live.getSmoothingValue (true));
    EXPECT_FLOAT_EQ (copy.getCoherenceBlanking(), 0.5f);
    EXPECT_EQ (copy.getDataTime (ITrace::magnitudeData), live.getDataTime (ITrace::magnitudeData));

    // With both contributors stopped the live average has nothing to combine and its trace becomes
    // empty; the copy is updated too and must not follow it.
    a.module.setRunning (false);
    b.module.setRunning (false);
    live.update();
    copy.update();
    EXPECT_EQ (live.getNumBins(), 0);
    EXPECT_EQ (live.getPlotData (ITrace::magnitudeData, count, false), nullptr);
    const auto* after = copy.getPlotData (ITrace::magnitudeData, count, false);
    // The size is asserted first because the loop indexes the saved values by the new count.
    ASSERT_EQ ((size_t) count, before.size());
    for (int k = 0; k < count; ++k)
        ASSERT_DOUBLE_EQ (after[k], before[(size_t) k]) << k;
    EXPECT_TRUE (copy.hasData (ITrace::magnitudeData));
}
