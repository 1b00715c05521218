// The trace control panel's buttons, commands and menus as a user meets them: which commands
// a selection offers, both menus in their order, the capture names proposed in the session
// folder, Save As, the state text, and trace files put back into the graph only from inside
// the library.

#include "TraceCtrlPanelFixture.h"

#include "app/ConfigStore.h"
#include "data/CDataMgr.h"
#include "data/MeasurementGroup.h"
#include "graph/CGraph.h"
#include "graph/CGraphMgr.h"

#include <sys/stat.h>

namespace
{
using vantor::test::runMessageLoopUntil;
using vantor::test::writeSpectrumTrace;

const juce::File artefacts { VANTOR_ARTEFACT_DIR };
const juce::Colour red (0xffd02020), green (0xff20a040);

using Ids = std::vector<int>;

// A file that cannot be read gives an empty block, so two missing files would compare as equal.
// The tests therefore compare against a source they have written themselves.
juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}
// Kept in ascending order, because activeOf returns its result in the order asked and the expected
// lists are compared element by element.
const Ids selectionCommands { 8983, 8990, 8991, 8992, 9484, 20480, 20481, 20483, 20485, 20488, 20490 };

// Adds two helpers to the fixture, one that sets the selection and one that asks the panel what it
// then offers. The singletons are deleted before the base fixture's own teardown.
class TraceCtrlPanelCommands : public TraceCtrlPanelFixture
{
protected:
    void TearDown() override
    {
        CDataMgr::deleteInstance();
        ConfigStore::deleteInstance();
        TraceCtrlPanelFixture::TearDown();
    }

    /** Selects exactly these rows of the session tree (names of its top level). */
    void select (const juce::StringArray& names)
    {
        // Each row below is added without clearing the others, so the old selection has to be
        // removed here first.
        sessionTree().clearSelectedItems();
        for (auto& name : names)
        {
            auto* item = sessionTree().findItemForFile (session.getChildFile (name).getFullPathName());
            // A failed assertion leaves only this helper, not the test that called it. The rows
            // must therefore have been scanned in before select is called.
            ASSERT_NE (item, nullptr) << name;
            item->setSelected (true, false);
        }
        // Waits until the library's own count agrees, since the panel decides its commands from
        // that selection. An empty list of names waits for a count of 0.
        ASSERT_TRUE (runMessageLoopUntil ([&] { return tracePanel->getDataLibrary().getNumSelectedItems() == names.size(); }));
    }

    /** The commands among these that the panel offers now. */
    Ids activeOf (const Ids& commands)
    {
        Ids active;
        for (auto command : commands)
        {
            // A new info object starts with no flags set, so a command that the panel leaves
            // untouched counts as offered. Only an explicit disabled flag takes it out of the
            // list.
            juce::ApplicationCommandInfo info (command);
            tracePanel->getCommandInfo (command, info);
            if ((info.flags & juce::ApplicationCommandInfo::isDisabled) == 0)
                active.push_back (command);
        }
        return active;
    }
};

// Runs through nothing, one trace, two traces, one folder and two folders. Information needs
// exactly one trace, while delete needs only some selection.
TEST_F (TraceCtrlPanelCommands, TheSelectionDecidesWhichCommandsAndButtonsAreOffered)
{
    writeSpectrumTrace (session.getChildFile ("a.srf"), red);
    writeSpectrumTrace (session.getChildFile ("b.srf"), green);
    session.getChildFile ("F").createDirectory();
    session.getChildFile ("G").createDirectory();
    openTracePanel();
    // Two files and two folders at the top level make four rows, and select can find only rows
    // that are already there.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return rowTexts (sessionTree()).size() == 4; }));

    struct Case
    {
        juce::StringArray selected;
        Ids active;
        bool info, remove;
    };
    // 20483 is offered for no selection or a single item, but not for several. 8983 and 20481 need
    // exactly one trace. 8991, 8992 and 9484 hold for every selection that is not empty.
    const Case cases[] = {
        { {}, { 20483 }, false, false },
        { { "a.srf" }, { 8983, 8990, 8991, 8992, 9484, 20480, 20481, 20483, 20488, 20490 }, true, true },
        { { "a.srf", "b.srf" }, { 8990, 8991, 8992, 9484, 20490 }, false, true },
        // A folder: delete and rename, not information or recapture.
        { { "F" }, { 8991, 8992, 9484, 20480, 20483, 20488 }, false, true },
        { { "F", "G" }, { 8991, 8992, 9484 }, false, true },
    };
    for (const auto& c : cases)
    {
        // Names the selection in the failure message, as all five cases share the same checks.
        SCOPED_TRACE (c.selected.joinIntoString (","));
        select (c.selected);
        EXPECT_EQ (activeOf (selectionCommands), c.active);
        EXPECT_EQ (tracePanel->getInfoButton().isEnabled(), c.info);
        EXPECT_EQ (tracePanel->getDeleteButton().isEnabled(), c.remove);
    }
    // Always offered, whatever is selected.
    EXPECT_EQ (activeOf ({ 8981, 8982, 8988, 8989, 20484, 20486, 20487, 20489, 20491 }),
               Ids ({ 8981, 8982, 8988, 8989, 20484, 20486, 20487, 20489, 20491 }));
    EXPECT_TRUE (tracePanel->getCaptureButton().isEnabled());
    EXPECT_TRUE (tracePanel->getCaptureAllButton().isEnabled());

    // A tab fed by a peer: no Capture All command and no Recapture; the button stays.
    select ({ "a.srf" });
    // The group starts out as a local one and is marked remote afterwards, so the same tab can be
    // tried both ways.
    auto* tab = CDataMgr::getInstance()->createGroup ("Vantor", "R:Front", {});
    ASSERT_NE (tab, nullptr);
    tab->setRemote (true);
    // Called again after each change of the remote flag, so that the panel judges the group by its
    // present state.
    tracePanel->SetActiveGroup (juce::Uuid (tab->getUuidString()));
    EXPECT_EQ (activeOf ({ 8981, 8982, 8983 }), Ids ({ 8981 }));
    EXPECT_TRUE (tracePanel->getCaptureAllButton().isEnabled());
    // Turning the flag back must bring both commands back, which shows that they follow the tab
    // and are not lost for good.
    tab->setRemote (false);
    tracePanel->SetActiveGroup (juce::Uuid (tab->getUuidString()));
    EXPECT_EQ (activeOf ({ 8981, 8982, 8983 }), Ids ({ 8981, 8982, 8983 }));
}

// Compares three panels built with different kinds: the kind decides the file extension, the
// session folder and the stem of capture names.
TEST_F (TraceCtrlPanelCommands, ExportAsWeightingCurveOnlyInTheTransferFunctionPanel)
{
    openTracePanel();
    auto responseSession = library.getChildFile ("Transfer Function/Session Data");
    CTraceCtrlPanel response ("Transfer Function", 2);
    response.setModel (models.traces);
    EXPECT_EQ (response.GetSessionFolder(), responseSession.getFullPathName());
    EXPECT_EQ (response.getTraceExtension(), ".trf");
    EXPECT_EQ (tracePanel->getTraceExtension(), ".srf");
    // A kind that the panel does not know falls back to neutral values: ".dat", no session folder
    // and the stem "Capture". The name still starts counting at 1.
    CTraceCtrlPanel none ("Other", 3);
    none.setModel (models.traces);
    EXPECT_EQ (none.getTraceExtension(), ".dat");
    EXPECT_EQ (none.GetSessionFolder(), "") << "no kind, no session folder";
    EXPECT_EQ (none.MakeCaptureName ({}), "Capture-1");

    writeSpectrumTrace (session.getChildFile ("a.srf"), red);
    // The row has to exist before it can be selected. One selected trace is the most favourable
    // case, so the command's absence cannot be blamed on the selection.
    ASSERT_TRUE (waitForRows (sessionTree(), { "a.srf" }));
    select ({ "a.srf" });
    EXPECT_EQ (activeOf ({ 20485 }), Ids()) << "never in the spectrum panel";
}

// The expected texts mark a greyed entry with a leading "-", so a single list comparison covers
// wording, order and enabled state.
TEST_F (TraceCtrlPanelCommands, BothMenusListTheirCommandsInOrderGreyingWhatTheSelectionRules)
{
    writeSpectrumTrace (session.getChildFile ("a.srf"), red);
    openTracePanel();
    ASSERT_TRUE (waitForRows (sessionTree(), { "a.srf" }));

    ASSERT_TRUE (driver->click (tracePanel->getOptionsButton()));
    // Waits for the 15 expected entries with "at least", because the graph's own entry can make it
    // 16.
    ASSERT_TRUE (runMessageLoopUntil ([] { return menuTexts().size() >= 15; }));
    driver->screenshot (artefacts, "optionsMenuNothingSelected");
    // The graph's "Hide All" joins the menu where a graph offers it.
    auto options = menuTexts();
    // Removed in both its enabled and its greyed form, so the comparison does not depend on
    // whether a graph offers it.
    options.removeString ("Hide All");
    options.removeString ("-Hide All");
    // With nothing selected, the entries that work on chosen files are greyed. Average stays
    // available, as its panel can pick files itself.
    EXPECT_EQ (options, juce::StringArray ({ "-Copy To ASCII", "-Export To ASCII", "-Save As", "-Export As Weighting Curve",
                                             "New Session Folder", "-Recapture", "-Rename", "Average", "New Folder",
                                             "-New Folder from Selection", "Import Trace...", "Import ASCII...",
                                             "Set Folder Root...", "-Open file location", "Refresh Data Library" }));
    driver->key ("Escape");
    // An open menu is modal and would take the next click for itself, so the test waits until it
    // is gone.
    ASSERT_TRUE (runMessageLoopUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }));

    ASSERT_TRUE (clickRow (sessionTree(), "a.srf"));
    auto point = hitPoint (sessionTree(), "a.srf", 0);
    // The pointer is moved to the row before button 3 is pressed, so that the context menu opens
    // for the trace that was just selected.
    ASSERT_TRUE (vantor::test::XDriver::xdotool ({ "mousemove", "--window", driver->getWindowId(), juce::String (point.x), juce::String (point.y) }));
    ASSERT_TRUE (vantor::test::XDriver::xdotool ({ "click", "3" }));
    ASSERT_TRUE (runMessageLoopUntil ([] { return menuTexts().size() >= 11; }));
    vantor::test::screenshotOfWindow ("root", artefacts, "contextMenuOneTrace");
    // With one trace selected in the spectrum panel, the weighting curve export is the only greyed
    // one of the 11 entries.
    EXPECT_EQ (menuTexts(), juce::StringArray ({ "Info", "Rename", "Average", "Recapture", "Copy To ASCII", "Export To ASCII", "Save As",
                                                 "-Export As Weighting Curve", "New Folder from Selection",
                                                 "Open file location", "Delete Selected Trace" }));
    driver->key ("Escape");
}

// The proposed name is the stem plus the lowest free number from 1 upwards, judged by the files in
// the session folder on each call.
TEST_F (TraceCtrlPanelCommands, CaptureNamesCountOnPastTheFilesOfTheSessionFolderIgnoringCase)
{
    openTracePanel();
    struct Case
    {
        juce::StringArray files;
        juce::String given, expected;
    };
    // With Spec-1 and Spec-2 present the next is Spec-3, and SPEC-3.SRF pushes it to Spec-4. A
    // blank stem counts as none given, and " Meas " is trimmed. In the last case Meas-2.srf exists
    // but 1 is free, so the answer is Meas-1 and not Meas-3.
    const Case cases[] = {
        { {}, {}, "Spec-1" },
        { { "Spec-1.srf", "Spec-2.srf" }, {}, "Spec-3" },
        { { "Spec-1.srf", "Spec-2.srf" }, "Meas", "Meas-1" },
        { { "Spec-1.srf", "Spec-2.srf", "SPEC-3.SRF" }, "  ", "Spec-4" },
        // The other kind's file does not take a name; a folder of that name does not either.
        { { "Meas-1.trf", "Meas-2.srf" }, " Meas ", "Meas-1" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.files.joinIntoString (",") + " / " + c.given);
        // Clears what the previous case left, since its files would otherwise take numbers in this
        // one.
        for (auto& file : session.findChildFiles (juce::File::findFiles, false, "*"))
            file.deleteFile();
        // The content is not a trace at all, which shows that only the file's name counts.
        for (auto& name : c.files)
            session.getChildFile (name).replaceWithText ("x");
        EXPECT_EQ (tracePanel->MakeCaptureName (c.given), c.expected);
    }

    // The prompt's check: a name whose trace file exists, in any letter case, is refused.
    session.getChildFile ("FOH.SRF").replaceWithText ("x");
    // The file is FOH.SRF, so both the name and the extension have to match without regard to
    // case. The same name with the other kind's extension is still free.
    EXPECT_TRUE (CTraceCtrlPanel::FileNameValidator::isTaken (session, "foh", ".srf"));
    EXPECT_FALSE (CTraceCtrlPanel::FileNameValidator::isTaken (session, "foh", ".trf"));
    EXPECT_FALSE (CTraceCtrlPanel::FileNameValidator::isTaken (session, "Delay", ".srf"));
}

// Selects a folder, a file inside it and a file beside it together, so the copy has to leave out
// what the folder already brings along.
TEST_F (TraceCtrlPanelCommands, SaveAsCopiesAFolderOnceWithItsFilesAndNeverIntoItself)
{
    auto folder = session.getChildFile ("Day 1");
    writeSpectrumTrace (folder.getChildFile ("f.srf"), red);
    writeSpectrumTrace (session.getChildFile ("a.srf"), green);
    auto destination = home.getHome().getChildFile ("Backup");
    destination.createDirectory();
    juce::StringArray asked;
    // The chooser below holds this by reference, so assigning a new folder later changes what the
    // next chooser answers.
    juce::File answer = destination;
    openTracePanel();
    // Takes the place of the folder dialog. It answers inside the call, so the copies can be
    // checked straight after the command, and it notes the title and starting folder of each
    // request.
    tracePanel->setFolderChooser ([&] (const juce::String& title, const juce::File& start, std::function<void (const juce::File&)> onChosen)
    {
        asked.add (title + "|" + start.getFullPathName());
        onChosen (answer);
    });
    ASSERT_TRUE (runMessageLoopUntil ([&] { return rowTexts (sessionTree()).size() == 2; }));
    // A row for the inner file exists only once the folder is open, so it is opened and awaited
    // before anything in it is selected.
    sessionTree().findItemForFile (folder.getFullPathName())->setOpen (true);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return sessionTree().findItemForFile (folder.getChildFile ("f.srf").getFullPathName()) != nullptr; }));
    // The first call clears any other selection and the next two add to it. The order matters,
    // because a clearing call later on would drop the earlier rows.
    sessionTree().findItemForFile (folder.getFullPathName())->setSelected (true, true);
    sessionTree().findItemForFile (folder.getChildFile ("f.srf").getFullPathName())->setSelected (true, false);
    sessionTree().findItemForFile (session.getChildFile ("a.srf").getFullPathName())->setSelected (true, false);
    ASSERT_EQ (tracePanel->getDataLibrary().getNumSelectedItems(), 3);

    ASSERT_TRUE (tracePanel->perform (juce::ApplicationCommandTarget::InvocationInfo (CTraceCtrlPanel::saveAsCommand)));
    ASSERT_EQ (asked.size(), 1);
    EXPECT_TRUE (asked[0].startsWith ("Select Save Location|"));
    // The folder arrives under its own name with its file inside, byte for byte the same.
    EXPECT_EQ (bytesOf (destination.getChildFile ("Day 1/f.srf")), bytesOf (folder.getChildFile ("f.srf")));
    EXPECT_EQ (bytesOf (destination.getChildFile ("a.srf")), bytesOf (session.getChildFile ("a.srf")));
    EXPECT_FALSE (destination.getChildFile ("f.srf").exists()) << "the file inside the folder is copied once, with it";
    EXPECT_EQ (CTraceCtrlPanel::GetLastPath(), destination.getFullPathName()) << "the next chooser starts there";

    // Into the selected folder itself: refused, nothing copied.
    answer = folder.getChildFile ("Inside");
    // Lies inside "Day 1", which is still selected from above, so copying there would put the
    // folder into its own subfolder.
    answer.createDirectory();
    tracePanel->SaveTracesAs();
    // The second request starts at the destination chosen the first time, which shows that the
    // last path is used and not merely stored.
    EXPECT_TRUE (asked[1].endsWith ("|" + destination.getFullPathName()));
    EXPECT_TRUE (runMessageLoopUntil ([] { return shownBubbleTexts().contains ("A folder cannot be saved into itself."); }));
    EXPECT_EQ (answer.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    // Nothing selected: a word beside the panel, no chooser.
    sessionTree().clearSelectedItems();
    tracePanel->SaveTracesAs();
    // Still the two earlier requests: with nothing selected the chooser is not opened at all.
    EXPECT_EQ (asked.size(), 2);
    EXPECT_TRUE (runMessageLoopUntil ([] { return shownBubbleTexts().contains ("Select an item before attempting to save."); }));
}

// The two traces named a.srf differ in colour, green in the session and red in the destination, so
// their bytes tell which one is in place.
TEST_F (TraceCtrlPanelCommands, SaveAsOntoATraceOfTheSameNameAsksAndSkipKeepsTheOlderFile)
{
    writeSpectrumTrace (session.getChildFile ("a.srf"), green);
    writeSpectrumTrace (session.getChildFile ("b.srf"), green);
    auto destination = home.getHome().getChildFile ("Backup");
    writeSpectrumTrace (destination.getChildFile ("a.srf"), red);
    // Read before anything is saved, as the measure for "not replaced" in both rounds.
    const auto older = bytesOf (destination.getChildFile ("a.srf"));
    openTracePanel();
    tracePanel->setFolderChooser ([&] (const juce::String&, const juce::File&, std::function<void (const juce::File&)> onChosen)
    {
        onChosen (destination);
    });
    ASSERT_TRUE (runMessageLoopUntil ([&] { return rowTexts (sessionTree()).size() == 2; }));

    // The second time only "a.srf": "b.srf" is in the destination by then.
    for (const auto* button : { "Skip", "Overwrite" })
    {
        SCOPED_TRACE (button);
        select (juce::String (button) == "Skip" ? juce::StringArray { "a.srf", "b.srf" } : juce::StringArray { "a.srf" });
        tracePanel->SaveTracesAs();
        ASSERT_TRUE (runMessageLoopUntil ([] { return alertText().isNotEmpty(); }));
        EXPECT_EQ (alertText(), "An existing trace (a.srf) is about to be overwritten.");
        EXPECT_EQ (bytesOf (destination.getChildFile ("b.srf")), bytesOf (session.getChildFile ("b.srf"))) << "a free name is copied at once";
        EXPECT_EQ (bytesOf (destination.getChildFile ("a.srf")), older) << "nothing replaced before the answer";
        driver->screenshot (artefacts, juce::String ("saveAsOverwriteQuestion") + button);
        ASSERT_TRUE (clickAlertButton (button));
        // Waits for the question to close, so the next round cannot mistake the old alert for its
        // own.
        ASSERT_TRUE (runMessageLoopUntil ([] { return alertText().isEmpty(); }));
    }
    EXPECT_EQ (bytesOf (destination.getChildFile ("a.srf")), bytesOf (session.getChildFile ("a.srf"))) << "Overwrite replaced it";
    // Just a.srf and b.srf: neither answer leaves a renamed or temporary copy behind.
    EXPECT_EQ (destination.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);
}

// Tries four paths that must be turned away and then one proper trace, with the same graph
// attached throughout. A refusal would otherwise look the same as having nowhere to show the
// trace.
TEST_F (TraceCtrlPanelCommands, RestoreTraceShowsOnlyRegularFilesOfTheLibraryAndPlotZeroIsPlotOne)
{
    auto trace = session.getChildFile ("a.srf");
    writeSpectrumTrace (trace, red);
    auto outside = home.getHome().getChildFile ("outside.srf");
    writeSpectrumTrace (outside, green);
    auto fifo = session.getChildFile ("pipe.srf");
    // A pipe lies in the library and has the right extension but is no regular file. Opening it
    // for reading would block until a writer came, so the panel must turn it away before opening
    // it.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    auto link = session.getChildFile ("link.srf");
    // The link itself sits in the session folder while its target lies outside the library, so a
    // check of the link's own path would not be enough.
    ASSERT_TRUE (outside.createSymbolicLink (link, true));
    openTracePanel();

    // A minimal graph with one view and one plot of kind 0, enough for a restored spectrum trace
    // to land in. It is declared before its manager, which holds only a pointer to it.
    CGraph graph ("GraphLive");
    auto view = std::make_unique<CGraphView> ("ViewLive");
    auto plot = std::make_unique<CGraphPlot> ("Spectrum1");
    plot->setPlotKind (0);
    view->addPlot (std::move (plot));
    view->setPlotKindAt (0, 0);
    graph.addView (std::move (view));
    CGraphMgr owner;
    owner.addGraph (&graph);
    tracePanel->setGraphOwner (&owner);
    auto* manager = CDataMgr::getInstance();

    // The first path begins with the session folder's own path and then climbs three levels out of
    // it, so comparing the start of the text would let it through. The last one is a regular file
    // far from the library.
    for (auto& path : { session.getFullPathName() + "/../../../outside.srf", fifo.getFullPathName(), link.getFullPathName(),
                        juce::String ("/etc/passwd") })
    {
        SCOPED_TRACE (path);
        tracePanel->restoreTrace (path, 2, {}, false, 0.0f);
        // Both places are checked, since a trace could be stored without being shown.
        EXPECT_TRUE (manager->getStoredTraces().empty());
        EXPECT_TRUE (graph.getTraceNames().isEmpty());
    }

    // The values all differ from the ones passed above, so each of them can be recognised on the
    // stored trace. Plot 0 is given on purpose and must come out as plot 1.
    tracePanel->restoreTrace (trace.getFullPathName(), 0, "A", true, -6.0f);
    auto stored = manager->findStoredTrace (trace.getFullPathName());
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->getPreferredPlot(), 1);
    EXPECT_TRUE (stored->isInverted());
    EXPECT_EQ (stored->getDbOffset(), -6.0f);
    EXPECT_EQ (stored->getWeightingName(), "A");
    // Being in the graph and being visible are separate states, and a restored trace needs both.
    EXPECT_TRUE (graph.hasTrace (stored->getId()));
    EXPECT_TRUE (graph.isTraceVisible (stored->getId()));

    // The panel outlives this test's local objects, so it is detached from the manager first. Then
    // the graph leaves the manager, before either of them is destroyed.
    tracePanel->setGraphOwner (nullptr);
    owner.removeGraph (&graph);
}

TEST_F (TraceCtrlPanelCommands, TheStateTextIsOneLineOfTheLibrarysState)
{
    openTracePanel();
    auto text = tracePanel->GetLibraryStateText();
    EXPECT_TRUE (text.startsWith ("<DataLibraryState>")) << text;
    EXPECT_FALSE (text.containsChar ('\n'));
    // Parsing gives null for malformed text, so this proves that the single line is complete XML
    // and not just a matching start.
    auto parsed = juce::parseXML (text);
    ASSERT_NE (parsed, nullptr);
    // The session tree's state has to be a direct child of the root element, since the lookup does
    // not search any deeper.
    EXPECT_NE (parsed->getChildByName ("SessionTreeViewState"), nullptr);
}
}
