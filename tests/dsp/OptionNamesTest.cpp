/*
 * Ties the texts in OptionNames to the names that averagers and weighting filters report about
 * themselves, so that a rename on one side alone fails here. It also fixes how FFT sizes turn into
 * labels. The averager index and the position in the name list are different numberings, and the
 * first test maps one to the other.
 */
#include "dsp/FftSizeLabels.h"
#include "dsp/IAverage.h"
#include "dsp/IFilter.h"
#include "dsp/CFilterA.h"
#include "dsp/CFilterC.h"
#include "dsp/OptionNames.h"

#include <gtest/gtest.h>

TEST (OptionNames, AveragingNamesInListOrderAreWhatTheAveragersReport)
{
    const juce::StringArray expected { "None", "2 FIFO", "4 FIFO", "8 FIFO", "16 FIFO", "1 Sec", "2 Sec", "3 Sec", "4 Sec",
                                       "5 Sec", "6 Sec", "7 Sec", "8 Sec", "9 Sec", "10 Sec", "Inf", "Fast", "Slow" };
    EXPECT_EQ (OptionNames::averagingNames(), expected);

    // Index 0..13 FIFOs and seconds, then 14 "Fast", 15 "Slow", 16 "Inf".
    for (int index = 0; index <= 16; ++index)
    {
        // The list opens with "None", which has no averager, so index 0 is list entry 1. The last
        // three differ in order: the list has Inf, Fast, Slow, the indices Fast, Slow, Inf.
        const auto& name = index < 14 ? expected[index + 1] : index == 14 ? OptionNames::fast
                                                              : index == 15 ? OptionNames::slow : OptionNames::infinite;
        EXPECT_EQ (createAverage (index)->getName(), name) << index;
    }
    // 240 frames of 24 per second.
    EXPECT_EQ (createAverage (13)->getName(), "10 Sec");
}

TEST (OptionNames, SizeLabelsFollowTheOneRule)
{
    struct Case { int size; const char* label; };
    // Below 1024 the label is the plain number; from there it is size / 1024 with a "k", even for
    // 1048576, which becomes 1024k.
    for (const auto& c : { Case { 128, "128" }, Case { 512, "512" }, Case { 1024, "1k" }, Case { 65536, "64k" },
                           Case { 524288, "512k" }, Case { 1048576, "1024k" }, Case { 1000, "" }, Case { 64, "" },
                           Case { 2097152, "" } })
        EXPECT_EQ (OptionNames::sizeLabel (c.size), juce::String (c.label)) << c.size;
    EXPECT_EQ (fftSizeToString (1048576), "1024k");
    // Size 1 is not a length here but selects the multi time window entry.
    EXPECT_EQ (fftSizeToString (1), OptionNames::multiTimeWindow);
}

TEST (OptionNames, WeightingNamesNameTheFilters)
{
    EXPECT_EQ (OptionNames::weightingNone, OptionNames::averagingNone);
    EXPECT_EQ (CFilterA().getName(), OptionNames::weightingA);
    EXPECT_EQ (CFilterC().getName(), OptionNames::weightingC);
}
