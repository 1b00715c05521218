/*
 * Checks how the data manager finds, captures, averages, loads, reloads and removes traces. Helper
 * functions build traces from synthetic data sets whose value at each bin is given by a function,
 * so expected results can be worked out by hand. The tests hand these traces to the manager either
 * through a measurement in a group or through its list of stored traces, and then read the outcome
 * back by id, path or list position. The fixture starts each test with a new manager, a new colour
 * pool and two empty groups, so ids and colours are predictable.
 */
#include "DataManagerFixture.h"

#include "app/CColorPool.h"
#include "data/CMeasurementAvg.h"
#include "data/CMeasurementLive.h"
#include "dsp/FftSizeLabels.h"
#include "dsp/ISmoothing.h"
#include "traces/CTraceLiveAvgResponse.h"
#include "traces/CTraceLiveAvgSpectrum.h"
#include "traces/CTraceResponse.h"
#include "traces/CTraceSpectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

using namespace vantor::test;

namespace
{
// Fills the fields that spectrum and response sets have in common; a template serves both types.
// The number of bins comes from the set itself, not from fftSize, so a set that is deliberately
// too short can be framed too. Bin k lies at k * rate / fftSize: with 48000 and 64 the bins are
// 750 Hz apart.
template <typename Set>
void frame (Set& set, float rate, int fftSize)
{
    set.sampleRate = rate;
    set.fftSize = fftSize;
    set.fftSizeLabel = fftSizeToString (fftSize);
    set.bitDepth = 24;
    set.time = 1000;
    for (int k = 0; k < set.getBinCount(); ++k)
        set.getFrequencies()[k] = (float) k * rate / (float) fftSize;
}

/** A stored spectrum trace whose instantaneous level is levelDb(k) dB. */
std::shared_ptr<CTraceSpectrum> spectrum (const juce::String& id, float rate, int fftSize, const std::function<double (int)>& levelDb,
                                          float calibrationOffset = 0.0f)
{
    // A real FFT of size N has N / 2 + 1 bins from 0 Hz to half the rate, so 64 gives 33.
    auto set = std::make_shared<CDataSetSpectrum> ("Device", 0, fftSize / 2 + 1);
    frame (*set, rate, fftSize);
    // The level buffer holds linear power, hence the division by 10: a level of 20 dB is stored as
    // 100.
    for (int k = 0; k < set->getBinCount(); ++k)
        set->getLevelBuffer (false)[k] = std::pow (10.0, levelDb (k) / 10.0);
    auto trace = std::make_shared<CTraceSpectrum> (id, id);
    trace->setDataSet (set);
    trace->setCalibrationOffset (calibrationOffset);
    return trace;
}

/** A stored transfer-function trace with averaged data: magnitude dB(k), H real, coherence c(k). */
std::shared_ptr<CTraceResponse> response (const juce::String& id, const std::function<double (int)>& magnitudeDb,
                                          const std::function<double (int)>& coherence, int fftSize = 64)
{
    auto set = std::make_shared<CDataSetResponse> ("Device", 0, "Device", 1, fftSize / 2 + 1);
    frame (*set, 48000.0f, fftSize);
    for (int k = 0; k < set->getBinCount(); ++k)
    {
        // Magnitude is kept in dB while the real part is a linear amplitude, hence the division by
        // 20: 6 dB becomes about 1.995. With a zero imaginary part both buffers describe the same
        // H.
        set->getMagnitudeBuffer (true, false)[k] = magnitudeDb (k);
        set->getRealBuffer (true, false)[k] = std::pow (10.0, magnitudeDb (k) / 20.0);
        set->getImagBuffer (true, false)[k] = 0.0;
        set->getCoherenceBuffer()[k] = coherence (k);
    }
    auto trace = std::make_shared<CTraceResponse> (id, id);
    trace->setDataSet (set);
    return trace;
}

// Adds two groups of the tab "Vantor" to the base fixture, so that a test can tell what belongs to
// one group from what belongs to the other.
class DataManagerTraces : public DataManagerTest
{
protected:
    DataManagerTraces()
    {
        // Drops a pool left by an earlier test, whose colours may already have been handed out;
        // the colour checks depend on starting from the first one.
        CColorPool::deleteInstance();
        room = manager().createGroup ("Vantor", "Room", {});
        stage = manager().createGroup ("Vantor", "Stage", {});
    }

    // Runs before the base destructor, so the pool goes while the data manager still exists.
    ~DataManagerTraces() override { CColorPool::deleteInstance(); }

    /** A spectrum measurement of the tab with its id, holding the trace. */
    CMeasurement& addMeasurement (MeasurementGroup& group, const juce::String& name, std::shared_ptr<ITrace> trace)
    {
        // The measurement's kind follows the trace's family, so a caller cannot pair a spectrum
        // trace with a transfer-function measurement.
        const int kind = ITrace::isSpectrumFamily (trace->getKind()) ? CMeasurement::spectrum : CMeasurement::transferFunction;
        auto measurement = std::make_unique<CMeasurementLive> (kind, name, 1, 0, 1, 1);
        measurement->setId (manager().makeMeasurementId (kind));
        // The reference is taken before the move, which leaves the pointer empty; the object
        // itself stays where it is, now held by the group.
        auto& added = *measurement;
        EXPECT_TRUE (group.addMeasurement (std::move (measurement)));
        added.addTrace (std::move (trace));
        return added;
    }

    MeasurementGroup* room = nullptr;
    MeasurementGroup* stage = nullptr;
};

// Makes a level function that ignores the bin, for traces with the same value everywhere.
const auto flat = [] (double db) { return [db] (int) { return db; }; };
}

// Covers the three ways to reach a trace: by its id among the measurements, by its id among the
// stored traces, and through the id of its measurement. The last ignores case, unlike the stored
// ids.
TEST_F (DataManagerTraces, FindsMemberTracesBeforeStoredOnesAndChecksLabelsPerTab)
{
    auto& left = addMeasurement (*room, "Left", spectrum ("1:SpectrumTrace", 48000.0f, 64, flat (0.0)));
    addMeasurement (*stage, "Main", spectrum ("2:SpectrumTrace", 48000.0f, 64, flat (0.0)));
    const auto stored = spectrum ("3:SpectrumTrace", 48000.0f, 64, flat (0.0));
    manager().addStoredTrace (false, stored);
    // A null trace is dropped without an entry, which is why the size below is 1.
    manager().addStoredTrace (false, nullptr);
    EXPECT_EQ (manager().getStoredTraces().size(), 1u);

    EXPECT_EQ (manager().findTrace (""), nullptr);
    EXPECT_EQ (manager().findTrace ("2:SpectrumTrace")->getId(), "2:SpectrumTrace");
    EXPECT_EQ (manager().findTrace ("3:SpectrumTrace"), stored);
    EXPECT_EQ (manager().findTrace ("3:spectrumtrace"), nullptr);   // stored ids compare exactly
    EXPECT_EQ (manager().findTrace ("4:SpectrumTrace"), nullptr);
    EXPECT_EQ (manager().getMeasurementTrace (left.getId().toUpperCase()), left.getFirstTrace());
    EXPECT_EQ (manager().getMeasurementTrace ("99:Spectrum"), nullptr);
    EXPECT_EQ (room->getTraceIds(), juce::StringArray ("1:SpectrumTrace"));

    // Labels are trimmed before the check, so a padded id is still taken and a blank label is
    // never free. "2:SpectrumTrace" is in use, but by a measurement of Stage, so it is free for
    // Room.
    struct Case { const char* label; bool free; };
    const Case cases[] = { { "1:SpectrumTrace", false }, { "  1:SpectrumTrace ", false }, { "   ", false }, { "", false },
                           { "2:SpectrumTrace", true }, { "Fresh", true } };
    for (const auto& c : cases)
        EXPECT_EQ (manager().isTraceLabelFree (*room, c.label), c.free) << c.label;
}

TEST_F (DataManagerTraces, CapturedTraceIsAStoredReferenceThatNoLongerChanges)
{
    const auto live = response ("Live:ResponseTrace", flat (-3.0), flat (1.0));
    addMeasurement (*room, "TF", live);

    // An empty id, an empty name and an unknown id each give null, and none of them may leave an
    // entry in the stored list.
    EXPECT_EQ (manager().captureTrace ("", "Copy"), nullptr);
    EXPECT_EQ (manager().captureTrace ("Live:ResponseTrace", ""), nullptr);
    EXPECT_EQ (manager().captureTrace ("8:ResponseTrace", "Copy"), nullptr);
    EXPECT_TRUE (manager().getStoredTraces().empty());

    // Set on the live trace before the capture, so that the copy can show whose smoothing it took
    // over.
    live->setMagnitudeSmoothing (createSmoothing (4));
    const auto copy = std::dynamic_pointer_cast<CTraceResponse> (manager().captureTrace ("Live:ResponseTrace", "Copy"));
    ASSERT_NE (copy, nullptr);
    EXPECT_NE (copy->getId(), live->getId());
    EXPECT_TRUE (copy->getId().endsWith (":ResponseTrace"));
    EXPECT_EQ (copy->getName(), "Copy");
    EXPECT_EQ (copy->getGroupReference(), "ReferenceTrace");
    EXPECT_EQ (copy->getOrigin(), ITrace::copied);
    EXPECT_EQ (copy->getSmoothingValue (true), 6);   // the source's, not the global one
    EXPECT_EQ (manager().getStoredTraces().size(), 1u);
    EXPECT_EQ (manager().findTrace (copy->getId()), copy);

    // Gives the live trace another data set at -20 dB; the copy must still read the -3 dB it was
    // captured with.
    live->setDataSet (response ("x", flat (-20.0), flat (1.0))->getDataSet());   // the measurement runs on
    EXPECT_NEAR (copy->getValue (ITrace::magnitudeData, 5, false), -3.0, 1e-9);
    EXPECT_NEAR (live->getValue (ITrace::magnitudeData, 5, false), -20.0, 1e-9);
}

// An average measurement yields a live trace only for the average kind of its own family. The
// trace shares the measurement's average object instead of copying it, so both see the same
// running data.
TEST_F (DataManagerTraces, LiveAverageTracesAreMadeOverTheAverageOfTheirKindOnly)
{
    ASSERT_TRUE (manager().createLiveAverage (0, "Room", "SpecAvg"));
    ASSERT_TRUE (manager().createLiveAverage (1, "Room", "RespAvg"));
    auto& spectrumAverage = dynamic_cast<CMeasurementAvg&> (*room->findMeasurementByName ("SpecAvg"));
    auto& responseAverage = dynamic_cast<CMeasurementAvg&> (*room->findMeasurementByName ("RespAvg"));
    const auto& left = addMeasurement (*room, "Left", spectrum ("1:SpectrumTrace", 48000.0f, 64, flat (0.0)));

    // Each average is asked for its own kind and for the other one; the last two cases are a plain
    // measurement and a kind that is not a live average.
    struct Case { const CMeasurement* measurement; int kind; bool made; };
    const Case cases[] = { { &spectrumAverage, ITrace::liveAvgSpectrumKind, true }, { &spectrumAverage, ITrace::liveAvgResponseKind, false },
                           { &responseAverage, ITrace::liveAvgResponseKind, true }, { &responseAverage, ITrace::liveAvgSpectrumKind, false },
                           { &left, ITrace::liveAvgSpectrumKind, false }, { &spectrumAverage, ITrace::spectrumKind, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.measurement->getName() + " kind " + juce::String (c.kind));
        const auto trace = manager().createLiveTrace (c.measurement->getId(), "Label " + juce::String (c.kind), c.kind, false, true);
        ASSERT_EQ (trace != nullptr, c.made);
        if (trace == nullptr)
            continue;
        // The table holds const pointers because one of its measurements is const. The two
        // averages were obtained as non-const references, so taking const away from them is
        // allowed.
        auto& average = const_cast<CMeasurementAvg&> (dynamic_cast<const CMeasurementAvg&> (*c.measurement));
        EXPECT_EQ (trace->getKind(), c.kind);
        EXPECT_EQ (trace->getOrigin(), ITrace::live);
        EXPECT_TRUE (trace->getId().endsWith (c.kind == ITrace::liveAvgSpectrumKind ? ":LiveAvgSpectrumTrace" : ":LiveAvgResponseTrace"));
        EXPECT_EQ (trace->getMeasurementName(), average.getLiveAverage()->getName());
        EXPECT_EQ (trace->getGroupName(), "Room");
        EXPECT_EQ (trace->getColour().toPixelARGB(), average.getColour());
        // A trace has one of the two kinds, so one of these casts gives null and its block is
        // skipped.
        if (auto* s = dynamic_cast<CTraceLiveAvgSpectrum*> (trace.get()))
        {
            EXPECT_EQ (s->getLiveAverage(), average.getLiveAverage()) << "shared with the measurement";
        }
        if (auto* r = dynamic_cast<CTraceLiveAvgResponse*> (trace.get()))
        {
            EXPECT_EQ (r->getLiveAverage(), average.getLiveAverage()) << "shared with the measurement";
            EXPECT_FLOAT_EQ (r->getCoherenceBlanking(), manager().getAnalysisSettings().coherenceBlanking);
        }
        EXPECT_EQ (manager().getMeasurementTrace (average.getId()), nullptr) << "not added to the measurement";
    }

    // Called with true, false the new trace is added to the measurement, unlike in the loop above.
    // A second such call returns the trace already there and does not make one labelled "Other".
    const auto added = manager().createLiveTrace (spectrumAverage.getId(), "Shown", ITrace::liveAvgSpectrumKind, true, false);
    ASSERT_NE (added, nullptr);
    EXPECT_EQ (manager().getMeasurementTrace (spectrumAverage.getId()), added);
    EXPECT_EQ (manager().createLiveTrace (spectrumAverage.getId(), "Other", ITrace::liveAvgSpectrumKind, true, false), added);
    EXPECT_EQ (manager().createLiveTrace (spectrumAverage.getId(), added->getId(), ITrace::liveAvgSpectrumKind, true, true), nullptr)
        << "a label that is already a trace id of the tab";
}

// Capturing must copy the average as well as the trace, because a shared average would let the
// stored copy go on changing with the measurement.
TEST_F (DataManagerTraces, ACapturedLiveAverageIsAStoredCopyWithItsOwnAverage)
{
    ASSERT_TRUE (manager().createLiveAverage (0, "Room", "SpecAvg"));
    ASSERT_TRUE (manager().createLiveAverage (1, "Room", "RespAvg"));
    for (const auto* name : { "SpecAvg", "RespAvg" })
    {
        SCOPED_TRACE (name);
        auto& average = dynamic_cast<CMeasurementAvg&> (*room->findMeasurementByName (name));
        const int kind = average.getKind() == CMeasurement::spectrumAverage ? ITrace::liveAvgSpectrumKind : ITrace::liveAvgResponseKind;
        const auto live = manager().createLiveTrace (average.getId(), "Live", kind, true, false);
        ASSERT_NE (live, nullptr);
        // The copy must come out with an empty comment, so the original is given one that would
        // show if it were carried over.
        live->setComment ("live");
        const auto copy = manager().captureTrace (live->getId(), "Copy");
        ASSERT_NE (copy, nullptr);
        EXPECT_EQ (copy->getKind(), kind);
        EXPECT_EQ (copy->getOrigin(), ITrace::copied);
        EXPECT_NE (copy->getId(), live->getId());
        EXPECT_TRUE (copy->getId().endsWith (kind == ITrace::liveAvgSpectrumKind ? ":LiveAvgSpectrumTrace" : ":LiveAvgResponseTrace"));
        EXPECT_EQ (copy->getName(), "Copy");
        EXPECT_EQ (copy->getComment(), "");
        EXPECT_EQ (copy->getGroupReference(), "ReferenceTrace");
        EXPECT_EQ (manager().findTrace (copy->getId()), copy);
        // Held through the common base type, so one comparison serves both kinds; it stays null if
        // the copy is of neither type, and the assertion then stops the test.
        std::shared_ptr<ILiveAvg> copied;
        if (auto* s = dynamic_cast<CTraceLiveAvgSpectrum*> (copy.get()))
            copied = s->getLiveAverage();
        if (auto* r = dynamic_cast<CTraceLiveAvgResponse*> (copy.get()))
            copied = r->getLiveAverage();
        ASSERT_NE (copied, nullptr);
        EXPECT_NE (copied, average.getLiveAverage());
    }
    // Two captures give two entries: the live traces they were taken from do not join the stored
    // list.
    EXPECT_EQ (manager().getStoredTraces().size(), 2u);
}

TEST_F (DataManagerTraces, TracesCanBeAveragedOnlyWithTheSameRateFamilyAndFftLabel)
{
    manager().addStoredTrace (false, spectrum ("s48", 48000.0f, 16384, flat (0.0)));
    manager().addStoredTrace (false, spectrum ("s48b", 48000.0f, 16384, flat (0.0)));
    manager().addStoredTrace (false, spectrum ("s44", 44100.0f, 16384, flat (0.0)));
    manager().addStoredTrace (false, spectrum ("s48-32k", 48000.0f, 32768, flat (0.0)));
    // Same rate and FFT size as "s48", so the only thing that keeps the two from being averaged is
    // that one is a spectrum and the other a response.
    auto tf = response ("r48", flat (0.0), flat (1.0), 16384);
    manager().addStoredTrace (false, tf);

    struct Case { juce::StringArray ids; bool can; };
    // A single trace is not enough, and one unknown id spoils the list. An id that appears twice
    // does no harm, as the last case shows.
    const Case cases[] = {
        { { "s48" }, false },
        { { "s48", "s44" }, false },
        { { "s48", "r48" }, false },
        { { "s48", "s48-32k" }, false },
        { { "s48", "missing" }, false },
        { { "s48", "s48b" }, true },
        { { "s48", "s48b", "s48" }, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (manager().canAverageTraces (c.ids), c.can) << c.ids.joinIntoString (",");
}

TEST_F (DataManagerTraces, SpectrumAverageCountsOffsetsOnlyWhenEveryTraceIsCalibrated)
{
    // Levels 10 and 20 dB; calibration offsets as given.
    struct Case { float offsetA, offsetB; bool asPower; float expectedOffset; double expectedDb; };
    // With both traces calibrated, offsets are added before averaging and the first trace's offset
    // is taken off again: (104 + 110) / 2 - 94 = 13 dB. If one offset is 0, both are ignored: (10
    // + 20) / 2 = 15 dB. Averaging as power takes the mean of the linear values: 10 and 100 give
    // 55, about 17.4 dB, and the calibrated pair gives about 13.96 dB.
    const Case cases[] = {
        { 94.0f, 90.0f, false, 94.0f, (10.0 + 94.0 + 20.0 + 90.0) / 2.0 - 94.0 },
        { 94.0f, 0.0f, false, 0.0f, 15.0 },
        { 0.0f, 0.0f, true, 0.0f, 10.0 * std::log10 ((10.0 + 100.0) / 2.0) },
        { 94.0f, 90.0f, true, 94.0f, 10.0 * std::log10 ((std::pow (10.0, 10.4) + std::pow (10.0, 11.0)) / 2.0) - 94.0 },
    };
    int round = 0;
    for (const auto& c : cases)
    {
        // Both names use the same number, since the increment takes effect after b is built: a0
        // and b0, then a1 and b1. They must differ per round because the stored traces of earlier
        // rounds stay in the list.
        const juce::String a = "a" + juce::String (round), b = "b" + juce::String (round++);
        manager().addStoredTrace (false, spectrum (a, 48000.0f, 64, flat (10.0), c.offsetA));
        manager().addStoredTrace (false, spectrum (b, 48000.0f, 64, flat (20.0), c.offsetB));
        const auto average = std::dynamic_pointer_cast<CTraceSpectrum> (manager().averageSpectrumTraces ({ a, b }, "Mean", c.asPower));
        ASSERT_NE (average, nullptr);
        EXPECT_EQ (average->getName(), "Mean");
        EXPECT_EQ (average->getOrigin(), ITrace::copied);
        EXPECT_EQ (average->getCalibrationOffset(), c.expectedOffset);
        EXPECT_EQ (average->getDataSet()->averagingName, "Averaged Reference File");
        EXPECT_EQ (average->getFFTLabel(), fftSizeToString (64));
        EXPECT_NEAR (average->getValue (ITrace::levelData, 7, false), c.expectedDb, 1e-9);
        EXPECT_EQ (manager().getStoredTraces().back(), average);
    }

    // A second trace with fewer bins spoils the whole average.
    const auto before = manager().getStoredTraces().size();
    // 20 bins instead of the 33 that belong to size 64. Rate and FFT label equal those of "a0", so
    // the bin count alone makes the average fail.
    auto shortSet = std::make_shared<CDataSetSpectrum> ("Device", 0, 20);
    frame (*shortSet, 48000.0f, 64);
    auto shortTrace = std::make_shared<CTraceSpectrum> ("short", "short");
    shortTrace->setDataSet (shortSet);
    manager().addStoredTrace (false, shortTrace);
    EXPECT_EQ (manager().averageSpectrumTraces ({ "a0", "short" }, "Mean", false), nullptr);
    // The one extra entry is the short trace itself; a failed average stores nothing.
    EXPECT_EQ (manager().getStoredTraces().size(), before + 1);
}

// With weighting, a bin counts with its coherence cubed: 1 for trace a and 0.125 for trace b. At
// bin 3 that gives 0.75 / 1.125, about 0.67 dB, and a coherence of 1.0625 / 1.125, about 0.94.
TEST_F (DataManagerTraces, ResponseAverageWeighsValidBinsByCoherenceCubed)
{
    // Trace a: 0 dB, coherence 1 except 0 at bin 4; trace b: 6 dB, coherence 0.5 except 0 at bin 4,
    // and bin 9 blanked in its averaged data.
    const auto a = response ("a", flat (0.0), [] (int k) { return k == 4 ? 0.0 : 1.0; });
    const auto b = response ("b", flat (6.0), [] (int k) { return k == 4 ? 0.0 : 0.5; });
    b->getDataSet()->setBinMask (9, true, false);
    // At 0.9 this would hide all of b's bins, whose coherence is at most 0.5, and the average
    // would be that of a alone. It has to be lifted during the averaging and put back afterwards.
    b->setCoherenceBlanking (0.9f);   // must not blank bins while they are averaged
    manager().addStoredTrace (false, a);
    manager().addStoredTrace (false, b);

    const auto weighted = std::dynamic_pointer_cast<CTraceResponse> (manager().averageResponseTraces ({ "a", "b" }, "Mean", true));
    ASSERT_NE (weighted, nullptr);
    EXPECT_EQ (b->getCoherenceBlanking(), 0.9f);   // restored
    // Takes the result's own blanking out of play, so the validity checks below depend on the
    // bins' masks.
    weighted->setCoherenceBlanking (0.0f);
    EXPECT_NEAR (weighted->getValue (ITrace::magnitudeData, 3, false), (0.0 + 6.0 * 0.125) / 1.125, 1e-9);
    EXPECT_NEAR (weighted->getValue (ITrace::coherenceData, 3, false), (1.0 + 0.5 * 0.125) / 1.125, 1e-9);
    EXPECT_FALSE (weighted->isBinValid (ITrace::magnitudeData, 4, false));   // no weight anywhere
    EXPECT_NEAR (weighted->getValue (ITrace::magnitudeData, 9, false), 0.0, 1e-9);   // b left out
    EXPECT_TRUE (weighted->isBinValid (ITrace::magnitudeData, 9, false));

    // Without weighting both traces count equally, so 0 and 6 dB give 3 dB, and bin 4 stays valid
    // even though neither trace has coherence there.
    const auto plain = std::dynamic_pointer_cast<CTraceResponse> (manager().averageResponseTraces ({ "a", "b" }, "Plain", false));
    ASSERT_NE (plain, nullptr);
    EXPECT_NEAR (plain->getValue (ITrace::magnitudeData, 3, false), 3.0, 1e-9);
    EXPECT_TRUE (plain->getDataSet()->getBinMask (4, true));   // weighed, though its coherence is 0
    int count = 0;
    // The real part is averaged as a linear value, apart from the magnitude in dB: (1 + 1.995) / 2
    // is about 1.498, whereas 3 dB alone would be about 1.413.
    const auto* real = plain->getRealPart (count, false);
    EXPECT_NEAR (real[3], (1.0 + std::pow (10.0, 0.3)) / 2.0, 1e-9);
    EXPECT_EQ (real[0], 0.0);   // bin 0 is left out
    EXPECT_EQ (plain->getMagnitude (count, false)[0], 0.0);
}

// A loaded trace marked as legacy gets its colour from the pool, and that must count as one use.
// Other loaded traces keep the colour they have and take none.
TEST_F (DataManagerTraces, ALegacyTracesPoolColourIsCountedOnce)
{
    auto legacy = spectrum ("1:SpectrumTrace", 48000.0f, 64, flat (0.0));
    legacy->setOrigin (ITrace::loaded);
    legacy->setLegacy (true);
    auto pool = CColorPool::getInstance();
    // Read before the trace is loaded, as the colour that the next taker should get.
    const auto firstColour = pool->getPoolColour (0);
    manager().addLoadedTrace (legacy);
    EXPECT_EQ (legacy->getColour().toPixelARGB(), firstColour);
    EXPECT_EQ (manager().findTrace ("1:SpectrumTrace"), legacy);
    // Each pool colour is handed out twice: the legacy trace used it once.
    EXPECT_EQ (pool->takeColour(), firstColour);
    // The legacy trace and the call above make two uses, so the pool moves on. If loading counted
    // twice, the call above would already have returned another colour; if it did not count, this
    // one would still return the first.
    EXPECT_NE (pool->takeColour(), firstColour);

    auto current = spectrum ("2:SpectrumTrace", 48000.0f, 64, flat (0.0));
    current->setOrigin (ITrace::loaded);
    manager().addLoadedTrace (current);
    EXPECT_EQ (current->getColour().toPixelARGB(), juce::Colours::white);   // its own colour stays
}

TEST_F (DataManagerTraces, LoadedTraceFilesJoinTheStoredTraces)
{
    const auto saved = spectrum ("S", 48000.0f, 64, flat (-10.0));
    saved->setName ("Saved");
    const auto file = home.getHome().getChildFile ("Saved.srf");
    ASSERT_TRUE (saved->saveToFile (file.getFullPathName()));

    // An empty path, a relative path and a file that does not exist all give null and leave the
    // stored list empty.
    EXPECT_EQ (manager().loadTraceFile (""), nullptr);
    EXPECT_EQ (manager().loadTraceFile ("relative.srf"), nullptr);
    EXPECT_EQ (manager().loadTraceFile (home.getHome().getChildFile ("missing.srf").getFullPathName()), nullptr);
    EXPECT_TRUE (manager().getStoredTraces().empty());

    const auto loaded = manager().loadTraceFile (file.getFullPathName());
    ASSERT_NE (loaded, nullptr);
    // The trace was saved with the id "S", so the id is newly assigned on loading, while the name
    // comes from the file.
    EXPECT_EQ (loaded->getId(), "1:SpectrumTrace");
    EXPECT_EQ (loaded->getName(), "Saved");
    EXPECT_EQ (loaded->getFilePath(), file.getFullPathName());
    EXPECT_EQ (manager().getStoredTraces().back(), loaded);
    EXPECT_EQ (manager().findTrace ("1:SpectrumTrace"), loaded);
}

TEST_F (DataManagerTraces, AFileLoadedTwiceIsReadOnceAndTracesAreFoundByTheirFile)
{
    const auto file = home.getHome().getChildFile ("Once.srf");
    ASSERT_TRUE (spectrum ("S", 48000.0f, 64, flat (-10.0))->saveToFile (file.getFullPathName()));

    // Set by the call: true when it read the file, false when it answered with a trace already
    // stored or failed.
    bool loadedNow = false;
    const auto first = manager().loadTraceFileShared (file.getFullPathName(), loadedNow);
    ASSERT_NE (first, nullptr);
    EXPECT_TRUE (loadedNow);
    // Gone from disk: a second read would fail, so an answer proves no second read happened.
    ASSERT_TRUE (file.deleteFile());
    const auto second = manager().loadTraceFileShared (file.getFullPathName(), loadedNow);
    EXPECT_EQ (second, first);
    EXPECT_FALSE (loadedNow);
    EXPECT_EQ (manager().getStoredTraces().size(), 1u);

    const auto missing = manager().loadTraceFileShared (home.getHome().getChildFile ("none.srf").getFullPathName(), loadedNow);
    EXPECT_EQ (missing, nullptr);
    EXPECT_FALSE (loadedNow);

    // Two stored traces of one path (one saved under the other's name): both listed, the first found.
    const auto other = spectrum ("Other", 48000.0f, 64, flat (-20.0));
    // Sets the path without loading anything, so two different traces now claim the same file.
    other->setFilePath (file.getFullPathName());
    manager().addStoredTrace (false, other);
    EXPECT_EQ (manager().getStoredTraceIdsByPath (file.getFullPathName()), juce::StringArray (first->getId(), "Other"));
    EXPECT_EQ (manager().findStoredTrace (file.getFullPathName()), first);
    EXPECT_EQ (manager().findStoredTrace ("elsewhere.srf"), nullptr);
}

TEST_F (DataManagerTraces, RemovingTakesOnlyStoredTracesOutOfTheList)
{
    const auto a = spectrum ("A", 48000.0f, 64, flat (-10.0));
    const auto b = spectrum ("B", 48000.0f, 64, flat (-10.0));
    manager().addStoredTrace (false, nullptr);
    EXPECT_TRUE (manager().getStoredTraces().empty()) << "a null trace is ignored";
    manager().addStoredTrace (false, a);
    manager().addStoredTrace (false, b);

    // A trace that was never stored is ignored, and the list keeps both entries.
    manager().removeTrace (spectrum ("Unknown", 48000.0f, 64, flat (0.0)));
    EXPECT_EQ (manager().getStoredTraces().size(), 2u);
    manager().removeTraceById ("A");
    ASSERT_EQ (manager().getStoredTraces().size(), 1u);
    EXPECT_EQ (manager().getStoredTraces().front(), b);
    // A count of 1 means that the local variable is the last holder, so the manager kept no other
    // reference after the removal.
    EXPECT_EQ (a.use_count(), 1) << "the list let go of it; whoever else holds it keeps it";
}

// Reloading refreshes the data inside the existing trace objects instead of replacing them, so
// whoever holds one of the pointers sees the new levels.
TEST_F (DataManagerTraces, ReloadingKeepsIdsPositionsAndDisplaySettingsAndSurvivesAMissingFile)
{
    const auto fileA = home.getHome().getChildFile ("A.srf");
    const auto fileB = home.getHome().getChildFile ("B.srf");
    ASSERT_TRUE (spectrum ("A", 48000.0f, 64, flat (-10.0))->saveToFile (fileA.getFullPathName()));
    ASSERT_TRUE (spectrum ("B", 48000.0f, 64, flat (-30.0))->saveToFile (fileB.getFullPathName()));
    const auto a = manager().loadTraceFile (fileA.getFullPathName());
    const auto b = manager().loadTraceFile (fileB.getFullPathName());
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);
    const auto idA = a->getId(), idB = b->getId();
    // Changed after loading and not saved, so these values exist only in the object; a reload that
    // took everything from the file would lose them.
    a->setInverted (true);
    a->setDbOffset (3.5f);
    a->setPreferredPlot (2);

    // A changed on disk, B deleted.
    ASSERT_TRUE (spectrum ("A", 48000.0f, 64, flat (-4.0))->saveToFile (fileA.getFullPathName()));
    ASSERT_TRUE (fileB.deleteFile());
    // Taken before the reload as the value to compare with, since B's file is gone by then.
    const double bBefore = b->getValue (ITrace::levelData, 5, true);
    manager().reloadStoredTraces();

    const auto stored = manager().getStoredTraces();
    ASSERT_EQ (stored.size(), 2u);
    EXPECT_EQ (stored[0], a) << "the same object, in the same place";
    EXPECT_EQ (stored[1], b);
    EXPECT_EQ (a->getId(), idA);
    EXPECT_EQ (b->getId(), idB);
    // Reads the -4 dB of the rewritten file; neither the 3.5 dB offset nor the inversion set above
    // shows in this value.
    EXPECT_NEAR (a->getValue (ITrace::levelData, 5, true), -4.0, 1e-6) << "the new data";
    EXPECT_TRUE (a->isInverted());
    EXPECT_FLOAT_EQ (a->getDbOffset(), 3.5f);
    EXPECT_EQ (a->getPreferredPlot(), 2);
    EXPECT_DOUBLE_EQ (b->getValue (ITrace::levelData, 5, true), bBefore) << "an unreadable file leaves the trace as it was";
}

TEST_F (DataManagerTraces, CopyingDataNeedsTracesOfOneFamily)
{
    const auto to = spectrum ("To", 48000.0f, 64, flat (-10.0));
    const auto from = spectrum ("From", 48000.0f, 64, flat (-25.0));
    // Has the same rate and FFT size as the two spectra, so the family is the only reason for the
    // copy to be turned down.
    const auto tf = response ("TF", [] (int) { return -6.0; }, [] (int) { return 1.0; });

    // The refused copy comes first, while the destination still holds its original -10 dB; after
    // the accepted one it reads -25 dB.
    manager().copyTraceData (*to, *tf);
    EXPECT_NEAR (to->getValue (ITrace::levelData, 5, true), -10.0, 1e-6) << "a transfer function is not copied into a spectrum";
    manager().copyTraceData (*to, *from);
    EXPECT_NEAR (to->getValue (ITrace::levelData, 5, true), -25.0, 1e-6);
    EXPECT_EQ (to->getId(), "To") << "the destination keeps its id";
}
