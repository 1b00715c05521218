// Tick values and label texts of the plot axes, and the grid steps chosen while zooming.

#include "graph/AxisTicks.h"
#include "TestSupport.h"

#include <cmath>

using namespace AxisTicks;

// The first argument of makeFrequencyTicks picks the scale. Scale 3 steps by a tenth of a decade,
// so tick k is 10^(k/10), and scale 2 takes each third of those values. Scale 1 has nine ticks per
// decade, and scale 0 is evenly spaced.
TEST (AxisTicks, FrequencyTicksByScale)
{
    const auto third = makeFrequencyTicks (3, false);
    ASSERT_EQ (third.size(), 50);
    EXPECT_FLOAT_EQ (third[0], 1.0f);
    EXPECT_NEAR (third[1], 1.2589f, 1e-4);
    // Index 49 is 10^4.9 = 79432.8, so the fifty ticks end one step short of 100 kHz.
    EXPECT_NEAR (third[49], 79432.87f, 0.05f);

    const auto octave = makeFrequencyTicks (2, false);
    ASSERT_EQ (octave.size(), 17);
    // Octave ticks are 10^(0.3 k) and not powers of two: 1.9953 instead of 2, and 10^4.8 = 63095.7
    // at index 16.
    EXPECT_NEAR (octave[1], 1.9953f, 1e-4);
    EXPECT_NEAR (octave[16], 63095.77f, 0.05f);

    const auto decades = makeFrequencyTicks (1, false);
    // 47 is one tick at 0, nine for each of the five decades from 1 Hz, and a last one at 100 kHz.
    // Index 10 is therefore 10 Hz, index 19 is 100 Hz and index 46 is 100 kHz.
    ASSERT_EQ (decades.size(), 47);
    EXPECT_EQ (decades[0], 0.0f);
    EXPECT_EQ (decades[10], 10.0f);
    EXPECT_EQ (decades[46], 100000.0f);

    const auto linear = makeFrequencyTicks (0, true);
    // The even spacing starts at 500 and not at 0, so 200 steps of 500 Hz end exactly on 100000.
    ASSERT_EQ (linear.size(), 200);
    EXPECT_EQ (linear[0], 500.0f);
    EXPECT_EQ (linear[199], 100000.0f);
}

TEST (AxisTicks, FrequencyLabelLists)
{
    const auto third = makeLabels (frequencyAxis, 3, false, makeFrequencyTicks (3, false));
    // The label list stays as long as the tick list. Ticks without a name get an empty string, so
    // a label and its tick share one index.
    ASSERT_EQ (third.size(), 50);
    juce::StringArray named;
    for (const auto& text : third)
        if (text.isNotEmpty())
            named.add (text);
    // Each third tick has a name, from index 0 to index 48, which makes seventeen names for fifty
    // ticks.
    EXPECT_EQ (named, juce::StringArray ({ "1", "2", "4", "8", "16", "31.5", "63", "125", "250", "500", "1k", "2k",
                                           "4k", "8k", "16k", "31.5k", "63k" }));
    // The text is the nominal band frequency, not the rounded tick value: 10^1.5 = 31.6228 reads
    // "31.5".
    EXPECT_EQ (third[15], "31.5") << "the tick at 31.6228 Hz";
    EXPECT_EQ (third[16], "");

    const auto octave = makeLabels (frequencyAxis, 2, false, makeFrequencyTicks (2, false));
    // The seventeen octave ticks are the named ticks of the third-octave list, so no text is empty
    // here.
    EXPECT_EQ (octave.joinIntoString (","), "1,2,4,8,16,31.5,63,125,250,500,1k,2k,4k,8k,16k,31.5k,63k");

    const auto linear = makeLabels (frequencyAxis, 0, false, { 500.0f, 1000.0f, 1500.0f, 2000.0f });
    // On this scale 1500 Hz keeps its tick but gets an empty text, which shows as two commas in a
    // row.
    EXPECT_EQ (linear.joinIntoString (","), "500,1k,,2k");
}

TEST (AxisTicks, LabelsKeepADotUnderADecimalCommaLocale)
{
    vantor::test::ScopedDecimalCommaLocale comma;
    // From 1000 on, a time label has two decimals and a "k". The separator must stay a dot even
    // while the locale in force writes a comma.
    EXPECT_EQ (makeLabels (timeAxis, 0, false, { 1500.0f, 2.5f })[0], "1.50k");
    EXPECT_EQ (makeLabels (timeAxis, 0, false, { 1500.0f, 2.5f })[1], "2.5");
}

TEST (AxisTicks, TimeAxes)
{
    struct Case { float span; float step; };
    // Each row pairs a visible span with its step, chosen so that the number of lines stays
    // moderate: 20000 / 200 gives 100 lines, 200 / 5 gives 40 and 10 / 0.5 gives 20.
    for (auto c : { Case { 20000.0f, 200.0f }, Case { 6000.0f, 100.0f }, Case { 3000.0f, 50.0f }, Case { 1500.0f, 20.0f },
                    Case { 600.0f, 10.0f }, Case { 200.0f, 5.0f }, Case { 80.0f, 1.0f }, Case { 10.0f, 0.5f } })
        EXPECT_EQ (automaticTimeStep (c.span), c.step) << c.span;

    const auto ticks = makeTimeTicks (3000.0f, automaticTimeStep (3000.0f), false);
    // Both ends carry a tick: 3000 / 50 = 60 steps, hence 61 ticks.
    EXPECT_EQ (ticks.size(), 61);
    const auto labels = makeLabels (timeAxis, 0, false, ticks);
    // indexOf compares floats exactly, so the ticks must hit 1500 without rounding error. A miss
    // would give index -1, and the empty text there fails the comparison.
    EXPECT_EQ (labels[ticks.indexOf (1500.0f)], "1.50k");
    EXPECT_EQ (labels[ticks.indexOf (50.0f)], "50");
}

TEST (AxisTicks, LiveImpulseAxisCountsFromItsCentre)
{
    const auto ticks = makeTimeTicks (40.0f, 5.0f, true);
    EXPECT_EQ (ticks, juce::Array<float> ({ 0, 5, 10, 15, 20, 25, 30, 35, 40 }));
    // The ticks themselves run plainly from 0 to 40 and the labels do the shifting. Below the
    // middle a value gets a plus sign. From the middle on the last tick is subtracted, so 20
    // becomes 20 - 40 = -20 and 40 becomes 0.
    EXPECT_EQ (makeLabels (timeAxis, 0, true, ticks).joinIntoString (","), "+0,+5,+10,+15,-20,-15,-10,-5,0");
    EXPECT_EQ (makeLabels (timeAxis, 0, true, { 0.0f, 2.5f, 5.0f, 7.5f, 10.0f }).joinIntoString (","), "+0,+2.5,-5,-2.5,0");

    EXPECT_EQ (refineLiveTimeStep (20.0f, 1.0f), 1.0f) << "twenty lines are enough";
    EXPECT_EQ (refineLiveTimeStep (4.0f, 1.0f), 1.0f) << "4/6 rounds up to 1";
    EXPECT_EQ (refineLiveTimeStep (1.0f, 1.0f), 0.5f);
    // 31 / 10 is about three lines, too few, so the step becomes a sixth of the span rounded up to
    // the next half: 31 / 6 = 5.17 gives 5.5. In the same way 1 / 6 = 0.17 gives 0.5.
    EXPECT_EQ (refineLiveTimeStep (31.0f, 10.0f), 5.5f);
}

TEST (AxisTicks, StepTicksAndLevelLabels)
{
    // Ticks are multiples of the step and do not start at the lower bound: from -50 the first
    // multiple of 12 is -48.
    EXPECT_EQ (makeStepTicks (12.0f, -50.0f, 20.0f), juce::Array<float> ({ -48, -36, -24, -12, 0, 12 }));
    EXPECT_EQ (makeStepTicks (30.0f, -180.0f, 180.0f).size(), 13);
    // Dividing the bounds by the step and truncating towards zero gives -8 and 0, so the list runs
    // from -96 up to and including 0.
    EXPECT_EQ (makeStepTicks (12.0f, -100.0f, -10.0f), juce::Array<float> ({ -96, -84, -72, -60, -48, -36, -24, -12, 0 }));
    EXPECT_EQ (makeLabels (levelAxis, 0, false, { -12.0f, 0.0f, 12.0f }).joinIntoString (","), "-12,0,12");
    // Amplitudes are labelled in percent of full scale: -0.5 reads -50.
    EXPECT_EQ (makeLabels (amplitudeAxis, 0, false, { -0.5f, 0.0f, 0.1f }).joinIntoString (","), "-50,0,10");
    // The decay axis names whole values, so 0.5 gets an empty text and the joined list starts with
    // a comma.
    EXPECT_EQ (makeLabels (decayTimeAxis, 0, false, { 0.5f, 1.0f }).joinIntoString (","), ",1");
    EXPECT_EQ (phaseLabel (-1500.0f), "-1.5k");
    EXPECT_EQ (phaseLabel (150.0f), "150");
}

TEST (AxisTicks, ZoomingInHalvesTheLevelStepDownToOne)
{
    // adaptGridStep changes step or amplitude in place and returns whether it did. The loop below
    // ends because a step of 1 cannot shrink further and gives false.
    int step = 12;
    float amplitude = 0.1f;
    std::vector<int> steps;
    // 400 dB of axis, 2.5 dB of it visible: fewer than three lines even 1 dB apart.
    while (adaptGridStep (0.00625f, 400.0f, false, step, amplitude))
        steps.push_back (step);
    // The halving is done in integers, so 3 / 2 becomes 1 and the sequence has three entries.
    EXPECT_EQ (steps, std::vector<int> ({ 6, 3, 1 }));
    EXPECT_FALSE (adaptGridStep (0.00625f, 400.0f, false, step, amplitude)) << "1 stays";

    step = 1;
    // Half of 400 dB is visible, which is 200 lines at 1 dB. That is too dense, so the step
    // doubles.
    EXPECT_TRUE (adaptGridStep (0.5f, 400.0f, false, step, amplitude));
    EXPECT_EQ (step, 2);
    step = 8;
    // 200 dB at 8 dB still gives 25 lines. Doubling would make 16, but 12 is used.
    EXPECT_TRUE (adaptGridStep (0.5f, 400.0f, false, step, amplitude));
    EXPECT_EQ (step, 12) << "past 10 the step is 12";

    amplitude = 0.1f;
    // In amplitude mode the float step is the one that changes. A tenth of a span of 2.0 shows
    // 0.2, only two lines at 0.1, so the step halves to 0.05.
    EXPECT_TRUE (adaptGridStep (0.1f, 2.0f, true, step, amplitude));
    EXPECT_FLOAT_EQ (amplitude, 0.05f);
}
