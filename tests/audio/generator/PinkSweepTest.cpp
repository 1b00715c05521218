// The pink sweep: its samples against the logarithmic chirp of the checked-in fixture, the
// rules of its build, and the limited run with its notifications.

#include "SignalMeasures.h"
#include "TestSupport.h"

#include "audio/CSignalGeneratorPinkSweep.h"

using namespace vantor::test;

namespace
{
struct SweepFixture
{
    // Sample indices, taken from the header of the file; they stay 0 when the header does not name
    // them.
    int leadIn = 0, fadeStart = 0;
    std::vector<std::pair<int, double>> samples;   // (index, value)
};

/** The expected sweep made by tools/fixtures/pink_sweep_chirp.py with scipy. */
SweepFixture loadFixture()
{
    // Lines starting with # carry names, each followed by its value; other lines count only if
    // they hold exactly an index and a sample, so blank lines drop out.
    SweepFixture fixture;
    const auto lines = juce::StringArray::fromLines (testDataFile (VANTOR_TEST_DATA_DIR, "pink_sweep_65536_48k.txt").loadFileAsString());
    for (const auto& line : lines)
    {
        auto tokens = juce::StringArray::fromTokens (line, " ", "");
        if (line.startsWith ("#"))
        {
            if (const int at = tokens.indexOf ("lead_in_samples"); at >= 0)
                fixture.leadIn = tokens[at + 1].getIntValue();
            if (const int at = tokens.indexOf ("fade_start"); at >= 0)
                fixture.fadeStart = tokens[at + 1].getIntValue();
        }
        else if (tokens.size() == 2)
        {
            // Read as a double, since the comparison allows an error of only a few millionths.
            fixture.samples.emplace_back (tokens[0].getIntValue(), std::strtod (tokens[1].toRawUTF8(), nullptr));
        }
    }
    return fixture;
}

// Keeps separate counts, so a test can see a start that was repeated or an end that came without
// one.
class RecordingSweepListener : public IPinkSweepListener
{
public:
    void sweepStarted (CSignalGeneratorPinkSweep*) override { ++started; }
    void sweepFinished (CSignalGeneratorPinkSweep*) override { ++finished; }
    int started = 0, finished = 0;
};
}

TEST (PinkSweep, A65536SampleSweepAt48kHzHasItsLeadInAndFollowsTheLogarithmicChirp)
{
    const auto fixture = loadFixture();
    // A quarter second at 48000 Hz is 12000 samples. These two checks also stop the test when the
    // file could not be read; with no samples the comparison below would pass without comparing
    // anything.
    ASSERT_EQ (fixture.leadIn, 12000);
    ASSERT_EQ (fixture.samples.size(), 4096u);

    CSignalGeneratorPinkSweep sweep;
    ASSERT_TRUE (sweep.init (0.25f, 0.0f, 65536, 1.0, 48000.0));
    const auto played = renderSignal (sweep, 65536, 48000);

    for (int i = 0; i < fixture.leadIn; ++i)
        ASSERT_EQ (played[(size_t) i], 0.0f) << i;
    // Looks one sample past the lead-in, because the first sample of the sweep itself may be zero.
    EXPECT_NE (played[(size_t) fixture.leadIn + 1], 0.0f);

    double largestError = 0.0;
    for (const auto& [index, expected] : fixture.samples)
        largestError = std::max (largestError, std::abs (played[(size_t) index] - expected));
    // Close to the resolution of a float at full scale, which leaves room for rounding but not for
    // a shift in phase.
    EXPECT_LT (largestError, 2.0e-6);

    // Before the fade the sweep is at full scale, at its end it has faded to nothing.
    EXPECT_GT (peakOf (std::vector<float> (played.begin() + fixture.fadeStart - 200, played.begin() + fixture.fadeStart)), 0.99f);
    EXPECT_LT (std::abs (played.back()), 1.0e-3f);
    EXPECT_EQ (sweep.getName(), "Pink Sweep");
}

// The two leads together may take 0.75 seconds, that value included, and at least two samples must
// remain for the sweep.
TEST (PinkSweep, TheBuildRefusesLeadsBeyondThreeQuartersOfASecondAndSweepsWithoutRoom)
{
    struct Case
    {
        float leadIn, leadOut;
        int length;
        double rate;
        bool built;
    };
    // 0.5 + 0.3 and 0.4 + 0.4 are both 0.8 s, so the sum is limited and not each lead. At 48000 Hz
    // a lead of 0.75 s takes 36000 samples, which is why the lengths around 36000 decide.
    const Case cases[] = {
        { 0.25f, 0.0f, 65536, 48000.0, true },
        { 0.0f, 0.0f, 1024, 48000.0, true },
        { 0.5f, 0.3f, 65536, 48000.0, false },
        { 0.4f, 0.4f, 65536, 48000.0, false },
        { 0.75f, 0.0f, 65536, 48000.0, true },
        { 0.75f, 0.0f, 36002, 48000.0, true },    // two samples of sweep
        { 0.75f, 0.0f, 36001, 48000.0, false },   // one sample: no duration to sweep over
        { 0.75f, 0.0f, 36000, 48000.0, false },
        { 0.25f, 0.0f, 0, 48000.0, false },
        { 0.25f, 0.0f, 65536, 0.0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.leadIn) + " + " + juce::String (c.leadOut) + " s, " + juce::String (c.length));
        CSignalGeneratorPinkSweep sweep;
        EXPECT_EQ (sweep.init (c.leadIn, c.leadOut, c.length, 0.5, c.rate), c.built);
        EXPECT_EQ (sweep.hasSamples(), c.built);

        // Of the rows that build, only the one without a lead-in reaches the sweep within 512
        // samples; the others are still in their silence.
        std::vector<float> block (512, 7.0f);
        sweep.render (block.data(), 512, 0, (int) c.rate);
        if (c.built)
        {
            // The level given to init is 0.5, which bounds the samples.
            for (auto v : block)
                ASSERT_TRUE (std::isfinite (v) && std::abs (v) <= 0.5f);
        }
        else
        {
            EXPECT_EQ (block, std::vector<float> (512, 7.0f));
        }
    }
}

TEST (PinkSweep, ALimitedRunPlaysItsBuffersThenSilenceAndReportsStartAndEndOnce)
{
    constexpr int length = 4096;
    CSignalGeneratorPinkSweep reference;
    // Without a sweep count this one plays endlessly, so its first 4096 samples serve as the
    // pattern for each pass of the limited runs.
    ASSERT_TRUE (reference.init (0.0f, 0.0f, length, 1.0, 48000.0));
    const auto oneSweep = renderSignal (reference, length, 48000);

    for (int count : { 1, 2 })
    {
        SCOPED_TRACE (count);
        CSignalGeneratorPinkSweep sweep;
        ASSERT_TRUE (sweep.init (0.0f, 0.0f, length, 1.0, 48000.0));
        RecordingSweepListener listener;
        sweep.addSweepListener (&listener);
        sweep.setSweepCount (count);

        // Two lengths more than the run needs, so that the silence after it, and a wrongly
        // repeated notification, would show.
        const auto played = renderSignal (sweep, (count + 2) * length, 48000, 1000);
        for (int s = 0; s < count; ++s)
            EXPECT_TRUE (std::equal (oneSweep.begin(), oneSweep.end(), played.begin() + s * length));
        EXPECT_EQ (peakOf (std::vector<float> (played.begin() + count * length, played.end())), 0.0f);
        EXPECT_EQ (listener.started, 1);
        EXPECT_EQ (listener.finished, 1);

        // Endless play again, from where the run stopped: the next buffer starts over.
        sweep.setSweepCount (0);
        // A count of 0 means endless. The result equals a whole sweep from its first sample, so
        // the silent stretch did not move the position within the buffer.
        const auto resumed = renderSignal (sweep, length, 48000);
        EXPECT_EQ (resumed, oneSweep);
        EXPECT_EQ (listener.finished, 1);
    }
}

TEST (PinkSweep, AddingAListenerReArmsTheNotificationsAndRemovingItSilencesThem)
{
    CSignalGeneratorPinkSweep sweep;
    ASSERT_TRUE (sweep.init (0.0f, 0.0f, 1024, 1.0, 48000.0));
    RecordingSweepListener first, second;
    std::vector<float> block (512);

    sweep.addSweepListener (&first);
    // A null listener is accepted; the renders that follow must not call it.
    sweep.addSweepListener (nullptr);
    sweep.render (block.data(), 512, 0, 48000);
    // The two blocks together are one whole sweep of 1024 samples, yet the start is reported once.
    sweep.render (block.data(), 512, 0, 48000);
    EXPECT_EQ (first.started, 1);

    sweep.addSweepListener (&second);
    sweep.setSweepCount (1);
    renderSignal (sweep, 2048, 48000);
    // The first listener was added once but hears a second start, because the notifications are
    // shared and re-armed for all listeners together.
    EXPECT_EQ (first.started, 2);
    EXPECT_EQ (second.started, 1);
    EXPECT_EQ (first.finished, 1);
    EXPECT_EQ (second.finished, 1);

    sweep.removeSweepListener (&first);
    sweep.removeSweepListener (&second);
    // Added and removed again: this re-arms the notifications with nobody left to hear them, so
    // the counts must stay as they were through a complete run.
    sweep.addSweepListener (&first);
    sweep.removeSweepListener (&first);
    sweep.setSweepCount (1);
    renderSignal (sweep, 4096, 48000);
    EXPECT_EQ (first.started, 2);
    EXPECT_EQ (first.finished, 1);
}
