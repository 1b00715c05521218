// The sine kind: frequencies and levels, the one-second loop, no clipping, empty tone lists.

#include "SignalMeasures.h"
#include "TestSupport.h"

#include "audio/CSignalGeneratorSine.h"

using namespace vantor::test;

namespace
{
constexpr int rate = 48000;

// Twenty decibels are a factor of ten in amplitude, so 0 dB gives 1.0 and -6 dB about 0.501.
float fromDecibels (double db)
{
    return (float) std::pow (10.0, db / 20.0);
}
}

TEST (Sine, TonesPlayAtTheirFrequenciesAndLevels)
{
    struct Case
    {
        const char* name;
        juce::Array<float> frequencies;
        std::vector<double> levelsDb;
    };
    const Case cases[] = {
        { "Sine", { 1000.0f }, { -12.5 } },
        { "Sine", { 997.0f }, { 0.0 } },
        { "Dual Sine", { 500.0f, 1000.0f }, { -6.0, -20.0 } },
        { "Dual Sine", { 63.0f, 12500.0f }, { -12.5, -3.0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.frequencies[0]);
        juce::Array<float> levels;
        for (auto db : c.levelsDb)
            levels.add (fromDecibels (db));
        CSignalGeneratorSine sine;
        sine.setTones (c.frequencies, levels);
        ASSERT_TRUE (sine.init (rate, rate));
        EXPECT_EQ (sine.getName(), c.name);

        // Each tone has a whole number of hertz and so fills this second with complete cycles.
        // That keeps the tones of a pair from leaking into each other's measurement.
        const auto second = renderSignal (sine, rate, rate);
        double power = 0.0;
        for (int t = 0; t < c.frequencies.size(); ++t)
        {
            EXPECT_NEAR (decibels (toneAmplitude (second.data(), second.size(), c.frequencies[t], rate)), c.levelsDb[(size_t) t], 0.001);
            // A sine of peak a has a mean square of a² / 2, and the powers of tones at different
            // frequencies add. For -6 and -20 dB that is 0.1256 + 0.005 = 0.1306, an rms of about
            // -8.84 dB.
            power += 0.5 * levels[t] * levels[t];
        }
        EXPECT_NEAR (decibels (rmsOf (second)), 10.0 * std::log10 (power), 0.001);
    }
}

TEST (Sine, AWholeNumberOfHertzLoopsSeamlesslyAndAFractionOfAHertzRestartsItsPhaseEverySecond)
{
    for (float hz : { 1000.0f, 1000.25f })
    {
        SCOPED_TRACE (hz);
        CSignalGeneratorSine sine;
        sine.setTones ({ hz }, { 1.0f });
        ASSERT_TRUE (sine.init (rate, rate));
        const auto played = renderSignal (sine, 2 * rate, rate, 700);

        double largestError = 0.0;
        for (int i = 0; i < 2 * rate; ++i)
            largestError = std::max (largestError, std::abs (played[(size_t) i] - std::sin (2.0 * M_PI * hz * i / rate)));
        // At one second a quarter hertz has moved the continuous tone by a quarter cycle.
        if (hz == 1000.0f)
            EXPECT_LT (largestError, 1.0e-6);
        else
            EXPECT_GT (largestError, 0.9);
        // Both frequencies must repeat the first second sample for sample. For 1000.25 Hz this is
        // the restart itself: sample 48000 is again 0, where the continuous tone would be at 1.
        EXPECT_TRUE (std::equal (played.begin(), played.begin() + rate, played.begin() + rate));
    }
}

TEST (Sine, TwoTonesOfLevel08ReachOnePointSixBeforeTheGainUnclipped)
{
    CSignalGeneratorSine sine;
    sine.setTones ({ 1000.0f, 1000.0f }, { 0.8f, 0.8f });
    ASSERT_TRUE (sine.init (rate, rate));
    // Two equal frequencies in phase add up to 0.8 + 0.8. At 48 samples per cycle, sample 12 falls
    // exactly on the crest, so the peak is not missed between samples.
    EXPECT_NEAR (peakOf (renderSignal (sine, rate, rate)), 1.6f, 1.0e-5f);

    sine.setGain (0.5f);
    sine.reset();
    // The gain scales the sum of the tones: 1.6 * 0.5 = 0.8.
    EXPECT_NEAR (peakOf (renderSignal (sine, rate, rate)), 0.8f, 1.0e-5f);
}

TEST (Sine, TonesAreKeptOnlyInMatchingListsAndLevelsAreClampedToFullScale)
{
    struct Case
    {
        juce::Array<float> frequencies, levels;
        bool built;
        float peak;
    };
    // Lists of unequal length and empty lists make init fail. A level outside 0 to 1 is clamped
    // instead: 1.5 plays at 1.0, and -0.5 still builds, but a silent signal.
    const Case cases[] = {
        { { 1000.0f, 2000.0f }, { 0.5f }, false, 0.0f },
        { {}, {}, false, 0.0f },
        { { 1000.0f }, { 1.5f }, true, 1.0f },
        { { 1000.0f }, { -0.5f }, true, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.frequencies.size());
        CSignalGeneratorSine sine;
        sine.setTones (c.frequencies, c.levels);
        EXPECT_EQ (sine.init (rate, rate), c.built);

        // No tone here can reach 7, so an untouched block differs from one filled with silence.
        // After a failed init, render must leave the buffer as it was.
        std::vector<float> block (1024, 7.0f);
        sine.render (block.data(), 1024, 0, rate);
        if (c.built)
            EXPECT_NEAR (peakOf (block), c.peak, 1.0e-6f);
        else
            EXPECT_EQ (block, std::vector<float> (1024, 7.0f));
    }
}
