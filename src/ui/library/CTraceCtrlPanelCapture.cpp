// The trace control panel's captures: Capture, Capture All, Recapture, the remote API's
// capture, and Save As.

#include "ui/library/CTraceCtrlPanel.h"

#include "api/client/IApiConnection.h"
#include "api/client/IRemoteTrace.h"
#include "app/CColorPool.h"
#include "app/ConfigStore.h"
#include "app/Localiser.h"
#include "app/SafeFiles.h"
#include "data/CDataMgr.h"
#include "data/MeasurementGroup.h"
#include "graph/CGraph.h"
#include "graph/CGraphMgr.h"
#include "traces/CTraceFile.h"
#include "traces/ITrace.h"
#include "commands/CCommandCaptureGroup.h"
#include "commands/CCommandCaptureTrace.h"
#include "commands/CCommandCycleTraces.h"
#include "ui/library/OverwriteQuestion.h"
#include "ui/widgets/BubbleMessage.h"

#include <sys/stat.h>

namespace
{
constexpr const char* scratchName = "Scratch";


/** The peer that feeds a trace, when it is a remote one. */
IApiConnection* peerOf (const std::shared_ptr<ITrace>& trace)
{
    // Null stands for several cases at once: no trace, a local trace, or a remote one that has no
    // IRemoteTrace side. Callers therefore need to test just the returned pointer before talking
    // to a peer.
    if (trace == nullptr || ! trace->isRemote())
        return nullptr;
    auto* remote = dynamic_cast<IRemoteTrace*> (trace.get());
    return remote != nullptr ? remote->getConnection() : nullptr;
}

/** A copy that never leaves a half-written file: each file is read whole and written through a
    temporary sibling. */
bool copyItem (const juce::File& item, const juce::File& target)
{
    if (item.isDirectory())
    {
        // An existing target folder is merged into, not emptied first: files already there under
        // other names stay.
        if (! target.isDirectory() && ! target.createDirectory())
            return false;
        bool copied = true;
        // The recursive call stands to the left of && on purpose. Written the other way round, the
        // first failure would short-circuit the rest and the remaining children would not be
        // copied at all.
        for (auto& child : item.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
            copied = copyItem (child, target.getChildFile (child.getFileName())) && copied;
        return copied;
    }
    // Regular files only: a FIFO would block the read for good.
    struct stat status {};
    // stat follows links, so a link to a regular file passes and its content is copied. An item
    // that has vanished since it was selected fails here as well.
    if (::stat (item.getFullPathName().toRawUTF8(), &status) != 0 || ! S_ISREG (status.st_mode))
        return false;
    juce::MemoryBlock bytes;
    return item.loadFileAsData (bytes) && vantor::SafeFiles::writeBytesAtomically (target, bytes.getData(), bytes.getSize());
}
}

//==============================================================================
CTraceCtrlPanel::FileNameValidator::FileNameValidator (juce::String folderPath, juce::String traceExtension)
    : InputPrompt::FileNameValidator (juce::StringArray()), folder (std::move (folderPath)), extension (std::move (traceExtension))
{
}

// Shared test behind the capture prompt, MakeCaptureName and the info dialog's validator, so that
// all three agree on what counts as taken. A folder of the same name does not count, since
// existsAsFile is false for it.
bool CTraceCtrlPanel::FileNameValidator::isTaken (const juce::File& folder, const juce::String& name, const juce::String& extension)
{
    // resolveChildFile finds a file whose name differs only in letter case.
    return vantor::SafeFiles::resolveChildFile (folder, name + extension).existsAsFile();
}

bool CTraceCtrlPanel::FileNameValidator::validate (InputPrompt& prompt, const juce::String& text)
{
    // The base class's rules come first, so the folder is asked about a text only once it has
    // passed as a file name.
    if (! InputPrompt::FileNameValidator::validate (prompt, text))
        return false;
    if (! isTaken (juce::File (folder), text, extension))
        return true;
    showError (prompt, text);
    return false;
}

void CTraceCtrlPanel::FileNameValidator::showError (InputPrompt& prompt, const juce::String&)
{
    showBubbleMessage (prompt.getEditor(), "A trace with this name already exists.  Please specify a unique name for this trace.",
                       InputPrompt::bubbleMilliseconds);
}

//==============================================================================
juce::String CTraceCtrlPanel::GetLastPath()
{
    // Stays empty when there is no store or no value yet. Callers read empty as "nothing
    // remembered" and begin elsewhere.
    juce::String path;
    if (auto* store = ConfigStore::getInstance())
        store->getValue ({ "Capture" }, "LastPath", path, {});
    return path;
}

void CTraceCtrlPanel::SetLastPath (const juce::String& path)
{
    if (auto* store = ConfigStore::getInstance())
        store->setValue ({ "Capture" }, "LastPath", path);
}

// Asks for a folder and passes it on through onChosen, which may run long after this call has
// returned. Callers must therefore capture by value and guard the panel with a SafePointer. A
// cancelled choice does not reach onChosen, and the folder is remembered before onChosen runs.
void CTraceCtrlPanel::ChooseFolder (const juce::String& title, std::function<void (const juce::File&)> onChosen)
{
    auto remembered = GetLastPath().trim();
    // The stored text is tested first because juce::File expects an absolute path. An empty or
    // relative one falls back to the user's documents folder.
    auto start = remembered.isNotEmpty() && juce::File::isAbsolutePath (remembered)
                     ? juce::File (remembered) : juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    auto remember = [onChosen = std::move (onChosen)] (const juce::File& chosen)
    {
        // A cancelled native chooser delivers an empty File. Returning here keeps the previously
        // remembered folder.
        if (chosen == juce::File())
            return;
        SetLastPath (chosen.getFullPathName());
        onChosen (chosen);
    };
    // When folderChooser is set it takes the place of the native dialog and receives the same
    // callback, so remembering the folder works alike on both routes.
    if (folderChooser)
        return folderChooser (title, start, remember);

    // Kept in a member because launchAsync returns at once and the chooser has to outlive this
    // call. A new request replaces the previous chooser.
    nativeChooser = std::make_unique<juce::FileChooser> (title, start, "*");
    nativeChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                                [remember] (const juce::FileChooser& chooser) { remember (chooser.getResult()); });
}

// Proposes a name that is free in the session folder. Nothing is reserved: the name counts as
// taken only once a file has been written under it, so a caller naming several traces must save
// each before asking for the next.
juce::String CTraceCtrlPanel::MakeCaptureName (const juce::String& givenName)
{
    const juce::ScopedLock sl (lock);
    juce::String base = mode == 1 ? "Spec" : mode == 2 ? "TF" : "Capture";
    // A given name wins over the default for the mode. In mode 1 a blank name gives "Spec-1",
    // while " Hall " gives "Hall-1".
    if (givenName.trim().isNotEmpty())
        base = givenName.trim();
    const juce::File session (library.getSessionFolder());
    // Takes the lowest free number, so gaps are filled: with Spec-1 and Spec-3 on disk the result
    // is Spec-2.
    for (int number = 1;; ++number)
        if (auto candidate = base + "-" + juce::String (number); ! FileNameValidator::isTaken (session, candidate, getTraceExtension()))
            return candidate;
}

// The number of entries in the session folder, subfolders included, serves as the index into the
// colour pool. With three entries present the next trace gets pool colour 3. Callers pick the
// colour before saving, as the new file would itself raise the count. A missing folder counts as
// 0.
juce::Colour CTraceCtrlPanel::PickTraceColour()
{
    const juce::File session (library.getSessionFolder());
    const int files = session.isDirectory() ? session.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*") : 0;
    return CColorPool::getInstance()->getPoolColour (files);
}

bool CTraceCtrlPanel::writeTrace (ITrace& trace, const juce::File& file)
{
    // A traceWriter, when set, replaces the normal file writer for new captures and for recaptures
    // alike, as both save through here.
    return traceWriter ? traceWriter (trace, file) : CTraceFile::writeTraceFile (trace, file);
}

// Writes the trace under its own name, so the name has to be set before the call. After a true
// result callers go on to read the trace's file path.
bool CTraceCtrlPanel::SaveTraceToFolder (const juce::String& folder, std::shared_ptr<ITrace> trace)
{
    const juce::ScopedLock sl (lock);
    if (trace == nullptr)
        return false;
    // An empty folder argument means the session folder. That folder alone is created on demand;
    // another target must already exist, otherwise the save is refused.
    const juce::File target (folder.isEmpty() ? library.getSessionFolder() : folder);
    // The session folder is where captures go even when a file manager or a sync tool moved
    // it away meanwhile: it is made again rather than the capture lost.
    if (target == juce::File() || (target == juce::File (library.getSessionFolder()) && target.createDirectory().failed()) || ! target.isDirectory())
        return false;
    // A plain name only, and an existing file of another letter case is the one replaced.
    auto file = vantor::SafeFiles::resolveChildFile (target, trace->getName().trim() + getTraceExtension());
    // An empty File means the name did not resolve to a place inside the target, and nothing is
    // written.
    return file != juce::File() && writeTrace (*trace, file);
}

// Last step shared by the named prompt capture and the remote capture: colour, save, list, show.
// It returns nothing, so a caller that must know whether the file was written has to look at the
// trace's path, as CaptureNamed does.
void CTraceCtrlPanel::FileCapturedTrace (std::shared_ptr<ITrace> trace)
{
    const juce::ScopedLock sl (lock);
    if (trace == nullptr)
        return;
    // The colour is set before the save, so that the trace already has it when it is written and
    // when the graph gets its clone.
    const auto colour = PickTraceColour();
    CColorPool::getInstance()->addColour (colour, true);
    CColorF traceColour;
    traceColour.setFromColour (colour);
    trace->setColour (traceColour);

    // A failed save is reported but does not end the method: the trace is still offered to the
    // graph, so the measurement can be seen.
    if (SaveTraceToFolder ({}, trace))
        library.addPath (trace->getFilePath());
    else
        Localiser::getInstance()->showAlertAsync ("The trace \"" + trace->getName() + "\" could not be saved in "
                                                  + library.getSessionFolder() + ".", {}, false);
    // Cycling follows only when the graph has accepted the trace. The fields are filled in after
    // reset(), which could otherwise undo them.
    if (ShowInActiveGraph (trace))
    {
        CCommandCycleTraces cycle;
        cycle.reset();
        cycle.forward = false;
        cycle.plotName.clear();
        cycle.execute();
    }
}

// Returns false without a graph or a trace, or when the graph refuses the trace. The listener
// hears of the trace only after it has been added.
bool CTraceCtrlPanel::ShowInActiveGraph (std::shared_ptr<ITrace> trace)
{
    auto* graph = graphOwner != nullptr ? graphOwner->findGraph ("ActiveGraph") : nullptr;
    if (graph == nullptr || trace == nullptr)
        return false;
    // The graph gets a clone of its own, so settings meant to show there must be made on the trace
    // before this call.
    std::shared_ptr<ITrace> copy (trace->clone());
    if (! graph->addTrace ("ActiveView", copy))
        return false;
    if (listener != nullptr)
        listener->traceShown (trace->getFilePath());
    return true;
}

//==============================================================================
void CTraceCtrlPanel::discardPendingCapture()
{
    // Captures nobody named are not kept: they would stay in the data manager unseen.
    if (auto* manager = CDataMgr::getInstanceIfExists())
    {
        // The pending slot holds either a single or a group capture, and the cast tells which. The
        // traces must be removed before the reset below, because the command is what lists them.
        if (auto* single = dynamic_cast<CCommandCaptureTrace*> (pendingCapture.get()))
            manager->removeTrace (single->getCapturedTrace());
        else if (auto* group = dynamic_cast<CCommandCaptureGroup*> (pendingCapture.get()))
            for (auto& trace : group->capturedTraces)
                manager->removeTrace (trace);
    }
    pendingCapture.reset();
}

// Shared by the single and the group capture. The first element of userData says which of them the
// prompt belongs to, and the group capture adds its session folder as a second one.
void CTraceCtrlPanel::runNamePrompt (const juce::String& title, const juce::String& text,
                                     std::unique_ptr<InputPrompt::Validator> validator, const juce::var& userData)
{
    auto* prompt = new InputPrompt (nullptr, title);
    prompt->setText (text);
    prompt->setFileNameFilter();
    prompt->setValidator (std::move (validator));
    prompt->setListener (this);
    prompt->setUserData (userData);
    juce::Component::SafePointer<CTraceCtrlPanel> self (this);
    prompt->runModally ([self] (int result)
    {
        // Result 0 is the prompt closing without a name being accepted, so the waiting capture is
        // dropped. The lock is taken anew because this callback is not covered by the one its
        // caller held.
        if (self != nullptr && result == 0)
        {
            const juce::ScopedLock sl (self->lock);
            self->discardPendingCapture();
        }
    });
}

// Measures first and asks for the name afterwards, so the trace shows the moment of the click. The
// command waits in pendingCapture until capturePromptFinished takes it over or the prompt is
// cancelled.
void CTraceCtrlPanel::CaptureTrace()
{
    const juce::ScopedLock sl (lock);
    auto command = std::make_unique<CCommandCaptureTrace>();
    command->set (scratchName, {}, {});
    if (! command->execute() || command->getCapturedTrace() == nullptr)
        return;

    // An earlier unnamed capture is dropped only now, when the new one has succeeded; a failed
    // attempt returns above and leaves it alone.
    discardPendingCapture();
    // Read before the move below, after which command is null.
    const auto measurementName = command->getCapturedTrace()->getMeasurementName();
    pendingCapture = std::move (command);
    runNamePrompt ("Capture Trace", MakeCaptureName (measurementName),
                   std::make_unique<FileNameValidator> (library.getSessionFolder(), getTraceExtension()),
                   juce::Array<juce::var> { captureTracePrompt });
}

// The trace the graph manager calls active, looked up in the data manager. Null when there is no
// manager, no active name or no such trace.
std::shared_ptr<ITrace> CTraceCtrlPanel::findStoredActiveTrace()
{
    auto* manager = CDataMgr::getInstanceIfExists();
    const auto id = CGraphMgr::getInstance()->getActiveTraceName();
    return manager != nullptr && id.isNotEmpty() ? manager->findTrace (id) : nullptr;
}

void CTraceCtrlPanel::capturePromptFinished (InputPrompt& prompt)
{
    const auto name = prompt.getText();
    auto* command = dynamic_cast<CCommandCaptureTrace*> (pendingCapture.get());
    // Returning here leaves pendingCapture in place, to be dropped by the next discard.
    if (name.isEmpty() || command == nullptr)
        return;
    // Ownership moves to a local, so a later discardPendingCapture finds nothing and cannot remove
    // the trace just named. The raw command pointer stays valid until this method returns.
    std::unique_ptr<ICommand> taken (pendingCapture.release());
    auto trace = command->getCapturedTrace();
    if (trace == nullptr)
        return;
    // Must precede FileCapturedTrace, which derives the file name from the trace's name.
    trace->setName (name);

    // When the active trace comes from a peer, the peer is told the new name too. It is given the
    // trace's comment, not its former name, as the first argument.
    if (auto* peer = peerOf (findStoredActiveTrace()))
        peer->renameTrace (trace->getComment(), name);

    FileCapturedTrace (trace);
    if (listener != nullptr)
        listener->traceShown (trace->getFilePath());
}

// Captures the whole group at once, then asks for a folder name. The traces wait in
// pendingCapture, unsaved, until captureAllPromptFinished files them.
void CTraceCtrlPanel::CaptureAll()
{
    const juce::ScopedLock sl (lock);
    if (graphOwner == nullptr)
        return;
    auto command = std::make_unique<CCommandCaptureGroup> (*graphOwner);
    if (! command->execute() || command->capturedTraces.empty())
        return;

    // A leading "R:" is cut off before the name is made plain: "R:Hall" becomes "Hall".
    auto groupName = command->groupName;
    if (groupName.startsWith ("R:"))
        groupName = groupName.substring (2);
    // A tab's name becomes a folder's: only a plain file name will do.
    groupName = vantor::SafeFiles::toPlainFileName (groupName);
    // An unusable name is emptied, which leaves the choice of a proposal to MakeUniqueFolderPath.
    if (! InputPrompt::FileNameValidator::isUsableFileName (groupName))
        groupName.clear();
    // The session folder is fixed here and travels in the prompt's user data. The validator and
    // the final step thus work on the same folder, even if the session changes while the prompt is
    // open.
    const auto session = library.getSessionFolder();
    const auto path = MakeUniqueFolderPath ({}, groupName);

    discardPendingCapture();
    pendingCapture = std::move (command);
    runNamePrompt ("Capture Group", juce::File (path).getFileName(),
                   std::make_unique<FolderNameValidator> (juce::StringArray { session }),
                   juce::Array<juce::var> { captureAllPrompt, session });
}

void CTraceCtrlPanel::captureAllPromptFinished (InputPrompt& prompt)
{
    const auto name = prompt.getText();
    auto* command = dynamic_cast<CCommandCaptureGroup*> (pendingCapture.get());
    const auto data = prompt.getUserData();
    // Element 1 of the user data is the session folder, hence the size check before it is read.
    // The name is tested again because it is about to become a folder.
    if (name.isEmpty() || command == nullptr || data.size() < 2 || ! InputPrompt::FileNameValidator::isUsableFileName (name))
        return;
    std::unique_ptr<ICommand> taken (pendingCapture.release());

    const juce::File session (data[1].toString());
    const auto folder = vantor::SafeFiles::resolveChildFile (session, name);
    // createDirectory also succeeds when the folder exists already. On failure the whole group is
    // removed from the data manager, since there is nowhere to save it.
    if (folder == juce::File() || folder.createDirectory().failed())
    {
        for (auto& trace : command->capturedTraces)
            CDataMgr::getInstance()->removeTrace (trace);
        return;
    }

    auto* manager = CDataMgr::getInstance();
    // Stays null for a group that is not remote, which skips the peer calls in the loop.
    auto* tab = remoteGroup ? manager->findGroupByUuid (groupId.toString()) : nullptr;
    for (auto& trace : command->capturedTraces)
    {
        if (trace == nullptr)
            continue;
        const auto measurementName = trace->getName();
        // The folder's name goes in front: measurement "Mic 1" saved in folder "Hall" becomes
        // "Hall - Mic 1", and its file is named likewise.
        trace->setName (folder.getFileName() + " - " + measurementName);
        // One failed save costs just that trace its library entry; it is still shown and the loop
        // goes on.
        if (SaveTraceToFolder (folder.getFullPathName(), trace))
            library.addPath (trace->getFilePath());
        ShowInActiveGraph (trace);
        if (tab != nullptr)
            if (auto* measurement = tab->findMeasurementByName (trace->getMeasurementName()))
                if (auto* peer = peerOf (manager->findTrace (measurement->getTraceId())))
                {
                    // Repeats on the peer what was done here: the trace goes into a folder of the
                    // same name and takes the new name. Both calls identify it by its comment.
                    peer->moveTrace (trace->getComment(), folder.getFileName());
                    peer->renameTrace (trace->getComment(), trace->getName());
                }
    }
    library.addPath (folder.getFullPathName());
}

//==============================================================================
void CTraceCtrlPanel::RecaptureTrace()
{
    const juce::ScopedLock sl (lock);
    CCommandCaptureTrace command;
    command.set (scratchName, {}, {});
    if (! command.execute() || command.getCapturedTrace() == nullptr)
        return;

    // The trace and the target file are captured by value because the local command is gone by the
    // time the question is answered. A changed selection meanwhile does not redirect the answer.
    auto trace = command.getCapturedTrace();
    const juce::File file (library.getSelectedPath (0));
    juce::Component::SafePointer<CTraceCtrlPanel> self (this);
    Localiser::getInstance()->askYesNoAsync ("TraceRecapture", [self, file, trace] (bool yes)
    {
        // A "no" and a panel closed in the meantime end alike: the new capture is removed again.
        if (self != nullptr && yes)
            self->ReplaceTraceFile (file, trace);
        else if (auto* manager = CDataMgr::getInstanceIfExists())
            manager->removeTrace (trace);
    });
}

// Puts a new capture in the place of an existing file, keeping that file's path, name and colour.
void CTraceCtrlPanel::ReplaceTraceFile (const juce::File& file, std::shared_ptr<ITrace> trace)
{
    const juce::ScopedLock sl (lock);
    auto* manager = CDataMgr::getInstance();
    // The file may have been deleted or moved while the question was open. There is then nothing
    // to replace, and the capture is dropped.
    if (! file.existsAsFile())
    {
        manager->removeTrace (trace);
        return;
    }
    // Collected before the write, so the list describes what was loaded from the old file.
    const auto ids = manager->getStoredTraceIdsByPath (file.getFullPathName());
    trace->setName (file.getFileNameWithoutExtension());
    // The old colour has to be read before writeTrace replaces the file it is stored in. If the
    // old file cannot be read, the capture keeps the colour it has.
    if (auto old = CTraceFile::readTraceFile (file, makeTraceId))
        trace->setColour (old->getColour());

    // Written over the same path (its extension as it is) through a temporary file: the old
    // file stays whole until the new one is.
    if (! writeTrace (*trace, file))
    {
        manager->removeTrace (trace);
        Localiser::getInstance()->showAlertAsync ("The trace file " + file.getFullPathName() + " could not be written.", {}, false);
        return;
    }
    // Traces already loaded from this path keep their ids and are brought up to date in place. The
    // new trace is skipped in case it is in the list itself.
    for (auto& id : ids)
        if (id != trace->getId())
            if (auto stored = manager->findTrace (id))
                manager->copyTraceData (*stored, *trace);
    NotifyTraceChanged (trace);
}

// Capture without a prompt: the caller supplies the name and the id. Null means an unusable name,
// a failed measurement or a file that was not written.
std::shared_ptr<ITrace> CTraceCtrlPanel::CaptureNamed (const juce::String& givenName, const juce::String& traceId)
{
    const juce::ScopedLock sl (lock);
    const auto name = givenName.trim();
    const juce::File session (library.getSessionFolder());
    // One plain name inside the session folder: a peer's "../x" or "/tmp/x" goes nowhere.
    if (name.isEmpty() || vantor::SafeFiles::resolveChildFile (session, name + getTraceExtension()) == juce::File())
        return nullptr;

    CCommandCaptureTrace command;
    command.set (name, {}, traceId);
    if (! command.execute() || command.getCapturedTrace() == nullptr)
        return nullptr;
    auto trace = command.getCapturedTrace();
    trace->setName (name);
    FileCapturedTrace (trace);
    // FileCapturedTrace reports nothing back, so success is read from the path: the file must
    // exist and lie directly in the session folder.
    if (! juce::File (trace->getFilePath()).existsAsFile() || juce::File (trace->getFilePath()).getParentDirectory() != session)
    {
        // Not written: nothing is kept.
        CDataMgr::getInstance()->removeTrace (trace);
        return nullptr;
    }
    return trace;
}

//==============================================================================
bool CTraceCtrlPanel::IsCoveredBy (const juce::String& path, const juce::StringArray& directories)
{
    // Walks upwards from the path. A file starts at its folder, but a folder starts at itself and
    // so is covered by its own entry in the list. A path that does not exist is not covered.
    juce::File current (path);
    if (current.existsAsFile())
        current = current.getParentDirectory();
    while (current.isDirectory())
    {
        if (directories.contains (current.getFullPathName(), true))
            return true;
        auto parent = current.getParentDirectory();
        // The root is its own parent, so without this test the loop would not end there.
        if (parent.getFullPathName().equalsIgnoreCase (current.getFullPathName()) || ! parent.isDirectory())
            return false;
        current = parent;
    }
    return false;
}

// Reduces a selection so that a folder stands for what lies in it. With /a listed before /a/b and
// /a/x.srf, the first pass keeps /a as a directory and the second returns just /a.
juce::StringArray CTraceCtrlPanel::ChooseCopyItems (const juce::StringArray& items)
{
    juce::StringArray directories;
    for (auto& item : items)
        if (juce::File (item).isDirectory() && ! IsCoveredBy (item, directories))
            directories.add (item);
    juce::StringArray chosen;
    // The contains test is needed because a listed folder covers itself and would otherwise be
    // left out. Duplicates are dropped when added.
    for (auto& item : items)
        if (directories.contains (item, true) || ! IsCoveredBy (item, directories))
            chosen.addIfNotAlreadyThere (item);
    return chosen;
}

void CTraceCtrlPanel::SaveTracesAs()
{
    const juce::ScopedLock sl (lock);
    if (library.getNumSelectedItems() == 0)
    {
        showBubbleMessage (*this, "Select an item before attempting to save.", InputPrompt::bubbleMilliseconds);
        return;
    }
    // The selection is fixed before the dialog opens, so later clicks in the library do not change
    // what is saved.
    const auto items = ChooseCopyItems (library.getSelectedPaths());
    juce::Component::SafePointer<CTraceCtrlPanel> self (this);
    ChooseFolder ("Select Save Location", [self, items] (const juce::File& destination)
    {
        if (self == nullptr)
            return;
        // A folder copied into itself would copy its own copy without end.
        for (auto& item : items)
            if (juce::File (item).isDirectory() && (destination == juce::File (item) || destination.isAChildOf (juce::File (item))))
            {
                // One such folder calls off the whole save. This loop runs before the copying
                // starts, so nothing has been written yet.
                showBubbleMessage (*self, "A folder cannot be saved into itself.", InputPrompt::bubbleMilliseconds);
                return;
            }
        // Holds its own copy of the destination, because the overwrite answers below may need it
        // after this callback has returned.
        const auto reportFailure = [destination]
        {
            Localiser::getInstance()->showAlertAsync ("Some items could not be saved to " + destination.getFullPathName() + ".", {}, false);
        };
        bool copied = true;
        for (auto& item : items)
        {
            const juce::File source (item);
            const auto target = destination.getChildFile (source.getFileName());
            // What the destination holds under that name is the user's too: replaced only
            // when the user says so, as a drop into a folder asks.
            if (target.exists())
                askToOverwriteTrace (source.getFileName(), [source, target, reportFailure]
                {
                    // Each confirmed overwrite reports its own failure, as it does not take part
                    // in the shared copied flag.
                    if (! copyItem (source, target))
                        reportFailure();
                });
            else
                copied = copyItem (source, target) && copied;
        }
        // A single alert covers all items that were copied without a question, however many of
        // them failed.
        if (! copied)
            reportFailure();
    });
}
