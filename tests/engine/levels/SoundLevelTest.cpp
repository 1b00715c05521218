// The meters' own rules, without a device: levels of one block, resets, the Leq window fill,
// labels, channel positions, clones, listener bookkeeping, and the meter thread's wake-ups.

#include "AllocationCounter.h"
#include "MeterTestSupport.h"

#include "engine/CSoundLevelLEQ.h"
#include "engine/CSoundLevelSPL.h"
#include "engine/CSoundLevelSignal.h"
#include "dsp/CFilterA.h"
#include "dsp/CFilterB.h"
#include "dsp/CFilterC.h"
#include "dsp/NumericHelpers.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

using namespace vantor::test;

namespace
{
std::vector<double> block (double value, int n)
{
    return std::vector<double> ((size_t) n, value);
}

struct Measured
{
    bool ok;
    float level;
    bool clipped;
};

// Calls computeLevel directly on the calling thread, so the answer is there on return without
// listeners or waiting. State kept inside the meter carries over from one call to the next, and
// several tests depend on that.
Measured measure (ISoundLevel& meter, const std::vector<double>& samples, float rate = 48000.0f)
{
    // The level starts at a value far from any expected reading, so a meter that returns without
    // writing it fails the comparison instead of passing by luck.
    Measured m { false, 12345.0f, false };
    m.ok = meter.computeLevel (samples.data(), (int) samples.size(), rate, 24, m.level, m.clipped);
    return m;
}

// Weighting 1 is Fast and 2 is Slow, as the label test shows; 0 adds no suffix to the label. The
// result is handed out as the base type so that tests can hold different meters alike.
std::unique_ptr<ISoundLevel> makeSpl (int weighting)
{
    auto meter = std::make_unique<CSoundLevelSPL>();
    meter->setTimeWeighting (weighting);
    return meter;
}

/** Feeds blocks straight into the meter as a driver would, after announcing the active inputs. */
void feed (ISoundLevel& meter, const juce::BigInteger& active, const std::vector<std::vector<float>>& channels, int blocks)
{
    // The announcement has to precede the blocks, because a meter that does not yet know the
    // active inputs drops what it receives.
    meter.activeChannelsChanged ("Dev", active);
    // The pointers borrow the callers' vectors, one per active channel in ascending order. The
    // block length comes from the first vector, so the list must not be empty and the other
    // vectors must be at least as long.
    std::vector<const float*> pointers;
    for (const auto& c : channels)
        pointers.push_back (c.data());
    for (int b = 0; b < blocks; ++b)
        meter.audioBlockReceived ("Dev", pointers.data(), (int) pointers.size(), (int) channels.front().size(), 48000.0f, 24);
}
}

TEST (SoundLevel, InvalidBlocksAreRefusedAndLeaveTheOutputsAlone)
{
    const auto samples = block (0.5, 64);
    struct Case
    {
        const double* data;
        int count;
        float rate;
    };
    // Each row spoils a single argument and keeps the other two valid, so a refusal can be traced
    // to that argument alone.
    const Case cases[] = { { nullptr, 64, 48000.0f }, { samples.data(), 0, 48000.0f }, { samples.data(), -1, 48000.0f },
                           { samples.data(), 64, 0.0f }, { samples.data(), 64, -48000.0f } };
    CSoundLevelSPL spl;
    CSoundLevelLEQ leq;
    CSoundLevelSignal signal;
    for (ISoundLevel* meter : { (ISoundLevel*) &spl, (ISoundLevel*) &leq, (ISoundLevel*) &signal })
    {
        for (const auto& c : cases)
        {
            // Both outputs start at values that a stray write would disturb. Clipped starts true
            // because a meter that cleared it before checking its arguments would go unnoticed if
            // it started false.
            float level = 12345.0f;
            bool clipped = true;
            EXPECT_FALSE (meter->computeLevel (c.data, c.count, c.rate, 24, level, clipped)) << meter->getLabel();
            EXPECT_EQ (level, 12345.0f);
            EXPECT_TRUE (clipped);
        }
    }
}

TEST (SoundLevel, SilenceReadsAsTheFloorOnEveryMeterAndNeverAsMinusInfinity)
{
    CSoundLevelLEQ leq;
    CSoundLevelSignal signal;
    // The three SPL meters are released from their owners to share one list with the two on the
    // stack. The loop therefore has to delete exactly those three, which is what the pointer
    // comparison at its end decides.
    for (ISoundLevel* meter : { makeSpl (0).release(), makeSpl (1).release(), makeSpl (2).release(),
                                (ISoundLevel*) &leq, (ISoundLevel*) &signal })
    {
        // The expected floor of -138.4738 dB is an amplitude of 2^-23 (23 times 6.0206 dB). Taking
        // the logarithm of a plain zero would give minus infinity instead.
        const auto m = measure (*meter, block (0.0, 480));
        EXPECT_TRUE (m.ok);
        EXPECT_NEAR (m.level, -138.4738f, 1e-4) << meter->getLabel();
        EXPECT_FALSE (m.clipped);
        if (meter != &leq && meter != &signal)
            delete meter;
    }
}

TEST (SoundLevel, TheSignalMeterClipsAtFullScaleOfEitherSign)
{
    struct Case
    {
        double sample;
        float level;
        bool clipped;
    };
    // Levels above full scale are reported as they are, not capped: 1.5 reads 20 log10 (1.5) =
    // 3.5218 dB. The sample 0.9999 lies within the level tolerance of 0 dB, so there the clip flag
    // is what tells it from full scale.
    const Case cases[] = { { 1.0, 0.0f, true }, { -1.0, 0.0f, true }, { 1.5, 3.5218f, true },
                           { 0.9999, -0.000869f, false }, { -0.5, -6.0206f, false } };
    CSoundLevelSignal meter;
    for (const auto& c : cases)
    {
        // One odd sample among a hundred shows that the meter reads the peak and not the mean.
        // With 0.5 at index 50 the mean square would be (99 * 0.01 + 0.25) / 100 = 0.0124, about
        // -19.1 dB, while the peak is -6.0206 dB.
        auto samples = block (0.1, 100);
        samples[50] = c.sample;
        const auto m = measure (meter, samples);
        EXPECT_NEAR (m.level, c.level, 1e-3) << c.sample;
        EXPECT_EQ (m.clipped, c.clipped) << c.sample;
    }
}

TEST (SoundLevel, TheSignalMetersPeakIsTheFirstAtFullScaleOrTheLargestWhereverItLies)
{
    // The peak as the meter defines it, sample by sample: the largest magnitude (each rounded to
    // single precision; a NaN passed over), or the first that reaches full scale.
    const auto expectedPeak = [] (const std::vector<double>& samples, bool& clipped)
    {
        clipped = false;
        // Starting from the zero replacement instead of 0 keeps the later conversion to decibels
        // finite when no sample exceeds it.
        float peak = zeroReplacementFloat;
        for (const double x : samples)
        {
            // Rounding comes before the comparison with full scale, which matters for 0.99999998:
            // the nearest single precision value is 1.0f, so this sample counts as a clip although
            // the double is below 1.
            const auto magnitude = (float) std::fabs (x);
            // The negated comparison is deliberate in effect: a NaN compares false with
            // everything, so it is skipped here. Written as magnitude <= peak, the test would let
            // the NaN through and make it the peak.
            if (! (magnitude > peak))
                continue;
            peak = magnitude;
            if (peak >= 1.0f)
            {
                clipped = true;
                // Stopping at the first clip fixes the reported level as well as the flag. With
                // 1.5 at index 66 and -2.0 at index 130 in a block of 131, the answer is 1.5 (3.52
                // dB), not 2.0 (6.02 dB).
                break;
            }
        }
        return peak;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, double>> placed;   // (index, sample) over a block of 0.25
    };
    const Case cases[] = {
        { "largest first", { { 0, -0.75 } } },
        { "largest last", { { -1, 0.75 } } },
        { "largest in a later run", { { 70, -0.875 }, { 3, 0.5 } } },
        { "the first clip counts, not the largest", { { 66, 1.5 }, { 130, -2.0 }, { 1, 0.9 } } },
        { "a clip after a larger sample in the same run", { { 65, 0.99 }, { 67, 1.25 }, { 68, 3.0 } } },
        { "rounds to full scale in single precision", { { 40, 0.99999998 } } },
        { "NaN passed over", { { 2, nan }, { 69, nan }, { 5, 0.6 } } },
        { "infinity clips", { { 9, -std::numeric_limits<double>::infinity() } } },
    };
    CSoundLevelSignal meter;
    // The lengths lie on and around multiples of 4 and 64, so that a peak can fall in a full run,
    // in the remainder after it, or in a block too short for any run.
    for (const int n : { 1, 3, 4, 63, 64, 65, 71, 131, 1024 })
        for (const auto& c : cases)
        {
            auto samples = block (0.25, n);
            for (const auto& [index, value] : c.placed)
            {
                // A negative index counts from the end, so -1 is the last sample at every length.
                // Placements beyond a short block are dropped: with 64 samples, the case with
                // -0.875 at index 70 keeps only its 0.5 at index 3.
                const int at = index < 0 ? n + index : index;
                if (at < n)
                    samples[(size_t) at] = value;
            }
            bool clipped = false;
            float level = expectedPeak (samples, clipped);
            // Up to here level holds the linear peak. It is widened to double and sent through the
            // shared decibel conversion, then narrowed again, which is why the comparison with the
            // meter can ask for exact equality.
            double amplitude = level;
            amplitudeToDecibels (&amplitude, 1);
            const auto m = measure (meter, samples);
            ASSERT_TRUE (m.ok);
            EXPECT_EQ (m.level, (float) amplitude) << c.what << ", " << n << " samples";
            EXPECT_EQ (m.clipped, clipped) << c.what << ", " << n << " samples";
        }
}

TEST (SoundLevel, TheFirstBlockAfterAResetReportsItsOwnLevelFastAndSlow)
{
    // 512 samples at 44.1 kHz: eleven whole 1 ms steps of 44 samples and 28 more.
    for (const int weighting : { 1, 2 })
    {
        // The meter must start from the first block's own mean square. Averaging up from silence
        // instead would leave both time weightings far below -6 dB after only 11.6 ms.
        auto meter = makeSpl (weighting);
        EXPECT_NEAR (measure (*meter, block (0.5, 512), 44100.0f).level, -6.0206f, 1e-3);
        const float decaying = measure (*meter, block (0.05, 512), 44100.0f).level;   // 11.6 ms of decay
        // The bounds hold for both weightings. With the 0.125 s of Fast the mean square falls from
        // 0.25 to about 0.228, or -6.42 dB; Slow falls less and stays closer to -6.02 dB, hence
        // the tight upper limit.
        EXPECT_LT (decaying, -6.03f);
        EXPECT_GT (decaying, -7.0f);
        // Without the reset the next quiet block would only continue the decay and still read near
        // -7 dB. Reading -26.0206 dB proves that the running average is gone.
        meter->resetMeter();
        EXPECT_NEAR (measure (*meter, block (0.05, 512), 44100.0f).level, -26.0206f, 1e-3);

        // A first block shorter than a step reads as its own mean square, too.
        meter->resetMeter();
        EXPECT_NEAR (measure (*meter, block (0.25, 20), 44100.0f).level, -12.0412f, 1e-3);
    }
}

TEST (SoundLevel, BelowOneKilohertzAStepIsOneSample)
{
    // One millisecond at 800 Hz is 0.8 of a sample, so a step length cut down to whole samples
    // would be 0. The meter has to use at least one sample per step to make progress.
    auto meter = makeSpl (1);
    const auto first = measure (*meter, block (0.5, 100), 800.0f);
    EXPECT_TRUE (first.ok);
    EXPECT_NEAR (first.level, -6.0206f, 1e-3);
    // 100 one-sample steps of silence at 800 Hz (0.125 s): one time constant of Fast.
    const auto later = measure (*meter, block (0.0, 100), 800.0f);
    // Each silent step multiplies the mean square by alpha = 0.125 / 0.12625 = 0.9901. After 100
    // steps 0.25 has shrunk to about 0.0924, which is -10.34 dB. The step time is computed in
    // single precision first, as the rate is a float.
    const double alpha = 0.125 / ((double) (1.0f / 800.0f) + 0.125);
    EXPECT_NEAR (later.level, 10.0 * std::log10 (0.25 * std::pow (alpha, 100)), 1e-3);
}

TEST (SoundLevel, LeqOfEqualBlocksIsTheirLevelBeforeAndAfterTheWindowFills)
{
    CSoundLevelLEQ meter;
    ASSERT_TRUE (meter.setIntegrationTime (100));   // 4800 samples at 48 kHz
    // Each block of 960 samples is a fifth of the 4800 in the window. The level must be the mean
    // over what has arrived so far: dividing the first block by the whole window would give 0.05,
    // or -13 dB, instead of -6.0206 dB.
    const int fills[] = { 20, 40, 60, 80, 100, 100, 100 };
    for (const int fill : fills)
    {
        EXPECT_NEAR (measure (meter, block (0.5, 960)).level, -6.0206f, 1e-4);
        EXPECT_EQ (meter.getFillPercent(), fill);
        EXPECT_EQ (meter.isWindowFull(), fill == 100);
    }
}

TEST (SoundLevel, LeqIntegrationTimeRefusesZeroAndKeepsTheWindowForTheSameValue)
{
    CSoundLevelLEQ meter;
    EXPECT_EQ (meter.getIntegrationTime(), 600000);
    EXPECT_FALSE (meter.setIntegrationTime (0));
    EXPECT_FALSE (meter.setIntegrationTime (-5));
    EXPECT_EQ (meter.getIntegrationTime(), 600000);

    ASSERT_TRUE (meter.setIntegrationTime (1000));
    // 24000 samples are half a second at 48 kHz, half of the window. Setting the same time again
    // has to leave them in place; a cleared window would make the silence that follows read as the
    // floor instead of -9.0309 dB.
    measure (meter, block (0.5, 24000));
    EXPECT_EQ (meter.getFillPercent(), 50);
    EXPECT_TRUE (meter.setIntegrationTime (1000));
    EXPECT_EQ (meter.getFillPercent(), 50);
    // Silence now halves the mean: the half-scale second was kept.
    EXPECT_NEAR (measure (meter, block (0.0, 24000)).level, 10.0 * std::log10 (0.125), 1e-4);

    // A different time starts an empty window, so the old measurements are not carried into the
    // new length.
    EXPECT_TRUE (meter.setIntegrationTime (2000));
    EXPECT_EQ (meter.getFillPercent(), 0);
}

TEST (SoundLevel, LongIntegrationTimesUseLongerChunksButTheSameMean)
{
    // Twelve hours: the window is laid out in chunks of 42 ms, and the mean is still exact.
    CSoundLevelLEQ meter;
    // The product is 43,200,000 ms, which still fits an int. Blocks of 100 ms end inside a chunk,
    // so the mean has to count the part of a chunk that has been filled.
    ASSERT_TRUE (meter.setIntegrationTime (12 * 3600 * 1000));
    EXPECT_NEAR (measure (meter, block (0.5, 4800)).level, -6.0206f, 1e-4);
    EXPECT_NEAR (measure (meter, block (0.0, 4800)).level, -9.0309f, 1e-4);
    // 200 ms out of twelve hours is about 0.0005 percent, which the whole-number percentage shows
    // as 0 although the meter already gives a valid level.
    EXPECT_EQ (meter.getFillPercent(), 0);
    EXPECT_EQ (meter.getLabel(), "Leq720");
}

TEST (SoundLevel, LabelsNameTheWeightingTheTimeWeightingAndTheMinutes)
{
    struct Case
    {
        // A factory per row, since a unique_ptr cannot be copied out of an initializer list. The
        // filter supplies the letter in the label, and a meter without one has none. Minutes are
        // cut, not rounded: 119999 ms gives 1.
        std::function<std::unique_ptr<ISoundLevel>()> make;
        const char* label;
    };
    const Case cases[] = {
        { [] { return makeSpl (0); }, "dB SPL" },
        { [] { auto m = makeSpl (1); m->setFilter (std::make_unique<CFilterA>()); return m; }, "dB A SPL Fast" },
        { [] { auto m = makeSpl (2); m->setFilter (std::make_unique<CFilterC>()); return m; }, "dB C SPL Slow" },
        { [] { auto m = makeSpl (0); m->setFilter (std::make_unique<CFilterB>()); return m; }, "dB B SPL" },
        { [] { return std::make_unique<CSoundLevelLEQ>(); }, "Leq10" },
        { [] { auto m = std::make_unique<CSoundLevelLEQ>(); m->setIntegrationTime (60000); m->setFilter (std::make_unique<CFilterA>()); return m; }, "LAeq1" },
        { [] { auto m = std::make_unique<CSoundLevelLEQ>(); m->setIntegrationTime (119999); m->setFilter (std::make_unique<CFilterC>()); return m; }, "LCeq1" },
        { [] { return std::make_unique<CSoundLevelSignal>(); }, "dBFS" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.make()->getLabel(), c.label);
}

TEST (SoundLevel, PositionsPairWantedChannelsWithActiveOnesByRankAndStopAtTheFirstInactive)
{
    struct Case
    {
        // A position is the number of active channels below the wanted one, which is its index
        // among the delivered buffers. Wanting 1 and 3 with 1, 2 and 3 active gives 0 and 2. In
        // the first row channel 2 is active but still gets no position.
        std::initializer_list<int> wanted, active, positions;
    };
    const Case cases[] = {
        { { 0, 2 }, { 1, 2 }, {} },          // channel 0 is not active: the walk ends there
        { { 1, 2 }, { 0, 1, 2 }, { 1, 2 } },
        { { 1, 3 }, { 1, 2, 3 }, { 0, 2 } },
        { { 1, 2, 5 }, { 1, 2, 3 }, { 0, 1 } },
        { {}, { 0, 1 }, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ISoundLevel::computePositions (channelSet (c.wanted), channelSet (c.active)), channelSet (c.positions));
}

TEST (SoundLevel, AMeterIsPassiveUntilToldAndAddsItsChannelsToTheDevicesNeeds)
{
    CSoundLevelSignal meter;
    EXPECT_TRUE (meter.isPassiveListener());
    meter.setPassive (false);
    EXPECT_FALSE (meter.isPassiveListener());

    meter.setChannels (channelSet ({ 1, 4 }));
    // The set goes in holding another user's channel 0 and must come out with it: the meter merges
    // its own channels and does not replace the contents.
    auto required = channelSet ({ 0 });
    meter.getRequiredChannels (required);
    EXPECT_EQ (required, channelSet ({ 0, 1, 4 }));
}

TEST (SoundLevel, AClonesSettingsButNoStateAndNoListeners)
{
    CSoundLevelSPL original;
    original.setChannels (channelSet ({ 2 }));
    original.setPassive (false);
    original.setTimeWeighting (2);
    original.setFilter (std::make_unique<CFilterA>());
    RecordingLevelListener listener;
    original.addListener (&listener);
    // Gives the original a loud history that the clone must not inherit. With Slow, an inherited
    // average would keep the clone's quiet first block near -6 dB. The direct call also notifies
    // no listener, as the final count of 0 confirms.
    measure (original, block (0.5, 4800));

    const auto copy = original.clone();
    EXPECT_EQ (copy->getLabel(), "dB A SPL Slow");
    EXPECT_EQ (copy->getChannels(), channelSet ({ 2 }));
    EXPECT_FALSE (copy->isPassiveListener());
    EXPECT_NEAR (measure (*copy, block (0.05, 480)).level, -26.0206f, 1e-3);   // its own first block

    feed (*copy, channelSet ({ 2 }), { constant (0.5f, 256) }, 4);
    // The clone is stopped before the count is read, so that the check does not race with blocks
    // still being measured.
    copy->stop();
    EXPECT_EQ (listener.size(), 0u);

    CSoundLevelLEQ leq;
    leq.setIntegrationTime (30000);
    leq.setFilter (std::make_unique<CFilterC>());
    EXPECT_EQ (leq.clone()->getLabel(), "LCeq0");
    EXPECT_EQ (CSoundLevelSignal().clone()->getLabel(), "dBFS");
}

TEST (SoundLevel, ListenersAreCalledOncePerEntryAndRemovedWithEveryEntry)
{
    // Delivery happens on the meter's thread, so each stage waits for its expected count before
    // the listeners change. Three blocks give 3 calls to the single entry and 6 to the double one;
    // two more give 5, with the removed listener still at 6.
    CSoundLevelSignal meter;
    meter.setChannels (channelSet ({ 0 }));
    RecordingLevelListener once, twice;
    meter.addListener (nullptr);
    meter.addListener (&once);
    meter.addListener (&twice);
    meter.addListener (&twice);
    feed (meter, channelSet ({ 0 }), { constant (0.5f, 64) }, 3);
    ASSERT_TRUE (twice.waitFor (6));
    ASSERT_TRUE (once.waitFor (3));
    EXPECT_EQ (once.get().front().deviceName, "Dev");

    meter.removeListener (&twice);
    feed (meter, channelSet ({ 0 }), { constant (0.5f, 64) }, 2);
    ASSERT_TRUE (once.waitFor (5));
    EXPECT_EQ (twice.size(), 6u);

    meter.removeAllListeners();
    feed (meter, channelSet ({ 0 }), { constant (0.5f, 64) }, 2);
    meter.stop();
    EXPECT_EQ (once.size(), 5u);
}

TEST (SoundLevel, BlocksBeforeTheActiveInputsAreKnownAreIgnored)
{
    CSoundLevelSignal meter;
    meter.setChannels (channelSet ({ 0 }));
    RecordingLevelListener listener;
    meter.addListener (&listener);
    const auto samples = constant (0.5f, 64);
    const float* pointers[] = { samples.data() };
    // This block at 0.5 would read -6.0206 dB, the later one at 0.25 reads -12.0412 dB. The
    // different levels show which of the two was delivered, and the count of 1 shows that the
    // early one was not merely held back.
    meter.audioBlockReceived ("Dev", pointers, 1, 64, 48000.0f, 24);
    feed (meter, channelSet ({ 0 }), { constant (0.25f, 64) }, 1);
    ASSERT_TRUE (listener.waitFor (1));
    meter.stop();
    ASSERT_EQ (listener.size(), 1u);
    EXPECT_NEAR (listener.get().front().levelDb, -12.0412f, 1e-3);
}

TEST (SoundLevel, TheMeterThreadWakesForABlockAndSleepsWhileNoneComes)
{
    // Three meters measuring, as for three rows whose device delivers nothing for a while.
    CSoundLevelSignal meters[3];
    RecordingLevelListener listener;
    for (auto& meter : meters)
    {
        meter.setChannels (channelSet ({ 0 }));
        meter.addListener (&listener);
        meter.activeChannelsChanged ("Dev", channelSet ({ 0 }));
    }
    // Returns how often the thread woke during 300 ms, as the difference of two running counts. A
    // negative count means that no thread of that name was found, so the test first waits for it
    // to appear.
    const auto idle = [] {
        const auto before = wakeUpsOfThread ("ISoundLevel");
        std::this_thread::sleep_for (std::chrono::milliseconds (300));
        return wakeUpsOfThread ("ISoundLevel") - before;
    };
    // The thread names itself once it runs.
    for (int i = 0; i < 5000 && wakeUpsOfThread ("ISoundLevel") < 0; ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    ASSERT_GE (wakeUpsOfThread ("ISoundLevel"), 0);
    idle();   // the wake-ups of the meters' arrival

    // A thread that looked every 5 ms would wake about 60 times in each idle span.
    EXPECT_LE (idle(), 2);

    // A block that comes while the thread sleeps is measured without another to push it along.
    const auto samples = constant (0.5f, 64);
    const float* pointers[] = { samples.data() };
    // A single block for the middle meter has to wake the thread by itself; the other two have
    // nothing queued. The idle check after it shows that the thread goes back to sleep once the
    // work is done.
    meters[1].audioBlockReceived ("Dev", pointers, 1, 64, 48000.0f, 24);
    ASSERT_TRUE (listener.waitFor (1));
    EXPECT_NEAR (listener.get().front().levelDb, -6.0206f, 1e-3);
    EXPECT_LE (idle(), 2);

    // Stopping a meter of a sleeping thread does not wait for the thread to look.
    const auto stopStarted = std::chrono::steady_clock::now();
    for (auto& meter : meters)
        meter.stop();
    EXPECT_LT (std::chrono::steady_clock::now() - stopStarted, std::chrono::milliseconds (250));
    EXPECT_EQ (listener.size(), 1u);
}

TEST (SoundLevel, QueuingABlockAndWakingTheMeterThreadAllocateNothing)
{
    if (! ScopedAllocationCount::isAvailable())
        GTEST_SKIP() << "the sanitizer's runtime owns the allocator";

    CSoundLevelSignal meter;
    meter.setChannels (channelSet ({ 1 }));
    RecordingLevelListener listener;
    meter.addListener (&listener);
    // The string is built once outside the counted scope, so its own construction cannot add to
    // the count.
    const juce::String device ("Dev");
    meter.activeChannelsChanged (device, channelSet ({ 0, 1 }));
    const auto left = constant (0.1f, 256), right = constant (0.5f, 256);
    const float* pointers[] = { left.data(), right.data() };
    // The first block goes through before counting starts, as it may allocate what later blocks
    // reuse. It is still delivered, which makes 21 the total to wait for.
    meter.audioBlockReceived (device, pointers, 2, 256, 48000.0f, 24);   // the device's name is taken once

    // Starts at -1 so that a count that was not taken cannot pass as zero.
    long allocations = -1;
    {
        ScopedAllocationCount count;
        for (int block = 0; block < 20; ++block)
            meter.audioBlockReceived (device, pointers, 2, 256, 48000.0f, 24);
        // The count is read inside the scope and checked after it, which keeps any allocation by
        // the test macros out of the result.
        allocations = count.get();
    }
    EXPECT_EQ (allocations, 0);
    ASSERT_TRUE (listener.waitFor (21));
    meter.stop();
    // Channel 1 is the second active input, so the level must come from the right buffer: 0.5
    // gives -6.0206 dB, where the left one would give -20 dB.
    EXPECT_NEAR (listener.get().back().levelDb, -6.0206f, 1e-3);
}
