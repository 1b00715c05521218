// Capturing from the live view's data bar as a sound engineer does, on the JACK dummy server
// with the generator's loopback: Space and a name, Shift+Space and a folder for the tab,
// Recapture over a file, the remote API's capture, and what a peer that feeds a trace is told.

#include "LiveViewFixture.h"
#include "TraceFileHeader.h"

#include "api/client/ApiConnectionVantor.h"
#include "api/client/IRemoteTrace.h"
#include "data/MeasurementGroup.h"
#include "traces/CTraceFile.h"
#include "traces/CTraceInfo.h"
#include "traces/CTraceSpectrum.h"
#include "ui/library/TraceDirectoryModel.h"
#include "ui/widgets/InputPrompt.h"

using namespace vantor::test;

namespace
{
// Searches the desktop's top-level components, matching a prompt by its component name. Returns
// null when none is showing, so callers can poll it, and the pointer is of use just as long as
// that prompt exists.
InputPrompt* shownPrompt (const juce::String& title)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* prompt = dynamic_cast<InputPrompt*> (desktop.getComponent (i)); prompt != nullptr && prompt->isShowing()
                                                                                   && prompt->getName() == title)
            return prompt;
    return nullptr;
}

/** The texts of the bubbles shown now, as a screen reader reads them. */
juce::StringArray shownBubbleTexts()
{
    juce::StringArray texts;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* bubble = dynamic_cast<juce::BubbleMessageComponent*> (desktop.getComponent (i)); bubble != nullptr && bubble->isVisible())
            texts.add (bubble->getTitle());
    return texts;
}

// The result of the load is dropped, so a file that is missing gives an empty block and shows up
// as a difference in the comparison.
juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

// A failed read is not reported here; it shows as header fields that differ from the expected
// ones.
CTraceInfo headerOf (const juce::File& file)
{
    CTraceInfo info;
    CTraceFile::readTraceFileInfo (file, info);
    return info;
}

/** Answers every question as told and keeps the keys asked. */
struct AnsweringPresenter : Localiser::Presenter
{
    // Both are kept as references, so a test can change the answer between questions and read the
    // keys while the localiser owns the presenter.
    AnsweringPresenter (bool& yesToAnswer, juce::StringArray& askedQuestions) : yes (yesToAnswer), asked (askedQuestions) {}
    void showAlert (const juce::String& text) override { asked.add ("alert:" + text); }
    void showAlertAsync (const juce::String& text, std::function<void()> onClosed) override
    {
        // The prefix keeps alerts apart from questions, which are stored as the bare key.
        asked.add ("alert:" + text);
        if (onClosed)
            onClosed();
    }
    bool askYesNo (const juce::String& question) override { asked.add (question); return yes; }
    void askYesNoAsync (const juce::String& question, std::function<void (bool)> onAnswer) override
    {
        asked.add (question);
        // The answer comes before this call returns, so whatever the caller does on "yes" or "no"
        // has run by then and a test need not wait for a dialog.
        onAnswer (yes);
    }
    bool& yes;
    juce::StringArray& asked;
};

/** A connection to a peer that only records the naming and filing requests. */
class RecordingConnection : public ApiConnectionVantor
{
public:
    bool renameTrace (const juce::String& traceId, const juce::String& name) override
    {
        // Requests are kept in order of arrival as one line of text each, so a test can compare
        // the whole list at once. Returning true tells the caller that the peer accepted.
        requests.add ("TraceId:" + traceId + " Name:" + name);
        return true;
    }
    bool moveTrace (const juce::String& traceId, const juce::String& folder) override
    {
        requests.add ("TraceId:" + traceId + " Folder:" + folder);
        return true;
    }
    juce::StringArray requests;
};

/** A spectrum fed by a peer, as the remote traces are. */
class PeerSpectrum : public CTraceSpectrum, public IRemoteTrace
{
public:
    PeerSpectrum (const juce::String& id, IApiConnection& peer) : CTraceSpectrum (id, "Peer"), connection (peer) {}
    bool isRemote() override { return true; }
    IApiConnection* getConnection() override { return &connection; }
    IApiConnection& connection;
};

// Each test calls openCapturingView before it touches session, library or the graph, because the
// folders and the running spectra are set up there and not in SetUp.
class DataBarCapture : public LiveViewFixture
{
protected:
    void TearDown() override
    {
        // A failed assertion can leave a prompt open. JUCE finishes cancelled modal components
        // from the message loop, so the loop runs briefly before the base class tears down the
        // rest.
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        runMessageLoopFor (50);
        LiveViewFixture::TearDown();
    }

    /** The live view over a trace library in the fresh HOME, its spectrum running. */
    LiveViewHost& openCapturingView (const juce::String& title, const juce::StringArray& spectra)
    {
        library = home.getHome().getChildFile ("Traces");
        session = library.getChildFile ("Spectrum/Session Data");
        // JUCE creates missing parents too, so the library and its "Spectrum" folder come into
        // being here.
        session.createDirectory();
        library.getChildFile ("Transfer Function/Session Data").createDirectory();
        // Keys and values pair up by position: the search path is the whole library, the session
        // path is the folder inside it where captures land.
        traces.setProperties ({ ITraceDirectoryModel::traceSearchPath, ITraceDirectoryModel::spectrumSessionPath },
                              { library.getFullPathName(), session.getFullPathName() });
        for (auto& name : spectra)
            ids.add (createSpectrum (name));
        auto& host = openLiveView (title, 1100, 640);
        host.view.getSpectrumDataBar().setModel (&traces);
        showPlots (host.view, { CGraphPlot::spectrumKind });
        // The spectra measure the generator's loopback, so the generator is switched on before
        // they start. The checks here are EXPECT, since gtest's ASSERT macros cannot be used in a
        // function that returns a value.
        EXPECT_TRUE (switchGenerator (true));
        // An empty string from startMeasurement means it started; other text would be printed by
        // the failing check.
        for (auto& id : ids)
            EXPECT_EQ (manager().startMeasurement (id), "");
        auto& graph = *host.view.getGraph();
        // A started measurement has no data at first. Waiting until the front trace has bins makes
        // sure that a capture right after this call has something to store.
        EXPECT_TRUE (runMessageLoopUntil ([&]
        {
            auto front = graph.findTrace (graph.getFrontTraceName (true));
            return front != nullptr && front->getNumBins() > 0;
        }, 15000)) << "no live spectrum in the graph";
        return host;
    }

    /** Presses the keys in the live view until the prompt of that title shows. */
    InputPrompt* promptAfter (LiveViewHost& host, const juce::String& keys, const juce::String& title)
    {
        auto& graph = *host.view.getGraph();
        InputPrompt* prompt = nullptr;
        // A key may get lost while the window settles, so it is sent up to five times with two
        // seconds' wait each. The loop ends as soon as a prompt is found, and null comes back
        // after about ten seconds without one.
        for (int attempt = 0; attempt < 5 && prompt == nullptr; ++attempt)
        {
            // The window needs the X focus first; then the graph takes the focus inside it, so
            // that the key reaches the view's commands by way of the graph.
            driver->focus();
            graph.grabKeyboardFocus();
            driver->key (keys);
            // The condition assigns while it tests, so prompt holds the found component when the
            // wait ends.
            runMessageLoopUntil ([&] { return (prompt = shownPrompt (title)) != nullptr; }, 2000);
        }
        return prompt;
    }

    /** Types the name into the prompt as a user does and presses Return once the editor shows
        what the name field makes of it (the name itself unless told). */
    static void answer (InputPrompt& prompt, const juce::String& name, const juce::String& shown = {})
    {
        // The prompt is a top-level window of its own, so it needs its own driver; the fixture's
        // driver sends to the main window.
        XDriver typing (prompt);
        typing.focus();
        // The result is not checked: if the focus does not arrive, the comparison of the text
        // below fails and prints what the editor holds.
        runMessageLoopUntil ([&] { return prompt.getEditor().hasKeyboardFocus (true); }, 2000);
        // Selects the proposed name so that typing replaces it instead of adding to it.
        typing.key ("ctrl+a");
        typing.type (name);
        // For "../../escape" the caller passes "escape", the text left in the field. An empty
        // shown means the name is expected as typed.
        const auto expected = shown.isNotEmpty() ? shown : name;
        // Typed keys arrive through the X server one by one. Return sent too early could confirm
        // half a name.
        EXPECT_TRUE (runMessageLoopUntil ([&] { return prompt.getEditor().getText() == expected; }, 3000))
            << prompt.getEditor().getText();
        typing.key ("Return");
    }

    // The data bar gets this by address. As a member of the fixture it lives until after TearDown.
    TraceDirectoryModel traces;
    // Both are plain paths, set in openCapturingView. They stay the same when a folder is moved or
    // deleted on disk.
    juce::File library, session;
    juce::StringArray ids;
};

TEST_F (DataBarCapture, SpacePromptsANameAndTheCaptureLandsInTheSessionFolderTreeAndGraph)
{
    auto& host = openCapturingView ("Data bar capture", { "Rta" });
    auto& graph = *host.view.getGraph();
    auto& bar = host.view.getSpectrumDataBar();
    // The local hides the fixture's method of the same name, hence the this->.
    auto* manager = &this->manager();
    const auto storedBefore = manager->getStoredTraces().size();

    auto* prompt = promptAfter (host, "space", "Capture Trace");
    ASSERT_NE (prompt, nullptr) << "Space showed no prompt";
    // The proposal is the measurement's name with a number, "Rta" giving "Rta-1".
    EXPECT_EQ (prompt->getEditor().getText(), "Rta-1");
    screenshotOfWindow ("root", juce::File (VANTOR_ARTEFACT_DIR), "capturePrompt");
    answer (*prompt, "FOH left");

    const auto file = session.getChildFile ("FOH left.srf");
    ASSERT_TRUE (runMessageLoopUntil ([&] { return file.existsAsFile(); }, 5000));
    auto stored = manager->findStoredTrace (file.getFullPathName());
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (manager->getStoredTraces().size(), storedBefore + 1) << "the scratch capture became the named one";
    EXPECT_EQ (headerOf (file).traceName, "FOH left");
    // Encoding the stored trace again and comparing all bytes shows that the trace in memory and
    // the file agree in every encoded field, not just in the name.
    const auto expected = CTraceFile::encodeTrace (*stored);
    EXPECT_EQ (bytesOf (file), juce::MemoryBlock (expected.data(), expected.size())) << "the file is the trace, byte for byte";

    // The session tree lists it and the graph shows a copy in the trace's colour.
    auto& tree = bar.getLibraryComponent().getSessionTree();
    // The tree picks up the new file some time after it is written, so this polls instead of
    // looking once.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return tree.findItemForFile (file.getFullPathName()) != nullptr; }, 5000));
    std::shared_ptr<ITrace> shown;
    // The copy is recognised by the file path it carries, so the live trace in the same graph is
    // not taken for it.
    for (auto& id : graph.getTraceNames())
        if (auto trace = graph.findTrace (id); trace != nullptr && trace->getFilePath() == file.getFullPathName())
            shown = trace;
    ASSERT_NE (shown, nullptr) << "no copy in the graph";
    EXPECT_EQ (shown->getColour().toPixelARGB(), stored->getColour().toPixelARGB());
    // Gives the graph time to draw the new trace before the picture is taken.
    runMessageLoopFor (300);
    const auto shot = screenshot ("captured");
    const auto colour = stored->getColour().toPixelARGB();
    int pixels = 0;
    // The screenshot is in window coordinates, so the graph's bounds are converted before its
    // pixels are scanned.
    const auto area = window->getWindow().getLocalArea (&graph, graph.getLocalBounds());
    // Counts exact matches of the colour. Pixels blended at the edge of the line do not count, so
    // the limit below is far under the size of the graph.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            pixels += shot.getPixelAt (x, y) == colour ? 1 : 0;
    EXPECT_GT (pixels, 50) << "the graph draws the captured trace";

    // Again: the next proposal counts on, and the taken name is refused ignoring case.
    prompt = promptAfter (host, "space", "Capture Trace");
    ASSERT_NE (prompt, nullptr);
    // "Rta-1" is proposed again, as the first capture was filed as "FOH left" and left that name
    // free.
    EXPECT_EQ (prompt->getEditor().getText(), "Rta-1");
    answer (*prompt, "foh LEFT");
    // Both must hold at the same time: the prompt stays open and the bubble gives the reason, so
    // the user can correct the name.
    EXPECT_TRUE (runMessageLoopUntil ([] { return shownPrompt ("Capture Trace") != nullptr
                                                  && shownBubbleTexts().contains ("A trace with this name already exists.  Please specify a unique name for this trace."); }, 3000));
    screenshotOfWindow ("root", juce::File (VANTOR_ARTEFACT_DIR), "captureNameTaken");
    // Escape: nothing kept, the scratch capture goes again.
    XDriver (*shownPrompt ("Capture Trace")).key ("Escape");
    EXPECT_TRUE (runMessageLoopUntil ([] { return shownPrompt ("Capture Trace") == nullptr; }, 3000));
    // One more than at the start is the first capture alone; a scratch capture left over from the
    // cancelled prompt would make it two.
    EXPECT_EQ (manager->getStoredTraces().size(), storedBefore + 1);
    EXPECT_EQ (session.findChildFiles (juce::File::findFiles, false, "*.srf").size(), 1);
}

TEST_F (DataBarCapture, ShiftSpaceFilesEveryRunningSpectrumOfTheTabIntoAFolderNamedAfterIt)
{
    auto& host = openCapturingView ("Data bar capture all", { "FOH", "Delay" });
    // The "R:" does not reach the proposal: "R:Front" becomes "Front-1".
    manager().findGroup ("Tab")->setName ("R:Front");

    auto* prompt = promptAfter (host, "shift+space", "Capture Group");
    ASSERT_NE (prompt, nullptr) << "Shift+Space showed no prompt";
    EXPECT_EQ (prompt->getEditor().getText(), "Front-1");
    screenshotOfWindow ("root", juce::File (VANTOR_ARTEFACT_DIR), "captureAllPrompt");
    // The proposal is accepted as it stands, so Return is enough and answer(), which types a name,
    // is not used.
    XDriver typing (*prompt);
    typing.focus();
    typing.key ("Return");

    const auto folder = session.getChildFile ("Front-1");
    // Each file is named folder, " - ", measurement. The wait covers both files, so their order of
    // writing does not matter.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return folder.getChildFile ("Front-1 - FOH.srf").existsAsFile()
                                                   && folder.getChildFile ("Front-1 - Delay.srf").existsAsFile(); }, 5000));
    EXPECT_EQ (headerOf (folder.getChildFile ("Front-1 - Delay.srf")).traceName, "Front-1 - Delay");
    // The trace name carries the folder's prefix while the measurement name stays plain, so the
    // source can still be told from the header.
    EXPECT_EQ (headerOf (folder.getChildFile ("Front-1 - Delay.srf")).measurementName, "Delay");
    auto& tree = host.view.getSpectrumDataBar().getLibraryComponent().getSessionTree();
    EXPECT_TRUE (runMessageLoopUntil ([&] { return tree.findItemForFile (folder.getFullPathName()) != nullptr; }, 5000));

    // The next proposal skips the folder that now exists.
    prompt = promptAfter (host, "shift+space", "Capture Group");
    ASSERT_NE (prompt, nullptr);
    EXPECT_EQ (prompt->getEditor().getText(), "Front-2");
}

TEST_F (DataBarCapture, NamesTypedOrTakenFromATabLoseTheDotsTheyBeginWith)
{
    // A name beginning with a dot would be a hidden file or folder, on disk but never listed.
    auto& host = openCapturingView ("Data bar dotted names", { "Rta" });
    auto* prompt = promptAfter (host, "space", "Capture Trace");
    ASSERT_NE (prompt, nullptr);
    // The third argument is what the field makes of the input. Without it answer() would wait for
    // "../../escape", which the editor does not show.
    answer (*prompt, "../../escape", "escape");
    EXPECT_TRUE (runMessageLoopUntil ([&] { return session.getChildFile ("escape.srf").existsAsFile(); }, 5000));

    manager().findGroup ("Tab")->setName ("../Evil");
    prompt = promptAfter (host, "shift+space", "Capture Group");
    ASSERT_NE (prompt, nullptr);
    // A name taken from the tab is cleaned before it is proposed: "../Evil" loses its dots and
    // slash and gets the number, "Evil-1".
    EXPECT_EQ (prompt->getEditor().getText(), "Evil-1");
    answer (*prompt, "Evil-1");
    EXPECT_TRUE (runMessageLoopUntil ([&] { return session.getChildFile ("Evil-1").isDirectory(); }, 5000));

    // Searches the whole library, folders included, for names that begin with a dot.
    EXPECT_EQ (library.findChildFiles (juce::File::findFilesAndDirectories, true, ".*").size(), 0);
    // Looks in the folder above the library without descending, because a recursive search would
    // also find the wanted escape.srf in the session folder.
    EXPECT_EQ (library.getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories, false, "*escape*").size(), 0);
}

TEST_F (DataBarCapture, ACaptureAfterTheSessionFolderWasMovedAwayMakesTheFolderAgainAndLandsThere)
{
    auto& host = openCapturingView ("Data bar session moved", { "Rta" });
    auto& tree = host.view.getSpectrumDataBar().getLibraryComponent().getSessionTree();
    // A file manager or a sync tool moves the folder while the program runs.
    const auto movedTo = library.getChildFile ("Spectrum/Moved away");
    // The move leaves nothing at the old path, but session still names that path, so the checks
    // below look for a folder made anew.
    ASSERT_TRUE (session.moveFileTo (movedTo));

    auto* prompt = promptAfter (host, "space", "Capture Trace");
    ASSERT_NE (prompt, nullptr);
    answer (*prompt, "After the move");
    const auto file = session.getChildFile ("After the move.srf");
    EXPECT_TRUE (runMessageLoopUntil ([&] { return file.existsAsFile(); }, 5000)) << "the capture was written nowhere";
    EXPECT_TRUE (runMessageLoopUntil ([&] { return tree.findItemForFile (file.getFullPathName()) != nullptr; }, 5000));
    // The capture must not follow the folder to its new place.
    EXPECT_EQ (movedTo.findChildFiles (juce::File::findFiles, false, "*.srf").size(), 0);
}

TEST_F (DataBarCapture, RecaptureAsksThenWritesNewDataOverTheFileKeepingNameAndColour)
{
    // The presenter holds references to these two locals, so setting yes inside the loop changes
    // its next answer.
    bool yes = false;
    juce::StringArray asked;
    Localiser::getInstance()->setPresenter (std::make_unique<AnsweringPresenter> (yes, asked));
    auto& host = openCapturingView ("Data bar recapture", { "Rta" });
    auto& bar = host.view.getSpectrumDataBar();

    // An older capture, in its own colour, loaded as a stored trace; its name in capitals.
    const auto file = session.getChildFile ("STAGE.SRF");
    // The colour is chosen here so that it can be found again in the header after the recapture.
    writeSpectrumTrace (file, juce::Colour (0xff3366cc));
    auto loaded = manager().loadTraceFile (file.getFullPathName());
    ASSERT_NE (loaded, nullptr);
    const auto before = bytesOf (file);
    auto& tree = bar.getLibraryComponent().getSessionTree();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return tree.findItemForFile (file.getFullPathName()) != nullptr; }, 5000));
    // The recapture command works on the tree's selection. The second argument deselects the other
    // items, leaving this file as the sole target.
    tree.findItemForFile (file.getFullPathName())->setSelected (true, true);

    struct Case
    {
        bool yes;
        bool failWrite;
        bool changed;
    };
    // The order matters, because before is read once: refusing and a failing write must leave the
    // file as it was, and the case that changes it comes last.
    for (const auto& c : { Case { false, false, false }, Case { true, true, false }, Case { true, false, true } })
    {
        SCOPED_TRACE (juce::String (c.yes ? "yes" : "no") + (c.failWrite ? " failing" : ""));
        yes = c.yes;
        // An empty writer selects the normal writing to disk, which also undoes the failing writer
        // of the round before.
        bar.setTraceWriter (c.failWrite ? CTraceCtrlPanel::TraceWriter ([] (ITrace&, const juce::File&) { return false; })
                                        : CTraceCtrlPanel::TraceWriter());
        // Cleared each round so that asked[0] is the question of this round.
        asked.clear();
        const auto storedBefore = manager().getStoredTraces().size();
        ASSERT_TRUE (bar.perform (juce::ApplicationCommandTarget::InvocationInfo (CTraceCtrlPanel::recaptureCommand)));
        EXPECT_EQ (asked[0], Localiser::getInstance()->getText ("TraceRecapture", "?"));
        EXPECT_EQ (bytesOf (file) != before, c.changed);
        // The count is taken anew each round. A refused or failed recapture adds no stored trace,
        // a successful one adds exactly one.
        EXPECT_EQ (manager().getStoredTraces().size(), storedBefore + (c.changed ? 1 : 0)) << "nothing left behind";
    }
    EXPECT_EQ (session.findChildFiles (juce::File::findFiles, false, "*").size(), 1) << "no second stage.srf beside STAGE.SRF";
    const auto header = headerOf (file);
    EXPECT_EQ (header.traceName, "STAGE");
    // The same value as written at the start: the new data came in, but the colour of the old
    // capture stayed.
    EXPECT_EQ (header.colour, 0xff3366ccu);
    EXPECT_EQ (header.measurementName, "Rta");
    // The loaded trace of the file took the new data in place.
    EXPECT_EQ (loaded->getNumBins(), manager().findStoredTrace (file.getFullPathName())->getNumBins());
    EXPECT_GT (loaded->getNumBins(), 5);
}

TEST_F (DataBarCapture, TheRemoteCaptureWritesOnlyPlainNamesIntoTheSessionFolder)
{
    auto& host = openCapturingView ("Data bar remote capture", { "Rta" });
    auto& bar = host.view.getSpectrumDataBar();
    const auto liveId = host.view.getGraph()->getFrontTraceName (true);
    // With ".srf" added, the third name below points exactly here.
    const auto outside = home.getHome().getChildFile ("x.srf");

    for (auto& name : { juce::String ("../../x"), juce::String ("/tmp/x"), juce::String (home.getHome().getFullPathName() + "/x"),
                        juce::String ("  ") })
    {
        SCOPED_TRACE (name);
        // Such names are refused outright, whereas the prompt cleans them: there "../../escape"
        // turns into "escape". The blank name is refused as well.
        EXPECT_EQ (bar.CaptureNamed (name, liveId), nullptr);
    }
    EXPECT_FALSE (outside.exists());
    EXPECT_FALSE (juce::File ("/tmp/x.srf").exists());
    // Searches recursively, so a subfolder made from part of a name would be noticed too.
    EXPECT_TRUE (session.findChildFiles (juce::File::findFiles, true, "*").isEmpty());
    // A refused name must not leave a capture in memory either.
    EXPECT_TRUE (manager().getStoredTraces().empty());

    auto captured = bar.CaptureNamed (" Remote 1 ", liveId);
    ASSERT_NE (captured, nullptr);
    // The spaces around the name are trimmed, so " Remote 1 " gives "Remote 1.srf", and the header
    // holds the trimmed name too.
    EXPECT_EQ (captured->getFilePath(), session.getChildFile ("Remote 1.srf").getFullPathName());
    EXPECT_EQ (headerOf (session.getChildFile ("Remote 1.srf")).traceName, "Remote 1");
}

TEST_F (DataBarCapture, APeerThatFeedsTheActiveTraceIsToldTheCapturesNameAndFolder)
{
    auto& host = openCapturingView ("Data bar peer", { "Rta" });
    auto& bar = host.view.getSpectrumDataBar();
    auto& graph = *host.view.getGraph();

    // The tab is fed by a peer: the front trace is the peer's.
    RecordingConnection peer;
    auto* tab = manager().findGroup ("Tab");
    auto live = manager().findTrace (graph.getFrontTraceName (true));
    ASSERT_NE (live, nullptr);
    // The front trace is looked up before this, and the measurements stop before its data is
    // copied, so the copy is not taken from a running spectrum.
    manager().stopAllMeasurements();
    auto remote = std::make_shared<PeerSpectrum> (manager().makeTraceId (ITrace::spectrumKind), peer);
    // Gives the peer's trace real bins to capture; no data comes over the recording connection.
    remote->assignFrom (*dynamic_cast<CTraceSpectrum*> (live.get()));
    // Origin and comment are set after assignFrom, so nothing it copies can replace them.
    remote->setOrigin (ITrace::live);
    remote->setComment ("T-42");
    manager().addStoredTrace (false, remote);
    // The live trace leaves the graph first, so that the peer's trace becomes the front one, which
    // is what a capture takes. The assertion below checks this.
    graph.removeTrace (live->getId());
    ASSERT_TRUE (graph.addTrace ("ActiveView", remote));
    ASSERT_EQ (graph.getFrontTraceName (true), remote->getId());
    // The group is marked remote before it is made the bar's active group, so the bar finds it
    // remote when it switches.
    tab->setRemote (true);
    bar.SetActiveGroup (juce::Uuid (tab->getUuidString()));

    auto* prompt = promptAfter (host, "space", "Capture Trace");
    ASSERT_NE (prompt, nullptr);
    answer (*prompt, "From Peer");
    ASSERT_TRUE (runMessageLoopUntil ([&] { return session.getChildFile ("From Peer.srf").existsAsFile(); }, 5000));
    auto captured = manager().findStoredTrace (session.getChildFile ("From Peer.srf").getFullPathName());
    ASSERT_NE (captured, nullptr);
    // The peer is addressed by the comment of the captured trace, not by that trace's own id.
    // Comparing the whole list also shows that a single capture sends one naming request and no
    // "Folder:" request.
    EXPECT_EQ (peer.requests, juce::StringArray ({ "TraceId:" + captured->getComment() + " Name:From Peer" }));

    // The command is not offered for a peer's tab; the button still captures the group.
    juce::ApplicationCommandInfo info (CTraceCtrlPanel::captureAllCommand);
    bar.getCommandInfo (CTraceCtrlPanel::captureAllCommand, info);
    // The flags are a bit mask, so a result other than zero means the disabled bit is set.
    EXPECT_NE (info.flags & juce::ApplicationCommandInfo::isDisabled, 0);
}
}
