// A plot's kinds, axes, ranges, zoom and scroll, and the process-wide active plot; no drawing.

#include "graph/AxisTicks.h"
#include "graph/CGraphPlot.h"
#include "graph/GLTransform.h"
#include "TestSupport.h"

#include <cmath>

namespace
{
// Keeps the reason codes in order of arrival, so that a test can check both which notifications
// came and how many. The tests below see 0 for activation and 1 for a horizontal scroll.
struct CountingListener : IPlotListener
{
    void plotChanged (CGraphPlot&, int reason) override { reasons.push_back (reason); }
    std::vector<int> reasons;
};

// The ranges are the visible values a plot starts with for that kind, not the wider limits it can
// be scrolled or zoomed to.
struct KindRow { int kind; int xType; int yType; float x0, x1, y0, y1; bool xZoom, yZoom; };
}

TEST (CGraphPlot, KindTableSetsAxesRangesAndZoomPermissions)
{
    using namespace AxisTicks;
    const KindRow rows[] {
        { 0, frequencyAxis, levelAxis, 20, 20000, -100, 0, true, true },
        { 2, frequencyAxis, levelAxis, 20, 20000, -18, 18, true, true },
        { 3, frequencyAxis, phaseAxis, 20, 20000, -180, 180, true, false },
        { 4, timeAxis, amplitudeAxis, 20, 60, -0.5f, 0.5f, true, true },
        { 5, timeAxis, levelAxis, 20, 60, -50, 0, true, true },
        { 8, timeAxis, levelAxis, 0, 50, -100, 0, true, true },
        { 10, frequencyAxis, levelAxis, 20, 20000, -36, 18, true, true },
        { 13, frequencyAxis, decayTimeAxis, 20, 20000, 0, 4, true, true },
    };
    for (const auto& row : rows)
    {
        // Each row gets a new plot, so no range or permission is left over from the kind before.
        CGraphPlot plot ("P");
        plot.setPlotKind (row.kind);
        EXPECT_EQ (plot.getXAxisType(), row.xType) << row.kind;
        EXPECT_EQ (plot.getYAxisType(), row.yType) << row.kind;
        float low, high;
        plot.getVisibleXValues (low, high);
        // The tolerance grows with the value, since a range is stored as a fraction of the axis
        // and converted back. The added 1e-4 covers kind 8, whose lower end is 0.
        EXPECT_NEAR (low, row.x0, row.x0 * 1e-4 + 1e-4) << row.kind;
        EXPECT_NEAR (high, row.x1, row.x1 * 1e-4) << row.kind;
        plot.getVisibleYValues (low, high);
        EXPECT_NEAR (low, row.y0, 1e-3) << row.kind;
        EXPECT_NEAR (high, row.y1, 1e-3) << row.kind;

        // Fractions of the axis, copied before the zoom. A kind that does not allow zooming in y
        // must ignore zoomY and leave them exactly equal.
        const auto before = plot.getVisibleY();
        plot.zoomY (0.1f);
        EXPECT_EQ (plot.getVisibleY() != before, row.yZoom) << row.kind;
    }
    CGraphPlot spectrum ("Spectrum1");
    spectrum.setPlotKind (0);
    EXPECT_EQ (spectrum.getFrequencyScale(), 1);
    EXPECT_EQ (spectrum.getXTicks().size(), 47);
    // The labels cover more than the visible -100 to 0 dB: the first is -192, which is -16 x 12, a
    // multiple of the 12 dB step.
    EXPECT_EQ (spectrum.getYLabels().joinIntoString (",").upToFirstOccurrenceOf (",", false, false), "-192");
}

TEST (CGraphPlot, RangesOutsideTheirDomainChangeNothing)
{
    CGraphPlot plot ("Spectrum1");
    plot.setPlotKind (0);
    const auto before = plot.getVisibleX();
    // A reversed range is dropped as a whole. The ends are not swapped.
    plot.setXRange (30.0f, 10.0f);
    EXPECT_EQ (plot.getVisibleX(), before);

    // Wider than the 20 to 20000 Hz the kind starts with, yet inside its limits of 0.1 to 96000
    // Hz, so it is accepted and the limits stay as they were.
    plot.setXRange (5.0f, 50000.0f);
    float low, high;
    plot.getXValueLimits (low, high);
    EXPECT_FLOAT_EQ (low, 0.1f);
    EXPECT_FLOAT_EQ (high, 96000.0f);
    plot.getVisibleXValues (low, high);
    EXPECT_NEAR (low, 5.0f, 1e-3);
    EXPECT_NEAR (high, 50000.0f, 5.0f);
}

TEST (CGraphPlot, LogarithmicTransformOfZeroIsFinite)
{
    CGraphPlot plot ("P");
    plot.setPlotKind (0);
    // The logarithm of 0 would be minus infinity. After clamping to 0.1 Hz it is log10 (0.1 / 0.1)
    // = 0, so the result is exactly 0.
    EXPECT_EQ (plot.toNormalX (0.0f), 0.0f) << "clamped to the low limit first";
    // A position is the share of the decades between the limits: 4 of about 5.98 decades, or
    // 0.669.
    EXPECT_NEAR (plot.toNormalX (1000.0f), std::log10 (1000.0 / 0.1) / std::log10 (96000.0 / 0.1), 1e-6);
    EXPECT_NEAR (plot.fromNormalX (plot.toNormalX (1000.0f)), 1000.0f, 0.01f);
    // With a lower limit of 0 the ratio to that limit has no value, so only a finite result is
    // asked for and no particular position.
    plot.setXAxis (AxisTicks::unitRangeAxis, true);   // limits 0 .. 1: a zero limit in the logarithm
    EXPECT_TRUE (std::isfinite (plot.toNormalX (0.0f)));
    EXPECT_TRUE (std::isfinite (plot.toNormalX (0.5f)));
}

TEST (CGraphPlot, ScrollPastTheLowBoundStopsTheLeftEdgeThere)
{
    CGraphPlot plot ("Spectrum1");
    plot.setPlotKind (0);
    CountingListener listener;
    plot.addPlotListener (&listener);
    const auto before = plot.getVisibleX();
    // 20 to 20000 Hz covers about 0.385 to 0.886 of the axis. The left edge is held at 0 while the
    // right one stays, so the visible part grows from 0.50 to 0.89 instead of keeping its length.
    plot.scrollX (-1.0f);
    EXPECT_EQ (plot.getVisibleX().getStart(), 0.0f);
    EXPECT_EQ (plot.getVisibleX().getEnd(), before.getEnd()) << "the right edge stays";
    EXPECT_EQ (listener.reasons, std::vector<int> ({ 1 }));
    // A scroll by nothing sends no notification, so the count stays at one.
    plot.scrollX (0.0f);
    EXPECT_EQ (listener.reasons.size(), 1u);
}

TEST (CGraphPlot, LevelStepsZoomAndScrollByWholeDecibels)
{
    CGraphPlot plot ("Spectrum1");
    plot.setPlotKind (0);
    float low, high;
    // The expected change is 3 dB at each end: -100 to 0 becomes -97 to -3.
    plot.zoomY (0.1f);
    plot.getVisibleYValues (low, high);
    EXPECT_NEAR (low, -97.0f, 1e-3);
    EXPECT_NEAR (high, -3.0f, 1e-3);
    // Both ends move up by the same 3 dB, so the 94 dB span is kept.
    plot.scrollY (0.1f);
    plot.getVisibleYValues (low, high);
    EXPECT_NEAR (low, -94.0f, 1e-3);
    EXPECT_NEAR (high, 0.0f, 1e-3);
    // Returns to the range of the plot kind, undoing the zoom and the scroll together.
    plot.resetZoom();
    plot.getVisibleYValues (low, high);
    EXPECT_NEAR (low, -100.0f, 1e-3);
}

TEST (CGraphPlot, ZoomNarrowerThanAThousandthIsIgnored)
{
    CGraphPlot plot ("Spectrum1");
    plot.setPlotKind (0);
    // log10 (1.0209) is 0.00898 of a decade, and divided by the 5.98 decades of the axis that is
    // 0.0015.
    plot.setXRange (1000.0f, 1020.9f);   // 0.15 % of the axis (0.1 .. 96000 Hz, logarithmic)
    const auto before = plot.getVisibleX();
    EXPECT_NEAR (before.getLength(), 0.0015f, 1e-5);
    // The amount is taken off at both ends, so 0.4 leaves 1 - 2 x 0.4 = 0.2 of 0.0015, which is
    // 0.0003 and under the limit of 0.001. The request is dropped, not cut down to the limit.
    plot.zoomX (0.4f);
    EXPECT_EQ (plot.getVisibleX(), before) << "0.03 % would be left";
    // Here 1 - 2 x 0.1 = 0.8 is left, and 0.8 x 0.0015 = 0.0012 is still above 0.001.
    plot.zoomX (0.1f);
    EXPECT_NEAR (plot.getVisibleX().getLength(), 0.0012f, 1e-5) << "0.12 % is allowed";
    plot.zoomX (-0.5f);
    EXPECT_GT (plot.getVisibleX().getLength(), before.getLength()) << "zooming out widens again";
}

TEST (CGraphPlot, PhasePlotGroupDelayAndUnwrappedPhaseExcludeEachOther)
{
    CGraphPlot plot ("Phase1");
    plot.setPlotKind (3);
    plot.setUnwrappedPhase (true);
    float low, high;
    plot.getVisibleYValues (low, high);
    EXPECT_NEAR (low, -360.0f, 1e-3);
    // Turning on group delay has to clear the unwrapped phase, because both set the y range of the
    // same plot. The limits change with it, to 1000 at the top.
    plot.setGroupDelay (true);
    EXPECT_FALSE (plot.isUnwrappedPhase());
    plot.getVisibleYValues (low, high);
    EXPECT_NEAR (low, -30.0f, 1e-3);
    EXPECT_NEAR (high, 30.0f, 1e-3);
    plot.getYValueLimits (low, high);
    EXPECT_EQ (high, 1000.0f);
    plot.setGroupDelay (false);
    plot.getYValueLimits (low, high);
    // Without group delay the limit is 180 again: the unwrapped phase that was cleared does not
    // come back.
    EXPECT_EQ (high, 180.0f);

    // Wrapped phase scrolls by 30 degree offsets and wraps.
    for (int i = 0; i < 7; ++i)
        plot.scrollY (0.1f);
    EXPECT_EQ (plot.getPhaseOffset(), -150.0f);
}

TEST (CGraphPlot, CalibratedLevelSwitchesTheSpectrumRange)
{
    CGraphPlot plot ("Spectrum1");
    plot.setPlotKind (0);
    plot.setDisplayOption (CGraphPlot::calibratedLevelOption, true);
    // The options take effect on the range through this call, so it has to follow
    // setDisplayOption.
    plot.applyDisplayOptions();
    float low, high;
    plot.getVisibleYValues (low, high);
    EXPECT_NEAR (low, 20.0f, 1e-3);
    EXPECT_NEAR (high, 120.0f, 1e-3);

    CGraphPlot live ("LIRLIN");
    live.setPlotKind (4);
    // The option needs a live impulse plot; it changes the share of the height that the plot
    // takes.
    live.setDisplayOption (CGraphPlot::tallLiveImpulseOption, true);
    live.applyDisplayOptions();
    EXPECT_EQ (live.getHeightShare(), 0.5f);
}

// One active pointer serves the whole process, so activating a plot replaces the one before, and a
// plot must clear the pointer on destruction if it is still the active one. Otherwise
// getActivePlot would return a dangling pointer.
TEST (CGraphPlot, OnlyTheActivePlotItselfClearsTheActivePointer)
{
    auto a = std::make_unique<CGraphPlot> ("A");
    auto b = std::make_unique<CGraphPlot> ("B");
    CountingListener listener;
    a->addPlotListener (&listener);
    a->setActive (true);
    EXPECT_TRUE (a->isActive());
    EXPECT_EQ (listener.reasons, std::vector<int> ({ 0 }));
    b->setActive (false);
    EXPECT_TRUE (a->isActive()) << "deactivating another plot leaves it";
    b->setActive (true);
    EXPECT_FALSE (a->isActive());
    b.reset();
    EXPECT_EQ (CGraphPlot::getActivePlot(), nullptr) << "a deleted plot is no longer active";
    a->setActive (true);
    // The plot goes before the listener registered with it leaves scope.
    a.reset();
    EXPECT_EQ (CGraphPlot::getActivePlot(), nullptr);
}

TEST (CGraphPlot, InnerRectangleLeavesOutShownLabelStrips)
{
    CGraphPlot plot ("Magnitude1");
    plot.setPlotKind (2);
    plot.setX (10.0f);
    plot.setY (20.0f);
    plot.setWidth (400.0f);
    plot.setHeight (300.0f);
    // The strips are taken out of the plot's own rectangle. Y counts upwards, so the bottom strip
    // raises innerBottom: 20 + 24 = 44, while the left one gives 10 + 35 = 45.
    plot.setAxisLabel (std::make_unique<CGraphAxisLabel> (nullptr, CGraphAxisLabel::left, 35.0f));
    plot.setAxisLabel (std::make_unique<CGraphAxisLabel> (nullptr, CGraphAxisLabel::bottom, 24.0f));
    plot.setAxisLabel (std::make_unique<CGraphAxisLabel> (nullptr, CGraphAxisLabel::right, 24.0f));
    EXPECT_EQ (plot.innerLeft(), 45.0f);
    EXPECT_EQ (plot.innerBottom(), 44.0f);
    // 400 - 35 - 24 = 341. The height loses just the bottom strip, 300 - 24 = 276, as no top strip
    // is set.
    EXPECT_EQ (plot.innerWidth(), 341.0f);
    EXPECT_EQ (plot.innerHeight(), 276.0f);
    // A hidden strip gives its 24 units back to the inner width but stays in the plot, so it can
    // still be asked for its labels below.
    plot.getAxisLabel (CGraphAxisLabel::right)->setShown (false);
    EXPECT_EQ (plot.innerWidth(), 365.0f);

    auto* right = plot.getAxisLabel (CGraphAxisLabel::right);
    EXPECT_EQ (right->labels.joinIntoString (","), "100,80,60,40,20,0") << "the coherence scale, top first";
    EXPECT_EQ (plot.getAxisLabel (CGraphAxisLabel::bottom)->ticks.size(), 47);
    // Counted from the plot's left edge, without its x of 10: 400 - 24 = 376.
    EXPECT_EQ (right->getXOffset(), 376.0f);
}

TEST (GLTransform, ProjectsAndUnprojectsLikeGlu)
{
    GLTransform transform;
    // The arguments are the viewport (x, y, width, height) and then the ranges of x, y and z.
    transform.setOrtho (100, 50, 800, 400, 0.25, 0.75, -1.0, 1.0);
    double wx, wy, wz, x, y, z;
    ASSERT_TRUE (transform.project (0.5, 0.0, 0.0, wx, wy, wz));
    // 0.5 is the middle of 0.25 to 0.75, hence 100 + 800 / 2 = 500. In y it is 50 + 400 / 2 = 250,
    // and depth maps -1 to 1 onto 0 to 1.
    EXPECT_NEAR (wx, 500.0, 1e-9);
    EXPECT_NEAR (wy, 250.0, 1e-9);
    EXPECT_NEAR (wz, 0.5, 1e-9);
    ASSERT_TRUE (transform.unproject (300.0, 150.0, 0.5, x, y, z));
    // The way back: (300 - 100) / 800 = 0.25 of the width, so 0.25 + 0.25 x 0.5 = 0.375. In y a
    // quarter of -1 to 1 is -0.5.
    EXPECT_NEAR (x, 0.375, 1e-9);
    EXPECT_NEAR (y, -0.5, 1e-9);
}
