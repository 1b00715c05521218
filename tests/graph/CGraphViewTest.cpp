// A graph view's plots and layout, and its trace lists; no drawing.

#include "FakeTrace.h"
#include "TestSupport.h"

#include "app/ChangeMessageHub.h"
#include "graph/CGraphView.h"
#include "ChangePropertyRecorder.h"

using vantor::test::FakeTrace;

namespace
{
using MessageRecorder = vantor::test::ChangePropertyRecorder;

// The plot is returned as a unique_ptr because addPlot takes it over; until then no view knows it.
std::unique_ptr<CGraphPlot> makePlot (const juce::String& name, int kind, float heightShare = 1.0f)
{
    auto plot = std::make_unique<CGraphPlot> (name);
    plot->setPlotKind (kind);
    plot->setHeightShare (heightShare);
    return plot;
}

// The origin is live unless a test passes another one, and white serves for all since no test here
// draws.
std::shared_ptr<FakeTrace> trace (const juce::String& id, int kindFlag, int origin = ITrace::live)
{
    auto t = std::make_shared<FakeTrace> (id, kindFlag, juce::Colours::white);
    t->setOrigin (origin);
    return t;
}
}

TEST (CGraphView, PlotsAreUniqueByNameAndWidenTheAcceptedKinds)
{
    CGraphView view ("ViewLive");
    EXPECT_FALSE (view.acceptsTraceKind (ITrace::spectrumKind)) << "no plots, no traces";
    // addPlot returns the new plot's index, 0 for the first, and -1 when it refuses one.
    EXPECT_EQ (view.addPlot (makePlot ("Spectrum1", 0)), 0);
    EXPECT_TRUE (view.acceptsTraceKind (ITrace::spectrumKind));
    EXPECT_TRUE (view.acceptsTraceKind (ITrace::liveAvgSpectrumKind));
    EXPECT_FALSE (view.acceptsTraceKind (ITrace::responseKind));
    // The kind differs from Spectrum1's, so only the name can cause the refusal.
    EXPECT_EQ (view.addPlot (makePlot ("SPECTRUM1", 1)), -1) << "the same name in another case";
    EXPECT_EQ (view.addPlot (nullptr), -1);
}

TEST (CGraphView, NumberOfPlotsAddsPartnersAndKeepsOne)
{
    CGraphView view ("ViewLive");
    view.addPlot (makePlot ("Spectrum1", 0));
    view.addPlot (makePlot ("Spectrograph1", 1));
    view.addPlot (makePlot ("Spectrograph2", 1));
    // The arguments are kind, then position: kind 0 goes to the top, so exactly one plot is shown
    // before the count is raised.
    ASSERT_TRUE (view.setPlotKindAt (0, 0));
    // Two of the three plots are still unshown here and both come in, Spectrograph1 first as it
    // was added first.
    view.setNumPlots (3);
    EXPECT_EQ (view.getShownPlots().size(), 3u);
    EXPECT_EQ (view.getShownPlots()[1]->getName(), "Spectrograph1");
    view.setNumPlots (0);
    EXPECT_EQ (view.getShownPlots().size(), 1u);
    // One plot is shown, so position 5 would leave a gap and is refused, while position 1 equals
    // the count and appends.
    EXPECT_FALSE (view.setPlotKindAt (1, 5)) << "beyond the end";
    EXPECT_TRUE (view.setPlotKindAt (1, 1)) << "at the end: appended";
    EXPECT_EQ (view.getShownPlots().size(), 2u);
}

TEST (CGraphView, HeightSharesOfTheShownPlots)
{
    // Each pair is a kind and its height share, in the order added; heights are the expected
    // pixels from the top plot down.
    struct Case { std::vector<std::pair<int, float>> plots; bool tall; std::vector<float> heights; };
    // In the second case kind 4 gets 0.2 * 300 = 60 and the other two halve the remaining 240.
    // With the tall option all three get a third. Kind 7 keeps 0.2 * 300 = 60 and kind 8 fills the
    // other 240, more than its own share of 0.4 would give. A plot alone takes the full height
    // whatever its share.
    const Case cases[] {
        { { { 0, 0.5f }, { 1, 0.5f } }, false, { 150.0f, 150.0f } },                  // 150.5 rounds to even
        { { { 4, 0.2f }, { 2, 0.5f }, { 3, 0.5f } }, false, { 60.0f, 120.0f, 120.0f } },
        { { { 4, 0.2f }, { 2, 0.5f }, { 3, 0.5f } }, true, { 100.0f, 100.0f, 100.0f } },
        { { { 7, 0.2f }, { 8, 0.4f } }, false, { 60.0f, 240.0f } },
        { { { 0, 0.5f } }, false, { 300.0f } },
    };
    for (const auto& c : cases)
    {
        CGraphView view ("V");
        int index = 0;
        bool liveImpulse = false;
        for (const auto& [kind, share] : c.plots)
        {
            // Names must be unique in a view, so each is built from the count so far: P0, P1, P2.
            auto plot = makePlot ("P" + juce::String (view.getPlotCount()), kind, share);
            if (c.tall && kind == 4)
            {
                plot->setDisplayOption (CGraphPlot::tallLiveImpulseOption, true);
                plot->applyDisplayOptions();
            }
            view.addPlot (std::move (plot));
            // The live impulse plot is not placed by index: it comes back at the top.
            if (kind == 4)
                liveImpulse = true;
            else
                view.setPlotKindAt (kind, index++);
        }
        if (liveImpulse)
            view.setLiveIRVisible (true);
        // Only the first case expects two heights starting with 150, and it alone gets 301 pixels,
        // so that each half is 150.5 and the rounding shows.
        view.setHeight (c.heights.size() == 2 && c.heights[0] == 150.0f ? 301.0f : 300.0f);
        const auto shown = view.getShownPlots();
        ASSERT_EQ (shown.size(), c.heights.size());
        for (size_t i = 0; i < shown.size(); ++i)
            EXPECT_EQ (shown[i]->getHeight(), c.heights[i]) << i;
    }
}

TEST (CGraphView, TracesReplaceTheirIdAtTheFrontAndSpreadOverPreferredPlots)
{
    CGraphView view ("ViewLive");
    view.addPlot (makePlot ("Spectrum1", 0));
    view.addPlot (makePlot ("Spectrum2", 0));
    view.setPlotKindAt (0, 0);
    view.setPlotKindAt (0, 1);
    auto first = trace ("1:SpectrumTrace", ITrace::spectrumKind);
    auto second = trace ("2:SpectrumTrace", ITrace::spectrumKind);
    ASSERT_TRUE (view.addTrace (first));
    ASSERT_TRUE (view.addTrace (second));
    // This is a different object with the first trace's id: it must take that trace's place and
    // move ahead of the second, leaving two names in the list.
    auto replacement = trace ("1:SpectrumTrace", ITrace::spectrumKind);
    ASSERT_TRUE (view.addTrace (replacement));
    EXPECT_EQ (view.getTraceNames (false), juce::StringArray ({ "1:SpectrumTrace", "2:SpectrumTrace" }));
    EXPECT_EQ (view.findTrace ("1:SpectrumTrace"), replacement);
    EXPECT_FALSE (view.addTrace (trace ("3:ResponseTrace", ITrace::responseKind))) << "no transfer-function plot";

    second->setPreferredPlot (3);
    auto* plot2 = view.findPlot ("Spectrum2");
    // An output argument of getTracesForPlot; the test needs only the returned list.
    bool containsFront = false;
    const auto* traces = view.getTracesForPlot (*plot2, containsFront);
    ASSERT_NE (traces, nullptr);
    ASSERT_EQ (traces->size(), 1u);
    EXPECT_EQ ((*traces)[0], second) << "preferred plot 3 of two goes to the last";
    EXPECT_EQ (view.getFrontTraceOfPlot (*plot2), nullptr) << "but it is not that plot's front trace";
}

TEST (CGraphView, CapturedTracesAreParkedAndVisibilityIsAlwaysAnnounced)
{
    MessageRecorder recorder;
    CGraphView view ("ViewLive");
    view.addPlot (makePlot ("Spectrum1", 0));
    view.setPlotKindAt (0, 0);
    // Switched off before the trace is added, so that addTrace accepts the copied trace but keeps
    // it out of the shown list.
    view.setShowCapturedSpectrumTraces (false);
    auto captured = trace ("5:SpectrumTrace", ITrace::spectrumKind, ITrace::copied);
    ASSERT_TRUE (view.addTrace (captured));
    EXPECT_FALSE (view.getTraceNames (true).contains ("5:SpectrumTrace"));
    EXPECT_TRUE (view.getTraceNames (false).contains ("5:SpectrumTrace")) << "parked";
    auto live = trace ("6:SpectrumTrace", ITrace::spectrumKind);
    view.addTrace (live);
    view.setShowCapturedSpectrumTraces (true);
    // The captured trace was added first, yet it comes back behind the live one.
    EXPECT_EQ (view.getTraceNames (true), juce::StringArray ({ "6:SpectrumTrace", "5:SpectrumTrace" })) << "appended at the end";

    // The steps above may have posted messages too; after clearing, the list holds just what the
    // two hides send.
    recorder.messages.clear();
    view.hideTrace ("6:SpectrumTrace");
    // The trace is already hidden, and the same message must still go out a second time.
    view.hideTrace ("6:SpectrumTrace");
    EXPECT_EQ (recorder.messages, juce::StringArray ({ "Visibility=6:SpectrumTrace;Showing=0;", "Visibility=6:SpectrumTrace;Showing=0;" }));

    CGraphView multi ("Multi");
    multi.setMode (2);
    multi.addPlot (makePlot ("Spectrum1", 0));
    // The plot would accept this kind, so the copied origin is what makes mode 2 refuse it.
    EXPECT_FALSE (multi.addTrace (trace ("7:SpectrumTrace", ITrace::spectrumKind, ITrace::copied))) << "mode 2 takes live traces only";
}
