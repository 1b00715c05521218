// What the live view does with the trace requests of its data bar, its legend and its graph:
// files dropped on the graph, the remembered settings of a trace file, the deferred dB offset,
// hiding a live average, and the text export of a trace tree.

#include "LiveViewFixture.h"
#include "TraceFileHeader.h"

#include "app/ICapturedTraceCache.h"
#include "data/CMeasurement.h"
#include "data/MeasurementGroup.h"
#include "ui/widgets/ViewModel.h"

using namespace vantor::test;

namespace
{
/** The "dBOffset" messages sent while it lives. */
struct OffsetMessages : IChangeMessageListener
{
    OffsetMessages() { ChangeMessageHub::getInstance()->addListener (this); }
    ~OffsetMessages() override { ChangeMessageHub::getInstance()->removeListener (this); }
    void changeMessageReceived (const CChangeMsg& message) override
    {
        if (message.getKind() == CChangeMsg::kindAppearance && message.hasKey ("dBOffset"))
            ids.add (message.getValue ("dBOffset"));
    }
    juce::StringArray ids;
};

juce::StringArray filesBelow (const juce::File& folder)
{
    juce::StringArray paths;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, true))
        paths.add (file.getRelativePathFrom (folder));
    paths.sort (false);
    return paths;
}
}

class TraceRouting : public LiveViewFixture
{
protected:
    /** The id of the graph's trace read from that file; empty when it holds none. */
    static juce::String shownIdOf (CGraph& graph, const juce::File& file)
    {
        for (const auto& id : graph.getTraceNames())
            if (auto trace = graph.findTrace (id); trace != nullptr && trace->getFilePath() == file.getFullPathName())
                return id;
        return {};
    }

    // Outlives the window, whose live view keeps it.
    ViewModel views;
};

TEST_F (TraceRouting, ADroppedFileTakesItsRememberedSettingsAndAHiddenOneComesToTheFrontUnread)
{
    auto& host = openLiveView ("Trace drops");
    auto& graph = *host.view.getGraph();
    showPlots (host.view, { CGraphPlot::spectrumKind });
    const auto folder = home.getHome().getChildFile ("Refs");
    const auto first = folder.getChildFile ("First.srf"), second = folder.getChildFile ("Second.srf");
    writeSpectrumTrace (first, juce::Colours::orange);
    writeSpectrumTrace (second, juce::Colours::cyan);

    // The window remembers 3 dB and plot 2 for the second file.
    auto& remembered = host.windowModel.getCapturedTraceCache();
    remembered.selectGroup (juce::Uuid (manager().findGroup ("Tab")->getUuidString()));
    remembered.setInfo (second.getFullPathName(), 2, 3.0f, {}, false);

    host.view.traceFileDropped (first.getFullPathName(), juce::Uuid::null());
    host.view.traceFileDropped (second.getFullPathName(), juce::Uuid::null());
    const auto firstId = shownIdOf (graph, first), secondId = shownIdOf (graph, second);
    ASSERT_TRUE (firstId.isNotEmpty() && secondId.isNotEmpty());
    auto shownSecond = graph.findTrace (secondId);
    EXPECT_FLOAT_EQ (shownSecond->getDbOffset(), 3.0f);
    EXPECT_EQ (shownSecond->getPreferredPlot(), 2);
    EXPECT_EQ (graph.findTrace (firstId)->getPreferredPlot(), 1);
    EXPECT_TRUE (remembered.findInfo (first.getFullPathName()) != nullptr) << "a new file is remembered too";

    // Hidden, then dropped again: shown in front, not read a second time.
    const auto stored = manager().getStoredTraces().size();
    graph.setTraceVisible (false, firstId);
    host.view.traceFileDropped (first.getFullPathName(), juce::Uuid::null());
    EXPECT_TRUE (graph.isTraceVisible (firstId));
    EXPECT_EQ (graph.getFrontTraceName (false), firstId);
    EXPECT_EQ (manager().getStoredTraces().size(), stored);

    // A file that does not read as a trace changes nothing.
    const auto junk = folder.getChildFile ("Junk.srf");
    junk.replaceWithText ("not a trace");
    host.view.traceFileDropped (junk.getFullPathName(), juce::Uuid::null());
    EXPECT_EQ (manager().getStoredTraces().size(), stored);
    screenshot ("droppedTraces");
}

TEST_F (TraceRouting, OnlyTheLastOffsetReportArrivesAndALiveTraceKeepsItsOffset)
{
    auto& host = openLiveView ("Trace offsets");
    auto& graph = *host.view.getGraph();
    const auto file = home.getHome().getChildFile ("Refs/Offset.srf");
    writeSpectrumTrace (file, juce::Colours::orange);
    host.view.traceFileDropped (file.getFullPathName(), juce::Uuid::null());
    const auto id = shownIdOf (graph, file);
    ASSERT_TRUE (id.isNotEmpty());
    auto* plot = [&] { const ActiveGraphViewLock view (graph); return view->getShownPlots().front(); }();

    OffsetMessages messages;
    // Two reports before the message loop runs: the proxy carries the second.
    host.view.traceOffsetDragged (*plot, id, 2.0f);
    host.view.traceOffsetDragged (*plot, id, 4.5f);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! messages.ids.isEmpty(); }, 3000));
    runMessageLoopFor (50);
    EXPECT_EQ (messages.ids, juce::StringArray (id));
    EXPECT_FLOAT_EQ (manager().findTrace (id)->getDbOffset(), 4.5f);

    // A live spectrum's offset is not the user's to drag.
    const auto spectrum = createSpectrum ("Rta");
    ASSERT_TRUE (switchGenerator (true));
    ASSERT_EQ (manager().startMeasurement (spectrum), "");
    std::shared_ptr<ITrace> liveTrace;
    ASSERT_TRUE (runMessageLoopUntil ([&] { return (liveTrace = manager().createLiveTrace (spectrum, "Rta", ITrace::spectrumKind, true, false)) != nullptr; }, 10000));
    const auto offset = liveTrace->getDbOffset();
    messages.ids.clear();
    host.view.setTraceOffset (liveTrace->getId(), offset + 6.0f);
    runMessageLoopFor (50);
    EXPECT_FLOAT_EQ (liveTrace->getDbOffset(), offset);
    EXPECT_TRUE (messages.ids.isEmpty());
}

TEST_F (TraceRouting, HidingALiveAverageStopsItAndHidingAFileTakesItOffTheGraph)
{
    const auto spectrum = createSpectrum ("Rta");
    ASSERT_TRUE (manager().createLiveAverage (0, "Tab", "Average"));
    const auto average = manager().findGroup ("Tab")->findMeasurementByName ("Average")->getId();
    auto& host = openLiveView ("Trace hiding");
    auto& graph = *host.view.getGraph();
    ASSERT_TRUE (switchGenerator (true));
    ASSERT_EQ (manager().startMeasurement (spectrum), "");
    ASSERT_EQ (manager().startMeasurement (average), "");
    auto* averaged = manager().findGroup ("Tab")->findMeasurementById (average);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return averaged->isRunning() && ! averaged->getTraceIds().isEmpty(); }, 10000));

    // From the legend, as the user hides the averaged trace.
    static_cast<IPlotLegend::Listener&> (host.view).hideTrace (averaged->getTraceIds()[0]);
    EXPECT_FALSE (averaged->isRunning()) << "the average stops instead of running unseen";
    EXPECT_TRUE (manager().findGroup ("Tab")->findMeasurementById (spectrum)->isRunning());

    // A captured trace hidden from the graph leaves it and the view's static traces.
    const auto file = home.getHome().getChildFile ("Refs/Hidden.srf");
    writeSpectrumTrace (file, juce::Colours::orange);
    host.view.setModel (&views);
    host.view.traceFileDropped (file.getFullPathName(), juce::Uuid::null());
    const auto id = shownIdOf (graph, file);
    ASSERT_TRUE (id.isNotEmpty());
    EXPECT_TRUE (views.isStaticTrace (file.getFullPathName()));
    static_cast<CGraph::Listener&> (host.view).hideTrace (id);
    EXPECT_FALSE (views.isStaticTrace (file.getFullPathName()));
    EXPECT_TRUE (shownIdOf (graph, file).isEmpty());
}

TEST_F (TraceRouting, AFolderExportWritesTheSameTreeOfTextFilesAndEndsOnALinkLoop)
{
    auto& host = openLiveView ("Trace export");
    const auto source = home.getHome().getChildFile ("Library");
    writeSpectrumTrace (source.getChildFile ("Hall/Front.srf"), juce::Colours::orange);
    writeSpectrumTrace (source.getChildFile ("Hall/Stage/Left.srf"), juce::Colours::cyan);
    source.getChildFile ("Hall/notes.srf").replaceWithText ("not a trace");
    source.getChildFile ("Hall/.hidden.srf").replaceWithText ("hidden");
    // A link back up the tree.
    ASSERT_TRUE (source.createSymbolicLink (source.getChildFile ("Hall/Stage/Up"), true));

    const auto target = home.getHome().getChildFile ("Export");
    host.view.exportAsText (source, target);
    const auto written = filesBelow (target);
    EXPECT_TRUE (written.contains ("Hall/Front.txt")) << written.joinIntoString (",");
    EXPECT_TRUE (written.contains ("Hall/Stage/Left.txt")) << written.joinIntoString (",");
    for (const auto& path : written)
        EXPECT_TRUE (path == "Hall/Front.txt" || path == "Hall/Stage/Left.txt" || path.endsWith ("/Hall/Front.txt")
                     || path.endsWith ("/Hall/Stage/Left.txt")) << path;
    EXPECT_TRUE (target.getChildFile ("Hall/Front.txt").loadFileAsString().isNotEmpty());

    // An empty folder writes nothing; one trace file becomes one text file.
    const auto empty = home.getHome().getChildFile ("Empty");
    empty.createDirectory();
    const auto nothing = home.getHome().getChildFile ("Nothing");
    host.view.exportAsText (empty, nothing);
    EXPECT_TRUE (filesBelow (nothing).isEmpty());
    const auto single = home.getHome().getChildFile ("Single.txt");
    host.view.exportAsText (source.getChildFile ("Hall/Front.srf"), single);
    EXPECT_TRUE (single.existsAsFile());
}
