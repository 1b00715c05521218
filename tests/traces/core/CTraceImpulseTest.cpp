// The impulse trace over an analysis of a known system: a 10 ms delay and an exponential tail
// of T = 0.8 s. Its metrics are checked against the closed forms of ISO 3382 for an ideal
// exponential decay: EDT and RT60 equal T, the decay rate is -60 / T dB/s, and the energy
// before the -10 dB point of the Schroeder curve is nine tenths of the whole (D/R 9.54 dB).

#include "ImpulseTestSupport.h"

#include "engine/CImpulseAnalysis.h"
#include "dsp/CSmoothingFractionalOctave.h"
#include "dsp/IWeighting.h"
#include "traces/CTraceImpulse.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The decay has to fit into the recording for the closed forms to hold: 96000 samples at 48 kHz
// are 2 s, and the 1.99 s after the delay take a decay of 0.8 s down by about 149 dB, so cutting
// it off at the end hardly moves the results.
constexpr double reverberationTime = 0.8;
constexpr float rate = 48000.0f;
constexpr int length = 96000;
constexpr int delaySamples = 480;   // 10 ms

// Chooses what is to be computed, loads the impulse and then asks for the frequency response over
// its whole length. The checks are EXPECT because gtest's ASSERT returns without a value and so
// cannot stand in a function that returns one. The trace gets only a raw pointer to the result, so
// each test declares the analysis first and it outlives the trace.
std::unique_ptr<CImpulseAnalysis> knownSystem (bool bands = false)
{
    auto analysis = std::make_unique<CImpulseAnalysis>();
    analysis->setComputeDecay (true);
    analysis->setComputeEnergyTimeCurve (true);
    analysis->setComputeFrequencyResponse (true);
    analysis->setComputeBands (bands);
    // The cast makes the division one of doubles: 480 / 48000 gives the delay as 0.01 s.
    const auto x = vantor::test::reverberantImpulse (reverberationTime, length, rate, delaySamples / (double) rate);
    EXPECT_TRUE (analysis->loadImpulse (rate, x.data(), length, 24));
    EXPECT_TRUE (analysis->computeFrequencyResponse (0, length));
    return analysis;
}
}

// Follows one trace from empty to filled: it answers with zeros until update() copies from the
// analysis, then its format, its samples, its metrics and its response are checked in turn.
TEST (CTraceImpulse, AKnownSystemGivesItsImpulseAndTheClosedFormMetrics)
{
    auto analysis = knownSystem();
    CTraceImpulse trace (analysis.get(), "7:ImpulseTrace", "Room");
    EXPECT_EQ (trace.getKind(), ITrace::impulseKind);
    EXPECT_FALSE (trace.hasAnalysis());   // nothing copied before the first update
    EXPECT_EQ (trace.getRT60(), 0.0);
    trace.update();

    EXPECT_EQ (trace.getOrigin(), ITrace::loaded);   // a loaded impulse
    EXPECT_EQ (trace.getNumBins(), length);
    EXPECT_FLOAT_EQ (trace.getLengthMs(), 2000.0f);
    EXPECT_EQ (trace.getSampleRate(), rate);
    EXPECT_EQ (trace.getBitDepth(), 24);
    EXPECT_EQ (trace.getFFTSize(), length);
    int count = 0;
    const double* samples = trace.getPlotData (ITrace::impulseData, count, false);
    ASSERT_EQ (count, length);
    // Nothing sounds before the delay, so the last sample ahead of it is compared with exactly
    // zero; the one after it is the peak.
    EXPECT_EQ (samples[delaySamples - 1], 0.0);
    EXPECT_NEAR (samples[delaySamples], 7.0, 1e-12);   // the seven band tones in phase
    EXPECT_NEAR (trace.getXValue (ITrace::impulseData, delaySamples), 10.0, 1e-4);
    EXPECT_NE (trace.getPlotData (ITrace::impulseAuxData, count, false), nullptr);
    EXPECT_EQ (count, length);
    // A kind that the trace does not serve must set the count to 0 as well as return null, since
    // count still holds the length from the call before.
    EXPECT_EQ (trace.getPlotData (ITrace::magnitudeData, count, false), nullptr);
    EXPECT_EQ (count, 0);
    EXPECT_EQ (trace.getPeakIndex(), delaySamples);

    ASSERT_TRUE (trace.hasAnalysis());
    EXPECT_NEAR (trace.getRT60(), reverberationTime, 0.01 * reverberationTime);
    EXPECT_NEAR (trace.getEDT(), reverberationTime, 0.01 * reverberationTime);
    // -60 / 0.8 is -75 dB/s, so the one percent allowed here is 0.75 dB/s.
    EXPECT_NEAR (trace.getDecayRate(), -60.0 / reverberationTime, 0.01 * 60.0 / reverberationTime);
    // With nine tenths of the energy before the -10 dB point and one tenth after it, the ratio is
    // 9, which is 9.54 dB.
    EXPECT_NEAR (trace.getDirectToReverberant(), 10.0 * std::log10 (9.0), 0.05);

    // The markers in time order, Ld at the direct sound, each level the decay curve's there.
    const auto ld = trace.getDecayPoint (CTraceImpulse::markerLd);
    EXPECT_EQ (ld.index, delaySamples);
    int curveCount = 0;
    const double* curve = trace.getDecayCurve (curveCount);
    ASSERT_NE (curve, nullptr);
    // Starting at -1 lets the first marker sit at any valid index; each later one must lie
    // strictly after its predecessor.
    int previous = -1;
    for (const int marker : { CTraceImpulse::markerLd, CTraceImpulse::markerLr1, CTraceImpulse::markerLe, CTraceImpulse::markerLr2 })
    {
        const auto point = trace.getDecayPoint (marker);
        EXPECT_GT (point.index, previous) << marker;
        ASSERT_LT (point.index, curveCount);
        EXPECT_DOUBLE_EQ (point.level, curve[point.index]) << marker;
        previous = point.index;
    }
    // At 75 dB/s the curve needs 0.133 s, about 6400 samples, to fall these 10 dB.
    EXPECT_NEAR (trace.getDecayPoint (CTraceImpulse::markerLe).level - ld.level, -10.0, 0.1);
    // markerCount is one past the last marker, and an index of -1 is the answer for "no such
    // point".
    EXPECT_EQ (trace.getDecayPoint (CTraceImpulse::markerCount).index, -1);

    // The frequency response in dB over its frequencies.
    const double* response = trace.getPlotData (ITrace::levelData, count, false);
    int frequencyCount = 0;
    const float* frequencies = trace.getArray (ITrace::levelData, frequencyCount);
    ASSERT_NE (response, nullptr);
    ASSERT_EQ (count, frequencyCount);
    // A real signal of 96000 samples has 48001 bins from 0 Hz to half the sample rate, 0.5 Hz
    // apart.
    EXPECT_EQ (count, length / 2 + 1);
    EXPECT_FLOAT_EQ (frequencies[1], rate / (float) length);
}

TEST (CTraceImpulse, IsNeverSavedNorClonedAndKeepsNoWeighting)
{
    auto analysis = knownSystem();
    CTraceImpulse trace (analysis.get(), "7:ImpulseTrace", "Room");
    trace.update();
    const auto file = juce::File::createTempFile (".srf");
    // The known text shows that a refused save leaves an existing file untouched; the missing.srf
    // check below shows that it creates no new one either.
    ASSERT_TRUE (file.replaceWithText ("kept"));
    EXPECT_FALSE (trace.saveToFile (file.getFullPathName()));
    EXPECT_EQ (file.loadFileAsString(), "kept");
    EXPECT_TRUE (trace.getFilePath().isEmpty());
    EXPECT_FALSE (trace.saveToFile (file.getSiblingFile ("missing.srf").getFullPathName()));
    EXPECT_FALSE (file.getSiblingFile ("missing.srf").exists());
    file.deleteFile();
    EXPECT_EQ (trace.clone(), nullptr);
    trace.setWeighting (nullptr);
    EXPECT_TRUE (trace.getWeightingName().isEmpty());
    EXPECT_FALSE (trace.hasData (ITrace::impulseData));   // one average
    // No update() follows, so the answer changes with the analysis itself and not with the trace's
    // last copy.
    analysis->setAverages (4);
    EXPECT_TRUE (trace.hasData (ITrace::impulseData));
}

TEST (CTraceImpulse, ANewSmoothingRecomputesTheResponseAtTheNextUpdate)
{
    auto analysis = knownSystem();
    CTraceImpulse trace (analysis.get(), "7:ImpulseTrace", "Room");
    trace.update();
    int count = 0;
    const double* plain = trace.getPlotData (ITrace::levelData, count, false);
    // The values are copied out because they are compared after the trace has computed its
    // response anew.
    const std::vector<double> before (plain, plain + count);
    const auto plainTime = trace.getDataTime (ITrace::levelData);
    const auto plotStamp = trace.getPlotStamp();

    trace.setSmoothing (std::make_unique<CSmoothingFractionalOctave> (3));
    trace.update();   // the analysis did not change
    const double* smoothed = trace.getPlotData (ITrace::levelData, count, false);
    ASSERT_EQ (count, (int) before.size());
    // Both updates can fall within the same millisecond, so the data time is only required not to
    // go back, while the stamp must differ.
    EXPECT_NE (trace.getPlotStamp(), plotStamp);
    EXPECT_GE (trace.getDataTime (ITrace::levelData), plainTime);
    double largestChange = 0.0;
    for (int i = 0; i < count; ++i)
        largestChange = std::max (largestChange, std::abs (smoothed[i] - before[(size_t) i]));
    EXPECT_GT (largestChange, 1.0);

    trace.setSmoothing (nullptr);
    trace.update();
    const double* again = trace.getPlotData (ITrace::levelData, count, false);
    // Exact equality shows that the response is computed from the unsmoothed data again, with
    // nothing left over from the smoothing.
    EXPECT_EQ (std::vector<double> (again, again + count), before);
}

TEST (CTraceImpulse, DataTimesFollowTheAnalysisAndUnknownKindsAnswerNow)
{
    auto analysis = knownSystem();
    CTraceImpulse trace (analysis.get(), "7:ImpulseTrace", "Room");
    trace.update();
    const auto impulseTime = trace.getDataTime (ITrace::impulseData);
    EXPECT_GT (impulseTime, 0);
    EXPECT_EQ (trace.getDataTime (ITrace::impulseAuxData), impulseTime);
    // The clock is read before the call, so an answer of "now" cannot be smaller than this.
    const auto before = juce::Time::currentTimeMillis();
    EXPECT_GE (trace.getDataTime (ITrace::phaseData), before);

    // A moved marker is a new decay, even within the same millisecond.
    const auto le = trace.getDecayPoint (CTraceImpulse::markerLe);
    // 2400 samples are 50 ms at 48 kHz. The marker is placed by index and level, and the index
    // must come back unchanged from the trace after its update.
    ASSERT_TRUE (analysis->setDecayPoint (CImpulseAnalysis::DecayPoint::minus10, le.index + 2400, le.level - 3.0));
    trace.update();
    EXPECT_GT (trace.getDataTime (ITrace::impulseData), impulseTime);
    EXPECT_EQ (trace.getDecayPoint (CTraceImpulse::markerLe).index, le.index + 2400);
}

TEST (CTraceImpulse, BandsAndTheSpectrogramAreCopiedAndDroppedWithTheAnalysis)
{
    auto analysis = knownSystem (true);
    CTraceImpulse trace (analysis.get(), "7:ImpulseTrace", "Room");
    // This has to come before update(), which is when the trace takes its copy.
    ASSERT_TRUE (analysis->computeSpectrogram (1024, 0.5f, 6));
    trace.update();

    int octaves = 0;
    trace.visitBands ([&] (const std::vector<CImpulseAnalysisDataSet>& bands)
    {
        // An ASSERT that fails in here leaves only the lambda; octaves then stays at 0 and the
        // check after the visit fails too.
        ASSERT_FALSE (bands.empty());
        EXPECT_EQ (bands.front().key, "Broadband");
        for (const auto& band : bands)
            if (band.tag == 1 && band.centre >= 250.0f && band.centre <= 4000.0f)
            {
                ++octaves;
                EXPECT_NEAR (band.rt60, reverberationTime, 0.03 * reverberationTime) << band.centre;
            }
    });
    // The centres from 250 Hz to 4 kHz an octave apart are 250, 500, 1000, 2000 and 4000 Hz.
    EXPECT_EQ (octaves, 5);

    size_t frames = 0;
    EXPECT_TRUE (trace.visitSpectrogram ([&] (const ImpulseBufferSet& set) { frames = set.frames.size(); }));
    // Half overlap moves the window by 512 samples: (96000 - 1024) / 512 is 185 whole steps, and
    // the first frame makes it 186.
    EXPECT_EQ (frames, (size_t) ((length - 1024) / 512 + 1));
    EXPECT_GT (trace.getSpectrogramTime(), 0);

    // A new analysis of the impulse drops the spectrogram: the trace lets it go too.
    analysis->setHighPassFrequency (20.0f);
    trace.update();
    EXPECT_FALSE (trace.visitSpectrogram ([] (const ImpulseBufferSet&) {}));
    EXPECT_EQ (trace.getSpectrogramTime(), 0);
}
