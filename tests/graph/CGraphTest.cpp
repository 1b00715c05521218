// The graph component and the graph registry: views and special names, drops, scale, and
// lookups across graphs.

#include "FakeTrace.h"
#include "GraphTestWindow.h"
#include "TestSupport.h"

#include "app/ApplicationCommands.h"
#include "app/ChangeMessageHub.h"
#include "graph/ActiveGraphViewLock.h"
#include "graph/CGraph.h"
#include "graph/CGraphMgr.h"

#include <thread>

using vantor::test::FakeTrace;

namespace
{
// Builds a view with a single plot and shows that plot's kind at position 0. The plot is set up
// before the move, since the local pointer is empty afterwards.
std::unique_ptr<CGraphView> viewWith (const juce::String& viewName, const juce::String& plotName, int kind)
{
    auto view = std::make_unique<CGraphView> (viewName);
    auto plot = std::make_unique<CGraphPlot> (plotName);
    plot->setPlotKind (kind);
    view->addPlot (std::move (plot));
    view->setPlotKindAt (kind, 0);
    return view;
}

// Collects the ZOrder values sent through the hub. It registers itself for exactly its own
// lifetime, so the hub is not left with a pointer to a dead recorder. The tests read the values
// straight after a call, without running a message loop, so the messages must arrive before that
// call returns.
struct ZOrderRecorder : IChangeMessageListener
{
    ZOrderRecorder() { ChangeMessageHub::getInstance()->addListener (this); }
    ~ZOrderRecorder() override { ChangeMessageHub::getInstance()->removeListener (this); }
    void changeMessageReceived (const CChangeMsg& message) override
    {
        if (message.hasKey ("ZOrder"))
            values.add (message.getValue ("ZOrder"));
    }
    juce::StringArray values;
};

class GraphComponent : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs the virtual display that scripts/test.sh starts";
    }
    void TearDown() override
    {
        // The registry and the command manager are shared by the process. They are deleted after
        // each test, when the graphs local to its body are already gone, so that no registration
        // reaches the next test.
        CGraphMgr::deleteInstance();
        deleteApplicationCommandManager();
    }
};
}

TEST_F (GraphComponent, ViewsSpecialNamesAndTraceMessages)
{
    CGraph graph ("GraphLive");
    EXPECT_EQ (graph.findView ("activeview"), nullptr) << "no views";
    ASSERT_TRUE (graph.addView (viewWith ("ViewLive", "Spectrum1", 0)));
    // Plot names must be unique across the views of a graph and view names within it, both without
    // regard to case. A refused view is reported by false.
    EXPECT_FALSE (graph.addView (viewWith ("Other", "SPECTRUM1", 0))) << "a plot name another view has";
    EXPECT_FALSE (graph.addView (viewWith ("viewlive", "Magnitude1", 2)));
    ASSERT_TRUE (graph.addView (viewWith ("ViewResponse", "Magnitude1", 2)));
    EXPECT_EQ (graph.findView ("ActiveView")->getName(), "ViewResponse") << "the plot made active last";
    graph.findView ("ViewResponse")->deactivatePlots();
    EXPECT_EQ (graph.findView ("ACTIVEVIEW"), graph.findView ("ViewLive")) << "no plot active: the first view";
    // "ResponseView" is a special name and not the view's own name, which is "ViewResponse".
    EXPECT_EQ (graph.findView ("responseview")->getName(), "ViewResponse");
    graph.findView ("ViewResponse")->setActivePlot ("Magnitude1");
    EXPECT_EQ (graph.findView ("ActiveView")->getName(), "ViewResponse");

    // Created after the views, so it starts empty and its indexes count from the removal below.
    ZOrderRecorder recorder;
    graph.removeTrace ("nothing:Trace");
    EXPECT_EQ (recorder.values, juce::StringArray ({ "" })) << "an unknown id still sends ZOrder";
    auto trace = std::make_shared<FakeTrace> ("4:ResponseTrace", ITrace::responseKind, juce::Colours::white);
    trace->setOrigin (ITrace::live);
    EXPECT_TRUE (graph.addTrace ("ActiveView", trace));
    // Index 1, because the message for the unknown id was the first. Adding a trace names it in
    // the ZOrder message.
    EXPECT_EQ (recorder.values[1], "4:ResponseTrace");

    juce::ApplicationCommandTarget::InvocationInfo info (CGraph::zoomInYCommand);
    // The graph is in no window here. perform returns false so that the command can go to another
    // target, and it must not queue a zoom step for later.
    EXPECT_FALSE (graph.perform (info)) << "a graph that is not showing leaves the command";
    EXPECT_EQ (graph.getPendingSteps()[1], 0.0f);
}

TEST_F (GraphComponent, ScopedLookupsHoldTheGraphLockWhileTheyHoldAView)
{
    CGraph graph ("GraphLive");
    ASSERT_TRUE (graph.addView (viewWith ("ViewLive", "Spectrum1", 0)));
    ASSERT_TRUE (graph.addView (viewWith ("ViewResponse", "Magnitude1", 2)));
    const auto otherThreadGetsTheLock = [&graph]
    {
        bool entered = false;
        // The lock has to be tried from another thread: it is re-entrant, so the thread that
        // already holds it would get in again. The join makes sure entered is written before it is
        // read.
        std::thread ([&] { if ((entered = graph.getLock().tryEnter())) graph.getLock().exit(); }).join();
        return entered;
    };
    {
        ActiveGraphViewLock active (graph);
        ASSERT_TRUE (active);
        EXPECT_EQ (active->getName(), "ViewResponse") << "the view of the plot made active last";
        EXPECT_FALSE (otherThreadGetsTheLock());
    }
    // The end of the block above destroyed the lookup, and that has to release the lock.
    EXPECT_TRUE (otherThreadGetsTheLock());
    {
        ScopedPlotLookup lookup (graph, "ViewNone");
        EXPECT_EQ (lookup.getView(), nullptr);
        EXPECT_FALSE (otherThreadGetsTheLock()) << "held even when no view was found";
    }
    // Declared after the graph, so it is destroyed first and releases the lock while the graph
    // still exists.
    ScopedPlotLookup lookup (graph, "viewlive");
    EXPECT_EQ (lookup->getName(), "ViewLive") << "view names ignoring case";
}

TEST_F (GraphComponent, RegistryFindsGraphsBySpecialNamesAndTraces)
{
    auto* registry = CGraphMgr::getInstance();
    EXPECT_EQ (registry->findGraph ("ActiveGraph"), nullptr);
    auto live = std::make_unique<CGraph> ("GraphLive");
    auto impulse = std::make_unique<CGraph> ("GraphIRAnalysis");
    live->addView (viewWith ("ViewLive", "Spectrum1", 0));
    impulse->addView (viewWith ("ViewImpulse", "IRMaster", 7));
    // The registry gets a plain pointer. The test keeps ownership.
    registry->addGraph (live.get());
    registry->addGraph (impulse.get());

    EXPECT_EQ (registry->findGraph ("activegraph"), live.get()) << "none showing: the first";
    // The other Active names go by the kind of graph: a graph with a spectrum plot, then one with
    // an impulse plot.
    EXPECT_EQ (registry->findGraph ("ACTIVESPECTRUM"), live.get());
    EXPECT_EQ (registry->findGraph ("ActiveImpulse"), impulse.get());
    // There is no fallback to the first graph here, unlike "ActiveGraph": without a response plot
    // the result is null.
    EXPECT_EQ (registry->findGraph ("ActiveResponse"), nullptr);
    EXPECT_EQ (registry->findGraph ("graphiranalysis"), impulse.get());
    EXPECT_EQ (registry->findGraphWithView ("viewimpulse"), impulse.get());

    auto trace = std::make_shared<FakeTrace> ("12:SpectrumTrace", ITrace::spectrumKind, juce::Colours::white);
    live->addTrace ("ViewLive", trace);
    EXPECT_EQ (registry->findGraphWithTrace ("12:spectrumtrace"), live.get()) << "ids differ only in case";
    EXPECT_EQ (registry->findGraphWithTrace (""), nullptr);

    // The test makes no call to remove it, so the graph has to leave the registry while it is
    // destroyed. A pointer left behind would be followed by the next lookup.
    live.reset();
    EXPECT_EQ (registry->getGraphNames(), juce::StringArray ({ "GraphIRAnalysis" })) << "a deleted graph is gone at once";
}

TEST_F (GraphComponent, DroppedFoldersHandOverTheirFilesOfThePlotKindLastFirst)
{
    vantor::test::ScopedFreshHome home;
    const auto folder = home.getHome().getChildFile ("Drop");
    // createDirectory also makes missing parents, so "Drop" exists before the files are written.
    folder.getChildFile ("sub").createDirectory();
    for (const auto* name : { "a.trf", "sub/b.TRF", "c.srf" })
        folder.getChildFile (name).replaceWithText ("x");
    // For plot kind 2 the .trf files are taken, in subfolders too and whatever the case of the
    // extension. c.srf is left out.
    const auto files = CGraph::collectDroppedFiles ({ folder.getFullPathName() }, 2);
    ASSERT_EQ (files.size(), 2);
    EXPECT_TRUE (files[0].endsWith ("b.TRF"));
    EXPECT_TRUE (files[1].endsWith ("a.trf"));
    EXPECT_EQ (CGraph::collectDroppedFiles ({ folder.getFullPathName() }, 1).size(), 0) << "a spectrograph is no target";
    // A single file goes through the same filter as a folder, and .srf is accepted for kind 0.
    EXPECT_EQ (CGraph::collectDroppedFiles ({ folder.getChildFile ("c.srf").getFullPathName() }, 0).size(), 1);
}

TEST_F (GraphComponent, RenderScaleTwoMakesFontsTwiceAsTall)
{
    vantor::test::GraphTestWindow window ("Graph scale", std::make_unique<CGraph> ("GraphLive"), 800, 500);
    auto& graph = static_cast<CGraph&> (window.getContent());
    graph.addView (viewWith ("ViewLive", "Spectrum1", 0));
    // The fonts are made while a frame is rendered, so their heights are unknown until the first
    // frame is done. Each poll asks for another frame.
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { graph.repaintGraph(); return graph.getFontHeights()[0] > 0.0f; }, 20000));
    EXPECT_EQ (graph.getFontHeights(), juce::Array<float> ({ 13.0f, 15.0f, 32.0f }));
    graph.setRenderScale (2.0f);
    // The new scale also takes effect with a later frame. Waiting for 13 x 2 = 26 avoids reading
    // the old heights.
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { graph.repaintGraph(); return graph.getFontHeights()[0] == 26.0f; }, 20000));
    EXPECT_EQ (graph.getFontHeights(), juce::Array<float> ({ 26.0f, 30.0f, 64.0f }));
}

TEST_F (GraphComponent, FramesLayOutTheirLabelsWhileTheMessageThreadDrawsTextInTheSameFonts)
{
    // A text control beside a graph: the message thread draws in the graph's fonts while every
    // frame lays out new axis labels (the zoom changes them). The render thread works from
    // glyphs made beforehand and never shares a font with the message thread: a build with
    // -DVANTOR_TSAN=ON reports nothing here.
    vantor::test::GraphTestWindow window ("Graph and text", std::make_unique<CGraph> ("GraphLive"), 800, 500);
    auto& graph = static_cast<CGraph&> (window.getContent());
    auto view = viewWith ("ViewLive", "Spectrum1", 0);
    // A plain pointer into the view. It is used to add the strips before the view is handed to the
    // graph.
    auto* plot = view->findPlot ("Spectrum1");
    ASSERT_NE (plot, nullptr);
    plot->setAxisLabel (std::make_unique<CGraphAxisLabel> (nullptr, CGraphAxisLabel::left, 35.0f));
    plot->setAxisLabel (std::make_unique<CGraphAxisLabel> (nullptr, CGraphAxisLabel::bottom, 24.0f));
    graph.addView (std::move (view));
    graph.activateDefaultPlot();

    juce::Image image (juce::Image::ARGB, 400, 60, true);
    // The same three heights the graph uses at scale 1, so both threads work with equal fonts at
    // the same time.
    const juce::Font fonts[] { juce::Font (13.0f), juce::Font (15.0f, juce::Font::bold), juce::Font (32.0f, juce::Font::bold) };
    const int first = graph.getFrameCount();
    int texts = 0;
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&]
    {
        // The direction alternates with the frame count, so the axis texts keep changing while the
        // zoom does not run to one end, where the labels would stop changing.
        const auto zoom = graph.getFrameCount() % 2 == 0 ? CGraph::zoomInXYCommand : CGraph::zoomOutXYCommand;
        graph.perform (juce::ApplicationCommandTarget::InvocationInfo (zoom));
        graph.repaintGraph();
        juce::Graphics g (image);
        for (const auto& font : fonts)
        {
            g.setFont (font);
            // The counter makes each text different, so the message thread has new glyphs to lay
            // out every time.
            g.drawSingleLineText (juce::String (texts++) + " dB 1.50k", 2, 40);
        }
        // Ends the loop after thirty more frames. Counting from the frame reached at the start
        // leaves frames drawn earlier out of it.
        return graph.getFrameCount() >= first + 30;
    }, 60000));
    EXPECT_GT (texts, 0);
    EXPECT_EQ (graph.getFontHeights(), juce::Array<float> ({ 13.0f, 15.0f, 32.0f }));
}
