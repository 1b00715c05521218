// The impulse-response view over a synthetic room decay (reverberation time 0.8 s at 48 kHz)
// with a stand-in control panel: its in-graph widgets and where they sit, the settings it reads
// and writes, what each widget does to the analysis, the layout and the repaint timer.

#include "ImpulseViewFixture.h"

#include "app/ChangeMessageHub.h"
#include "graph/CWidgetIRCrop.h"
#include "graph/CWidgetIRSpectrograph.h"
#include "graph/CWidgetSelection.h"
#include "graph/CWidgetSlider.h"
#include "graph/CWidgetSmoothing.h"
#include "graph/CWidgetView.h"
#include "traces/CTraceImpulse.h"
#include "ui/controlbar/CSignalGeneratorCtrl.h"

#include <thread>

using vantor::test::ImpulseViewFixture;
using vantor::test::runMessageLoopFor;
using vantor::test::runMessageLoopUntil;

namespace Keys = ConfigKeys::IRAnalysis;

namespace
{
// Builds a message that carries a single key with the value "1", for sending through the hub.
CChangeMsg messageWith (int kind, const juce::String& key)
{
    CChangeMsg message (kind);
    message.setValue (key, "1");
    return message;
}

/** Chooses an item of an in-graph selector as the popup menu would. */
void choose (CWidgetMenuSelector& selector, const juce::String& text)
{
    // Menu ids start at 1 because a popup menu returns 0 when dismissed, so "Frequency" at index 3
    // is sent as id 4. An unknown text fails here and leaves the selector untouched.
    const int index = selector.getItems().indexOf (text);
    ASSERT_GE (index, 0) << text;
    selector.menuItemChosen ({}, index + 1);
}
}

class ImpulseViewWidgets : public ImpulseViewFixture {};

// Looks each widget up twice, by name in the view and by name in the plot, and compares the
// pointers. That proves plots share one widget object, so "Min" is the same object on all six of
// its plots.
TEST_F (ImpulseViewWidgets, EveryWidgetSitsOnItsPlotsWithItsRole)
{
    auto& view = makeView();
    struct Row { const char* name; juce::StringArray plots; int role; };
    const juce::StringArray six { "IRLog1", "IRLog2", "IRETC1", "IRETC2", "IRSpectrograph1", "IRSpectrograph2" };
    const juce::StringArray four { "IRLog1", "IRLog2", "IRETC1", "IRETC2" };
    const Row rows[] = {
        { "WidgetViewLog1", { "IRLog1" }, 0 }, { "WidgetViewLog2", { "IRLog2" }, 0 },
        { "WidgetViewLin1", { "IRLin1" }, 0 }, { "WidgetViewLin2", { "IRLin2" }, 0 },
        { "WidgetViewETC1", { "IRETC1" }, 0 }, { "WidgetViewETC2", { "IRETC2" }, 0 },
        { "WidgetViewFreq1", { "IRFreq1" }, 0 }, { "WidgetViewFreq2", { "IRFreq2" }, 0 },
        { "WidgetViewSpectro1", { "IRSpectrograph1" }, 0 }, { "WidgetViewSpectro2", { "IRSpectrograph2" }, 0 },
        { "WidgetViewHisto1", { "IRHistogram1" }, 0 }, { "WidgetViewHisto2", { "IRHistogram2" }, 0 },
        { "Min", six, CGraphPlot::spectroMinRole }, { "Max", six, CGraphPlot::spectroMaxRole },
        { "SpectrographWidget", { "IRSpectrograph1", "IRSpectrograph2" }, 0 },
        { "SmoothingWidget", { "IRFreq1", "IRFreq2" }, 0 },
        { "IRMasterWidget", { "IRMaster" }, 0 }, { "CropWidget", { "IRMaster" }, 0 }, { "IRT0", { "IRMaster" }, 0 },
        { "Ld", four, 2 }, { "Ln", four, 3 }, { "Le", four, 4 }, { "Lr1", four, 5 }, { "Lr2", four, 6 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto widget = view.findWidget (row.name);
        ASSERT_NE (widget, nullptr);
        for (const auto& plotName : row.plots)
        {
            auto* p = plot (view, plotName);
            ASSERT_NE (p, nullptr) << plotName;
            EXPECT_EQ (p->findWidget (row.name), widget) << plotName;
            // A role of 0 in this table means that no slot is checked; the other rows must also be
            // found in the plot's slot of that number.
            if (row.role != 0)
            {
                EXPECT_EQ (p->getWidgetInSlot (row.role), widget) << plotName;
            }
        }
    }

    // The selector on an ETC plot lists all six plot types and shows its own plot's type as the
    // current text.
    const auto selector = std::dynamic_pointer_cast<CWidgetView> (view.findWidget ("WidgetViewETC2"));
    EXPECT_EQ (selector->getItems(), juce::StringArray ({ "Log", "Lin", "ETC", "Frequency", "Spectrograph", "Histogram" }));
    EXPECT_EQ (selector->getCurrentText(), "ETC");
    const auto ld = std::dynamic_pointer_cast<CWidgetSlider> (view.findWidget ("Ld"));
    // The label joins both values with two decimals each, so 12.5 and -3.25 read "12.50 ms  -3.25
    // dB".
    ld->setValueX (12.5, false);
    ld->setValueY (-3.25, false);
    EXPECT_EQ (ld->getLabelText(), "12.50 ms  -3.25 dB");
    const auto min = view.findWidget ("Min");
    EXPECT_EQ (min->getRangeY(), juce::Range<double> (-200.0, 0.0));
    EXPECT_EQ (min->getValueY(), -66.0);
    EXPECT_EQ (view.findWidget ("Max")->getValueY(), -30.0);
    EXPECT_EQ (min->getLayoutFlags(), 2);
    EXPECT_EQ (view.findWidget ("IRT0")->getLayoutFlags(), 16);
    EXPECT_EQ (view.findWidget ("CropWidget")->getLayoutFlags(), 20);
    EXPECT_EQ (view.findWidget ("SmoothingWidget")->getLayoutFlags(), 12);
    EXPECT_EQ (view.getStatusText(), "Ready");
}

// Rows with a refused value sit beside rows with an accepted one: an FFT size of 65536 falls back
// to 1024 while 4096 is kept, and a threshold of 5 becomes 0 while -40 stays.
TEST_F (ImpulseViewWidgets, StoredSettingsOutOfRangeFallBackToTheirDefaults)
{
    // Results are compared as text, so one table can hold both numeric settings and the smoothing
    // widget's caption.
    struct Case { const char* key; const char* value; std::function<juce::String (CImpulseComponent&)> read; const char* expected; };
    const Case cases[] = {
        { Keys::spectroFft, "65536", [] (CImpulseComponent& v) { return juce::String (v.getSpectrographFFTSize()); }, "1024" },
        { Keys::spectroFft, "4096", [] (CImpulseComponent& v) { return juce::String (v.getSpectrographFFTSize()); }, "4096" },
        { Keys::spectroOverlap, "100", [] (CImpulseComponent& v) { return juce::String (v.getSpectrographOverlapPercent()); }, "75" },
        { Keys::spectroWindow, "10", [] (CImpulseComponent& v) { return juce::String (v.getSpectrographWindowIndex()); }, "6" },
        { Keys::magThreshold, "5", [] (CImpulseComponent& v) { return juce::String (v.getMagnitudeThreshold()); }, "0" },
        { Keys::magThreshold, "-40", [] (CImpulseComponent& v) { return juce::String (v.getMagnitudeThreshold()); }, "-40" },
        { Keys::alCons, "101", [] (CImpulseComponent& v) { return juce::String (v.getAlcons()); }, "10" },
        { Keys::overlap, "-1", [] (CImpulseComponent& v) { return juce::String (v.getOverlapPercent()); }, "0" },
        { Keys::hpf, "0", [] (CImpulseComponent& v) { return juce::String (v.getHighPassFrequency()); }, "0" },
        { Keys::hpfFreq, "-3", [] (CImpulseComponent& v) { return juce::String (v.getHighPassFrequency()); }, "0" },
        { Keys::smoothing, "0", [] (CImpulseComponent& v) { return std::dynamic_pointer_cast<CWidgetSmoothing> (v.findWidget ("SmoothingWidget"))->getCurrentText(); }, "None" },
        { Keys::smoothing, "9", [] (CImpulseComponent& v) { return std::dynamic_pointer_cast<CWidgetSmoothing> (v.findWidget ("SmoothingWidget"))->getCurrentText(); }, "None" },
        { Keys::smoothing, "3", [] (CImpulseComponent& v) { return std::dynamic_pointer_cast<CWidgetSmoothing> (v.findWidget ("SmoothingWidget"))->getCurrentText(); }, "1/3 Oct" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.key) + " = " + c.value);
        // The value is written to a new store before the view exists, because the view takes its
        // settings while it is being made.
        ConfigStore::deleteInstance();
        store (c.key, c.value);
        auto& view = makeView();
        EXPECT_EQ (c.read (view), c.expected);
        // The view goes before the next row deletes the store, so no view outlives the store it
        // was made with.
        host.reset();
    }
}

// Covers both paths into the view: a configuration message from a worker thread, and a measurement
// message from the test's own thread.
TEST_F (ImpulseViewWidgets, ConfigChangeMessagesFromAnyThreadReloadTheSettings)
{
    auto& view = makeView();
    ASSERT_EQ (view.getSpectrographFFTSize(), 1024);
    store (Keys::spectroFft, "2048");
    // The sender is joined before the message loop runs, so sending must not wait for the message
    // thread or this would deadlock. The new size is then polled, since it may arrive only once
    // the loop turns.
    std::thread sender ([] { ChangeMessageHub::getInstance()->sendChangeMessage (messageWith (CChangeMsg::kindConfiguration, ChangeKeys::config)); });
    sender.join();
    EXPECT_TRUE (runMessageLoopUntil ([&] { return view.getSpectrographFFTSize() == 2048; }, 3000));

    // Counted relative to the current value because making the view may already have updated the
    // list. No loop runs between sending and checking, so this message has to be handled within
    // the call.
    const int updates = panel().listUpdates;
    ChangeMessageHub::getInstance()->sendChangeMessage (messageWith (CChangeMsg::kindMeasurement, ChangeKeys::meas));
    EXPECT_EQ (panel().listUpdates, updates + 1);
}

// The list is cut to the sizes that fit into the impulse: with 6000 samples the largest is 4k, as
// 4096 fits and 8192 does not. The chosen 1k is still on the list and therefore stays selected.
TEST_F (ImpulseViewWidgets, SpectrographSizesFollowTheImpulseLength)
{
    auto& view = makeView();
    const auto widget = view.getSpectrographWidget();
    auto sizes = [&] { return widget->getFftItems(); };
    EXPECT_EQ (sizes(), juce::StringArray ({ "512k", "256k", "128k", "64k", "32k", "16k", "8k", "4k", "2k", "1k", "512", "256", "128" }));
    loadDecay (view, 6000);
    EXPECT_EQ (sizes(), juce::StringArray ({ "4k", "2k", "1k", "512", "256", "128" }));
    EXPECT_EQ (widget->getFftText(), "1k");
}

// The two widgets may cross, but the stored pair stays ordered. With "Min" at -20.5 and "Max" at
// -30, the lower value is stored as the minimum and the higher as the maximum, each with two
// decimals.
TEST_F (ImpulseViewWidgets, MinAboveMaxSendsTheRangeSwappedAndStoresIt)
{
    auto& view = makeView();
    auto min = view.findWidget ("Min");
    min->setValueY (-20.5, false);   // above "Max" at -30
    view.widgetChanged (min.get());
    EXPECT_EQ (stored (Keys::spectroMin), "-30.00");
    EXPECT_EQ (stored (Keys::spectroMax), "-20.50");
}

TEST_F (ImpulseViewWidgets, SelectorsSmoothingAndMasterTypePostTheirCommands)
{
    auto& view = makeView();
    auto* impulse = view.getGraph()->findView ("ViewImpulse");
    // Reads the kinds of the shown plots in order, so a change of plot type shows up as a changed
    // list.
    auto shownKinds = [&]
    {
        juce::Array<int> kinds;
        for (auto* p : impulse->getShownPlots())
            kinds.add (p->getKind());
        return kinds;
    };
    ASSERT_EQ (shownKinds(), juce::Array<int> ({ 7, 8 }));

    // The log plot is the second one shown. Choosing "Frequency" in its selector replaces that
    // entry alone, turning 7, 8 into 7, 10. The change is posted, so the message loop has to run
    // before it is visible.
    auto selector = std::dynamic_pointer_cast<CWidgetView> (view.findWidget ("WidgetViewLog1"));
    choose (*selector, "Frequency");
    EXPECT_TRUE (runMessageLoopUntil ([&] { return shownKinds() == juce::Array<int> ({ 7, 10 }); }, 3000));

    auto master = std::dynamic_pointer_cast<CWidgetSelection> (view.findWidget ("IRMasterWidget"));
    choose (*master, "ETC");
    EXPECT_TRUE (runMessageLoopUntil ([&] { return stored (Keys::irMasterType) == "2"; }, 3000));
    EXPECT_EQ (plot (view, "IRMaster")->getMasterScale(), 2);

    // Unlike the two choices above, smoothing is stored and applied within the call, so it is
    // checked without running the loop.
    auto smoothing = std::dynamic_pointer_cast<CWidgetSmoothing> (view.findWidget ("SmoothingWidget"));
    choose (*smoothing, "1/3 Oct");
    EXPECT_EQ (stored (Keys::smoothing), "3");
    EXPECT_EQ (view.getSmoothingIndex(), 3);
}

// Checks both directions for each marker: the analysis places the marker, and a moved marker
// changes the analysis.
TEST_F (ImpulseViewWidgets, EachMarkerMovedReachesTheAnalysisAsItsDecayPoint)
{
    auto& view = makeView();
    loadDecay (view);
    ASSERT_TRUE (view.getAnalysis().isBroadbandValid());
    // Receives a snapshot of the analysis results. It does not follow later changes, so it is
    // copied again before and after each move.
    std::unique_ptr<CImpulseAnalysisDataSet> set;
    ASSERT_TRUE (view.getAnalysis().copyCurrentDataSet (set));

    // Each marker shows its point; moved, the analysis takes it at that sample.
    struct Row { const char* name; int CImpulseAnalysisDataSet::* index; double CImpulseAnalysisDataSet::* level; double toMs; double toDb; };
    // Pointers to members tie each marker to the index and level it stands for, which lets one
    // loop test all five.
    const Row rows[] = {
        { "Ld", &CImpulseAnalysisDataSet::startIndex, &CImpulseAnalysisDataSet::startLevel, 20.0, -1.0 },
        { "Ln", &CImpulseAnalysisDataSet::curveLength, &CImpulseAnalysisDataSet::noiseLevel, 1900.0, -80.0 },
        { "Le", &CImpulseAnalysisDataSet::minus10Index, &CImpulseAnalysisDataSet::minus10Level, 150.0, -12.0 },
        { "Lr1", &CImpulseAnalysisDataSet::minus5Index, &CImpulseAnalysisDataSet::minus5Level, 100.0, -7.0 },
        { "Lr2", &CImpulseAnalysisDataSet::endIndex, &CImpulseAnalysisDataSet::endLevel, 500.0, -35.0 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto marker = view.findWidget (row.name);
        // Taken afresh for each row, since moving the previous marker may have changed other
        // points too.
        ASSERT_TRUE (view.getAnalysis().copyCurrentDataSet (set));
        EXPECT_NEAR (marker->getValueX(), (*set.*row.index) * 1000.0 / rate, 1.0e-6);
        EXPECT_NEAR (marker->getValueY(), *set.*row.level, 1.0e-9);

        marker->setValueX (row.toMs, false);
        marker->setValueY (row.toDb, false);
        view.widgetChanged (marker.get());
        ASSERT_TRUE (view.getAnalysis().copyCurrentDataSet (set));
        // Milliseconds become samples at 48 per ms: 20 ms is sample 960 and 500 ms is sample
        // 24000.
        EXPECT_EQ (*set.*row.index, juce::roundToInt (row.toMs * rate / 1000.0));
    }
}

// Selects a stretch through the master plot, crops to it and then undoes the crop with a second
// click on the same widget.
TEST_F (ImpulseViewWidgets, CropDisablesTimeZeroAndUncropRestoresTheImpulse)
{
    auto& view = openView ("Impulse view crop");
    loadDecay (view);
    auto* graph = view.getGraph();
    // Counted after the load, so the wait below ends only once at least three further frames have
    // been drawn.
    const int frames = graph->getFrameCount();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return graph->getFrameCount() > frames + 2; }, 20000));
    auto* master = plot (view, "IRMaster");
    // 100 to 300 ms of the 2000 ms the master spans.
    master->setVisibleX ({ 0.05f, 0.15f });
    float low = 0.0f, high = 0.0f;
    master->getVisibleXValues (low, high);
    ASSERT_NEAR (low, 100.0f, 0.01f);
    ASSERT_NEAR (high, 300.0f, 0.01f);
    view.plotChanged (*master, IPlotListener::rangeChanged);
    // 100 ms and 300 ms at 48 samples per ms give 4800 and 14400. The crop widget will use the
    // same range as the selection.
    EXPECT_EQ (view.getSelection(), juce::Range<int> (4800, 14400));
    EXPECT_EQ (view.getCropRange(), juce::Range<int> (4800, 14400));

    auto crop = std::dynamic_pointer_cast<CWidgetIRCrop> (view.findWidget ("CropWidget"));
    crop->clicked (1, 1, true);
    EXPECT_TRUE (view.getAnalysis().isCropped());
    // What remains is the selected stretch, 14400 - 4800 = 9600 samples.
    EXPECT_EQ (view.getAnalysis().getImpulseLength(), 9600);
    EXPECT_FALSE (view.findWidget ("IRT0")->isEnabled());
    // A range of -1 to -1 stands for none: once the crop is made, there is no pending range left.
    EXPECT_EQ (view.getCropRange(), juce::Range<int> (-1, -1));

    // The widget is a toggle, so the same click now brings back all 96000 samples and enables time
    // zero again.
    crop->clicked (1, 1, true);
    EXPECT_FALSE (view.getAnalysis().isCropped());
    EXPECT_EQ (view.getAnalysis().getImpulseLength(), 96000);
    EXPECT_TRUE (view.findWidget ("IRT0")->isEnabled());
    EXPECT_FALSE (crop->isToggled());
}

TEST_F (ImpulseViewWidgets, RangesOutsideTheImpulseAreClampedOrIgnored)
{
    auto& view = makeView();
    // Without an impulse there is nothing to convert the times against, so the selection stays at
    // its "none" value.
    view.setAnalysisRange (100.0f, 300.0f);
    EXPECT_EQ (view.getSelection(), juce::Range<int> (-1, -1)) << "no impulse";
    loadDecay (view);
    // The ends are put in order and then limited to the impulse: -20 ms becomes sample 0, and 2500
    // ms becomes sample 96000, the end of the 2000 ms.
    view.setAnalysisRange (2500.0f, -20.0f);   // swapped and beyond both ends of 2000 ms
    EXPECT_EQ (view.getSelection(), juce::Range<int> (0, 96000));
    view.setAnalysisRange (50.0f, 50.0f);
    EXPECT_EQ (view.getSelection(), juce::Range<int> (0, 96000)) << "an empty range changes nothing";
}

TEST_F (ImpulseViewWidgets, ThePanelDrivesTheBandAndTheControlsLockOut)
{
    auto& view = makeView();
    EXPECT_LT (view.getPeakMs(), 0.0) << "no impulse";
    loadDecay (view);
    // The tolerance of 0.03 ms is about one and a half samples at 48 kHz.
    EXPECT_NEAR (view.getPeakMs(), 10.0, 0.03) << "the decay starts 10 ms in";
    EXPECT_EQ (panel().sampleRate, 48000);
    // The view asks the panel for its band, so setting these fields and calling selectAnalysisBand
    // acts like a choice made there. The fraction comes back as the data set's tag.
    panel().bandCentre = 1000.0f;
    panel().filterFraction = 1;
    view.selectAnalysisBand();
    std::unique_ptr<CImpulseAnalysisDataSet> set;
    ASSERT_TRUE (view.getAnalysis().copyCurrentDataSet (set));
    EXPECT_EQ (set->centre, 1000.0f);
    EXPECT_EQ (set->tag, 1);

    view.setControlsEnabled (false);
    EXPECT_FALSE (panel().controlsEnabled);
    for (const auto* name : { "IRT0", "CropWidget", "Ld", "Ln", "Le", "Lr1", "Lr2", "SpectrographWidget", "SmoothingWidget" })
        EXPECT_FALSE (view.findWidget (name)->isEnabled()) << name;
    // The lock covers the widgets that change the analysis; the display range stays adjustable
    // meanwhile.
    EXPECT_TRUE (view.findWidget ("Min")->isEnabled());
    // The start control is released only on enabling, so the count stays at 0 through the
    // disabling and rises to 1 afterwards.
    EXPECT_EQ (panel().startReleases, 0);
    view.setControlsEnabled (true);
    EXPECT_TRUE (panel().controlsEnabled);
    EXPECT_TRUE (view.findWidget ("Ld")->isEnabled());
    EXPECT_EQ (panel().startReleases, 1);

    // Another thread's status reaches the status line.
    std::thread worker ([&] { view.setStatusText ("Processing frame 1 of 8"); });
    // After the join the text is read without running the message loop, so setStatusText must have
    // stored it before returning.
    worker.join();
    EXPECT_EQ (view.getStatusText(), "Processing frame 1 of 8");
}

// The right column is stacked upwards from the bottom edge. At 1200 by 800 the view block starts
// at x 1004 and y 737, the generator sits 5 pixels above it, and the panel takes the height that
// is left.
TEST_F (ImpulseViewWidgets, LayoutKeepsTheBlocksAtTheRightEdge)
{
    auto& view = makeView();
    const int w = view.getWidth(), h = view.getHeight();
    auto& block = view.getViewControl();
    EXPECT_EQ (block.getBounds(), juce::Rectangle<int> (w - 196, h - 10 - 53, 186, 53));
    auto& generator = view.getGeneratorControl();
    // The generator has two heights. Compact, it starts at y 703 and leaves the panel 698 pixels;
    // otherwise it starts at 642 and leaves 637.
    const int generatorHeight = generator.isCompact() ? 29 : 90;
    EXPECT_EQ (generator.getBounds(), juce::Rectangle<int> (w - 196, h - 10 - 53 - 5 - generatorHeight, 186, generatorHeight));
    EXPECT_EQ (panel().getBounds(), juce::Rectangle<int> (w - 196, 0, 186, h - 10 - 53 - 5 - generatorHeight - 5));
    // The graph is 1200 - 10 - 206 = 984 wide and ends at x 994, 10 pixels short of the right
    // column.
    EXPECT_EQ (view.getGraph()->getBounds(), juce::Rectangle<int> (10, 10, w - 10 - 206, h - 20));

    // With the block taken out, the graph widens to 1170 pixels and the generator drops to the
    // bottom margin. The layout is run by hand because removing a child does not resize the
    // parent.
    view.removeChildComponent (&block);
    view.resized();
    EXPECT_EQ (view.getGraph()->getBounds(), juce::Rectangle<int> (10, 10, w - 10 - 20, h - 20));
    EXPECT_EQ (generator.getBottom(), h - 10);
}

// Needs a real window, because a component outside the desktop never counts as showing.
TEST_F (ImpulseViewWidgets, TheGraphRepaintsEvery60MsOnlyWhileTheViewShows)
{
    auto& view = openView ("Impulse view repaint");
    ASSERT_TRUE (view.isShowing());
    EXPECT_TRUE (view.isRepainting());
    auto* graph = view.getGraph();
    // Asks for three more frames within a generous limit rather than measuring the interval, so a
    // slow machine does not fail the test.
    const int before = graph->getFrameCount();
    EXPECT_TRUE (runMessageLoopUntil ([&] { return graph->getFrameCount() >= before + 3; }, 10000));

    // The view reacts to its visibility change within the call, so the timer and the graph are
    // checked at once, in both directions.
    view.setVisible (false);
    EXPECT_FALSE (view.isRepainting());
    EXPECT_FALSE (graph->isVisible());
    view.setVisible (true);
    EXPECT_TRUE (view.isRepainting());
    EXPECT_TRUE (graph->isVisible());
}
