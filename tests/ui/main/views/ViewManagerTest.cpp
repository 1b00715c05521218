// The view presets: the built-in set of a fresh configuration, what "Views" keeps across a
// run, the rules a preset must meet, and applying a preset to a window.

#include "RecordingViewAdjuster.h"

#include "graph/ActiveGraphViewLock.h"
#include "graph/CGraph.h"
#include "graph/CGraphPlot.h"
#include "graph/CGraphView.h"
#include "graph/GraphViewBuilders.h"
#include "ui/main/CNewViewDlg.h"
#include "ui/main/CaptureViewHandler.h"

namespace
{
using namespace vantor::test;

using ViewManager = ViewConfigurationTest;

// Checks CViewMgr through what its slots hold, what the "Views" section stores and which calls a
// recording window gets. The manager is a singleton that takes its slots from the configuration
// store; the fixture deletes both for each test, and a test that plants its own section has to
// delete the manager again before the next use. The slots are read here in order, with "-" for an
// empty one, so that a whole set compares as one string. They count from 0: the user's are 0 to 8,
// and 9 holds the fixed multi-spectrum preset.
juce::StringArray slotNames()
{
    juce::StringArray names;
    for (int slot = 0; slot < CViewMgr::numSlots; ++slot)
    {
        const auto name = CViewMgr::getInstance()->getViewName (slot);
        names.add (name.isEmpty() ? "-" : name);
    }
    return names;
}

TEST_F (ViewManager, AFreshConfigurationGivesTheBuiltInPresetsAndSavesExactlyThem)
{
    // A fresh home has no "Views" section, and its absence brings in the built-in set, which
    // leaves slots 7 and 8 empty.
    EXPECT_EQ (slotNames().joinIntoString ("|"), "Spectrograph|Spectrograph/Spectrograph|RTA/RTA|RTA/Spectrograph|"
                                                 "Magnitude/Magnitude|Magnitude/Phase|IR Log|-|-|Multi-Spectrum");
    auto irLog = CViewMgr::getInstance()->getView (6);
    ASSERT_NE (irLog, nullptr);
    EXPECT_EQ (irLog->getMode(), CView::impulseMode);
    EXPECT_EQ (irLog->getPlotsText(), "8");
    EXPECT_FALSE (CViewMgr::getInstance()->getView (9)->isStandardView());

    // Empty slots are left out, so seven elements are stored. The tag counts from 1 while Index
    // counts from 0: the preset in slot 6 becomes View7 with Index 6.
    CViewMgr::getInstance()->saveViews();
    EXPECT_EQ (childTags ({ "Views" }).joinIntoString (","), "View1,View2,View3,View4,View5,View6,View7")
        << "the multi-spectrum preset is never stored";
    EXPECT_EQ (childTags ({ "Views", "View2" }).joinIntoString (","), "Name,Index,Plots,Mode,StandardView");
    EXPECT_EQ (valueAt ({ "Views", "View2" }, "Plots"), "1;1");
    EXPECT_EQ (valueAt ({ "Views", "View7" }, "Index"), "6");
    EXPECT_EQ (valueAt ({ "Views", "View7" }, "Mode"), "1");
    EXPECT_EQ (valueAt ({ "Views", "View7" }, "StandardView"), "1");
}

TEST_F (ViewManager, StoredChildrenComeBackInTheirSlotsAndBadOnesAreSkipped)
{
    struct Case { const char* views; const char* expected; };
    // An empty section counts as a stored set, so the built-in presets do not come back. Mode and
    // StandardView may be missing: the kept preset A has neither, and View9 lacks the second.
    const Case cases[] = {
        { "<Views/>", "-|-|-|-|-|-|-|-|-|Multi-Spectrum" },
        { "<Views><View3><Name>Mine</Name><Index>2</Index><Plots>2;3</Plots><Mode>0</Mode><StandardView>1</StandardView></View3>"
          "<View9><Name>Last</Name><Index>8</Index><Plots>8;9</Plots><Mode>1</Mode></View9></Views>",
          "-|-|Mine|-|-|-|-|-|Last|Multi-Spectrum" },
        // A repeated name, no plots, a negative index: skipped.
        { "<Views><View1><Name>A</Name><Index>0</Index><Plots>0</Plots></View1><View2><Name>A</Name><Index>1</Index>"
          "<Plots>1</Plots></View2><View3><Name>B</Name><Index>2</Index><Plots></Plots></View3>"
          "<View4><Name>C</Name><Index>-1</Index><Plots>0</Plots></View4></Views>",
          "A|-|-|-|-|-|-|-|-|Multi-Spectrum" },
    };
    for (const auto& c : cases)
    {
        // The next instance, which slotNames asks for, is the one that reads the new section. An
        // instance kept from the case before would still hold the old presets.
        CViewMgr::deleteInstance();
        ConfigStore::getInstance()->removePath ({ "Views" });
        ConfigStore::getInstance()->replaceSection (juce::parseXML (c.views));
        EXPECT_EQ (slotNames().joinIntoString ("|"), c.expected) << c.views;
    }
    // The last case is still loaded: of the two presets named A the first stays, with plot 0 and
    // not 1.
    EXPECT_EQ (CViewMgr::getInstance()->getView (0)->getPlotsText(), "0");
}

TEST_F (ViewManager, APresetNeedsAFreeNameAndAPlotAndUpDownStayWithinTheUserSlots)
{
    auto* manager = CViewMgr::getInstance();
    // A name of blanks counts as not free.
    EXPECT_FALSE (manager->isNameFree ("  "));
    EXPECT_FALSE (manager->isNameFree ("RTA/RTA"));
    EXPECT_TRUE (manager->isNameFree ("rta/rta")) << "names compare exactly";

    CView empty ("Nothing");
    EXPECT_FALSE (manager->setView (empty, 7)) << "a preset without plots";
    CView mine ("Mine");
    mine.addPlot (2);
    EXPECT_TRUE (manager->setView (mine, 7));
    EXPECT_FALSE (manager->setView (mine, 8)) << "the name is taken now";
    // Slot 7 is filled and the refused call left 8 empty, so 8 is the first free one.
    EXPECT_EQ (manager->findFreeSlot(), 8);

    EXPECT_FALSE (manager->swapViews (8, 9)) << "slot 9 is fixed";
    EXPECT_FALSE (manager->swapViews (0, -1));
    // Swapping with an empty slot moves the preset and leaves its old slot empty.
    EXPECT_TRUE (manager->swapViews (7, 8));
    EXPECT_EQ (slotNames()[8], "Mine");
    EXPECT_EQ (slotNames()[7], "-");

    manager->deleteView (9);
    EXPECT_EQ (slotNames()[9], "Multi-Spectrum") << "the fixed preset cannot be deleted";
    EXPECT_FALSE (manager->renameView (8, "RTA/RTA"));
    EXPECT_FALSE (manager->renameView (8, "Mine")) << "its own name is taken too";
    EXPECT_TRUE (manager->renameView (8, "Ours"));
    EXPECT_EQ (slotNames()[8], "Ours");
}

TEST_F (ViewManager, PlotTextsReadEveryPieceAndWriteNoTrailingSeparator)
{
    CView view;
    // Empty text gives no plots, which the call reports as false.
    EXPECT_FALSE (view.setPlotsFromText (""));
    EXPECT_EQ (view.getPlotsText(), "");
    // A piece that is no number reads as 0 instead of being dropped, so 13 stays the third plot.
    EXPECT_TRUE (view.setPlotsFromText ("2;x;13"));
    EXPECT_EQ (view.getPlotsText(), "2;0;13");
}

TEST_F (ViewManager, ApplyingAPresetChoosesItsModeViewThenSetsItsPlots)
{
    RecordingViewAdjuster window;
    window.applyView (3); // "RTA/Spectrograph"
    EXPECT_EQ (window.allCalls().joinIntoString (","), "standard 1,plots 2,kind 0@0,kind 1@1");

    // "IR Log" from the live view: the impulse view with the overview plot kept first.
    window.forget();
    // The preset holds one plot, 8, and the overview adds one: two plots, with 8 at index 1 and no
    // call for index 0.
    window.applyView (6);
    EXPECT_EQ (window.allCalls().joinIntoString (","), "standard 1,showImpulse,plots 2,kind 8@1");
    // Again in the impulse view: it stays there.
    window.forget();
    window.applyView (6);
    EXPECT_FALSE (window.calls.contains ("showLive"));
    // The recorder's setStandardView switches it to the live mode, so the view it ends in is
    // checked as well as the absence of showLive.
    EXPECT_TRUE (window.isImpulseView());

    // Multi-spectrum only for a tab with measurements; empty slots do nothing.
    window.forget();
    // The recorder refuses slot 9 while tabHasMeasurements is false, and slot 7 is empty in the
    // built-in set.
    window.applyView (9);
    window.applyView (7);
    EXPECT_TRUE (window.allCalls().isEmpty());
    window.tabHasMeasurements = true;
    // The window is still in the impulse view from slot 6, hence showLive comes first. This preset
    // sets no plots.
    window.applyView (9);
    EXPECT_EQ (window.allCalls().joinIntoString (","), "showLive,standard 0");
}
}

namespace
{
using namespace vantor::test;

TEST_F (ViewManager, ACaptureStoresTheImpulseLayoutWithoutItsOverviewAndNeverEmptiesASlotForNothing)
{
    RecordingGraphController controller;
    auto& graph = *controller.getGraph();
    buildImpulseGraphView (&graph);
    // Shows one or two plots of the impulse layout, then plays the closing of the dialog for that
    // name and slot without a modal loop. A failed ASSERT in here leaves just the lambda, and the
    // test goes on after it.
    const auto capture = [&] (int shownPlots, const juce::String& name, int slot)
    {
        {
            // The inner scope releases the view lock before the handler gets the graph.
            const ActiveGraphViewLock view (graph);
            ASSERT_TRUE (view);
            view->setNumPlots (shownPlots);
            view->setPlotKindAt (CGraphPlot::impulseMasterKind, 0);
            if (shownPlots > 1)
                view->setPlotKindAt (CGraphPlot::impulseEtcKind, 1);
        }
        CNewViewDlg dialog (name, slot);
        dialog.accept();
        // With the result 0 the handler stores the layout; the cancelled case below passes 1.
        CaptureViewHandler (dialog, graph).modalStateFinished (0);
    };

    // Only the overview shows: the used slot keeps its preset.
    capture (1, "Overview only", 0);
    EXPECT_EQ (CViewMgr::getInstance()->getViewName (0), "Spectrograph");

    // Two plots show, the overview and kind 12. The overview is dropped, so "12" is stored, and
    // the capture replaces the built-in preset in slot 1.
    capture (2, "Etc", 1);
    auto stored = CViewMgr::getInstance()->getView (1);
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->getName(), "Etc");
    EXPECT_EQ (stored->getMode(), CView::impulseMode);
    EXPECT_EQ (stored->getPlotsText(), "12");

    // Cancelled, or a name taken meanwhile: nothing changes.
    CNewViewDlg cancelled ("Other", 2);
    // Accepted like the others, so that the result 1 is what keeps slot 2 from changing.
    cancelled.accept();
    CaptureViewHandler (cancelled, graph).modalStateFinished (1);
    EXPECT_EQ (CViewMgr::getInstance()->getViewName (2), "RTA/RTA");
}
}
