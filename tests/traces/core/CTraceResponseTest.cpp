/*
 * Feeds response traces synthetic transfer functions with known phase, delay and level, and
 * compares the curves they give back with closed-form values. A set enters through setDataSet. It
 * is read back as doubles through getPlotData, as floats through getDisplayData or bin by bin
 * through getValue, where the last flag picks raw or averaged data. Curves are made on demand and
 * kept, so several tests change a setting between two reads and expect the second to follow. One
 * test runs a real module instead, then deletes it while the trace lives on. Curve pointers belong
 * to the trace, so values needed later are copied into vectors first.
 */
#include "ModuleTestSupport.h"
#include "TraceTestSupport.h"

#include "dsp/CWeighting.h"
#include "dsp/ISmoothing.h"
#include "dsp/NumericHelpers.h"
#include "traces/CTraceResponse.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vantor::test;

TEST (CTraceResponse, PureDelayGivesLinearUnwrappedPhaseAndItsGroupDelay)
{
    constexpr float rate = 48000.0f;
    constexpr int size = 1024;
    // A delay of d samples turns the phase by 360 * d / size degrees per bin, and unwrapping is
    // unambiguous only while that stays below 180. The largest delay here gives 70.3 degrees per
    // bin and reaches -36000 degrees, 100 full turns, at bin 512.
    for (double delay : { 1.0, 5.0, 37.0, 200.0 })
    {
        CTraceResponse trace ("1:ResponseTrace", "Delay");
        trace.setDataSet (makeResponseSet (rate, size, pureDelay (rate, size, delay)));
        int count = 0;
        const auto* unwrapped = trace.getPlotData (ITrace::unwrappedPhaseData, count, false);
        ASSERT_NE (unwrapped, nullptr);
        // The bins run from DC to Nyquist inclusive, 513 for 1024 points.
        ASSERT_EQ (count, size / 2 + 1);
        for (int k = 0; k < count; ++k)
            ASSERT_NEAR (unwrapped[k], -360.0 * k * delay / size, 1e-6) << delay << " bin " << k;

        // Group delay is the negative phase slope over frequency: 360 * d / size degrees per bin,
        // divided by 360 and by rate / size hertz per bin, leaves d / rate seconds. The trace
        // reports milliseconds, so 37 samples read as 0.771.
        const auto* groupDelay = trace.getPlotData (ITrace::groupDelayData, count, false);
        ASSERT_NE (groupDelay, nullptr);
        for (int k = 0; k < count; ++k)   // the end bins take one-sided differences
            ASSERT_NEAR (groupDelay[k], delay / rate * 1000.0, 1e-6) << delay << " bin " << k;

        const auto* magnitude = trace.getPlotData (ITrace::magnitudeData, count, false);
        ASSERT_NE (magnitude, nullptr);
        EXPECT_NEAR (magnitude[100], 0.0, 1e-9);
        // The tolerance matters at the edge of the range: a delay of one sample puts the Nyquist
        // bin at exactly half a turn, where rounding can land just outside 180.
        const auto* wrapped = trace.getPlotData (ITrace::phaseData, count, false);
        for (int k = 0; k < count; ++k)
            ASSERT_LE (std::abs (wrapped[k]), 180.0 + 1e-9);
    }
}

// A bin without a value must neither turn into a number nor disturb its neighbours. If the marker
// entered the unwrapping as a phase, each bin after the first gap could be off by whole turns.
TEST (CTraceResponse, BinsWithoutValueStayMarkersThroughPhaseAndUnwrapping)
{
    constexpr int size = 256;
    const auto delayed = pureDelay (48000.0f, size, 20.0);   // 28 degrees per bin: wraps every 13 bins
    const auto set = makeResponseSet (48000.0f, size, delayed);
    // Bins without reference energy, as the module leaves them: the marker in H and its magnitude.
    for (int k : { 7, 8, 40, 41, 42, 90 })
    {
        set->getRealBuffer (false, false)[k] = noValueMarker;
        set->getImagBuffer (false, false)[k] = noValueMarker;
        set->getMagnitudeBuffer (false, false)[k] = noValueMarker;
    }
    CTraceResponse trace ("1:ResponseTrace", "Gaps");
    // The markers are written before the trace reads a curve, because a curve already made would
    // not show later edits of the set's buffers.
    trace.setDataSet (set);
    int count = 0;
    const auto* phase = trace.getPlotData (ITrace::phaseData, count, false);
    EXPECT_EQ (phase[8], noValueMarker);
    const auto* unwrapped = trace.getPlotData (ITrace::unwrappedPhaseData, count, false);
    // The widest gap, bins 40 to 42, leaves four steps of 28.125 degrees between bins 39 and 43.
    // That is 112.5 degrees, still under half a turn, so the right number of turns can be found
    // across it. Six missing bins in a row would make it 197 degrees and the expected line could
    // no longer be recovered.
    for (int k = 0; k < count; ++k)
    {
        if (k == 7 || k == 8 || (k >= 40 && k <= 42) || k == 90)
            EXPECT_EQ (unwrapped[k], noValueMarker) << k;
        else
            EXPECT_NEAR (unwrapped[k], -360.0 * k * 20.0 / size, 1e-6) << k;
    }
    const auto* groupDelay = trace.getPlotData (ITrace::groupDelayData, count, false);
    EXPECT_EQ (groupDelay[89], noValueMarker);   // a neighbour has no value
    // At 48 samples per millisecond, 20 samples are 0.417 ms. Bins 59 to 61 all have values, so
    // the difference taken here touches no gap.
    EXPECT_NEAR (groupDelay[60], 20.0 / 48.0, 1e-6);
}

TEST (CTraceResponse, CoherenceNeedsAveragedDataAndNotRaw)
{
    CTraceResponse trace ("1:ResponseTrace", "Coherence");
    // Starts at a non-zero count so that the reset to zero on a null result is visible.
    int count = 5;
    EXPECT_EQ (trace.getPlotData (ITrace::coherenceData, count, false), nullptr);
    EXPECT_EQ (count, 0);
    EXPECT_FALSE (trace.hasData (ITrace::magnitudeData));

    const auto unity = [] (int) { return std::complex<double> (1.0, 0.0); };
    trace.setDataSet (makeResponseSet (48000.0f, 64, unity));
    EXPECT_EQ (trace.getPlotData (ITrace::coherenceData, count, false), nullptr);   // not averaged
    EXPECT_NE (trace.getPlotData (ITrace::magnitudeData, count, false), nullptr);
    // hasData asks for averaged data, while getPlotData with raw off still serves the
    // instantaneous values when there is no average. A non-null curve therefore does not imply
    // that hasData is true.
    EXPECT_FALSE (trace.hasData (ITrace::magnitudeData));

    // The fourth argument makes the set an averaged one and the last function supplies its
    // coherence per bin, so bin 16 holds 16 / 32 = 0.5.
    trace.setDataSet (makeResponseSet (48000.0f, 64, unity, true, [] (int k) { return k / 32.0; }));
    EXPECT_TRUE (trace.hasData (ITrace::magnitudeData));
    EXPECT_TRUE (trace.hasData (ITrace::coherenceData));
    EXPECT_TRUE (trace.hasData (ITrace::phaseData));
    EXPECT_FALSE (trace.hasData (ITrace::windowedMagnitudeData));
    // Coherence exists only across averages; asking for it raw gives null even though the averaged
    // curve is there.
    EXPECT_EQ (trace.getPlotData (ITrace::coherenceData, count, true), nullptr);
    const auto* coherence = trace.getPlotData (ITrace::coherenceData, count, false);
    ASSERT_NE (coherence, nullptr);
    EXPECT_DOUBLE_EQ (coherence[16], 0.5);
    // Kinds this trace does not serve must give null rather than some other curve.
    for (int kind : { 0, 1, 10, 12 })
        EXPECT_EQ (trace.getPlotData (kind, count, false), nullptr) << kind;
}

// A bin can be invalid for two separate reasons: the trace's coherence threshold, which touches
// averaged data only, and the masks carried by the data set, one for averaged and one for
// instantaneous data.
TEST (CTraceResponse, CoherenceBlankingInvalidatesAveragedBinsAtOrBelowTheThreshold)
{
    const auto unity = [] (int) { return std::complex<double> (1.0, 0.0); };
    // Bins 5, 6 and 7 lie below, on and above the default threshold of 0.15; the comparison
    // includes equality, so bin 6 is blanked too.
    const auto set = makeResponseSet (48000.0f, 64, unity, true, [] (int k) { return k == 5 ? 0.1 : (k == 6 ? 0.15 : 0.9); });
    set->setBinMask (9, true, false);    // blanked by the threshold of the averages
    set->setBinMask (10, false, false);  // blanked in the instantaneous data only
    CTraceResponse trace ("1:ResponseTrace", "Blanking");
    trace.setDataSet (set);
    EXPECT_EQ (trace.getCoherenceBlanking(), CTraceResponse::defaultCoherenceBlanking);

    struct Case { int kind, bin; bool raw, valid; };
    // Bins 9 and 10 are mirror images: each is masked in one kind of data and valid in the other.
    // Unwrapped phase at bin 5 stays valid despite its low coherence. Bin 500 is far past the 33
    // bins of a 64-point set and still counts as valid, so isBinValid is no substitute for a
    // bounds check.
    const Case cases[] = {
        { ITrace::magnitudeData, 5, false, false },   // coherence 0.1 <= 0.15
        { ITrace::magnitudeData, 6, false, false },   // exactly the threshold
        { ITrace::magnitudeData, 7, false, true },
        { ITrace::phaseData, 5, false, false },
        { ITrace::coherenceData, 5, false, true },    // coherence itself is not blanked by coherence
        { ITrace::magnitudeData, 5, true, true },     // raw data are not blanked by coherence
        { ITrace::magnitudeData, 9, false, false },
        { ITrace::magnitudeData, 9, true, true },
        { ITrace::magnitudeData, 10, true, false },
        { ITrace::magnitudeData, 10, false, true },
        { ITrace::unwrappedPhaseData, 5, false, true },
        { ITrace::magnitudeData, 500, false, true },   // outside the data
    };
    for (const auto& c : cases)
        EXPECT_EQ (trace.isBinValid (c.kind, c.bin, c.raw), c.valid) << c.kind << " " << c.bin << " " << c.raw;

    // In the mask a set bit means a valid bin, the same sense as isBinValid.
    juce::BigInteger mask;
    trace.getBlankingMask (mask, ITrace::magnitudeData, false);
    EXPECT_FALSE (mask[5]);
    EXPECT_TRUE (mask[7]);

    trace.setCoherenceBlanking (0.0f);   // off
    EXPECT_TRUE (trace.isBinValid (ITrace::magnitudeData, 5, false));
    // Turning the coherence threshold off does not bring this bin back, since its blanking comes
    // from the data set.
    EXPECT_FALSE (trace.isBinValid (ITrace::magnitudeData, 9, false));
    // Values outside 0 to 1 are clamped rather than refused.
    trace.setCoherenceBlanking (2.0f);
    EXPECT_EQ (trace.getCoherenceBlanking(), 1.0f);
    trace.setCoherenceBlanking (-1.0f);
    EXPECT_EQ (trace.getCoherenceBlanking(), 0.0f);
}

TEST (CTraceResponse, SmoothedPhaseIsRecomputedAfterTheUnwrappedPhaseUsedItsBuffer)
{
    constexpr int size = 1024;
    CTraceResponse trace ("1:ResponseTrace", "Smoothed");
    trace.setDataSet (makeResponseSet (48000.0f, size, pureDelay (48000.0f, size, 30.0), true));
    trace.setPhaseSmoothing (createSmoothing (3));   // 1/3 octave
    // The flag picks the smoothing asked about: false for phase, true for magnitude. Only phase
    // smoothing was set, so the magnitude name is empty.
    EXPECT_EQ (trace.getSmoothingValue (false), 3);
    EXPECT_EQ (trace.getSmoothingName (true), "");

    int count = 0;
    const auto* first = trace.getPlotData (ITrace::phaseData, count, false);
    // A copy is needed because the next call may overwrite the array behind this pointer;
    // comparing through the pointer could end up comparing an array with itself.
    const std::vector<double> smoothed (first, first + count);
    // Called only for its side effect on the shared buffer. If the trace still took that buffer
    // for the smoothed phase, the next read would return unwrapped values.
    trace.getPlotData (ITrace::unwrappedPhaseData, count, false);
    const auto* again = trace.getPlotData (ITrace::phaseData, count, false);
    ASSERT_EQ (count, (int) smoothed.size());
    // Exact equality is intended: the same calculation on the same input must give the same bits.
    for (int k = 0; k < count; ++k)
        ASSERT_EQ (again[k], smoothed[(size_t) k]) << k;

    // The raw data are another result, not the cached averaged one.
    trace.setDataSet (makeResponseSet (48000.0f, size, [] (int) { return std::complex<double> (0.0, 1.0); }, true));
    const auto set = trace.getDataSet();
    for (int k = 0; k < set->getBinCount(); ++k)
    {
        // The first flag selects the averaged buffers. Editing them in place works here because no
        // phase has been read since setDataSet. The averaged value 1 + 0i has phase 0, the
        // instantaneous 0 + 1i has 90 degrees.
        set->getRealBuffer (true, false)[k] = 1.0;   // averaged: 0 degrees, instantaneous: 90
        set->getImagBuffer (true, false)[k] = 0.0;
    }
    trace.setPhaseSmoothing (nullptr);
    EXPECT_NEAR (trace.getPlotData (ITrace::phaseData, count, false)[50], 0.0, 1e-9);
    EXPECT_NEAR (trace.getPlotData (ITrace::phaseData, count, true)[50], 90.0, 1e-9);
    // The raw curve was read just before, so a value taken from whatever was made last would be 90
    // here.
    EXPECT_NEAR (trace.getValue (ITrace::phaseData, 50, false), 0.0, 1e-9);
}

TEST (CTraceResponse, LiveTraceFollowsARunningModuleAndForgetsItWhenDeleted)
{
    constexpr int fftSize = 1024;
    auto clock = std::make_shared<SteppedClock>();
    auto module = std::make_unique<CMathModuleResponse> ("TF", "Device", 0, "Device", 1, 1024);
    // The stepped clock replaces real time, so frames are computed when the test calls step and
    // the outcome does not depend on thread timing. The module is configured fully before it is
    // started.
    module->setClock (clock);
    module->clearFaultDetection();
    module->setFFTSize (fftSize);
    module->setAverager (createAverage (1));
    module->setThresholdDb (-90.0f);
    module->setRunning (true);

    auto trace = std::make_shared<CTraceResponse> (module.get(), "1:Response", "1:ResponseTrace", "Live");
    EXPECT_EQ (trace->getOrigin(), ITrace::live);
    trace->update();
    int count = 0;
    EXPECT_EQ (trace->getPlotData (ITrace::magnitudeData, count, false), nullptr);   // nothing published yet

    // Identical reference and measurement, in driver-sized blocks.
    const int length = 48000 + 8192 + 4 * fftSize;
    const auto noise = whiteNoise (length, 0.5, 11);
    // The same pointer serves as reference and measurement, which makes the transfer function
    // exactly one: 0 dB, 0 degrees and coherence 1, whatever the noise is. The last block is
    // shortened when the range is no multiple of 512.
    const auto push = [&] (int from, int to)
    {
        for (int start = from; start < to; start += 512)
            module->pushSamples (noise.data() + start, noise.data() + start, std::min (512, to - start), 48000.0f, 24);
    };
    // One small block and one tick come first, so the module knows the sample rate before the bulk
    // of the noise arrives.
    push (0, 512);
    module->getDataSet();
    ASSERT_TRUE (clock->step (42));
    const int first = length - 4 * fftSize;
    push (512, first);
    // Each pass supplies one full frame of 1024 new samples. The trace updates before the clock
    // steps, so the frame computed by the last step is collected by the extra update after the
    // loop.
    for (int frame = 0; frame < 4; ++frame)
    {
        push (first + frame * fftSize, first + (frame + 1) * fftSize);
        trace->update();
        ASSERT_TRUE (clock->step (42));
    }
    trace->update();

    // Threshold and averaging form were set on the module only; the trace picks them up along with
    // the data.
    EXPECT_EQ (trace->getMagnitudeThreshold(), -90.0f);
    EXPECT_EQ (trace->getAveragingForm(), 1);
    const auto* magnitude = trace->getPlotData (ITrace::magnitudeData, count, false);
    ASSERT_NE (magnitude, nullptr);
    ASSERT_EQ (count, fftSize / 2 + 1);
    // Kept by value, to be compared with the curve after the module is gone.
    const std::vector<double> lastMagnitude (magnitude, magnitude + count);
    const auto dataTime = trace->getDataTime (ITrace::magnitudeData);
    EXPECT_TRUE (trace->hasData (ITrace::magnitudeData));
    const auto* phase = trace->getPlotData (ITrace::phaseData, count, false);
    const auto* coherence = trace->getPlotData (ITrace::coherenceData, count, false);
    ASSERT_NE (phase, nullptr);
    ASSERT_NE (coherence, nullptr);
    // Starts above DC, so bin 0 is left unchecked.
    for (int k = 1; k < count; ++k)
    {
        ASSERT_NEAR (lastMagnitude[(size_t) k], 0.0, 1e-6) << k;
        ASSERT_NEAR (trace->getValue (ITrace::phaseData, k, false), 0.0, 1e-6) << k;
        ASSERT_NEAR (trace->getValue (ITrace::coherenceData, k, false), 1.0, 1e-6) << k;
    }

    // A captured copy before the module goes.
    CTraceResponse copy ("2:ResponseTrace", "Copy");
    copy.assignFrom (*trace);
    EXPECT_EQ (copy.getOrigin(), ITrace::copied);
    EXPECT_EQ (copy.getAveragingForm(), 1);

    // The module is stopped before it is destroyed, while the trace still refers to it.
    module->setRunning (false);
    module.reset();   // tells the trace, which forgets it
    trace->update();
    // An unchanged time shows that update took nothing new, rather than publishing the old data
    // again.
    EXPECT_EQ (trace->getDataTime (ITrace::magnitudeData), dataTime);
    magnitude = trace->getPlotData (ITrace::magnitudeData, count, false);
    ASSERT_NE (magnitude, nullptr);
    EXPECT_EQ (std::vector<double> (magnitude, magnitude + count), lastMagnitude);
    EXPECT_EQ (copy.getNumBins(), fftSize / 2 + 1);
    trace.reset();   // the trace no longer reaches for its module when it goes
}

TEST (CTraceResponse, MagnitudeIsMadeOncePerDataButFollowsWeightingAndSmoothingAtOnce)
{
    // A graph asks for the magnitude every frame: made once per data set, forgotten by every
    // change of what it is made with. A step of 12 dB at bin 100; smoothing spreads it. The
    // plot stamp moves with each change, blanking too, and only then.
    constexpr int size = 1024;
    CTraceResponse trace ("1:ResponseTrace", "Step");
    // The watch reports whether the stamp moved since it was last asked. Each change is followed
    // by its own query; an unread move would otherwise make a later EXPECT_FALSE fail.
    PlotStampWatch stamp (trace);
    // The upper value is 10^(12 / 20), the amplitude ratio of 12 dB.
    trace.setDataSet (makeResponseSet (48000.0f, size, [] (int k) { return std::complex<double> (k < 100 ? 1.0 : 3.981071705534973, 0.0); }));
    EXPECT_TRUE (stamp.moved());
    int count = 0;
    // Fetches the curve anew on each call, so each check also tests whether a kept curve is still
    // current.
    const auto magnitudeAt = [&] (int bin) { return trace.getPlotData (ITrace::magnitudeData, count, false)[bin]; };
    EXPECT_NEAR (magnitudeAt (99), 0.0, 1e-6);
    EXPECT_NEAR (magnitudeAt (100), 12.0, 1e-6);
    EXPECT_NEAR (magnitudeAt (99), 0.0, 1e-6);
    EXPECT_FALSE (stamp.moved());

    trace.setMagnitudeSmoothing (createSmoothing (3));
    EXPECT_TRUE (stamp.moved());
    // A third of an octave around bin 99 reaches from about 88 to 111, so bins from the raised
    // side pull the level up from 0 dB.
    EXPECT_GT (magnitudeAt (99), 1.0) << "smoothed";
    trace.setMagnitudeSmoothing (nullptr);
    EXPECT_TRUE (stamp.moved());
    EXPECT_NEAR (magnitudeAt (99), 0.0, 1e-6);
    // The stamp covers the trace as a whole: it moves for phase smoothing although the magnitude
    // stays the same.
    trace.setPhaseSmoothing (createSmoothing (3));
    EXPECT_TRUE (stamp.moved());

    const float f = 50 * 48000.0f / size;
    trace.setWeighting (std::make_unique<CWeightingA>());
    EXPECT_TRUE (stamp.moved());
    // The response is 0 dB at bin 50, 2343.75 Hz, so the weighting alone remains.
    EXPECT_NEAR (magnitudeAt (50), 20.0 * std::log10 (CWeightingA::response (f)), 1e-6);
    trace.setWeighting (nullptr);
    EXPECT_TRUE (stamp.moved());
    EXPECT_NEAR (magnitudeAt (50), 0.0, 1e-6);

    trace.setCoherenceBlanking (0.5f);
    EXPECT_TRUE (stamp.moved());

    trace.setDataSet (makeResponseSet (48000.0f, size, [] (int) { return std::complex<double> (0.5, 0.0); }));
    EXPECT_TRUE (stamp.moved());
    EXPECT_NEAR (magnitudeAt (50), 20.0 * std::log10 (0.5), 1e-6);
    EXPECT_FALSE (stamp.moved());
}

TEST (CTraceResponse, DisplayDataIsThePlotDataAsFloatsMadeAgainOnlyWhenThatChanges)
{
    // Graphs read a curve's single-precision copy every frame: the same values as floats, the
    // same array while nothing changed, the new values as soon as the data or a setting did.
    constexpr int size = 1024;
    CTraceResponse trace ("1:ResponseTrace", "Step");
    int count = 5;
    EXPECT_EQ (trace.getDisplayData (ITrace::magnitudeData, count, false), nullptr) << "no data yet";
    EXPECT_EQ (count, 0);
    trace.setDataSet (makeResponseSet (48000.0f, size, pureDelay (48000.0f, size, 20.0)));

    // Compares both forms of one curve. A failed ASSERT leaves only this lambda, so the remaining
    // kinds are still checked.
    const auto expectFloatsOf = [&] (int kind, bool raw)
    {
        int plotCount = 0, displayCount = 0;
        const double* plot = trace.getPlotData (kind, plotCount, raw);
        const float* display = trace.getDisplayData (kind, displayCount, raw);
        ASSERT_NE (display, nullptr);
        ASSERT_EQ (displayCount, plotCount);
        for (int k = 0; k < plotCount; ++k)
            ASSERT_EQ (display[k], (float) plot[k]) << "kind " << kind << " bin " << k;
    };
    for (int kind : { (int) ITrace::magnitudeData, (int) ITrace::phaseData, (int) ITrace::unwrappedPhaseData })
        expectFloatsOf (kind, false);
    expectFloatsOf (ITrace::magnitudeData, true);
    EXPECT_EQ (trace.getDisplayData (ITrace::coherenceData, count, false), nullptr) << "not averaged";
    EXPECT_EQ (count, 0);

    // Comparing addresses, not values, catches a needless second conversion.
    const float* first = trace.getDisplayData (ITrace::magnitudeData, count, false);
    EXPECT_EQ (trace.getDisplayData (ITrace::magnitudeData, count, false), first) << "kept while nothing changed";

    trace.setWeighting (std::make_unique<CWeightingA>());
    expectFloatsOf (ITrace::magnitudeData, false);
    const float f = 50 * 48000.0f / size;
    // The tolerance is wider than for plot data because a float carries only about seven digits.
    EXPECT_NEAR (trace.getDisplayData (ITrace::magnitudeData, count, false)[50], 20.0 * std::log10 (CWeightingA::response (f)), 1e-4);

    trace.setDataSet (makeResponseSet (48000.0f, size, [] (int) { return std::complex<double> (0.5, 0.0); }));
    // Phase is read first after the new data, so bringing its copy up to date must not mark the
    // stale magnitude copy as current. The weighting outlives the data set and adds to the new
    // -6.02 dB.
    expectFloatsOf (ITrace::phaseData, false);
    EXPECT_NEAR (trace.getDisplayData (ITrace::magnitudeData, count, false)[50],
                 20.0 * std::log10 (0.5) + 20.0 * std::log10 (CWeightingA::response (f)), 1e-4) << "the new data set";
}
