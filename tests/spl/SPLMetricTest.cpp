/*
 * Fixes the numbers and names that SPL metrics and weightings are known by. The metric ids are
 * single bits from 1 to 8192, names are checked in both directions, and the ids for a Leq over T
 * take their minutes from the record. The tests work on plain values and share no state.
 */
#include "spl/SPLMetric.h"
#include "spl/SPLMetricIterator.h"
#include "spl/SPLWeighting.h"

#include <gtest/gtest.h>

TEST (SPLMetric, NamesOfEveryId)
{
    // The last entries are no valid ids: 0 has no bit set, 3 has two, and 16384 is the bit after
    // the last metric.
    const std::pair<int, const char*> table[] = {
        { 1, "FS Peak" }, { 2, "Peak C" }, { 4, "SPL Fast" }, { 8, "SPL A Fast" }, { 16, "SPL C Fast" },
        { 32, "SPL Slow" }, { 64, "SPL A Slow" }, { 128, "SPL C Slow" }, { 256, "Leq 1" }, { 512, "LAeq 1" },
        { 1024, "LCeq 1" }, { 2048, "Leq T" }, { 4096, "LAeq T" }, { 8192, "LCeq T" }, { 0, "Unknown" },
        { 3, "Unknown" }, { 16384, "Unknown" }
    };
    for (const auto& [id, name] : table)
        EXPECT_EQ (getSPLMetricName (id), name) << id;
}

TEST (SPLMetric, IdFromNameReadsColumnTitlesAndTellsLeqTFromLeq1)
{
    // A trailing "Max" does not matter. "LAeq 10" and "LAeq 15" also begin with "LAeq 1", yet must
    // give 4096 and not 512, so a plain prefix match is not enough.
    const std::pair<const char*, int> table[] = {
        { "SPL A Fast Max", 8 }, { "Peak C Max", 2 }, { "LAeq 1", 512 }, { "LAeq 10", 4096 }, { "LAeq 15", 4096 },
        { "LAeq 20", 4096 }, { "Leq 1", 256 }, { "Leq 10", 2048 }, { "LCeq 1", 1024 }, { "LCeq 120", 8192 },
        { "LAeq T", 4096 }, { "FS Peak", 1 }, { "SPL Fast Max", 4 }, { "SPL C Slow", 128 }, { "xyz", 0 }, { "", 0 },
        { "Unknown", 0 }
    };
    for (const auto& [text, id] : table)
        EXPECT_EQ (getSPLMetricIdFromName (text), id) << text;
}

TEST (SPLMetric, NameCarriesTheLeqMinutesOfTheRecord)
{
    // The 15 minutes show only where the id leaves the time open: 4096 becomes "LAeq 15", 512
    // stays at 1 minute, and 8 is no Leq and reports 0.
    EXPECT_EQ (SPLMetric (4096, 15).getName(), "LAeq 15");
    EXPECT_EQ (SPLMetric (4, 15).getName(), "SPL Fast");
    EXPECT_EQ (SPLMetric (512, 15).getName(), "LAeq 1");
    EXPECT_EQ (SPLMetric (4096, 15).getLeqMinutes(), 15);
    EXPECT_EQ (SPLMetric (1024, 15).getLeqMinutes(), 1);
    EXPECT_EQ (SPLMetric (8, 15).getLeqMinutes(), 0);
    EXPECT_TRUE (SPLMetric (256, 10).isLeq());
    EXPECT_FALSE (SPLMetric (128, 10).isLeq());
}

TEST (SPLMetric, ValuesArePresentOnlyOnceSet)
{
    SPLMetric metric (4096, 10);
    EXPECT_FALSE (metric.hasValue() || metric.hasMaximum() || metric.hasFill() || metric.hasClipTime() || metric.hasInstant());
    // A full buffer needs both a fill of 100 and a value; either one alone is not enough.
    metric.setFill (100);
    EXPECT_FALSE (metric.isBufferFull());   // no value yet
    metric.setValue (80.0f);
    EXPECT_TRUE (metric.isBufferFull());
    metric.setFill (99);
    EXPECT_FALSE (metric.isBufferFull());
    // Zero is a valid clip time, so presence cannot be judged from the number.
    metric.setClipTime (0);
    EXPECT_TRUE (metric.hasClipTime());
}

TEST (SPLMetric, IteratorWalksTheFourteenIds)
{
    SPLMetricIterator iterator (15);
    juce::StringArray names;
    int expected = 1;
    // next() comes before the first read. The id doubles at each step from 1 to 8192, which makes
    // 14 steps and puts 4096 at index 12.
    while (iterator.next())
    {
        EXPECT_EQ (iterator.getId(), expected);
        names.add (iterator.getName());
        expected *= 2;
    }
    EXPECT_EQ (names.size(), 14);
    EXPECT_EQ (names[12], "LAeq 15");
    EXPECT_FALSE (iterator.next());
}

TEST (SPLWeighting, CodesAndNames)
{
    EXPECT_EQ (toSPLWeighting (1), SPLWeighting::none);
    EXPECT_EQ (toSPLWeighting (2), SPLWeighting::a);
    EXPECT_EQ (toSPLWeighting (3), SPLWeighting::c);
    EXPECT_EQ (toSPLWeighting (0), SPLWeighting::unknown);
    EXPECT_EQ (toSPLWeighting (7), SPLWeighting::unknown);
    EXPECT_EQ (getSPLWeightingName (SPLWeighting::none), "None");
    EXPECT_EQ (getSPLWeightingName (SPLWeighting::none, true), "");
    EXPECT_EQ (getSPLWeightingName (SPLWeighting::c), "C");
    EXPECT_EQ (getSPLWeightingName (SPLWeighting::unknown), "Unknown");
}
