/*
 * Checks the levels, frequencies, bands and distortion that a spectrum trace derives from power
 * values. Live cases feed sines through a running module under a stepped clock, and the trace
 * takes each finished frame in update. Stored cases hand over a set with chosen power per bin, so
 * the expected decibels follow directly. Plot data are kept between reads, which is why many
 * checks change one input and read again. A banding changes what an index means: it then counts
 * bands, not bins.
 */
#include "ModuleTestSupport.h"
#include "TraceTestSupport.h"

#include "dsp/CWeighting.h"
#include "dsp/IBanding.h"
#include "traces/CTraceSpectrum.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vantor::test;

namespace
{
// For power values, hence the factor 10; amplitudes such as a weighting's response take 20. A
// power of zero gives minus infinity.
double db (double power) { return 10.0 * std::log10 (power); }

/** A spectrum module with a stepped clock and a rectangular window, started. */
struct RunningSpectrum
{
    // The members below are initialised before this body runs, so module and clock already exist.
    // With a rectangular window a sine that fits the frame exactly falls into a single bin, which
    // the level checks rely on. Starting comes last, after the setup.
    explicit RunningSpectrum (int size = 1024)
    {
        module->setClock (clock);
        module->clearFaultDetection();
        module->setFFTSize (size);
        module->setWindowType (0);
        module->setRunning (true);
    }
    // A test may have destroyed the module itself to see how its trace copes, hence the null
    // check.
    ~RunningSpectrum()
    {
        if (module != nullptr)
            module->setRunning (false);
    }

    /** Feeds the samples in driver-sized blocks and lets the module compute one frame. */
    void feed (const std::vector<float>& samples)
    {
        // The reference input is null, since a spectrum needs only the measured signal. The last
        // block may be short: 2048 samples make four full blocks, 700 would make one of 512 and
        // one of 188.
        for (size_t start = 0; start < samples.size(); start += 512)
            module->pushSamples (nullptr, samples.data() + start, (int) std::min<size_t> (512, samples.size() - start), 48000.0f, 24);
        // The set is asked for before the clock steps, and the result is not used here. The trace
        // sees the new frame only when its own update is called.
        module->getDataSet();
        clock->step (42);
    }

    std::shared_ptr<SteppedClock> clock = std::make_shared<SteppedClock>();
    std::unique_ptr<CMathModuleSpectrum> module = std::make_unique<CMathModuleSpectrum> ("Spectrum", "Device", 0);
};
}

TEST (CTraceSpectrum, LiveTraceShowsABinCentredSineAtItsLevelAndStopsFollowingWhenCaptured)
{
    RunningSpectrum running;
    constexpr int bin = 64;   // 3000 Hz at 48 kHz with 1024 points
    const auto first = sine (48000 + 2048, bin * 48000.0 / 1024, 0.5);
    // Fed on its own because it is followed by a clock step, which lets the module take in the
    // rate before the long remainder comes.
    running.feed ({ first.begin(), first.begin() + 512 });   // the rate becomes known
    running.feed ({ first.begin() + 512, first.end() });

    CTraceSpectrum trace (running.module.get(), "1:Spectrum", "1:SpectrumTrace", "Live");
    EXPECT_EQ (trace.getOrigin(), ITrace::live);
    trace.update();
    int count = 0;
    const auto* levels = trace.getPlotData (ITrace::levelData, count, false);
    ASSERT_NE (levels, nullptr);
    ASSERT_EQ (count, 513);
    // An amplitude of 0.5 has a mean square of 0.125, or -9.03 dB.
    const double expected = db (0.5 * 0.5 / 2.0);   // the sine's mean square
    EXPECT_NEAR (levels[bin], expected, 0.01);
    // Exactly 64 periods fit into the 1024 points, so nothing leaks into other bins. A frequency
    // between two bins would spread and fail this check.
    EXPECT_LT (levels[bin + 3], expected - 60.0);
    EXPECT_NEAR (trace.getValue (ITrace::levelData, bin, false), expected, 0.01);
    EXPECT_DOUBLE_EQ (trace.getXValue (ITrace::levelData, bin), 3000.0);
    EXPECT_EQ (trace.getFFTSize(), 1024);
    EXPECT_EQ (trace.getSampleRate(), 48000.0f);

    CTraceSpectrum copy ("2:SpectrumTrace", "Copy");
    copy.setComment ("kept");
    // The copy takes over data and name but keeps its own id and comment, so it stays a distinct
    // trace for whoever refers to it by id.
    copy.assignFrom (trace);
    EXPECT_EQ (copy.getOrigin(), ITrace::copied);
    EXPECT_EQ (copy.getId(), "2:SpectrumTrace");
    EXPECT_EQ (copy.getComment(), "kept");
    EXPECT_EQ (copy.getName(), "Live");

    // Twelve dB less on the input: the live trace follows, the copy does not.
    const auto quieter = sine (2048, bin * 48000.0 / 1024, 0.125, 48000 + 2048);
    // The new sine starts at the sample where the first one ended, so the phase runs on without a
    // jump. Its 2048 samples cover two frames, enough to push the louder tone out of the 1024
    // points analysed. A quarter of the amplitude is -12.04 dB.
    running.feed (quieter);
    trace.update();
    // A copy has no module to follow, so update leaves its levels as they were.
    copy.update();
    EXPECT_NEAR (trace.getValue (ITrace::levelData, bin, false), expected - 12.04, 0.01);
    EXPECT_NEAR (copy.getValue (ITrace::levelData, bin, false), expected, 0.01);

    // The module goes: the live trace keeps its last data and update changes nothing.
    running.module->setRunning (false);
    // The trace outlives its module here; the update that follows must not reach for the deleted
    // object.
    running.module.reset();
    trace.update();
    EXPECT_NEAR (trace.getValue (ITrace::levelData, bin, false), expected - 12.04, 0.01);
    EXPECT_NEAR (copy.getValue (ITrace::levelData, bin, false), expected, 0.01);
}

TEST (CTraceSpectrum, AveragedAndRawLevelsAndKindsItDoesNotServe)
{
    CTraceSpectrum trace ("1:SpectrumTrace", "Stored");
    int count = 7;
    EXPECT_EQ (trace.getPlotData (ITrace::levelData, count, false), nullptr);
    EXPECT_EQ (count, 0);
    EXPECT_FALSE (trace.hasData (ITrace::levelData));
    // Without data the value is 0.0, which is also a genuine level of 0 dB, so the number alone
    // does not tell whether there is data.
    EXPECT_EQ (trace.getValue (ITrace::levelData, 3, false), 0.0);

    trace.setDataSet (makeSpectrumSet (48000.0f, 64, [] (int) { return 1.0; }));
    EXPECT_FALSE (trace.hasData (ITrace::levelData));   // values, but not averaged
    ASSERT_NE (trace.getPlotData (ITrace::levelData, count, false), nullptr);
    EXPECT_EQ (count, 33);
    EXPECT_EQ (trace.getPlotData (ITrace::peakData, count, false), nullptr);   // no peak array
    EXPECT_EQ (count, 0);
    EXPECT_FALSE (trace.hasPeakData());
    // For kinds it does not serve, the trace withholds both the values and the frequency array.
    for (int kind : { 2, 3, 6, 10, 11 })
    {
        EXPECT_EQ (trace.getPlotData (kind, count, false), nullptr) << kind;
        EXPECT_EQ (trace.getArray (kind, count), nullptr) << kind;
    }

    // The first function gives the instantaneous power, the second the averaged one: 1.0 reads as
    // 0 dB raw, 0.01 as -20 dB averaged.
    trace.setDataSet (makeSpectrumSet (48000.0f, 64, [] (int) { return 1.0; }, [] (int) { return 0.01; }));
    EXPECT_TRUE (trace.hasData (ITrace::levelData));
    EXPECT_NEAR (trace.getPlotData (ITrace::levelData, count, false)[5], -20.0, 1e-9);
    EXPECT_NEAR (trace.getPlotData (ITrace::levelData, count, true)[5], 0.0, 1e-9);
    EXPECT_NEAR (trace.getLevelsDb (count, false)[5], -20.0, 1e-9);
    EXPECT_NEAR (trace.getLevelsDb (count, true)[5], 0.0, 1e-9);
}

TEST (CTraceSpectrum, PlotDataFollowEveryChangeOfDataWeightingAndChoiceWhileFramesReuseThem)
{
    // A graph asks for the plot data every frame; they are made once per change, so every
    // change must show: a live frame, a new data set, the weighting, raw or averaged, a copy.
    // The plot stamp moves with each change of data or weighting, and only then.
    RunningSpectrum running;
    constexpr int bin = 64;
    const auto loud = sine (48000 + 2048, bin * 48000.0 / 1024, 0.5);
    running.feed ({ loud.begin(), loud.begin() + 512 });
    running.feed ({ loud.begin() + 512, loud.end() });
    CTraceSpectrum live (running.module.get(), "1:Spectrum", "1:SpectrumTrace", "Live");
    PlotStampWatch liveStamp (live);
    live.update();
    EXPECT_TRUE (liveStamp.moved());
    int count = 0;
    const double expected = db (0.5 * 0.5 / 2.0);
    const auto* first = live.getPlotData (ITrace::levelData, count, false);
    ASSERT_NE (first, nullptr);
    EXPECT_NEAR (first[bin], expected, 0.01);
    live.update();   // no new frame: the same data
    // Equal addresses show that an update without a new frame keeps the array instead of making it
    // again.
    EXPECT_EQ (live.getPlotData (ITrace::levelData, count, false), first);
    EXPECT_NEAR (first[bin], expected, 0.01);
    EXPECT_FALSE (liveStamp.moved());
    const auto quieter = sine (2048, bin * 48000.0 / 1024, 0.125, 48000 + 2048);
    running.feed (quieter);
    live.update();
    EXPECT_TRUE (liveStamp.moved());
    EXPECT_NEAR (live.getPlotData (ITrace::levelData, count, false)[bin], expected - 12.04, 0.01);

    CTraceSpectrum stored ("2:SpectrumTrace", "Stored");
    PlotStampWatch storedStamp (stored);
    stored.setDataSet (makeSpectrumSet (48000.0f, 1024, [] (int) { return 1.0; }, [] (int) { return 0.01; }));
    EXPECT_TRUE (storedStamp.moved());
    // Averaged twice, then raw, then averaged again: each switch must give the levels asked for,
    // not those left from the previous read. Choosing between them is up to the caller and changes
    // nothing in the trace, so the stamp stays put.
    EXPECT_NEAR (stored.getPlotData (ITrace::levelData, count, false)[100], -20.0, 1e-9);
    EXPECT_NEAR (stored.getPlotData (ITrace::levelData, count, false)[100], -20.0, 1e-9);
    EXPECT_NEAR (stored.getPlotData (ITrace::levelData, count, true)[100], 0.0, 1e-9);
    EXPECT_NEAR (stored.getPlotData (ITrace::levelData, count, false)[100], -20.0, 1e-9);
    EXPECT_FALSE (storedStamp.moved());

    // The same bin count, other levels.
    stored.setDataSet (makeSpectrumSet (48000.0f, 1024, [] (int) { return 1.0; }, [] (int) { return 0.1; }));
    EXPECT_TRUE (storedStamp.moved());
    // Power 0.1 is -10 dB. The old -20 dB would show that the kept levels were judged current by
    // their size alone.
    EXPECT_NEAR (stored.getPlotData (ITrace::levelData, count, false)[100], -10.0, 1e-9);

    const float f = 100 * 48000.0f / 1024.0f;
    stored.setWeighting (std::make_unique<CWeightingA>());
    EXPECT_TRUE (storedStamp.moved());
    // Levels come from power and the weighting from an amplitude response, but in decibels the two
    // simply add.
    EXPECT_NEAR (stored.getPlotData (ITrace::levelData, count, false)[100], -10.0 + 20.0 * std::log10 (CWeightingA::response (f)), 1e-6);
    stored.setWeighting (nullptr);
    EXPECT_TRUE (storedStamp.moved());
    EXPECT_NEAR (stored.getPlotData (ITrace::levelData, count, false)[100], -10.0, 1e-9);

    CTraceSpectrum copy ("3:SpectrumTrace", "Copy");
    copy.setDataSet (makeSpectrumSet (48000.0f, 1024, [] (int) { return 0.5; }));
    // Reading here makes the copy hold plot data of its own, at -3.01 dB, which assignFrom then
    // has to discard.
    EXPECT_NEAR (copy.getPlotData (ITrace::levelData, count, false)[100], db (0.5), 1e-9);
    // Two traces never share a stamp: a graph may meet a new trace where an old one was.
    EXPECT_NE (copy.getPlotStamp(), stored.getPlotStamp());
    PlotStampWatch copyStamp (copy);
    copy.assignFrom (stored);
    EXPECT_TRUE (copyStamp.moved());
    // The copy gets a fresh stamp instead of taking over the source's along with its data.
    EXPECT_NE (copy.getPlotStamp(), stored.getPlotStamp());
    EXPECT_NEAR (copy.getPlotData (ITrace::levelData, count, false)[100], -10.0, 1e-9);
    const auto* frequencies = copy.getArray (ITrace::levelData, count);
    ASSERT_NE (frequencies, nullptr);
    EXPECT_FLOAT_EQ (frequencies[100], f);
    // The bin count stays the same while the rate changes, so the frequencies must be remade: bin
    // 100 moves from 4687.5 to 4306.6 Hz.
    copy.setDataSet (makeSpectrumSet (44100.0f, 1024, [] (int) { return 0.5; }));
    EXPECT_FLOAT_EQ (copy.getArray (ITrace::levelData, count)[100], 100 * 44100.0f / 1024.0f);
}

TEST (CTraceSpectrum, WeightingIsPreparedOnFirstDataAndAgainAfterARateChange)
{
    CTraceSpectrum trace ("1:SpectrumTrace", "Weighted");
    // A weighting needs the bin frequencies, and these are unknown until a data set brings its
    // rate. Setting it early must therefore work and take effect later.
    trace.setWeighting (std::make_unique<CWeightingA>());   // before any data
    EXPECT_EQ (trace.getWeightingName(), "A");

    for (float rate : { 48000.0f, 44100.0f })
    {
        // Power 1.0 is 0 dB in each bin, so the levels are the weighting curve itself. The second
        // pass differs only in rate; gains kept from the first would belong to the wrong
        // frequencies.
        trace.setDataSet (makeSpectrumSet (rate, 1024, [] (int) { return 1.0; }));
        int count = 0;
        const auto* levels = trace.getPlotData (ITrace::levelData, count, false);
        ASSERT_NE (levels, nullptr);
        for (int bin : { 3, 100, 400 })
        {
            const float f = bin * rate / 1024.0f;
            EXPECT_NEAR (levels[bin], 20.0 * std::log10 (CWeightingA::response (f)), 1e-6) << rate << " " << bin;
            EXPECT_NEAR (trace.getValue (ITrace::levelData, bin, false), levels[bin], 1e-9);
        }
    }
}

TEST (CTraceSpectrum, BandsCarryTheLevelsPowerAndFollowTheData)
{
    // A tone of power 0.01 at 1000 Hz (bin 100 of 4800 points at 48 kHz).
    CTraceSpectrum trace ("1:SpectrumTrace", "Banded");
    trace.setDataSet (makeSpectrumSet (48000.0f, 4800, [] (int k) { return k == 100 ? 0.01 : 0.0; }));
    // Without a banding there are no bands, whatever the data.
    EXPECT_EQ (trace.getBands (false), nullptr);
    trace.setBanding (createBanding (4));   // 1/3 octave
    // The resolution is the fraction of an octave, not the number passed to createBanding: 4
    // selects thirds, reported as 3.
    EXPECT_EQ (trace.getBandingResolution(), 3);

    const auto* bands = trace.getBands (false);
    ASSERT_NE (bands, nullptr);
    int loudest = -1;
    double value = 0.0;
    // The value found is linear power, which is why it goes through db before it is compared with
    // the trace's level below.
    ASSERT_TRUE (bands->findMaxValue (loudest, value));
    EXPECT_NEAR (bands->getBand (loudest)->exactCentre, 1000.0, 1.0);
    double total = 0.0;
    // A bin on a band edge is shared between neighbours, so only the sum over all bands must equal
    // the tone's power. A wrong share would show up here even if the loudest band looked right.
    for (int i = 0; i < bands->size(); ++i)
        total += bands->getBand (i)->value;
    EXPECT_NEAR (total, 0.01, 1e-9);   // every bin's weights add up to one
    // With a banding set, the index passed to getValue and getXValue is a band number.
    EXPECT_NEAR (trace.getValue (ITrace::levelData, loudest, false), db (value), 1e-9);
    EXPECT_NEAR (trace.getXValue (ITrace::levelData, loudest), bands->getBand (loudest)->exactCentre, 1e-9);
}

// Distortion is an amplitude ratio, so the harmonics' power is summed, divided by the
// fundamental's and put under a root: sqrt ((0.006 + 0.004) / 1.0) = 0.1, or 10 %.
TEST (CTraceSpectrum, DistortionIsTheRootOfThePowerRatio)
{
    // 1100 Hz with 2nd and 3rd harmonics of 0.6 % and 0.4 % of its power: 10 % distortion
    // (a plain power ratio would read 1 %). One-hertz bins keep each tone inside its band.
    const auto tones = [] (int k)
    {
        switch (k)
        {
            case 1100: return 1.0;
            case 2200: return 0.006;
            case 3300: return 0.004;
            default:   return 0.0;
        }
    };
    CTraceSpectrum trace ("1:SpectrumTrace", "Distorted");
    // As many points as samples per second make the bin number equal to the frequency in hertz.
    trace.setDataSet (makeSpectrumSet (48000.0f, 48000, tones));
    float percent = -1.0f;
    EXPECT_FALSE (trace.getDistortion (1100.0f, percent));   // no banding

    trace.setBanding (createBanding (4));   // 1/3 octave: too coarse
    // Having a banding is not enough; the call refuses one whose bands are too wide.
    EXPECT_FALSE (trace.getDistortion (1100.0f, percent));

    trace.setBanding (createBanding (6));   // 1/12 octave
    ASSERT_TRUE (trace.getDistortion (1100.0f, percent));
    EXPECT_NEAR (percent, 10.0f, 0.05f);
    EXPECT_FALSE (trace.getDistortion (0.0f, percent));
    // 10848 Hz is refused and 9600 Hz below is accepted, so the upper limit for the fundamental
    // lies between the two.
    EXPECT_FALSE (trace.getDistortion (48000.0f * 0.226f, percent));
    // There is no power at the fundamental either, so a plain ratio would be 0 / 0. The call must
    // still succeed and report exactly zero.
    ASSERT_TRUE (trace.getDistortion (48000.0f * 0.2f, percent));   // silence everywhere above
    EXPECT_EQ (percent, 0.0f);
}

TEST (TraceKinds, OnlyTransferFunctionsAndTheirAveragesAreTransferFunctionKinds)
{
    // A spectrum trace is used on purpose: the answer depends on the kind that was set, not on the
    // class.
    CTraceSpectrum trace ("1:Trace", "T");
    // Each kind is a single bit, and only 2 and 8 count as transfer functions. The first pair
    // names its type so that the type of the list can be deduced; the others follow it.
    for (const auto& [kind, isTransferFunction] : { std::pair { 1, false }, { 2, true }, { 4, false }, { 8, true }, { 16, false } })
    {
        trace.setKind (kind);
        EXPECT_EQ (trace.isTransferFunctionKind(), isTransferFunction) << kind;
    }
}
