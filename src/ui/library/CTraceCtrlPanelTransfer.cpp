// The trace control panel's loads, imports and exports: trace files and folders of them in,
// text and weighting curves out, and traces put back into the graph.

#include "ui/library/CTraceCtrlPanel.h"

#include "app/CColorPool.h"
#include "app/SafeFiles.h"
#include "data/CDataMgr.h"
#include "graph/CGraph.h"
#include "graph/CGraphMgr.h"
#include "traces/CNewWeightingCurveDlg.h"
#include "traces/CTraceFile.h"
#include "traces/CTraceImportDlg.h"
#include "traces/ITrace.h"
#include "traces/WeightingCurveLibrary.h"
#include "commands/CCommandLoadTrace.h"
#include "ui/widgets/BubbleMessage.h"

#include <sys/stat.h>

namespace
{
constexpr const char* selectToExport = "Select as item before attempting to export.";


/** Trace files below a folder, spectra and transfer functions, hidden ones left out. */
juce::Array<juce::File> traceFilesBelow (const juce::File& folder)
{
    // Searches all levels and takes both kinds of trace whatever the panel's mode, unlike
    // loadFolder, which reads one level and one kind.
    juce::Array<juce::File> files;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
    {
        const auto& file = entry.getFile();
        // The extension test ignores letter case, so "HALL.SRF" is found too.
        if (! entry.isHidden() && (file.hasFileExtension (".srf") || file.hasFileExtension (".trf")))
            files.add (file);
    }
    return files;
}

bool isRegularFile (const juce::File& file)
{
    // stat looks through links at what they lead to. Folders, pipes and devices are refused, as is
    // a path that cannot be read.
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}
}

void CTraceCtrlPanel::LoadTraces()
{
    const juce::ScopedLock sl (lock);
    CCommandLoadTrace command;
    // reset comes before the fields are filled in, so it cannot wipe the mode and the starting
    // folder.
    command.reset();
    command.traceKind = mode;
    command.folder = GetLastPath().trim();
    if (! command.execute())
        return;
    SetLastPath (command.lastFolder);

    for (auto& trace : command.loadedTraces)
    {
        if (trace == nullptr)
            continue;
        // Each trace is saved before the next is named, so two loaded traces both called "Hall"
        // become "Hall-1" and "Hall-2" in an empty session.
        trace->setName (MakeCaptureName (trace->getName()));
        if (SaveTraceToFolder (library.getSessionFolder(), trace))
            library.addPath (trace->getFilePath());
        // Runs whether or not the copy could be saved.
        ShowInActiveGraph (trace);
    }
}

// Does not go through ChooseFolder, which would remember the folder at once. Here loadFolder
// remembers it, and only when a fitting trace was found in it.
void CTraceCtrlPanel::LoadReferenceFolder()
{
    const juce::ScopedLock sl (lock);
    const auto remembered = GetLastPath().trim();
    const auto start = remembered.isNotEmpty() && juce::File::isAbsolutePath (remembered)
                           ? juce::File (remembered) : juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    juce::Component::SafePointer<CTraceCtrlPanel> self (this);
    auto onChosen = [self] (const juce::File& chosen)
    {
        // A cancelled dialog gives an empty File, which is no directory and so is ignored.
        if (self != nullptr && chosen.isDirectory())
            self->loadFolder (chosen);
    };
    if (folderChooser)
        return folderChooser ("Load Reference Folder", start, onChosen);
    nativeChooser = std::make_unique<juce::FileChooser> ("Load Reference Folder", start, "*" + getTraceExtension() + ";*.ref");
    nativeChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                                [onChosen] (const juce::FileChooser& chooser) { onChosen (chooser.getResult()); });
}

// Loads the fitting traces that lie directly in the chosen folder and saves copies in a session
// subfolder of the same name. The chosen folder is only read from.
void CTraceCtrlPanel::loadFolder (const juce::File& chosen)
{
    const juce::ScopedLock sl (lock);
    const auto extension = getTraceExtension();
    const auto fits = [this] (int kind)
    {
        // Mode 1 accepts spectra and mode 2 responses; in another mode nothing fits.
        return mode == 1 ? ITrace::isSpectrumFamily (kind) : mode == 2 && ITrace::isResponseFamily (kind);
    };
    const juce::File session (library.getSessionFolder());
    const auto target = vantor::SafeFiles::resolveChildFile (session, chosen.getFileName());
    if (session == juce::File() || target == juce::File())
        return;

    auto* manager = CDataMgr::getInstance();
    bool any = false;
    for (auto& file : chosen.findChildFiles (juce::File::findFiles, false, "*"))
    {
        // A ".ref" file does not tell its kind by its extension, which is why the kind is tested
        // again after loading.
        if (! file.hasFileExtension (extension) && ! file.hasFileExtension (".ref"))
            continue;
        auto trace = manager->loadTraceFile (file.getFullPathName());
        if (trace == nullptr)
            continue;
        if (! fits (trace->getKind()))
        {
            // A file of the other kind leaves nothing behind.
            manager->removeTrace (trace);
            continue;
        }
        // The subfolder is made at the first fitting trace. A folder without one leaves no empty
        // subfolder behind and does not change the remembered path.
        if (! any)
        {
            // Without the subfolder no later file could be saved either, so the whole load ends,
            // and the trace just loaded is removed first.
            if (target.createDirectory().failed())
                return manager->removeTrace (trace);
            SetLastPath (chosen.getFullPathName());
            any = true;
        }
        if (SaveTraceToFolder (target.getFullPathName(), trace))
            library.addPath (trace->getFilePath());
        ShowInActiveGraph (trace);
    }
    if (any)
        library.addPath (target.getFullPathName());
}

void CTraceCtrlPanel::ImportAscii()
{
    const juce::ScopedLock sl (lock);
    // The dialog is given this panel, and a finished import comes back through traceImported.
    CTraceImportDlg::show (this, makeTraceId);
}

void CTraceCtrlPanel::traceImported (std::shared_ptr<ITrace> trace)
{
    const juce::ScopedLock sl (lock);
    if (trace == nullptr)
        return;
    // The imported trace has to be registered here, whereas the loads above get theirs from the
    // data manager.
    CDataMgr::getInstance()->addStoredTrace (false, trace);
    // As with captures, the colour is picked while the new file is not yet counted and set before
    // the trace is saved and cloned.
    const auto colour = PickTraceColour();
    CColorPool::getInstance()->addColour (colour, true);
    CColorF traceColour;
    traceColour.setFromColour (colour);
    trace->setColour (traceColour);
    if (SaveTraceToFolder (library.getSessionFolder(), trace))
        library.addPath (trace->getFilePath());
    ShowInActiveGraph (trace);
}

void CTraceCtrlPanel::ExportToAscii()
{
    const juce::ScopedLock sl (lock);
    // The listener writes the text, so without one there is no point in asking for a folder.
    if (listener == nullptr)
        return;
    if (library.getNumSelectedItems() == 0)
        return showBubbleMessage (*this, selectToExport, InputPrompt::bubbleMilliseconds);

    const auto items = ChooseCopyItems (library.getSelectedPaths());
    juce::Component::SafePointer<CTraceCtrlPanel> self (this);
    ChooseFolder ("Select Export Location", [self, items] (const juce::File& destination)
    {
        // Both are tested again because the panel or its listener may have gone while the dialog
        // was open.
        if (self == nullptr || self->listener == nullptr)
            return;
        for (auto& path : items)
        {
            const juce::File item (path);
            // A folder keeps its name and a file changes its extension: "Hall.srf" is exported as
            // "Hall.txt".
            const auto name = item.isDirectory() ? item.getFileName() : item.getFileNameWithoutExtension() + ".txt";
            self->listener->exportAsText (item, destination.getChildFile (name));
        }
    });
}

void CTraceCtrlPanel::CopyToAscii()
{
    const juce::ScopedLock sl (lock);
    if (listener == nullptr)
        return;
    if (library.getNumSelectedItems() == 0)
        return showBubbleMessage (*this, selectToExport, InputPrompt::bubbleMilliseconds);

    auto* manager = CDataMgr::getInstance();
    // traces holds everything to be copied, loadedHere just the part this call brought into the
    // data manager. Removing from the first list would take away traces that were loaded before.
    std::vector<std::shared_ptr<ITrace>> traces, loadedHere;
    for (auto& path : ChooseCopyItems (library.getSelectedPaths()))
    {
        const juce::File item (path);
        const auto files = item.isDirectory() ? traceFilesBelow (item) : juce::Array<juce::File> { item };
        for (auto& file : files)
        {
            // Traces loaded only for the text go again afterwards.
            bool loadedNow = false;
            // A file that cannot be loaded is passed over, and the others are still copied.
            if (auto trace = manager->loadTraceFileShared (file.getFullPathName(), loadedNow))
            {
                traces.push_back (trace);
                if (loadedNow)
                    loadedHere.push_back (trace);
            }
        }
    }
    // The text must be made before the clean-up below. The list may be empty if no file could be
    // loaded.
    listener->copyTracesAsText (traces);
    for (auto& trace : loadedHere)
        manager->removeTrace (trace);
}

void CTraceCtrlPanel::ExportAsWeightingCurve()
{
    const juce::ScopedLock sl (lock);
    // Works on the first selected item alone; a folder or an empty selection ends here.
    const juce::File file (library.getSelectedPath (0));
    if (! file.existsAsFile())
        return;
    auto* manager = CDataMgr::getInstance();
    bool loadedNow = false;
    auto trace = manager->loadTraceFileShared (file.getFullPathName(), loadedNow);
    if (trace == nullptr)
        return;
    // The dialog holds the trace it was given; the data manager keeps only what it had.
    showNewWeightingCurveDialog (trace);
    if (loadedNow)
        manager->removeTrace (trace);
}

// Puts one trace back into the graph with its saved settings. It does nothing when the path is
// refused, the trace cannot be loaded or there is no graph owner.
void CTraceCtrlPanel::restoreTrace (const juce::String& path, int plot, const juce::String& weightingName, bool inverted, float offsetDb)
{
    const juce::ScopedLock sl (lock);
    // Only a regular file inside the library, whatever links or ".." the path holds.
    const juce::File file (path);
    // Both sides pass through canonicalFolderOf so that they are compared in the same form. An
    // empty result on either side refuses the path.
    const auto canonical = juce::File (canonicalFolderOf (path));
    const auto libraryFolder = juce::File (canonicalFolderOf (library.getLibraryFolder()));
    if (canonical == juce::File() || libraryFolder == juce::File() || ! canonical.isAChildOf (libraryFolder) || ! isRegularFile (canonical))
        return;

    auto* manager = CDataMgr::getInstance();
    // A trace already stored is reused, which avoids a second copy of the same file in the data
    // manager.
    auto trace = manager->findStoredTrace (file.getFullPathName());
    if (trace == nullptr)
        trace = manager->loadTraceFile (file.getFullPathName());
    if (trace == nullptr || graphOwner == nullptr)
        return;
    // Plots count from 1 here: a stored 0 or -1 becomes 1, and 3 stays 3. These settings come
    // before the graph step because ShowInActiveGraph hands over a clone of the trace as it is
    // then.
    trace->setPreferredPlot (juce::jmax (plot, 1));
    trace->setDbOffset (offsetDb);
    trace->setInverted (inverted);
    trace->setWeighting (WeightingCurveLibrary::getInstance()->findByName (weightingName));

    // A trace the graph already holds is not added twice. Either way it is then made visible,
    // found by the original trace's id.
    if (auto* graph = graphOwner->findGraph ("ActiveGraph"))
        if (graph->findTrace (trace->getId()) != nullptr || ShowInActiveGraph (trace))
            graph->setTraceVisible (true, trace->getId());
}

//==============================================================================
bool CTraceCtrlPanel::TraceFileNameValidator::validate (juce::Component& editor, const juce::String& name)
{
    juce::String message;
    // The name is judged without its outer blanks. Only a plain name goes on to the test against
    // the folder.
    if (name.trim().isEmpty() || ! vantor::SafeFiles::isPlainFileName (name.trim()))
        message = "Please specify a valid name for the trace.";
    else if (FileNameValidator::isTaken (juce::File (folder), name.trim(), extension))
        message = "A trace with this name already exists.  Please specify a unique name for this trace.";
    if (message.isEmpty())
        return true;
    showBubbleMessage (editor, message, InputPrompt::bubbleMilliseconds);
    return false;
}

void CTraceCtrlPanel::ShowInfo()
{
    const juce::ScopedLock sl (lock);
    // Only the first selected item is shown, and only if it is a file.
    const juce::File file (library.getSelectedPath (0));
    if (! file.existsAsFile())
        return;
    // The trace the graph shows is the one edited; a file not shown is only looked at.
    if (auto* graph = graphOwner != nullptr ? graphOwner->findGraph ("ActiveGraph") : nullptr)
        for (auto& id : CDataMgr::getInstance()->getStoredTraceIdsByPath (file.getFullPathName()))
            if (auto shown = graph->findTrace (id))
                return OpenTraceInfoDialog (true, shown);
    // Read straight from the file and not through the data manager, so looking at a trace does not
    // leave it loaded there.
    if (auto trace = CTraceFile::readTraceFile (file, makeTraceId))
        OpenTraceInfoDialog (false, trace);
}

void CTraceCtrlPanel::OpenTraceInfoDialog (bool editable, std::shared_ptr<ITrace> trace)
{
    if (trace == nullptr)
        return;
    auto sheet = std::make_unique<CTraceInfoCtrl> (trace);
    // Uniqueness is checked in the folder the trace lies in, which may be a subfolder of the
    // session, because a rename stays in that folder.
    sheet->setNameValidator (std::make_unique<TraceFileNameValidator> (juce::File (trace->getFilePath()).getParentDirectory().getFullPathName(),
                                                                      getTraceExtension()));
    // Edits and requests from the sheet come back to this panel, as in traceNameChanged,
    // copyAsTextRequested and exportRequested below.
    sheet->setListener (this);
    sheet->setEditable (editable);

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "Trace Info";
    options.dialogBackgroundColour = getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    // The dialog window takes ownership and deletes the sheet with itself, hence the release.
    options.content.setOwned (sheet.release());
    options.componentToCentreAround = this;
    options.useNativeTitleBar = false;
    options.escapeKeyTriggersCloseButton = false;
    options.resizable = false;
    options.launchAsync();
}

// Makes the file follow the trace's new name. When the two already agree, there is nothing to move
// and the shown mark is taken off instead.
void CTraceCtrlPanel::traceNameChanged (std::shared_ptr<ITrace> trace)
{
    const juce::ScopedLock sl (lock);
    if (trace == nullptr)
        return;
    const juce::File file (trace->getFilePath());
    if (trace->getName() != file.getFileNameWithoutExtension())
    {
        if (file.existsAsFile())
        {
            // The extension is kept: "Hall.srf" with the trace renamed to "Foyer" becomes
            // "Foyer.srf". A name that does not resolve inside the folder leaves the file as it
            // is.
            const auto renamed = vantor::SafeFiles::resolveChildFile (file.getParentDirectory(), trace->getName() + file.getFileExtension());
            if (renamed != juce::File())
            {
                // The new path is the first argument and the old one the second, here and in
                // MoveOrRename.
                library.renamePath (renamed.getFullPathName(), file.getFullPathName());
                // The trace takes the new path only after the move has worked, so that it keeps
                // pointing at an existing file.
                if (MoveOrRename (renamed, file))
                    trace->setFilePath (renamed.getFullPathName());
            }
        }
    }
    else
    {
        // Goes to each registered panel, not just this one, since several may list the same file.
        for (auto* panel : getRegistry())
            panel->library.unmarkShownFile (file.getFullPathName());
    }
    // Sent in both cases, after the path has been settled.
    NotifyTraceChanged (trace);
}

void CTraceCtrlPanel::copyAsTextRequested (std::shared_ptr<ITrace> trace)
{
    if (listener != nullptr && trace != nullptr)
        listener->copyTraceAsText (trace);
}

void CTraceCtrlPanel::exportRequested (std::shared_ptr<ITrace> trace)
{
    if (trace == nullptr || listener == nullptr)
        return;
    // The path is taken now, so the callback needs the file and not the trace, which may have
    // changed by the time a folder is chosen.
    const juce::File source (trace->getFilePath());
    juce::Component::SafePointer<CTraceCtrlPanel> self (this);
    ChooseFolder ("Select Export Location", [self, source] (const juce::File& destination)
    {
        if (self != nullptr && self->listener != nullptr)
            self->listener->exportAsText (source, destination.getChildFile (source.getFileNameWithoutExtension() + ".txt"));
    });
}
