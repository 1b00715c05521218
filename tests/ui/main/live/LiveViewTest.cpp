// The live view of a tab in a real top-level window on the JACK dummy server with the
// generator's loopback: the live rate while measuring and nothing drawn with nothing new, the
// stop when hidden, the panels that follow the active plot, the stored spectrum range, and the
// trace and delay keys.

#include "LiveViewFixture.h"

#include "app/ConfigStore.h"
#include "graph/CGraphPlot.h"

using namespace vantor::test;

namespace
{
// Reads through the config store with "absent" as the default, so a test can tell a key that was
// never written from one that holds a value.
juce::String storedSpectrumValue (const juce::String& key)
{
    juce::String value;
    ConfigStore::getInstance()->getValue ({ "SettingsSpec" }, key, value, "absent");
    return value;
}

// The frames the live view's 42 ms tick asks for in a period.
int framesAtTheLiveRate (int milliseconds)
{
    // Integer division rounds down: 3000 ms gives 71 frames and 1500 ms gives 35. The callers add
    // their own margins to that.
    return milliseconds / 42;
}

// Takes the data manager's running ids once and compares each given id with them; an empty list
// gives false.
bool anyRunning (const juce::StringArray& ids)
{
    const auto running = CDataMgr::getInstance()->getRunningMeasurementIds();
    for (const auto& id : ids)
        if (running.contains (id))
            return true;
    return false;
}
}

class LiveView : public LiveViewFixture
{
};

// Runs one view through measuring, stopped, measuring again, hidden and shown again, counting
// frames in each phase. The phases build on each other: the pair restarted after the stop is what
// hiding the view has to stop, and showing the view again must find nothing running.
TEST_F (LiveView, MeasuringItDrawsAtTheLiveRateStoppedOrHiddenItDrawsNothingMore)
{
    const auto pair = createPair ("Pair");
    const auto spectrum = createSpectrum ("Rta");
    ASSERT_TRUE (pair.isNotEmpty() && spectrum.isNotEmpty());
    live (pair)->setMagnitudeThreshold (-150.0f);   // the whole curve is drawn
    auto& host = openLiveView ("Live view repaint");
    auto& graph = *host.view.getGraph();
    showPlots (host.view, { CGraphPlot::spectrumKind, CGraphPlot::magnitudeKind });
    ASSERT_TRUE (switchGenerator (true));
    ASSERT_EQ (manager().startMeasurement (pair), "");
    ASSERT_EQ (manager().startMeasurement (spectrum), "");
    // The first frames are waited for before counting, so that the start-up of the measurements
    // does not lower the figure for the 3 seconds.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return graph.getFrameCount() > 3; }, 10000));

    // At most one frame a tick (nothing drawn more often than the live rate asks), and live:
    // a loaded machine may drop frames, so the floor is a third of the rate (the rate itself is
    // the program benchmark's figure).
    const int shownFrames = framesIn (graph, 3000);
    // For 3000 ms the bounds are 71 + 2 = 73 frames at most and 71 / 3 = 23 at least.
    EXPECT_LE (shownFrames, framesAtTheLiveRate (3000) + 2) << shownFrames << " frames in 3 s";
    EXPECT_GE (shownFrames, framesAtTheLiveRate (3000) / 3) << shownFrames << " frames in 3 s";

    // Stopped: the screen shows what the graph holds then, and with nothing new nothing more is
    // drawn.
    const auto traceId = live (pair)->getTraceIds()[0];
    auto trace = graph.findTrace (traceId);
    ASSERT_NE (trace, nullptr);
    const auto colour = trace->getColour().toPixelARGB();
    // The screenshot covers the whole window, so the graph's bounds are converted to window
    // coordinates before pixels are counted in them.
    const auto graphArea = window->getWindow().getLocalArea (&graph, graph.getLocalBounds());
    // Each call takes a new screenshot under the given name, so the lambda can be polled until the
    // curve appears and used again after the stop.
    const auto curveShown = [&] (const juce::String& name) { return countPixelsNear (screenshot (name), graphArea, colour, 30) > 100; };
    ASSERT_TRUE (runMessageLoopUntil ([&] { return curveShown ("live-view-measuring"); }, 10000));
    manager().stopMeasurementById (pair);
    manager().stopMeasurementById (spectrum);
    // The frame count below means something only if both measurements have really ended, hence an
    // assertion that leaves the test here.
    ASSERT_FALSE (anyRunning ({ pair, spectrum }));
    runMessageLoopFor (300);   // the tick that finds the measurements stopped draws their last data
    EXPECT_EQ (framesIn (graph, 1500), 0) << "stopped, nothing new is drawn";
    EXPECT_FALSE (host.view.isTimerRunning()) << "and the tick rests";
    // The curve has to be visible exactly when the graph still holds the trace. Both outcomes
    // pass, with the trace kept or removed, as long as screen and graph agree.
    EXPECT_EQ (curveShown ("live-view-stopped"), graph.findTrace (traceId) != nullptr) << "the screen shows the graph as it is";

    // Started again, the new curves come at the live rate (once the module has its first second).
    ASSERT_EQ (manager().startMeasurement (pair), "");
    // The frame counter runs on through the whole test, so the wait compares it with the count at
    // the restart.
    const int stoppedFrames = graph.getFrameCount();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return graph.getFrameCount() > stoppedFrames + 3; }, 10000));
    EXPECT_GE (framesIn (graph, 1500), framesAtTheLiveRate (1500) / 3) << "measuring again, it draws again";

    // The test makes no stop call here: hiding the view must itself end the pair's measurement.
    // The spectrum was not started again, so the pair is the one left running.
    host.view.setVisible (false);
    EXPECT_FALSE (anyRunning ({ pair, spectrum })) << "hidden, the tab's measurements are stopped";
    runMessageLoopFor (200);   // a frame asked for before hiding may still come
    EXPECT_EQ (framesIn (graph, 1500), 0) << "hidden, the graph is never drawn";

    // Read before the view is shown, so that a frame drawn during setVisible counts as well.
    const int hiddenFrames = graph.getFrameCount();
    host.view.setVisible (true);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return graph.getFrameCount() > hiddenFrames; }, 10000)) << "shown again, it draws its picture";
    // Lets frames that belong to the reappearance pass before the quiet period is measured.
    runMessageLoopFor (300);
    EXPECT_EQ (framesIn (graph, 1500), 0) << "with nothing measuring, nothing more";
    EXPECT_FALSE (anyRunning ({ pair, spectrum })) << "showing it again restarts nothing";
}

// Activates plots of different kinds in turn and checks which panel and data bar are visible, then
// how the layout closes the gap when there is no data bar.
TEST_F (LiveView, TheActivePlotChoosesTheControlPanelAndTheDataBar)
{
    auto& host = openLiveView ("Live view panels");
    auto& view = host.view;
    auto& graph = *view.getGraph();
    showPlots (view, { CGraphPlot::spectrumKind, CGraphPlot::magnitudeKind });
    ASSERT_TRUE (runMessageLoopUntil ([&] { return graph.getFrameCount() > 1; }, 10000));
    // The spectrum mode is reached and asserted first, so the checks after the next click see a
    // real change and not the state the view opened in.
    ASSERT_TRUE (clickUntil (graph, centreOfPlot (graph, "Spectrum1"), [&] { return view.getMode() == CLiveComponent::spectrumMode; }));
    ASSERT_TRUE (view.getSpectrumDataBar().isVisible());
    ASSERT_TRUE (view.getControlBar().getSpectrumPanel().isVisible());

    ASSERT_TRUE (clickUntil (graph, centreOfPlot (graph, "Magnitude1"), [&] { return view.getMode() == CLiveComponent::responseMode; }));
    EXPECT_TRUE (view.getControlBar().getResponsePanel().isVisible());
    EXPECT_FALSE (view.getControlBar().getSpectrumPanel().isVisible());
    EXPECT_TRUE (view.getResponseDataBar().isVisible());
    EXPECT_FALSE (view.getSpectrumDataBar().isVisible());
    EXPECT_EQ (view.getSplitter().isSideBySide(), true);
    const auto shot = screenshot ("live-view-response-mode");
    ASSERT_TRUE (shot.isValid());

    // The transfer-function data bar sits where the spectrum one was, the graph beside it.
    EXPECT_EQ (view.getResponseDataBar().getX(), 10);
    // The positions form a chain: with a data bar of width w at x = 10, the splitter starts at 10
    // + w and the graph at 20 + w. On the right, 206 pixels stay free of the graph.
    EXPECT_EQ (view.getSplitter().getX(), view.getResponseDataBar().getRight());
    EXPECT_EQ (graph.getX(), view.getResponseDataBar().getRight() + 10);
    EXPECT_EQ (graph.getRight(), view.getWidth() - 206);

    // A plot of the impulse kinds has neither mode: no data bar.
    CGraphPlot impulse ("IRMaster");
    // This plot is local and never added to the graph. The view is told of it directly through its
    // listener method, so no impulse plot has to be laid out and clicked.
    impulse.setPlotKind (CGraphPlot::impulseMasterKind);
    view.plotChanged (impulse, IPlotListener::becameActive);
    EXPECT_EQ (view.getMode(), CLiveComponent::noMode);
    EXPECT_FALSE (view.getSpectrumDataBar().isVisible());
    EXPECT_FALSE (view.getResponseDataBar().isVisible());
    EXPECT_EQ (graph.getX(), 10) << "the graph takes the data bar's place";

    ASSERT_TRUE (clickUntil (graph, centreOfPlot (graph, "Spectrum1"), [&] { return view.getMode() == CLiveComponent::spectrumMode; }));
    EXPECT_TRUE (view.getSpectrumDataBar().isVisible());
    EXPECT_TRUE (view.getControlBar().getSpectrumPanel().isVisible());
}

// The spectrograph comes first because its check needs both keys still unwritten; once the
// spectrum's range is stored, "absent" can no longer show that nothing was written.
TEST_F (LiveView, ASpectrumRangeChangeStoresWholeDecibelsAndASpectrographRangeChangeNothing)
{
    auto& host = openLiveView ("Live view range");
    auto& view = host.view;
    auto& graph = *view.getGraph();
    showPlots (view, { CGraphPlot::spectrumKind, CGraphPlot::spectrographKind });
    ASSERT_TRUE (runMessageLoopUntil ([&] { return graph.getFrameCount() > 1; }, 10000));

    // The mode alone does not tell the two plots apart, since a spectrum plot gives the spectrum
    // mode too. The kind of the active plot is therefore checked as well, after null checks on the
    // view and its plot.
    ASSERT_TRUE (clickUntil (graph, centreOfPlot (graph, "Spectrograph1"), [&] { return view.getMode() == CLiveComponent::spectrumMode
                                                                                     && graph.getActiveView (false) != nullptr
                                                                                     && graph.getActiveView (false)->getActivePlot() != nullptr
                                                                                     && graph.getActiveView (false)->getActivePlot()->getKind() == CGraphPlot::spectrographKind; }));
    driver->key ("Up");
    // The expected result is that nothing happens, so there is no condition to poll and a fixed
    // time has to pass instead.
    runMessageLoopFor (500);
    EXPECT_EQ (storedSpectrumValue ("RTAMin"), "absent") << "a spectrograph's range is not the spectrum's";
    EXPECT_EQ (storedSpectrumValue ("RTAMax"), "absent");

    ASSERT_TRUE (clickUntil (graph, centreOfPlot (graph, "Spectrum1"), [&] { return graph.getActiveView (false) != nullptr
                                                                                && graph.getActiveView (false)->getActivePlot() != nullptr
                                                                                && graph.getActiveView (false)->getActivePlot()->getKind() == CGraphPlot::spectrumKind; }));
    ASSERT_TRUE (keyUntil ("plus", [] { return storedSpectrumValue ("RTAMin") != "absent"; }));
    float low = 0.0f, high = 0.0f;
    {
        // The view is locked just for reading the limits, and the block releases it before the
        // comparisons.
        const ActiveGraphViewLock active (graph);
        active->findPlot ("Spectrum1")->getVisibleYValues (low, high);
    }
    // The stored text is the rounded limit: a lower limit of -89.6 would be stored as "-90".
    EXPECT_EQ (storedSpectrumValue ("RTAMin"), juce::String (juce::roundToInt (low)));
    EXPECT_EQ (storedSpectrumValue ("RTAMax"), juce::String (juce::roundToInt (high)));
    // Rules out a decimal point, and the "absent" default too.
    EXPECT_TRUE (storedSpectrumValue ("RTAMin").containsOnly ("-0123456789"));
}

// Checks the delay keys in the transfer-function mode, where they must change the measurement, and
// then in the spectrum mode, where the same keys must leave it alone. The row has to be active
// first, because the keys act on the active row.
TEST_F (LiveView, DelayKeysActOnTheActiveTransferFunctionRowOnlyInTheTransferFunctionMode)
{
    const auto pair = createPair ("Pair");
    ASSERT_TRUE (pair.isNotEmpty());
    // Stored before the view opens; the delay steps expected below depend on it.
    ConfigStore::getInstance()->setValue ({ "DelaySettings" }, "SpinnerInc", "48");
    auto& host = openLiveView ("Live view delay keys");
    auto& view = host.view;
    auto& graph = *view.getGraph();
    showPlots (view, { CGraphPlot::spectrumKind, CGraphPlot::magnitudeKind });
    ASSERT_TRUE (switchGenerator (true));

    // Started from its row, the transfer function's row becomes the active one.
    ASSERT_TRUE (clickUntil (graph, centreOfPlot (graph, "Magnitude1"), [&] { return view.getMode() == CLiveComponent::responseMode; }));
    auto& rows = view.getControlBar().getResponseRows();
    // The cast gives null both when no such descendant exists and when it is not a button, so the
    // one assertion below covers both cases.
    auto* start = dynamic_cast<juce::Button*> (findDescendant (view.getControlBar().getResponsePanel(), "BtnStart"));
    ASSERT_NE (start, nullptr);
    ASSERT_TRUE (driver->click (*start));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return live (pair)->isRunning(); }, 10000)) << alerts.joinIntoString ("\n");
    // Rows are named by measurement id, so this waits until the pair's row is the active one. The
    // measurement can be running before that.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return rows.getActiveRowName() == pair; }, 5000));

    // One step of 48 samples at 48 kHz: 1 ms.
    live (pair)->setDelay (2.0f);
    // The start button was clicked before this, so the focus is put back on the view for the keys
    // that follow.
    view.grabKeyboardFocus();
    // The period key adds one step, 2 ms to 3 ms, and the comma key takes it off again, so the
    // delay is back at 2 ms for the check at the end.
    ASSERT_TRUE (keyUntil ("period", [&] { return std::abs (live (pair)->getDelay() - 3.0f) < 0.01f; }));
    ASSERT_TRUE (keyUntil ("comma", [&] { return std::abs (live (pair)->getDelay() - 2.0f) < 0.01f; }));
    ASSERT_TRUE (keyUntil ("d", [&] { return live (pair)->isDelayTracking(); }));
    ASSERT_TRUE (keyUntil ("d", [&] { return ! live (pair)->isDelayTracking(); }));

    // In the spectrum mode the keys are taken and do nothing.
    ASSERT_TRUE (clickUntil (graph, centreOfPlot (graph, "Spectrum1"), [&] { return view.getMode() == CLiveComponent::spectrumMode; }));
    juce::ApplicationCommandTarget::InvocationInfo info (CLiveComponent::increaseDelayCommand);
    // Returning true tells JUCE that the command was handled, so it is not offered to the next
    // command target.
    EXPECT_TRUE (view.perform (info)) << "handled in mode 1 too";
    view.grabKeyboardFocus();
    driver->key ("period");
    driver->key ("d");
    runMessageLoopFor (500);
    // Covers the direct perform call as well as the typed keys: none of them may have moved the
    // delay from 2 ms.
    EXPECT_FLOAT_EQ (live (pair)->getDelay(), 2.0f);
    EXPECT_FALSE (live (pair)->isDelayTracking());
    manager().stopAllMeasurements();
}

// Gives two captured traces different offsets, then checks that the plain key clears the front one
// alone and the Ctrl key the other as well.
TEST_F (LiveView, YZeroesTheCapturedFrontTracesOffsetAndCtrlYEveryOffset)
{
    const auto pair = createPair ("Pair");
    ASSERT_TRUE (switchGenerator (true));
    ASSERT_EQ (manager().startMeasurement (pair), "");
    auto liveTrace = manager().createLiveTrace (pair, "Pair", ITrace::responseKind, true, false);
    ASSERT_NE (liveTrace, nullptr);
    // No view is open yet to update the trace, so the wait does it itself. Both captures are taken
    // once the trace has bins.
    ASSERT_TRUE (runMessageLoopUntil ([&] { liveTrace->update(); return liveTrace->getNumBins() > 0; }, 10000));
    auto first = manager().captureTrace (liveTrace->getId(), "First");
    auto second = manager().captureTrace (liveTrace->getId(), "Second");
    ASSERT_TRUE (first != nullptr && second != nullptr);

    auto& host = openLiveView ("Live view offsets");
    auto& view = host.view;
    auto& graph = *view.getGraph();
    showPlots (view, { CGraphPlot::magnitudeKind });
    ASSERT_TRUE (graph.addTrace ("ActiveView", first));
    ASSERT_TRUE (graph.addTrace ("ActiveView", second));
    first->setDbOffset (6.0f);
    second->setDbOffset (-3.0f);
    graph.bringTraceToFront (second->getId());
    ASSERT_TRUE (clickUntil (graph, centreOfPlot (graph, "Magnitude1"), [&] { return view.getMode() == CLiveComponent::responseMode; }));
    // Brought to the front once more, so that the result does not depend on what the click did to
    // the trace order.
    graph.bringTraceToFront (second->getId());

    int offsetMessages = 0;
    // Counts the change messages that carry an offset key and ignores the rest. It holds a
    // reference to the test's local counter, so it must not outlive this test.
    struct Counter : IChangeMessageListener
    {
        explicit Counter (int& n) : count (n) {}
        void changeMessageReceived (const CChangeMsg& m) override { count += m.hasKey (ChangeKeys::dbOffset) ? 1 : 0; }
        int& count;
    } counter { offsetMessages };
    // Added after the offsets of 6 and -3 were set, as the count is meant for the key press.
    ChangeMessageHub::getInstance()->addListener (&counter);

    view.grabKeyboardFocus();
    EXPECT_TRUE (keyUntil ("y", [&] { return second->getDbOffset() == 0.0f; }));
    EXPECT_EQ (first->getDbOffset(), 6.0f) << "only the front trace";
    // One key press on one trace has to send exactly one offset message.
    EXPECT_EQ (offsetMessages, 1);
    EXPECT_TRUE (keyUntil ("ctrl+y", [&] { return first->getDbOffset() == 0.0f; }));
    EXPECT_EQ (liveTrace->getDbOffset(), 0.0f);
    // The checks since addListener are EXPECTs, which do not leave the test on failure, so this
    // removal is reached before the counter is destroyed.
    ChangeMessageHub::getInstance()->removeListener (&counter);
    manager().stopAllMeasurements();
}

// What a sound engineer sees: the generator's pink noise through its loopback as a transfer
// function started from its row; the magnitude lies on the 0 dB grid line across the plot and
// the coherence (red) runs along the top of its band.
TEST_F (LiveView, TheLoopbackTransferFunctionStartedFromItsRowLiesOnZeroDecibelsWithFullCoherence)
{
    const auto pair = createPair ("Loop");
    ASSERT_TRUE (pair.isNotEmpty());
    live (pair)->setMagnitudeThreshold (-150.0f);   // no bin of the pink noise is blanked
    auto& host = openLiveView ("Live view loopback", 1200, 700);
    auto& view = host.view;
    auto& graph = *view.getGraph();
    showPlots (view, { CGraphPlot::magnitudeKind });
    ASSERT_TRUE (switchGenerator (true));
    ASSERT_TRUE (clickUntil (graph, centreOfPlot (graph, "Magnitude1"), [&] { return view.getMode() == CLiveComponent::responseMode; }));
    auto* start = dynamic_cast<juce::Button*> (findDescendant (view.getControlBar().getResponsePanel(), "BtnStart"));
    ASSERT_NE (start, nullptr);
    ASSERT_TRUE (driver->click (*start));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return live (pair)->isRunning(); }, 10000)) << alerts.joinIntoString ("\n");

    const auto traceId = live (pair)->getTraceIds()[0];
    ASSERT_TRUE (runMessageLoopUntil ([&] { return graph.findTrace (traceId) != nullptr; }, 5000)) << "the row shows its trace";
    auto trace = graph.findTrace (traceId);
    // 1000 * 16384 / 48000 is 341.3, so index 341 is read as the 1 kHz bin.
    const int k1k = (int) std::lround (1000.0 * 16384 / 48000.0);
    ASSERT_TRUE (runMessageLoopUntil ([&]
    {
        // The graph's lock is held for as long as the returned data pointers are used. Both counts
        // are checked before indexing, so a trace that is still empty or too short simply keeps
        // the wait going.
        const juce::ScopedLock sl (graph.getLock());
        int count = 0, coherenceCount = 0;
        const auto* magnitude = trace->getPlotData (ITrace::magnitudeData, count, false);
        const auto* coherence = trace->getPlotData (ITrace::coherenceData, coherenceCount, false);
        return magnitude != nullptr && count > k1k && std::abs (magnitude[k1k]) < 0.01
            && coherence != nullptr && coherenceCount > k1k && coherence[k1k] > 0.999;
    }, 20000)) << "no settled transfer function reached the trace";
    runMessageLoopFor (300);   // the view repaints on its own; two ticks put the settled frame on screen
    const auto shot = screenshot ("live-view-loopback-magnitude");
    ASSERT_TRUE (shot.isValid());

    const auto colour = trace->getColour().toPixelARGB();
    // The graph's top left corner in window coordinates, added to each position below because the
    // screenshot is of the window.
    const auto origin = window->getWindow().getLocalPoint (&graph, juce::Point<int>());
    // Rows (y down) and columns of the window's screenshot, from the plot's own mapping.
    int zeroRow = 0, bandTop = 0, bandBottom = 0, firstColumn = 0, lastColumn = 0;
    double oneDbInRows = 0.0;
    {
        const ActiveGraphViewLock active (graph);
        auto* plot = active->findPlot ("Magnitude1");
        ASSERT_NE (plot, nullptr);
        const auto visibleY = plot->getVisibleY(), visibleX = plot->getVisibleX();
        // Turns a level into a height above the graph's bottom edge: its normalised value,
        // relative to the visible range, scaled to the inner height. With a visible range from
        // 0.25 to 0.75, a normalised 0.5 gives (0.5 - 0.25) / 0.5 = 0.5, halfway up the plot.
        const auto row = [&] (float db) { return plot->innerBottom() + (plot->toNormalY (db) - visibleY.getStart()) / visibleY.getLength() * plot->innerHeight(); };
        const auto column = [&] (float hz) { return juce::roundToInt (plot->innerLeft() + (plot->toNormalX (hz) - visibleX.getStart()) / visibleX.getLength() * plot->innerWidth()); };
        // The plot counts upwards from the bottom and the screenshot downwards from the top, hence
        // the subtraction from the height: in a graph 600 pixels high, a height of 450 lies 150
        // pixels below its top.
        zeroRow = origin.y + graph.getHeight() - juce::roundToInt (row (0.0f));
        oneDbInRows = std::abs (row (1.0f) - row (0.0f));
        bandTop = origin.y + graph.getHeight() - juce::roundToInt (plot->innerBottom() + plot->innerHeight());
        bandBottom = origin.y + graph.getHeight() - juce::roundToInt (plot->innerBottom());
        firstColumn = origin.x + column (20.0f);
        lastColumn = origin.x + column (20000.0f);
    }
    // The shares at the end would say little over a handful of columns, and a reversed mapping
    // would give none at all.
    ASSERT_GT (lastColumn, firstColumn + 100);

    int columns = 0, onZero = 0, coherenceAtTop = 0;
    for (int x = firstColumn; x <= lastColumn; ++x)
    {
        ++columns;
        std::vector<int> rows;
        // Scans downwards, so the first row found is the top of the drawn line and the last one
        // its bottom.
        for (int y = bandTop; y < bandBottom; ++y)
            if (isTracePixel (shot.getPixelAt (x, y), colour))
                rows.push_back (y);
        // The middle of the line is compared, so its thickness does not matter: rows 200 to 204
        // count as 202. The tolerance is 1 dB but at least one pixel, for plots where a decibel is
        // smaller than that. A column without trace pixels counts as a miss.
        if (! rows.empty() && std::abs ((rows.front() + rows.back()) / 2.0 - zeroRow) <= juce::jmax (1.0, oneDbInRows))
            ++onZero;
        // Looks at five rows, from one above the band's top edge to three below it. The break
        // counts a column once, however many red pixels it has.
        for (int y = bandTop - 1; y <= bandTop + 3; ++y)
            if (isTracePixel (shot.getPixelAt (x, y), juce::Colours::red))
            {
                ++coherenceAtTop;
                break;
            }
    }
    // In whole numbers, 900 columns need at least 855 on the zero line and 810 with the coherence
    // at the top.
    EXPECT_GE (onZero, columns * 95 / 100) << onZero << " of " << columns << " columns within 1 dB of 0 dB";
    EXPECT_GE (coherenceAtTop, columns * 90 / 100) << coherenceAtTop << " of " << columns << " columns with the coherence at the top";
    manager().stopAllMeasurements();
}
