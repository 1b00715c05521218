// The spectrograph history of a plot: how many rows it keeps for its depth and height, which
// rows a lower depth leaves, rows of a new length, a plot scrolled back, and no allocation
// per row once it is full.

#include "AllocationCounter.h"

#include "graph/CGraphPlot.h"

#include <gtest/gtest.h>

namespace
{
/** A live spectrograph plot whose inner height is the given number of pixels (no axis strips). */
std::unique_ptr<CGraphPlot> spectrograph (float height)
{
    auto plot = std::make_unique<CGraphPlot> ("Spectrograph1");
    plot->setPlotKind (CGraphPlot::spectrographKind);
    plot->setHeight (height);
    return plot;
}

// Each row is filled with its own number, so the front value of a kept row tells which push it
// came from. The one buffer is refilled for each push, so rows that read back differently also
// show that the plot holds its own copy.
void pushRows (CGraphPlot& plot, int first, int count, int length = 8)
{
    std::vector<double> row ((size_t) length);
    for (int i = first; i < first + count; ++i)
    {
        std::fill (row.begin(), row.end(), (double) i);
        plot.pushSpectrographRow (row.data(), length);
    }
}
}

TEST (SpectrographHistory, KeepsItsDepthOrThePlotsHeightInRowsWhicheverIsMore)
{
    // The rows kept are the smaller of pushed and the larger of depth and height: 700 pushed at
    // depth 400 and 600 px keep 600, while 50 pushed keep all 50.
    struct Case { int depth; float height; int pushed; int kept; };
    const Case cases[] {
        { 400, 600.0f, 700, 600 },    // a tall plot stays filled
        { 400, 300.0f, 700, 400 },
        { 1000, 300.0f, 50, 50 },
    };
    for (const auto& c : cases)
    {
        auto plot = spectrograph (c.height);
        plot->setHistoryDepth (c.depth);
        pushRows (*plot, 0, c.pushed);
        EXPECT_EQ (plot->getHistorySize(), c.kept) << c.depth << " rows, " << c.height << " px";
        EXPECT_EQ (plot->getHistoryRow (0).front(), c.pushed - 1) << "the newest first";
        // Rows are numbered from 0, so with 700 pushed and 600 kept the history runs from 699 at
        // index 0 down to 100 at index 599.
        EXPECT_EQ (plot->getHistoryRow (c.kept - 1).front(), c.pushed - c.kept) << "the oldest kept last";
    }
}

TEST (SpectrographHistory, ALowerDepthDropsTheOldestRowsAtOnce)
{
    auto plot = spectrograph (300.0f);
    // The counts below rest on this default depth. The height of 300 is under both depths used
    // here, so the depth alone decides how many rows stay.
    ASSERT_EQ (plot->getHistoryDepth(), 1000);
    pushRows (*plot, 0, 1000);
    ASSERT_EQ (plot->getHistorySize(), 1000);
    EXPECT_TRUE (plot->setHistoryDepth (400));
    EXPECT_EQ (plot->getHistorySize(), 400);
    EXPECT_EQ (plot->getHistoryRow (0).front(), 999.0);
    EXPECT_EQ (plot->getHistoryRow (399).front(), 600.0);
    // An index past the last row gives an empty row instead of failing.
    EXPECT_TRUE (plot->getHistoryRow (400).empty());
    EXPECT_FALSE (plot->setHistoryDepth (0));
    // False stands for a refused depth as well as for one that is already set.
    EXPECT_FALSE (plot->setHistoryDepth (400)) << "no change";

    pushRows (*plot, 1000, 3);
    EXPECT_EQ (plot->getHistorySize(), 400);
    EXPECT_EQ (plot->getHistoryRow (0).front(), 1002.0);
    // Rows 1000 to 1002 push out 600 to 602, so the oldest left is 603.
    EXPECT_EQ (plot->getHistoryRow (399).front(), 603.0);
}

TEST (SpectrographHistory, ARowOfAnotherLengthStartsAfresh)
{
    auto plot = spectrograph (300.0f);
    pushRows (*plot, 0, 10, 8);
    // The rows of one history share one length, so a single row of 16 values replaces all ten rows
    // of 8.
    pushRows (*plot, 10, 1, 16);
    EXPECT_EQ (plot->getHistorySize(), 1);
    EXPECT_EQ (plot->getHistoryRow (0).size(), 16u);
    plot->clearHistory();
    EXPECT_EQ (plot->getHistorySize(), 0);
}

TEST (SpectrographHistory, AScrolledBackPlotKeepsShowingTheSameRows)
{
    auto plot = spectrograph (300.0f);
    ASSERT_TRUE (plot->setSliceHeight (4));
    pushRows (*plot, 0, 500);
    plot->scrollY (0.1f);
    EXPECT_EQ (plot->getScrollOffset(), 75) << "a plot height of rows: 300 / 4";
    pushRows (*plot, 500, 1);
    EXPECT_EQ (plot->getScrollOffset(), 76) << "one row more, so the same rows stay in view";
    // In steps of 75 rows the first leaves the offset at 1 and the second stops at 0 instead of
    // going negative.
    plot->scrollY (-0.1f);
    plot->scrollY (-0.1f);
    EXPECT_EQ (plot->getScrollOffset(), 0);
    pushRows (*plot, 501, 1);
    EXPECT_EQ (plot->getScrollOffset(), 0) << "the newest rows in view follow new rows";
    // Scrolls away from the newest row first, so that the reset has an offset to undo.
    plot->scrollY (0.1f);
    plot->resetZoom();
    EXPECT_EQ (plot->getScrollOffset(), 0);
}

TEST (SpectrographHistory, SetUpRequestsOutsideTheirDomainAreRefused)
{
    auto plot = spectrograph (300.0f);
    // A refused limit leaves both limits as they were, which the two getters below confirm.
    EXPECT_FALSE (plot->setSpectroMin (-20.0f)) << "not below the upper limit -30";
    EXPECT_FALSE (plot->setSpectroMax (-70.0f)) << "not above the lower limit -66";
    EXPECT_EQ (plot->getSpectroMin(), -66.0f);
    EXPECT_EQ (plot->getSpectroMax(), -30.0f);
    EXPECT_FALSE (plot->setSliceHeight (0));
    EXPECT_FALSE (plot->setSliceHeight (21));
    EXPECT_TRUE (plot->setSliceHeight (20));
    EXPECT_EQ (plot->getSliceHeight(), 20);
}

TEST (SpectrographHistory, AFullHistoryTakesANewRowWithoutAllocating)
{
    if (! vantor::test::ScopedAllocationCount::isAvailable())
        GTEST_SKIP() << "allocations are not counted in this build";
    auto plot = spectrograph (300.0f);
    // Depth 400 exceeds the 300 px height, so exactly 400 pushes fill the history.
    plot->setHistoryDepth (400);
    std::vector<double> row (16384, -50.0);
    for (int i = 0; i < 400; ++i)
        plot->pushSpectrographRow (row.data(), (int) row.size());
    // Counting starts only once the history is full and the row buffer exists, so allocations made
    // while filling stay out of the count.
    vantor::test::ScopedAllocationCount allocations;
    for (int i = 0; i < 100; ++i)
        plot->pushSpectrographRow (row.data(), (int) row.size());
    EXPECT_EQ (allocations.get(), 0);
    EXPECT_EQ (plot->getHistorySize(), 400);
}
