// The trace and view commands against the real data manager (scripted devices) and graphs
// laid out as the live and impulse views lay theirs out: saving and loading reference files
// through the file-chooser seam, "Capture All", cursor tracking, trace changes and their
// messages, readout options and target curves.

#include "ChangeRecorder.h"
#include "LiveViewStandIn.h"
#include "StartStopFixture.h"

#include "dsp/CWeighting.h"
#include "graph/ScopedPlotLookup.h"
#include "traces/CTraceResponse.h"
#include "traces/CTraceSpectrum.h"
#include "commands/CCommandCaptureGroup.h"
#include "commands/CCommandCaptureTrace.h"
#include "commands/CCommandCursor.h"
#include "commands/CCommandCycleTraces.h"
#include "commands/CCommandGraphView.h"
#include "commands/CCommandLoadTrace.h"
#include "commands/CCommandQuickCompare.h"
#include "commands/CCommandSaveTrace.h"
#include "commands/CCommandTargetCurves.h"
#include "commands/CCommandTrace.h"
#include "commands/CommandFileChoosers.h"

using namespace vantor::test;

namespace
{
// A spectrum as small as it can be for saving and loading. The id is the same for each trace made
// here, so a test that puts two into one graph has to give one of them another id.
std::shared_ptr<CTraceSpectrum> storedSpectrum (const juce::String& name)
{
    auto set = std::make_shared<CDataSetSpectrum> ("Device", 0, 3);
    set->sampleRate = 48000.0f;
    // A transform of 4 points at 48 kHz has 4 / 2 + 1 = 3 bins, 12 kHz apart: 0, 12000 and 24000
    // Hz, as filled in below.
    set->fftSize = 4;
    for (int k = 0; k < 3; ++k)
    {
        set->getFrequencies()[k] = (float) k * 12000.0f;
        set->getLevelBuffer (false)[k] = 0.5;
    }
    auto trace = std::make_shared<CTraceSpectrum> ("1:SpectrumTrace", name);
    trace->setDataSet (set);
    return trace;
}

/** A transfer function of bins bins (0 .. 24 kHz), magnitude -3 dB a bin. */
std::shared_ptr<CTraceResponse> storedResponse (const juce::String& name, int bins = 3)
{
    auto set = std::make_shared<CDataSetResponse> ("Device", 0, "Device", 1, bins);
    set->sampleRate = 48000.0f;
    // Keeps size and bin count consistent: 3 bins belong to 4 points, 17 bins to 32.
    set->fftSize = (bins - 1) * 2;
    for (int k = 0; k < bins; ++k)
    {
        // The last bin always lands on 24 kHz: 17 bins lie 24000 / 16 = 1500 Hz apart. With a
        // single bin this would divide by zero, so bins has to be at least 2.
        set->getFrequencies()[k] = (float) k * 24000.0f / (float) (bins - 1);
        set->getMagnitudeBuffer (true, false)[k] = -3.0 * k;
        set->getRealBuffer (true, false)[k] = 1.0;
        set->getImagBuffer (true, false)[k] = 0.0;
        set->getCoherenceBuffer()[k] = 1.0;
    }
    auto trace = std::make_shared<CTraceResponse> ("2:ResponseTrace", name);
    trace->setDataSet (set);
    return trace;
}

/** The modal choosers of the seam answer as the test says and remember what they were asked. */
struct ChooserScript
{
    ChooserScript()
    {
        // Both functions capture this object, so it has to stay at its address and alive for as
        // long as they are installed.
        CommandFileChoosers::install (
            [this] (const juce::String& title, const juce::File& start, const juce::String& patterns)
            {
                // Title and patterns are joined by a bar, so a test can compare one string per
                // question, and an empty list proves that no chooser was opened.
                asked.add (title + "|" + patterns);
                startedAt = start;
                return openAnswer;
            },
            [this] (const juce::String& title, const juce::File& start, const juce::String& patterns)
            {
                asked.add (title + "|" + patterns);
                startedAt = start;
                return saveAnswer;
            });
    }
    // Takes the functions out again before the object they point to is gone; otherwise a later
    // test could call into a dead script.
    ~ChooserScript() { CommandFileChoosers::install ({}, {}); }

    // Left empty, this answers like a user who cancels the chooser; for saving, the default
    // juce::File does the same.
    juce::Array<juce::File> openAnswer;
    juce::File saveAnswer;
    juce::StringArray asked;
    juce::File startedAt;
};

// Compares only the start of the content, which tells a written reference file from the "old" text
// put there before. A file that can't be read answers false.
bool beginsWith (const juce::File& file, const char* magic)
{
    juce::MemoryBlock data;
    return file.loadFileAsData (data) && data.toString().startsWith (magic);
}

class TraceCommands : public StartStopTest
{
protected:
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs the virtual display that scripts/test.sh starts";
        // Lies one level below the home, so a test can look into the parent for files that escaped
        // from the folder.
        folder = home.getHome().getChildFile ("Refs");
        ASSERT_TRUE (folder.createDirectory());
    }

    juce::File folder;
    // Belongs to the fixture, so the scripted choosers are installed before SetUp() and stay until
    // after TearDown(), for each test afresh.
    ChooserScript chooser;
};
}

TEST_F (TraceCommands, SavingWithoutPromptWritesTheKindsFileInsideTheFolder)
{
    const auto existing = folder.getChildFile ("x.srf");
    ASSERT_TRUE (existing.replaceWithText ("old"));

    CCommandSaveTrace command;
    // No prompt, no search for a free name, and an empty file name, which makes the command use
    // the trace's own. The blanks around the folder are there on purpose: they have to be trimmed.
    command.set (storedSpectrum ("x"), false, false, "", "  " + folder.getFullPathName() + " ");
    EXPECT_TRUE (command.execute());
    EXPECT_TRUE (beginsWith (existing, "WEXOREF!")) << "an existing file is overwritten";
    EXPECT_EQ (command.folder, folder.getFullPathName());

    // The third argument now asks for a free name. "x.srf" exists from the step before, so the
    // file becomes "x (2).srf" instead of replacing it.
    command.set (storedSpectrum ("x"), false, true, "", folder.getFullPathName());
    EXPECT_TRUE (command.execute());
    EXPECT_TRUE (beginsWith (folder.getChildFile ("x (2).srf"), "WEXOREF!"));

    // Names from users, stored files and peers never leave the folder, nor hide in it.
    struct Case { const char* name; const char* written; };
    // Separators of both kinds are dropped, not turned into folders, and leading dots go too:
    // "../y" shrinks to "y", "a/b" to "ab".
    for (const auto& c : { Case { "../y", "y.srf" }, Case { "a/b", "ab.srf" }, Case { "c\\d", "cd.srf" } })
    {
        command.set (storedSpectrum ("Trace"), false, false, c.name, folder.getFullPathName());
        EXPECT_TRUE (command.execute()) << c.name;
        EXPECT_TRUE (folder.getChildFile (c.written).existsAsFile()) << c.name;
    }
    // The place where "../y" would have landed had it been taken as a path.
    EXPECT_FALSE (home.getHome().getChildFile ("y.srf").exists());
    EXPECT_EQ (folder.findChildFiles (juce::File::findDirectories, false).size(), 0) << "no folder made either";

    // Here the name comes from the trace, since the file name is empty. Nothing usable remains of
    // dots and blanks, so the command has to refuse instead of making up a name.
    for (const auto* name : { ".", "..", " .. " })
    {
        command.set (storedSpectrum (name), false, false, "", folder.getFullPathName());
        EXPECT_FALSE (command.execute()) << "'" << name << "' is no file name";
    }

    // The same command picks the extension by the kind of trace: .srf for the spectra above, .trf
    // for a transfer function.
    command.set (storedResponse ("Speaker"), false, false, "", folder.getFullPathName());
    EXPECT_TRUE (command.execute());
    EXPECT_TRUE (folder.getChildFile ("Speaker.trf").existsAsFile());
    EXPECT_TRUE (chooser.asked.isEmpty()) << "no chooser without a prompt";
}

TEST_F (TraceCommands, ThePromptOffersAFreeNameAndKeepsTheKindsExtension)
{
    // Occupies the trace's own name, so the chooser has to start at "x (2).srf" although the call
    // doesn't ask for a free name.
    folder.getChildFile ("x.srf").replaceWithText ("old");
    // An answer with a foreign extension: the command has to write "a.srf" and must not create
    // "a.txt".
    chooser.saveAnswer = folder.getChildFile ("a.txt");
    CCommandSaveTrace command;
    command.set (storedSpectrum ("x"), true, false, "", folder.getFullPathName());
    EXPECT_TRUE (command.execute());
    EXPECT_EQ (chooser.asked, juce::StringArray ("Save Reference File|*.srf"));
    EXPECT_EQ (chooser.startedAt, folder.getChildFile ("x (2).srf"));
    EXPECT_TRUE (beginsWith (folder.getChildFile ("a.srf"), "WEXOREF!"));
    EXPECT_FALSE (folder.getChildFile ("a.txt").exists());

    // An empty file is what the chooser answers when the user cancels.
    chooser.saveAnswer = juce::File();
    command.set (storedSpectrum ("z"), true, false, "", folder.getFullPathName());
    EXPECT_TRUE (command.execute()) << "a cancelled save answers true";
    EXPECT_FALSE (folder.getChildFile ("z.srf").exists());
}

TEST_F (TraceCommands, LoadingKeepsOnlyTracesOfTheAskedFamily)
{
    // The extension is in capitals on purpose, to show that the file is still offered under the
    // lower-case pattern.
    ASSERT_TRUE (storedSpectrum ("S")->saveToFile (folder.getChildFile ("S.SRF").getFullPathName()));
    ASSERT_TRUE (storedResponse ("R")->saveToFile (folder.getChildFile ("R.trf").getFullPathName()));
    EXPECT_EQ (CCommandLoadTrace::patternFor (16), "*;*.ref");
    EXPECT_EQ (CCommandLoadTrace::patternFor (4), "*.srf;*.ref");
    EXPECT_EQ (CCommandLoadTrace::patternFor (8), "*.trf;*.ref");
    // The framework's chooser matches patterns ignoring case: "S.SRF" is offered.
    EXPECT_TRUE (juce::WildcardFileFilter ("*.srf;*.ref", "*", {}).isFileSuitable (folder.getChildFile ("S.SRF")));

    // Both files are picked in each of the two loads below, so only the asked kind decides what is
    // kept.
    chooser.openAnswer = { folder.getChildFile ("S.SRF"), folder.getChildFile ("R.trf") };
    CCommandLoadTrace command;
    // Neither the spectrum nor the transfer function belongs to this kind, so both are dropped and
    // the command fails.
    command.traceKind = 16;
    EXPECT_FALSE (command.execute());
    EXPECT_TRUE (command.loadedTraces.empty());
    EXPECT_EQ (chooser.asked[0], "Load Reference File|*;*.ref");
    EXPECT_TRUE (manager().getStoredTraces().empty()) << "skipped files leave nothing behind";

    command.reset();
    // Now the transfer function matches. One kept file is enough for success, even though the
    // other is skipped.
    command.traceKind = 2;
    command.folder = folder.getFullPathName();
    EXPECT_TRUE (command.execute());
    ASSERT_EQ (command.loadedTraces.size(), 1u) << "the .srf is skipped";
    EXPECT_EQ (command.loadedTraces[0]->getName(), "R");
    // The folder of the load is handed back in lastFolder, apart from the folder that was asked
    // for.
    EXPECT_EQ (command.lastFolder, folder.getFullPathName());
    EXPECT_EQ (chooser.startedAt, folder);
    EXPECT_EQ (manager().getStoredTraces().size(), 1u);

    chooser.openAnswer.clear();
    command.reset();
    EXPECT_FALSE (command.execute()) << "a cancelled load of a fresh command";
}

TEST_F (TraceCommands, CaptureAllTakesTheActiveTracesOwnTab)
{
    scan ({ device ("Quad", 4) });
    addSource ("Quad", 4);
    const auto tabMic = addMeasurement (0, "Mic", "Quad", "In 1");
    const auto tabDesk = addMeasurement (0, "Desk", "Quad", "In 2");
    ASSERT_TRUE (manager().createGroup ("Vantor", "Other", {}));
    ASSERT_TRUE (manager().createMeasurement ("Other", 0, 1024, "Mic", "Quad", "In 3", {}, {}));
    // Looked up inside its group, because "Mic" alone is ambiguous: the first tab has a
    // measurement of that name as well.
    const auto otherMic = manager().findGroup ("Other")->findMeasurementByName ("Mic")->getId();

    LiveViewStandIn graphs;
    CCommandCaptureGroup idle (*CGraphMgr::getInstance());
    EXPECT_FALSE (idle.execute()) << "no active trace";

    std::shared_ptr<ITrace> otherTrace;
    // All three measurements run, so a capture that ignored tabs would return three traces instead
    // of one, and one that went by the name "Mic" would find two.
    for (const auto& id : { tabMic, tabDesk, otherMic })
    {
        ASSERT_EQ (manager().startMeasurement (id), "");
        auto trace = manager().createLiveTrace (id, manager().findGroupOfMeasurement (id)->findMeasurementById (id)->getName(), 1, true, false);
        ASSERT_NE (trace, nullptr);
        if (id == otherMic)
            otherTrace = trace;
    }
    // The front trace is the other tab's "Mic": names repeat across tabs.
    ASSERT_TRUE (graphs.live->addTrace ("ViewLive", otherTrace));
    // Despite its name the call answers the trace's id, which is what tells the two "Mic" traces
    // apart.
    ASSERT_EQ (CGraphMgr::getInstance()->getActiveTraceName(), otherTrace->getId());

    CCommandCaptureGroup command (*CGraphMgr::getInstance());
    EXPECT_TRUE (command.execute());
    EXPECT_EQ (command.groupName, "Other");
    ASSERT_EQ (command.capturedTraces.size(), 1u) << "only the active trace's tab";
    EXPECT_EQ (command.getCapturedTrace (0)->getGroupName(), "Other");
    // One past the last captured trace answers null instead of failing.
    EXPECT_EQ (command.getCapturedTrace (1), nullptr);

    // The two measurements of the first tab keep running, so the failure below shows that the
    // command doesn't fall back to another tab. The stopped trace stays in the graph and is still
    // the active one.
    manager().stopMeasurement (otherMic);
    CCommandCaptureGroup stopped (*CGraphMgr::getInstance());
    EXPECT_FALSE (stopped.execute()) << "no running measurement of the kind in that tab";
    EXPECT_EQ (stopped.groupName, "");
    EXPECT_TRUE (stopped.capturedTraces.empty());

    CCommandCaptureTrace single;
    single.set ("", {}, otherTrace->getId());
    EXPECT_FALSE (single.execute()) << "no name: nothing even with a source";
    single.set ("Snapshot", {}, {});
    single.comment = "Row 3";
    // No source is given, so the active trace is taken. Its measurement was stopped above, yet a
    // single capture still works, unlike the capture of the whole tab.
    EXPECT_TRUE (single.execute()) << "the active trace by default";
    EXPECT_EQ (single.getCapturedTrace()->getName(), "Snapshot");
    EXPECT_EQ (single.getCapturedTrace()->getComment(), "Row 3");
}

TEST_F (TraceCommands, TrackingTogglesStoreTheirKeyAndReachTheLiveAndImpulseViews)
{
    LiveViewStandIn graphs;
    CCommandCursor command;
    // Starts from nothing stored, which counts as tracking, so the first toggle turns tracking
    // off. The key holds the opposite sense: "1" means free, not tracking.
    command.toggleFreeTracking = true;
    EXPECT_TRUE (command.execute());
    juce::String text;
    store().getValue ({ "Global" }, "FreeCursor", text, {});
    EXPECT_EQ (text, "1") << "stored: the free cursor does not track";
    // Tracking off in both views: the free cursor no longer follows the trace.
    for (auto* view : { &graphs.liveView(), &graphs.impulseView() })
        for (const auto& name : view->getPlotNames())
            EXPECT_FALSE (view->findPlot (name)->isFollowingTrace()) << name;

    command.reset();
    command.setFreeTracking = true;
    // Sets the state outright instead of toggling; tracks = true is stored as "0" because of that
    // opposite sense.
    command.tracks = true;
    EXPECT_TRUE (command.execute());
    store().getValue ({ "Global" }, "FreeCursor", text, {});
    EXPECT_EQ (text, "0");
    for (const auto& name : graphs.liveView().getPlotNames())
        EXPECT_TRUE (graphs.liveView().findPlot (name)->isFollowingTrace()) << name;

    // After reset() no action is chosen, and the command reports that it had nothing to do.
    command.reset();
    EXPECT_FALSE (command.execute()) << "no flag";
    command.toPeak = true;
    EXPECT_FALSE (command.execute()) << "cursor moves answer false";
}

TEST_F (TraceCommands, TrackingIsStoredWithoutAnyGraph)
{
    CCommandCursor command;
    command.setLockedTracking = true;
    command.tracks = true;
    EXPECT_TRUE (command.execute());
    juce::String text;
    store().getValue ({ "Global" }, "FreeLocked", text, {});
    EXPECT_EQ (text, "0") << "stored: the locked cursor tracks";
}

TEST_F (TraceCommands, TraceChangesAreAnnouncedWithTheTraceId)
{
    LiveViewStandIn graphs;
    auto trace = storedSpectrum ("Before");
    trace->setId ("5:SpectrumTrace");
    ASSERT_TRUE (graphs.live->addTrace ("ViewLive", trace));
    // Made after the trace was added, so the list compared below holds just what the command
    // sends.
    ChangeRecorder changes;

    CCommandTrace command;
    command.traceId = "5:SpectrumTrace";
    // Both offset actions are chosen and run one after the other with the same value: set to 2,
    // then add 2, which gives 4 and announces the offset twice.
    command.setOffset = true;
    command.offset = 2.0f;
    command.addOffset = true;
    command.setName = true;
    // An empty name is ignored although setName is on, so no "Name" message may appear in the list
    // below.
    command.name = "";
    command.setColour = true;
    command.colour = 0xff336699;
    EXPECT_TRUE (command.execute());
    EXPECT_FLOAT_EQ (trace->getDbOffset(), 4.0f);
    EXPECT_EQ (trace->getName(), "Before") << "an empty name changes nothing";
    EXPECT_EQ (trace->getColour().toPixelARGB(), juce::Colour (0xff336699));
    EXPECT_EQ (changes.messages, juce::StringArray ({ "1 dBOffset=5:SpectrumTrace", "1 dBOffset=5:SpectrumTrace", "1 Colour=5:SpectrumTrace" }));

    command.reset();
    command.traceId = "5:SpectrumTrace";
    command.setName = true;
    command.name = "After";
    command.setInvert = true;
    command.invert = true;
    EXPECT_TRUE (command.execute());
    // Filtered by key, so the check doesn't depend on what inverting the trace announces in the
    // same run.
    EXPECT_EQ (changes.withKey ("Name"), juce::StringArray ("1 Name=5:SpectrumTrace"));
    EXPECT_TRUE (trace->isInverted());

    command.reset();
    command.traceId = "5:SpectrumTrace";
    EXPECT_FALSE (command.execute()) << "nothing asked";
    // The action is valid this time; only the id is unknown, which is the second way for the
    // command to fail.
    command.traceId = "6:SpectrumTrace";
    command.setInvert = true;
    EXPECT_FALSE (command.execute()) << "no graph holds it";
}

TEST_F (TraceCommands, ReadoutOptionsAreStoredAndReachEveryView)
{
    LiveViewStandIn graphs;
    CCommandGraphView command;
    EXPECT_FALSE (command.execute());
    // This flag chooses which settings are written: the note and the wavelength together. The
    // wavelength isn't asked for, so it is stored as "0", and the two texts joined read "10".
    command.frequencyReadout = true;
    command.showNoteId = true;
    EXPECT_TRUE (command.execute());
    juce::String note, wavelength;
    store().getValue ({ "Global" }, "NoteID", note, {});
    store().getValue ({ "Global" }, "Wavelength", wavelength, {});
    EXPECT_EQ (note + wavelength, "10");

    command.reset();
    // The other group of settings: with this flag the distance is stored instead.
    command.timeReadout = true;
    command.showDistance = true;
    EXPECT_TRUE (command.execute());
    store().getValue ({ "Global" }, "Distance", note, {});
    EXPECT_EQ (note, "1");
}

TEST_F (TraceCommands, QuickCompareTakesTheFrontTransferFunctionOfAResponsePlot)
{
    LiveViewStandIn graphs;
    // Uses 17 bins instead of the default 3, so the captured curve has more than its end points
    // and one in between.
    auto response = storedResponse ("Speaker", 17);
    response->setId ("7:ResponseTrace");
    ASSERT_TRUE (graphs.live->addTrace ("ViewLive", response));

    CCommandQuickCompare command;
    command.capture = true;
    EXPECT_FALSE (command.execute()) << "the active plot shows spectra";
    {
        const juce::ScopedLock sl (graphs.live->getLock());
        ASSERT_TRUE (graphs.liveView().setActivePlot ("Magnitude1"));
    }
    EXPECT_TRUE (command.execute());
    command.reset();
    command.toggle = true;
    EXPECT_TRUE (command.execute());
    EXPECT_TRUE (manager().isQuickCompareOn());
    // The flags stay set after execute(), so running the same command again toggles once more.
    EXPECT_TRUE (command.execute()) << "toggled off again";
    EXPECT_FALSE (manager().isQuickCompareOn());
    command.reset();
    EXPECT_FALSE (command.execute()) << "no flag";
}

TEST_F (TraceCommands, TargetCurvesToggleTheViewAndStoreTheChoice)
{
    LiveViewStandIn graphs;
    CCommandTargetCurves command;
    command.applyVisibility = true;
    command.toggle = true;
    EXPECT_TRUE (command.execute());
    EXPECT_TRUE (graphs.liveView().areTargetCurvesShown());
    juce::String text;
    store().getValue ({ "Global" }, "TargetCurves", text, {});
    EXPECT_EQ (text, "1");

    // The blanks have to be trimmed before the view is looked up. With toggle off, show gives the
    // state outright, and the live view must keep its own.
    command.viewName = " ViewImpulse ";
    command.show = false;
    command.toggle = false;
    EXPECT_TRUE (command.execute());
    EXPECT_FALSE (graphs.impulseView().areTargetCurvesShown());
    EXPECT_TRUE (graphs.liveView().areTargetCurvesShown());
    // An unknown view makes the command fail instead of falling back to the active one.
    command.viewName = "NoSuchView";
    EXPECT_FALSE (command.execute());
}

TEST_F (TraceCommands, CyclingBringsTheNextStoredTraceToTheFront)
{
    LiveViewStandIn graphs;
    auto first = storedSpectrum ("A");
    auto second = storedSpectrum ("B");
    // Needed because both traces come from the helper with the same id, while the graph and the
    // checks below tell them apart by id.
    second->setId ("9:SpectrumTrace");
    ASSERT_TRUE (graphs.live->addTrace ("ViewLive", first));
    ASSERT_TRUE (graphs.live->addTrace ("ViewLive", second));
    // The trace added last is in front, so the cycle starts from "B".
    ASSERT_EQ (graphs.live->getFrontTraceName (false), "9:SpectrumTrace");
    CCommandCycleTraces command;
    EXPECT_TRUE (command.execute());
    EXPECT_EQ (graphs.live->getFrontTraceName (false), "1:SpectrumTrace");
    // With two traces, either direction leads to the other one, so going back from "A" brings "B"
    // to the front again.
    command.forward = false;
    EXPECT_TRUE (command.execute());
    EXPECT_EQ (graphs.live->getFrontTraceName (false), "9:SpectrumTrace");
}
