// The trace control panel's folder and file operations as a user runs them: delete to the
// desktop's trash after the question, new folders and session folders, the library root,
// renames that carry the name inside the file and loaded traces along, revealing a file.

#include "TraceCtrlPanelFixture.h"

#include "data/CDataMgr.h"
#include "graph/CGraph.h"
#include "graph/CGraphMgr.h"

namespace
{
using vantor::test::runMessageLoopUntil;
using vantor::test::writeSpectrumTrace;

// The screenshots go to this folder, given by the build, for a person to look at; the checks do
// not depend on them.
const juce::File artefacts { VANTOR_ARTEFACT_DIR };
const juce::Colour red (0xffd02020), green (0xff20a040);

// Reads the trace name stored inside the file, which can differ from the file's own name. An
// unreadable file gives a marker that matches no expected name, so the failure message shows the
// reason.
juce::String innerName (const juce::File& file)
{
    CTraceInfo info;
    return CTraceFile::readTraceFileInfo (file, info) ? info.traceName : juce::String ("<unreadable>");
}

class FolderOperationsTest : public TraceCtrlPanelFixture {};

TEST_F (FolderOperationsTest, DeleteAsksThenMovesTheTraceToTheTrashFromWhereItComesBack)
{
    auto trace = session.getChildFile ("a.srf");
    writeSpectrumTrace (trace, red);
    openTracePanel();
    ASSERT_TRUE (waitForRows (sessionTree(), { "a.srf" }));
    ASSERT_TRUE (clickRow (sessionTree(), "a.srf"));
    EXPECT_TRUE (tracePanel->getDeleteButton().isEnabled());

    ASSERT_TRUE (driver->key ("Delete"));
    // The key only brings up the question. The file has to stay where it is until the answer is
    // given, which the next checks confirm.
    ASSERT_TRUE (runMessageLoopUntil ([] { return alertText().isNotEmpty(); })) << "no question";
    EXPECT_EQ (alertText(), "Delete the selected trace file?");
    EXPECT_TRUE (trace.existsAsFile());
    driver->screenshot (artefacts, "deleteQuestion");
    ASSERT_TRUE (clickAlertButton ("Yes"));

    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! trace.exists(); }));
    EXPECT_TRUE (waitForRows (sessionTree(), { "No Data" }));
    EXPECT_EQ (innerName (trash.getChildFile ("files/a.srf")), "a");
    auto info = trashInfo ("a.srf");
    // The path is stored encoded, so the expected text goes through the same encoder. The
    // comparison ends after the "20" of the year, which leaves the rest of the date and the time
    // open.
    EXPECT_TRUE (info.startsWith ("[Trash Info]\nPath=" + vantor::FreedesktopTrash::encodePath (trace.getFullPathName()) + "\nDeletionDate=20"))
        << info;
    driver->screenshot (artefacts, "deleted");

    // Put back as a file manager does: to its path, the information removed.
    ASSERT_TRUE (trash.getChildFile ("files/a.srf").moveFileTo (trace));
    trash.getChildFile ("info/a.srf.trashinfo").deleteFile();
    EXPECT_TRUE (waitForRows (sessionTree(), { "a.srf" }, 3000));

    // Deleted again, it finds its name taken in the trash by nobody; a second "a.srf" does.
    writeSpectrumTrace (trash.getChildFile ("files/a.srf"), green);
    // DeletePaths() is called directly and gets no answer to any question, so it has to act at
    // once. files/a.srf is occupied although no information file belongs to it; the number is
    // therefore added after the extension, and file and information share the name a.srf.2.
    EXPECT_TRUE (tracePanel->DeletePaths ({ trace.getFullPathName() }));
    EXPECT_TRUE (trash.getChildFile ("files/a.srf.2").existsAsFile());
    EXPECT_TRUE (trashInfo ("a.srf.2").contains ("Path="));
}

TEST_F (FolderOperationsTest, ATrashThatCannotBeWrittenShowsWhyAndKeepsFileAndRow)
{
    auto trace = session.getChildFile ("a.srf");
    writeSpectrumTrace (trace, red);
    // Root ignores permissions: a plain file where the trash keeps its files stops anyone.
    trash.createDirectory();
    trash.getChildFile ("files").replaceWithText ("in the way");
    openTracePanel();
    ASSERT_TRUE (waitForRows (sessionTree(), { "a.srf" }));
    ASSERT_TRUE (clickRow (sessionTree(), "a.srf"));
    ASSERT_TRUE (driver->click (tracePanel->getDeleteButton()));
    // Waits for the exact question, since alertText() also serves the failure message that
    // follows; the text tells the two boxes apart.
    ASSERT_TRUE (runMessageLoopUntil ([] { return alertText() == "Delete the selected trace file?"; }));
    ASSERT_TRUE (clickAlertButton ("Yes"));

    // The failure comes after the user has agreed, so it is reported in a second box. The trace
    // must still be at its old path then, and its row must outlast the next scan.
    ASSERT_TRUE (runMessageLoopUntil ([] { return alertText().contains ("could not be moved to the trash"); })) << alertText();
    driver->screenshot (artefacts, "trashFailed");
    EXPECT_TRUE (trace.existsAsFile());
    vantor::test::runMessageLoopFor (700);   // past the scanner's next pass
    EXPECT_EQ (rowTexts (sessionTree()), juce::StringArray { "a.srf" });
}

TEST_F (FolderOperationsTest, DeletePathsRefusesEverythingOutsideTheLibraryAndSessionFolders)
{
    auto outside = home.getHome().getChildFile ("outside.srf");
    outside.replaceWithText ("keep");
    auto elsewhere = home.getHome().getChildFile ("elsewhere");
    elsewhere.getChildFile ("x.srf").create();
    auto link = session.getChildFile ("link");
    // Without the link the third path below would simply not exist, and its refusal would show
    // nothing.
    ASSERT_TRUE (elsewhere.createSymbolicLink (link, true));
    auto inside = session.getChildFile ("in.srf");
    writeSpectrumTrace (inside, red);
    openTracePanel();

    // Four ways out of the allowed folders: a plain path elsewhere, a path that begins in the
    // session folder but climbs with "..", a path through a link that lies in the session folder,
    // and the library root itself, which must not be deleted as a whole.
    EXPECT_FALSE (tracePanel->DeletePaths ({ outside.getFullPathName(), session.getFullPathName() + "/../../../outside.srf",
                                            link.getChildFile ("x.srf").getFullPathName(), library.getFullPathName() }));
    EXPECT_TRUE (outside.existsAsFile());
    EXPECT_TRUE (elsewhere.getChildFile ("x.srf").existsAsFile());
    EXPECT_TRUE (library.isDirectory());
    // The trash folder may not exist at all, which counts as empty; if it does, nothing may have
    // been moved into it.
    EXPECT_FALSE (trash.getChildFile ("files").exists() && trash.getChildFile ("files").getNumberOfChildFiles (juce::File::findFilesAndDirectories) > 0);

    // The counter-check: a file that really lies in the session folder goes through the same call,
    // so the refusals above do not come from a call that always fails.
    EXPECT_TRUE (tracePanel->DeletePaths ({ inside.getFullPathName() }));
    EXPECT_FALSE (inside.exists());
}

// A deleted file has to vanish from two places, the active graph and the data manager, while a
// trace from another file stays in both.
TEST_F (FolderOperationsTest, TheActiveGraphLosesTheTracesOfDeletedFiles)
{
    auto deleted = session.getChildFile ("gone.srf");
    auto kept = session.getChildFile ("kept.srf");
    writeSpectrumTrace (deleted, red);
    writeSpectrumTrace (kept, green);
    openTracePanel();

    auto* manager = CDataMgr::getInstance();
    CGraph graph ("GraphLive");
    auto view = std::make_unique<CGraphView> ("ViewLive");
    auto plot = std::make_unique<CGraphPlot> ("Spectrum1");
    plot->setPlotKind (0);
    view->addPlot (std::move (plot));
    view->setPlotKindAt (0, 0);
    graph.addView (std::move (view));
    {
        // The view belongs to the graph by now, so it is looked up and changed under the graph's
        // lock.
        const juce::ScopedLock sl (graph.getLock());
        graph.findView ("ViewLive")->setActivePlot ("Spectrum1");
    }
    CGraphMgr owner;
    owner.addGraph (&graph);
    // The panel reaches the active graph through this owner. Both are locals of this test, so the
    // link has to be cut again before they go out of scope.
    tracePanel->setGraphOwner (&owner);

    juce::StringArray ids;
    for (auto& file : { deleted, kept })
    {
        auto trace = manager->loadTraceFile (file.getFullPathName());
        ASSERT_NE (trace, nullptr);
        // The graph gets a clone while the manager keeps the loaded trace. The checks below ask
        // the graph with the loaded trace's id, so a clone has to carry the same id.
        ASSERT_TRUE (graph.addTrace ("ActiveView", trace->clone()));
        ids.add (trace->getId());
    }
    ASSERT_EQ (graph.getTraceNames().size(), 2);

    ASSERT_TRUE (tracePanel->DeletePaths ({ deleted.getFullPathName() }));
    // The graph may lose its trace after DeletePaths() has returned, hence the wait. The checks
    // after it rely on that wait and look only once.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return ! graph.hasTrace (ids[0]); }, 2000));
    EXPECT_TRUE (graph.hasTrace (ids[1]));
    EXPECT_EQ (manager->findTrace (ids[0]), nullptr);
    EXPECT_NE (manager->findTrace (ids[1]), nullptr);

    // Taken apart from the outside in: the panel lets go of the owner, the owner of the graph, and
    // the manager goes last with the loaded traces, so that the next test starts with none. The
    // manager pointer is dangling after that.
    tracePanel->setGraphOwner (nullptr);
    owner.removeGraph (&graph);
    CDataMgr::deleteInstance();
}

TEST_F (FolderOperationsTest, NewFolderFromTheOptionsMenuThenFolder1)
{
    openTracePanel();
    ASSERT_TRUE (driver->click (tracePanel->getOptionsButton()));
    ASSERT_TRUE (runMessageLoopUntil ([] { return vantor::test::isTopModalShowing(); }));
    driver->screenshot (artefacts, "optionsMenu");
    ASSERT_TRUE (clickMenuItem ("New Folder"));
    // The test selects no row beforehand, and the new folder is expected directly in the session
    // folder.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return session.getChildFile ("Folder").isDirectory(); }));
    ASSERT_TRUE (waitForRows (sessionTree(), { "Folder" }));
    // It is selected and its name is open for editing.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return sessionTree().getRenameEditor().isShowing(); }));
    // Leaves the editor without a new name, so "Folder" stays taken and the next new folder needs
    // a number.
    driver->key ("Escape");

    tracePanel->NewFolder();
    EXPECT_TRUE (runMessageLoopUntil ([&] { return session.getChildFile ("Folder-1").isDirectory(); }));
    // Either order of the rows will do. The second wait starts only when the first has run out of
    // time.
    EXPECT_TRUE (waitForRows (sessionTree(), { "Folder", "Folder-1" }) || waitForRows (sessionTree(), { "Folder-1", "Folder" }));
}

TEST_F (FolderOperationsTest, NewFolderFromSelectionMovesTheSelectedTracesIntoFolder1)
{
    writeSpectrumTrace (session.getChildFile ("a.srf"), red);
    writeSpectrumTrace (session.getChildFile ("b.srf"), green);
    writeSpectrumTrace (session.getChildFile ("c.srf"), green);
    openTracePanel();
    // Counts the rows instead of naming them, because their order does not matter here.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return rowTexts (sessionTree()).size() == 3; }));
    ASSERT_TRUE (clickRow (sessionTree(), "a.srf"));
    ASSERT_TRUE (vantor::test::XDriver::xdotool ({ "keydown", "ctrl" }));
    // The result of this click is not asserted: returning here would leave the ctrl key pressed on
    // the display for whatever runs next. The count of selected items below shows whether the
    // click worked.
    driver->click (hitPoint (sessionTree(), "b.srf", 0));
    vantor::test::XDriver::xdotool ({ "keyup", "ctrl" });
    ASSERT_TRUE (runMessageLoopUntil ([&] { return sessionTree().getNumSelectedItems() == 2; }));

    // The context menu.
    auto point = hitPoint (sessionTree(), "b.srf", 0);
    // The pointer is moved in window coordinates first, then button 3, the right one, is pressed
    // where it stands: on a row that is already selected, so that the menu applies to both.
    ASSERT_TRUE (vantor::test::XDriver::xdotool ({ "mousemove", "--window", driver->getWindowId(), juce::String (point.x), juce::String (point.y) }));
    ASSERT_TRUE (vantor::test::XDriver::xdotool ({ "click", "3" }));
    ASSERT_TRUE (runMessageLoopUntil ([] { return vantor::test::isTopModalShowing(); }));
    // The menu is a window of its own, so the picture is taken of the whole screen.
    vantor::test::screenshotOfWindow ("root", artefacts, "contextMenu");
    ASSERT_TRUE (clickMenuItem ("New Folder from Selection"));

    auto folder = session.getChildFile ("Folder-1");
    ASSERT_TRUE (runMessageLoopUntil ([&] { return folder.getChildFile ("a.srf").existsAsFile() && folder.getChildFile ("b.srf").existsAsFile(); }));
    // Numbering starts at 1 here even though the plain name is free, unlike New Folder, which
    // takes "Folder" first.
    EXPECT_FALSE (session.getChildFile ("Folder").exists());
    EXPECT_FALSE (session.getChildFile ("a.srf").exists());
    EXPECT_TRUE (session.getChildFile ("c.srf").existsAsFile());
    EXPECT_EQ (innerName (folder.getChildFile ("a.srf")), "a");
}

TEST_F (FolderOperationsTest, NewSessionFolderProposesTheDateInEnglishAndMakesBothFolders)
{
    // The day's name is taken in the Transfer Function folder only. The proposal must be free in
    // both kinds of folder, so it gets "-1" even though the Spectrum folder has no such name.
    library.getChildFile ("Transfer Function/December15.2026").createDirectory();
    openTracePanel();
    // Fixes the date so that the proposed name is known. juce::Time counts months from 0, so 11 is
    // December.
    tracePanel->setClock ([] { return juce::Time (2026, 11, 15, 9, 30, 0, 0, true); });

    auto& label = tracePanel->getLibraryComponent().getSessionLabel();
    // A double click 12 pixels in meets the strip's icon and asks for a new folder; further right,
    // on the text, it edits the session folder's name instead.
    ASSERT_TRUE (driver->doubleClick (window->getLocalPoint (&label, juce::Point<int> (12, label.getHeight() / 2))));
    InputPrompt* prompt = nullptr;
    // The cast gives null while no window is modal or another kind is, so the pointer used below
    // is set only once the prompt is really there.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return (prompt = dynamic_cast<InputPrompt*> (juce::Component::getCurrentlyModalComponent())) != nullptr
                                                   && prompt->isShowing(); }));
    EXPECT_EQ (prompt->getName(), "New Session Folder");
    EXPECT_EQ (prompt->getText(), "December15.2026-1");
    ASSERT_TRUE (driver->key ("Return"));

    auto spectrumFolder = spectrum.getChildFile ("December15.2026-1");
    auto responseFolder = library.getChildFile ("Transfer Function/December15.2026-1");
    ASSERT_TRUE (runMessageLoopUntil ([&] { return spectrumFolder.isDirectory() && responseFolder.isDirectory(); }));
    juce::var value;
    // Both session paths have to move to the new pair of folders; if only one did, the two kinds
    // of trace would belong to different sessions.
    models.traces->getProperty (ITraceDirectoryModel::spectrumSessionPath, value);
    EXPECT_EQ (value.toString(), spectrumFolder.getFullPathName());
    models.traces->getProperty (ITraceDirectoryModel::responseSessionPath, value);
    EXPECT_EQ (value.toString(), responseFolder.getFullPathName());
    EXPECT_TRUE (runMessageLoopUntil ([&] { return tracePanel->GetSessionFolder() == spectrumFolder.getFullPathName(); }));
}

TEST (SessionFolderNames, TheDateIsEnglishWhateverTheLocaleAndTheFirstFreeNameIsTaken)
{
    // Copied into a string, because a later setlocale() call may overwrite the text that the
    // returned pointer refers to.
    const auto previous = std::string (std::setlocale (LC_ALL, nullptr));
    const bool german = std::setlocale (LC_ALL, "de_DE.UTF-8") != nullptr;
    EXPECT_EQ (CTraceCtrlPanel::formatSessionDate (juce::Time (2026, 11, 15, 23, 59, 0, 0, true)), "December15.2026");
    // The day has no leading zero: month 2, day 1 gives "March1.2027".
    EXPECT_EQ (CTraceCtrlPanel::formatSessionDate (juce::Time (2027, 2, 1, 0, 0, 0, 0, true)), "March1.2027");
    // The locale belongs to the whole process, so it is put back at once. The checks before it are
    // EXPECTs, which do not return early and skip this line.
    std::setlocale (LC_ALL, previous.c_str());
    if (! german)
        std::cout << "note: no de_DE.UTF-8 locale on this machine\n";

    vantor::test::ScopedFreshHome home;
    auto a = home.getHome().getChildFile ("Spectrum"), b = home.getHome().getChildFile ("Transfer Function");
    juce::StringArray both { a.getFullPathName(), b.getFullPathName() };
    EXPECT_EQ (CTraceCtrlPanel::MakeUniqueFolderName ("Folder", both), "Folder");
    a.getChildFile ("Folder").createDirectory();
    b.getChildFile ("Folder-1").createDirectory();
    a.getChildFile ("Folder-2").create();   // a file does not take a folder's name
    // "Folder" is taken in the first parent and "Folder-1" in the second, so both are ruled out;
    // "Folder-2" exists only as a file and is therefore free.
    EXPECT_EQ (CTraceCtrlPanel::MakeUniqueFolderName ("Folder", both), "Folder-2");
}

TEST (FolderRoot, SpectrumTakesItsParentAnyOtherFolderItsTracesChild)
{
    vantor::test::ScopedFreshHome home;
    auto top = home.getHome();
    top.getChildFile ("Old/Spectrum").createDirectory();
    top.getChildFile ("Old/Transfer Function").createDirectory();
    top.getChildFile ("Traces").createDirectory();
    top.getChildFile ("Stage").createDirectory();
    // Paths below the fresh home: the folder the user picks and the root that must come out.
    // Picking either kind folder gives the parent, a folder already called Traces is taken as it
    // is, and any other gets a Traces folder inside it.
    struct Case { juce::String chosen, root; };
    const Case cases[] = {
        { "Old/Spectrum", "Old" },
        { "Old/Transfer Function", "Old" },
        { "Traces", "Traces" },
        { "Stage", "Stage/Traces" },
    };
    for (auto& c : cases)
        EXPECT_EQ (CTraceCtrlPanel::FindTracesRoot (top.getChildFile (c.chosen)), top.getChildFile (c.root).getFullPathName()) << c.chosen;
    // The lookup makes the folder as well: Stage was empty, and the returned root has to exist on
    // disk.
    EXPECT_TRUE (top.getChildFile ("Stage/Traces").isDirectory());
    // A folder that is not on disk gives an empty string instead of a root.
    EXPECT_EQ (CTraceCtrlPanel::FindTracesRoot (top.getChildFile ("missing/deeper")), juce::String());
}

TEST_F (FolderOperationsTest, SetFolderRootMakesTheKindAndSessionFoldersAndShowsThem)
{
    openTracePanel();
    auto stage = home.getHome().getChildFile ("Stage");
    stage.createDirectory();
    juce::String askedTitle;
    // Stands in for the file dialog and answers at once with Stage. It holds references to locals
    // of this test, so it may be called only while the test runs.
    tracePanel->setFolderChooser ([&] (const juce::String& title, const juce::File&, std::function<void (const juce::File&)> onChosen)
    {
        askedTitle = title;
        onChosen (stage);
    });
    tracePanel->SetFolderRoot();

    auto root = stage.getChildFile ("Traces");
    EXPECT_EQ (askedTitle, "Select trace folder");
    EXPECT_TRUE (root.getChildFile ("Spectrum/Session Data").isDirectory());
    EXPECT_TRUE (root.getChildFile ("Transfer Function/Session Data").isDirectory());
    juce::var value;
    models.traces->getProperty (ITraceDirectoryModel::traceSearchPath, value);
    // Compared as files, not as texts, so a trailing separator in the stored path makes no
    // difference.
    EXPECT_EQ (juce::File (value.toString()), root);
    // The model has its new root at once, but the panel's own folders may follow later through the
    // message loop.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return juce::File (tracePanel->GetSessionFolder()) == root.getChildFile ("Spectrum/Session Data")
                                                   && juce::File (tracePanel->getDataLibrary().getLibraryFolder()) == root.getChildFile ("Spectrum"); }));
}

TEST_F (FolderOperationsTest, RenamingATraceRewritesTheNameInsideTheFile)
{
    auto trace = session.getChildFile ("B.srf");
    writeSpectrumTrace (trace, red);
    openTracePanel();
    ASSERT_TRUE (waitForRows (sessionTree(), { "B.srf" }));
    ASSERT_TRUE (clickRow (sessionTree(), "B.srf"));
    ASSERT_TRUE (driver->doubleClick (hitPoint (sessionTree(), "B.srf", 0)));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return sessionTree().getRenameEditor().hasKeyboardFocus (true); }));
    // Select all makes the typed text replace the old name. Only the name without its extension is
    // typed; the file has to keep ".srf". The chain stops at the first key that cannot be sent.
    ASSERT_TRUE (driver->key ("ctrl+a") && driver->type ("Stage left") && driver->key ("Return"));

    auto renamed = session.getChildFile ("Stage left.srf");
    // Waits until the new file is there and the old one gone, so that the name inside is not read
    // halfway through the rename.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return renamed.existsAsFile() && ! trace.exists(); }));
    EXPECT_EQ (innerName (renamed), "Stage left");
    EXPECT_TRUE (waitForRows (sessionTree(), { "Stage left.srf" }));
}

TEST_F (FolderOperationsTest, ACaseOnlyFolderRenameKeepsItsTracesAndTheLoadedTracesFollow)
{
    auto folder = session.getChildFile ("day 1");
    auto trace = folder.getChildFile ("x.srf");
    writeSpectrumTrace (trace, red);
    auto* manager = CDataMgr::getInstance();
    // Loaded before the rename, so it starts with the path under "day 1". The trace file itself is
    // never renamed, only the folder above it.
    auto loaded = manager->loadTraceFile (trace.getFullPathName());
    ASSERT_NE (loaded, nullptr);
    openTracePanel();
    ASSERT_TRUE (waitForRows (sessionTree(), { "day 1" }));

    ASSERT_TRUE (clickRow (sessionTree(), "day 1"));
    ASSERT_TRUE (driver->doubleClick (hitPoint (sessionTree(), "day 1", 0)));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return sessionTree().getRenameEditor().hasKeyboardFocus (true); }));
    ASSERT_TRUE (driver->key ("ctrl+a") && driver->type ("Day 1") && driver->key ("Return"));

    auto renamed = session.getChildFile ("Day 1");
    // The old spelling must be gone as well: where case matters on disk, "day 1" and "Day 1" could
    // otherwise both exist.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return renamed.getChildFile ("x.srf").existsAsFile() && ! folder.exists(); }));
    EXPECT_EQ (loaded->getFilePath(), renamed.getChildFile ("x.srf").getFullPathName());
    EXPECT_TRUE (waitForRows (sessionTree(), { "Day 1" }));
    CDataMgr::deleteInstance();
}

TEST_F (FolderOperationsTest, RenamingTheSessionFolderKeepsTheUsersOrderOfNamesThatDifferOnlyInCase)
{
    // Neither a plain sort nor a comparison that ignores case would keep this list: it is out of
    // name order, and Mix.srf and mix.srf are two files that must hold separate places.
    const juce::StringArray order { "Trace 2.srf", "trace 1.srf", "Mix.srf", "mix.srf", "Trace 3.srf" };
    for (auto& name : order)
        writeSpectrumTrace (session.getChildFile (name), red);
    openTracePanel();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return rowTexts (sessionTree()).size() == order.size(); }));
    // The user's order, as dragging the rows makes it.
    for (int i = order.size(); --i >= 0;)
        models.traces->moveInOrder (session.getChildFile (order[i]).getFullPathName(), {});
    // Each move above puts its file at the front, so working from the last name to the first
    // leaves the five in the wanted order.
    ASSERT_TRUE (waitForRows (sessionTree(), order)) << rowTexts (sessionTree()).joinIntoString (", ");

    auto& label = tracePanel->getLibraryComponent().getSessionLabel();
    auto editing = [&] { auto* e = label.getLabel().getCurrentTextEditor(); return e != nullptr && e->hasKeyboardFocus (false); };
    // A double click may fail to open the editor, so it is tried up to three times. The waits
    // inside may run out without failing the test; the check after the loop decides.
    for (int attempt = 0; attempt < 3 && ! editing(); ++attempt)
    {
        ASSERT_TRUE (driver->doubleClick (window->getLocalPoint (&label, juce::Point<int> (80, label.getHeight() / 2))));
        runMessageLoopUntil (editing, 2000);
    }
    ASSERT_TRUE (editing());
    ASSERT_TRUE (driver->key ("ctrl+a") && driver->type ("Gig") && driver->key ("Return"));
    const auto renamed = spectrum.getChildFile ("Gig");
    // The folder on disk and the panel's session path both have to change before the rows are
    // compared, otherwise the old folder's rows could pass.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return renamed.isDirectory() && tracePanel->GetSessionFolder() == renamed.getFullPathName(); }));

    EXPECT_TRUE (waitForRows (sessionTree(), order)) << rowTexts (sessionTree()).joinIntoString (", ");
    // What quitting writes keeps it too.
    ASSERT_EQ (models.traces->fromXml (nullptr), IDataModel::ok);
    // Collects the file names in the order in which index.xml lists them for the renamed folder.
    // If the file cannot be parsed or has no item with the new path, the list stays empty and the
    // comparison below fails.
    juce::StringArray written;
    if (auto xml = juce::parseXML (spectrum.getChildFile ("index.xml")))
        for (auto* item : xml->getChildByName ("map")->getChildIterator())
            if (item->getStringAttribute ("path") == renamed.getFullPathName())
                for (auto* entry : item->getChildByName ("traceFolderScanner")->getChildByName ("index")
                                       ->getChildByName ("items")->getChildIterator())
                    written.add (entry->getStringAttribute ("fileName"));
    EXPECT_EQ (written.joinIntoString (", "), order.joinIntoString (", "));
}

TEST_F (FolderOperationsTest, AFolderMovedOverAnotherMovesEvenWhenTheTrashFails)
{
    auto moving = session.getChildFile ("A");
    auto there = spectrum.getChildFile ("A");
    writeSpectrumTrace (moving.getChildFile ("new.srf"), red);
    writeSpectrumTrace (there.getChildFile ("old.srf"), green);
    auto* manager = CDataMgr::getInstance();
    auto loaded = manager->loadTraceFile (moving.getChildFile ("new.srf").getFullPathName());
    // A plain file in place of the trash's "files" folder makes every move to the trash fail.
    trash.createDirectory();
    trash.getChildFile ("files").replaceWithText ("in the way");
    openTracePanel();

    // The target comes first, the source second. The target already holds old.srf and cannot go to
    // the trash, but the move still has to succeed and take the loaded trace's path along.
    EXPECT_TRUE (tracePanel->MoveOrRename (there, moving));
    EXPECT_TRUE (there.getChildFile ("new.srf").existsAsFile());
    EXPECT_FALSE (moving.exists());
    EXPECT_EQ (loaded->getFilePath(), there.getChildFile ("new.srf").getFullPathName());
    // The replaced folder stays beside, hidden, and the user is told.
    EXPECT_TRUE (runMessageLoopUntil ([] { return alertText().contains ("could not be moved to the trash"); }));
    CDataMgr::deleteInstance();
}

TEST_F (FolderOperationsTest, OpenFileLocationHandsTheFolderToTheFileManagerAsOneArgument)
{
    auto bin = home.getHome().getChildFile ("bin");
    auto record = home.getHome().getChildFile ("record.txt");
    bin.createDirectory();
    bin.getChildFile ("xdg-open").replaceWithText ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + record.getFullPathName() + "'; done\n",
                                                   false, false, "\n");
    bin.getChildFile ("xdg-open").setExecutePermission (true);
    // Takes away the session bus, so that a file manager running on the desktop cannot be asked
    // over it and the request has to go through xdg-open.
    ScopedEnvironment noBus { "DBUS_SESSION_BUS_ADDRESS", {} };
    ScopedEnvironment searchPath { "PATH", bin.getFullPathName() + ":" + juce::String (::getenv ("PATH")) };
    // A legal folder name that a shell would run as a command, leaving a file called "pwned". It
    // stays a plain name only if the path is passed on without a shell.
    auto folder = session.getChildFile ("$(touch pwned)");
    writeSpectrumTrace (folder.getChildFile ("a.srf"), red);
    openTracePanel();
    ASSERT_TRUE (waitForRows (sessionTree(), { "$(touch pwned)" }));
    sessionTree().getRootItem()->getSubItem (0)->setOpen (true);
    ASSERT_TRUE (waitForRows (sessionTree(), { "$(touch pwned)", "a.srf" }));
    // The result is checked only after the screenshot, so a click that failed still leaves a
    // picture of the state it met.
    auto clicked = clickRow (sessionTree(), "a.srf");
    driver->screenshot (artefacts, "revealSelection");
    ASSERT_TRUE (clicked) << sessionTree().getSelectedFiles().joinIntoString (",");

    // The context menu's "Open file location".
    auto point = hitPoint (sessionTree(), "a.srf", 0);
    ASSERT_TRUE (vantor::test::XDriver::xdotool ({ "mousemove", "--window", driver->getWindowId(), juce::String (point.x), juce::String (point.y) }));
    ASSERT_TRUE (vantor::test::XDriver::xdotool ({ "click", "3" }));
    ASSERT_TRUE (runMessageLoopUntil ([] { return vantor::test::isTopModalShowing(); }));
    vantor::test::screenshotOfWindow ("root", artefacts, "contextMenu");
    ASSERT_TRUE (clickMenuItem ("Open file location"));

    // Another process has to start and write the record, hence the longer limit.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return record.existsAsFile(); }, 10000));
    // One line means one argument, and it names the folder that holds a.srf, not the trace itself.
    EXPECT_EQ (record.loadFileAsString(), folder.getFullPathName() + "\n");
    // A file made by the name being run would land in the working directory of that shell, so both
    // the fresh home and the test's own directory are searched.
    EXPECT_EQ (home.getHome().findChildFiles (juce::File::findFilesAndDirectories, true, "pwned").size(), 0);
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("pwned").exists());
}
}
