// Linked plots of a view, navigation by plot name, the locked cursor across a plot family,
// trace offsets and the drag rules of a plot; no drawing.

#include "FakeTrace.h"
#include "TestSupport.h"

#include "graph/CGraphView.h"

using vantor::test::FakeTrace;

namespace
{
// Makes a plot with a left strip 40 wide and a bottom strip 20 high. The click positions in the
// tests below depend on these sizes.
std::unique_ptr<CGraphPlot> makePlot (const juce::String& name, int kind)
{
    auto plot = std::make_unique<CGraphPlot> (name);
    plot->setPlotKind (kind);
    plot->setAxisLabel (std::make_unique<CGraphAxisLabel> (nullptr, CGraphAxisLabel::left, 40.0f));
    plot->setAxisLabel (std::make_unique<CGraphAxisLabel> (nullptr, CGraphAxisLabel::bottom, 20.0f));
    return plot;
}

/** The live view's four transfer-function plots linked as its builder links them. */
std::unique_ptr<CGraphView> liveView()
{
    auto view = std::make_unique<CGraphView> ("ViewLive");
    for (auto [name, kind] : { std::pair { "Magnitude1", 2 }, { "Magnitude2", 2 }, { "Phase1", 3 }, { "Phase2", 3 } })
        view->addPlot (makePlot (name, kind));
    // Magnitude plots take position 0, the upper half, and phase plots position 1 below it. With
    // 1000 x 600 and the top at 600, the halves meet at y 300.
    view->setPlotKindAt (2, 0);
    view->setPlotKindAt (3, 1);
    view->setWidth (1000.0f);
    view->setHeight (600.0f);
    view->setTop (600.0f);
    // Each link carries x. The first flag adds y, so Magnitude2 follows in both directions and the
    // two phase plots in x alone. EXPECT is used because ASSERT does not compile in a function
    // that returns a value.
    EXPECT_TRUE (view->linkPlots ("Magnitude1", "Magnitude2", true, false));
    EXPECT_TRUE (view->linkPlots ("Magnitude1", "Phase1", false, true));
    EXPECT_TRUE (view->linkPlots ("Magnitude1", "Phase2", false, false));
    return view;
}
}

TEST (CGraphViewNavigation, LinksCarryScrollAndZoomByTheirFlags)
{
    auto view = liveView();
    EXPECT_FALSE (view->linkPlots ("Magnitude1", "Magnitude1", false, false)) << "no link to itself";
    EXPECT_FALSE (view->linkPlots ("Magnitude1", "Nothing", false, false));
    // Links belong to their source plot: three leave Magnitude1 and none leaves Phase1.
    EXPECT_EQ (view->findLinks (*view->findPlot ("Magnitude1")).size(), 3u);
    EXPECT_TRUE (view->findLinks (*view->findPlot ("Phase1")).empty()) << "links are directed";

    view->zoomPlot ("Magnitude1", 0.2f, 0.2f);
    const auto zoomedX = view->findPlot ("Magnitude1")->getVisibleX();
    for (const char* name : { "Magnitude2", "Phase1", "Phase2" })
        EXPECT_EQ (view->findPlot (name)->getVisibleX(), zoomedX) << name;
    EXPECT_EQ (view->findPlot ("Magnitude2")->getVisibleY(), view->findPlot ("Magnitude1")->getVisibleY());
    EXPECT_EQ (view->findPlot ("Phase2")->getVisibleY(), juce::Range<float> (0.0f, 1.0f)) << "no y link";

    view->scrollPlot ("Magnitude1", 0.1f, 0.0f);
    // Compared with the zoomed range first: if the scroll had moved nothing, the equality on the
    // next line would hold without proving anything.
    EXPECT_NE (view->findPlot ("Phase2")->getVisibleX(), zoomedX);
    EXPECT_EQ (view->findPlot ("Phase2")->getVisibleX(), view->findPlot ("Magnitude1")->getVisibleX());
    const auto phaseY = view->findPlot ("Phase1")->getVisibleY();
    view->scrollPlot ("Magnitude1", 0.0f, 0.1f);
    EXPECT_EQ (view->findPlot ("Magnitude2")->getVisibleY(), view->findPlot ("Magnitude1")->getVisibleY());
    EXPECT_EQ (view->findPlot ("Phase1")->getVisibleY(), phaseY) << "only the y link scrolls in y";

    // Scrolling a follower moves that follower alone, so from here on the two x ranges differ.
    view->scrollPlot ("Phase1", 0.1f, 0.0f);
    EXPECT_NE (view->findPlot ("Magnitude1")->getVisibleX(), view->findPlot ("Phase1")->getVisibleX()) << "the source does not follow";
}

TEST (CGraphViewNavigation, TimePlotsFollowRangesAndTakeTheTimeWindow)
{
    CGraphView view ("ViewImpulse");
    for (auto [name, kind] : { std::pair { "LIRLIN", 4 }, { "LIRLOG", 5 }, { "LIRETC", 6 } })
        view.addPlot (makePlot (name, kind));
    ASSERT_TRUE (view.linkPlots ("LIRLIN", "LIRLOG", false, true));
    ASSERT_TRUE (view.linkPlots ("LIRLIN", "LIRETC", false, true));
    // The range is set on the source and must reach both followers in axis values, although they
    // are plots of different kinds.
    view.setPlotXRange ("LIRLIN", 30.0f, 50.0f);
    for (const char* name : { "LIRLIN", "LIRLOG", "LIRETC" })
    {
        float low, high;
        view.findPlot (name)->getVisibleXValues (low, high);
        EXPECT_NEAR (low, 30.0f, 1e-3) << name;
        EXPECT_NEAR (high, 50.0f, 1e-3) << name;
    }
    // The time window sets the span of the axis itself, not just the visible part, and has to
    // reach the linked plots as well.
    view.setTimeWindow ("LIRLIN", 0.0f, 160.0f);
    for (const char* name : { "LIRLIN", "LIRLOG", "LIRETC" })
        EXPECT_EQ (view.findPlot (name)->getTimeSpan(), 160.0f) << name;
}

TEST (CGraphViewNavigation, PressOnTheLeftAxisAreaResetsThePlotAndItsFollowers)
{
    auto view = liveView();
    auto* magnitude = view->findPlot ("Magnitude1");
    auto* phase = view->findPlot ("Phase1");
    // Copied before the zoom. The phase plot shares the frequency axis, so the same x range serves
    // for it in the last comparison.
    const auto initialX = magnitude->getVisibleX(), initialY = magnitude->getVisibleY();
    view->zoomPlot ("Magnitude1", 0.3f, 0.3f);
    // Makes sure the zoom reached the follower. Otherwise its reset below would pass without
    // having happened.
    ASSERT_NE (phase->getVisibleX(), initialX);
    // Magnitude1 lies on top: its left strip spans x 0..40 above y 300.
    view->click (20.0f, 450.0f, true);
    EXPECT_EQ (magnitude->getVisibleX(), initialX);
    EXPECT_EQ (magnitude->getVisibleY(), initialY);
    EXPECT_EQ (phase->getVisibleX(), initialX);
    EXPECT_FALSE (magnitude->isMouseDown()) << "the plot is not told of the press";
    // The same height but right of the strip, so this press goes to the plot and arms picking.
    view->click (500.0f, 450.0f, true);
    EXPECT_TRUE (magnitude->isMouseDown());
    EXPECT_TRUE (magnitude->isPickingArmed());
    // The point lies in the lower half, far outside Magnitude1. The release must reach the plot
    // all the same, or it would stay pressed.
    view->click (5.0f, 5.0f, false);
    EXPECT_FALSE (magnitude->isMouseDown()) << "a release anywhere ends the press";
}

TEST (CGraphViewNavigation, FamiliesSnapAndTraceOffsets)
{
    auto view = liveView();
    // Asking with a phase kind gives the whole family, the two magnitude plots first and then the
    // two phase plots.
    const auto family = view->getPlotsOfFamily (3);
    ASSERT_EQ (family.size(), 4u);
    EXPECT_EQ (family[0]->getKind(), 2);
    EXPECT_EQ (family[3]->getKind(), 3);

    auto trace = std::make_shared<FakeTrace> ("T1", ITrace::responseKind, juce::Colours::white);
    trace->setXValues ({ 100.0f, 1000.0f });
    trace->setData (ITrace::magnitudeData, { -3.0, -6.0 });
    trace->setData (ITrace::phaseData, { 10.0, 20.0 });
    // With this offset the second point reads -6 + 4 = -2 dB, which is the level the cursor record
    // below is given.
    trace->setDbOffset (4.0f);
    ASSERT_TRUE (view->addTrace (trace));

    // A cursor record of the magnitude plot snaps the whole family, each at its own value.
    auto* magnitude = view->findPlot ("Magnitude1");
    magnitude->snapCursor (0.9f, 0.4f, "T1", 1000.0f, -2.0f, 1, true);
    // Passes the record on to the other plots of the family. They look up their own value at that
    // frequency, since a level means nothing on a phase axis.
    view->syncSnappedPoint (*magnitude, magnitude->getCursorRecord());
    for (auto* plot : family)
        EXPECT_TRUE (plot->isSnapping()) << plot->getName();
    // Clearing starts from the active plot and covers its family, so one has to be made active
    // first.
    view->setActivePlot ("Magnitude1");
    view->clearLockedCursors();
    for (auto* plot : family)
        EXPECT_FALSE (plot->isSnapping()) << plot->getName();
    view->stepSnappedPoint (1);
    EXPECT_FALSE (magnitude->isSnapping()) << "stepping without a locked cursor does nothing";

    // Aligning needs a cursor above 0 Hz: at 0 Hz nothing moves.
    magnitude->snapCursor (0.0f, 0.4f, "T1", 0.0f, -2.0f, 0, true);
    view->alignTracesAtCursor();
    EXPECT_EQ (trace->getDbOffset(), 4.0f);

    view->setActivePlot ("Phase1");
    // The phase plot is active here, and a level offset does not belong to it.
    view->resetTraceOffsets ({});
    EXPECT_EQ (trace->getDbOffset(), 4.0f) << "a phase plot resets nothing";
    view->setActivePlot ("Magnitude1");
    // A relative change: 4 - 1 = 3. The view and the test share the trace, so the result can be
    // read directly.
    view->offsetFrontTrace (-1.0f);
    EXPECT_EQ (trace->getDbOffset(), 3.0f);
    view->resetTraceOffsets ("T1");
    EXPECT_EQ (trace->getDbOffset(), 0.0f);
}

// Levels round away from zero to whole units: 0.3 gives 1 and -2.6 gives -3. An excess as small as
// 0.0004 does not count, so 1.0004 stays 1 instead of becoming 2. Phase is cut towards zero to a
// multiple of 5: 12.2 gives 10, -7 gives -5 and 3 gives 0.
TEST (CGraphPlotMouse, DragMovesByWholeUnitsAndPhaseByFiveDegrees)
{
    struct Case { float e; bool phase; int expected; };
    const Case cases[] {
        { 0.0f, false, 0 }, { 0.3f, false, 1 }, { 1.0f, false, 1 }, { 1.0004f, false, 1 }, { 2.0f, false, 2 },
        { 2.6f, false, 3 }, { -2.6f, false, -3 }, { -1.0f, false, -1 },
        { 7.0f, true, 5 }, { 3.0f, true, 0 }, { -7.0f, true, -5 }, { 12.2f, true, 10 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (CGraphPlot::dragChange (c.e, c.phase), c.expected) << c.e << (c.phase ? " degrees" : " dB");
}

TEST (CGraphPlotMouse, ZoomDragUnderAThousandthIsNotApplied)
{
    CGraphPlot plot ("Magnitude1");
    plot.setPlotKind (2);
    plot.setX (0.0f);
    plot.setY (0.0f);
    plot.setWidth (1000.0f);
    plot.setHeight (500.0f);
    // mouseDragZoom refuses to start on a plot that is not active.
    plot.setActive (true);
    const auto vx = plot.getVisibleX(), vy = plot.getVisibleY();
    // A twentieth of a pixel is below 0.1 % of the bounds on both axes.
    ASSERT_TRUE (plot.mouseDragZoom (500.0f, 250.0f, true, false));
    EXPECT_TRUE (plot.isZoomDragging());
    EXPECT_FALSE (plot.mouseDragZoom (500.05f, 250.05f, false, true));
    EXPECT_EQ (plot.getVisibleX(), vx);
    EXPECT_EQ (plot.getVisibleY(), vy);
    // A box that is too small still ends the drag, so the next one starts from a new corner.
    EXPECT_FALSE (plot.isZoomDragging());
    // From a quarter to three quarters of the plot each way zooms both axes to the box.
    plot.mouseDragZoom (250.0f, 125.0f, true, false);
    EXPECT_TRUE (plot.mouseDragZoom (750.0f, 375.0f, false, true));
    // The box is measured within the visible range and not the whole axis: 250 of 1000 pixels is a
    // quarter of the present length. No strips are set, so the inner area is the whole plot.
    EXPECT_NEAR (plot.getVisibleX().getStart(), vx.getStart() + 0.25f * vx.getLength(), 1e-4);
    EXPECT_NEAR (plot.getVisibleX().getEnd(), vx.getStart() + 0.75f * vx.getLength(), 1e-4);
    EXPECT_NEAR (plot.getVisibleY().getStart(), vy.getStart() + 0.25f * vy.getLength(), 1e-4);
    EXPECT_NEAR (plot.getVisibleY().getEnd(), vy.getStart() + 0.75f * vy.getLength(), 1e-4);
    plot.setActive (false);
    EXPECT_FALSE (plot.mouseDragZoom (250.0f, 125.0f, true, false)) << "only the active plot drags";
}

TEST (CGraphPlotMouse, VisibleXValuesKeepTheThousandthRule)
{
    CGraphPlot plot ("Spectrum1");
    plot.setPlotKind (0);
    // A reversed range is refused and reported by false.
    EXPECT_FALSE (plot.setVisibleXValues (1000.0f, 100.0f));
    EXPECT_TRUE (plot.setVisibleXValues (100.0f, 1000.0f));
    float low, high;
    plot.getVisibleXValues (low, high);
    EXPECT_NEAR (low, 100.0f, 0.01f);
    EXPECT_NEAR (high, 1000.0f, 0.1f);
    // A thousandth of a hertz at 1000 Hz is below 1e-7 of the logarithmic axis, far under the
    // 0.001 that is allowed.
    EXPECT_FALSE (plot.setVisibleXValues (1000.0f, 1000.001f)) << "narrower than 0.1 % of the bounds";
}
