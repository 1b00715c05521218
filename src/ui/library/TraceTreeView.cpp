/*
 * Presents one folder of trace files as a tree whose rows can be renamed in place, reordered,
 * moved between folders and trees, and filled by files dropped from outside. The directory model
 * supplies the entries once both a model and a root folder are set, in either order; the view
 * model says which traces are shown. Rows are addressed by path and looked up again after any step
 * that may rebuild them, because a rebuild deletes every row. A refresh therefore saves the open
 * and selected rows first and applies them again in timed rounds while the folders fill. During a
 * drag, a phantom row marks the drop place, and the drop reads its target folder and index from
 * that row.
 */
#include "ui/library/TraceTreeView.h"

#include "app/SafeFiles.h"
#include "traces/CTraceFile.h"
#include "ui/library/NoDataItem.h"
#include "ui/library/OverwriteQuestion.h"
#include "ui/library/PhantomTreeViewItem.h"
#include "ui/widgets/BubbleMessage.h"
#include "ui/widgets/FileNameFilter.h"
#include "ui/widgets/IIconFactory.h"
#include "ui/widgets/InputPrompt.h"
#include "ui/widgets/TintableDrawable.h"

#include <algorithm>


namespace
{
// Colours set on the component itself take precedence over the look-and-feel, so these are copied
// again whenever the look-and-feel changes; otherwise the tree would keep the old ones.
constexpr int colourIds[] = { juce::TreeView::backgroundColourId,
                              juce::DirectoryContentsDisplayComponent::highlightColourId,
                              juce::DirectoryContentsDisplayComponent::textColourId };

// JUCE joins the unique names of a row and its parents with "/" to identify it, and turns each "/"
// inside a name into a backslash. Identifiers built by hand here must do the same, or the
// framework finds no row for them.
juce::String escapeSlashes (const juce::String& uniqueName)
{
    return uniqueName.replaceCharacter ('/', '\\');
}


// White for a null icon as well as for one of another type, since the cast gives nullptr for both.
juce::Colour tintOf (const ITintableDrawable* icon)
{
    auto* tintable = dynamic_cast<const TintableDrawable*> (icon);
    return tintable != nullptr ? tintable->getTint() : juce::Colours::white;
}
}

TraceTreeView::TraceTreeView (int kind)
    : traceKind (kind)
{
    setName ("Trace File Tree View");
    setMultiSelectEnabled (true);
    setOpenCloseButtonsVisible (false);   // folders open by a click on their icon
    // With the root hidden nobody can open it by a click, which is why rebuildRoot opens it in
    // code.
    setRootItemVisible (false);
    getViewport()->setScrollBarThickness (11);
    copyColoursFromLookAndFeel();

    // The true hands the filter to the editor, which deletes it.
    renameEditor.setInputFilter (new FileNameFilter(), true);
    renameEditor.setSelectAllWhenFocused (true);
    renameEditor.addListener (this);
    // Presses outside the rows reach the tree through its children too.
    addMouseListener (this, true);
}

TraceTreeView::~TraceTreeView()
{
    // Timers and proxies go first so that none can call into a half-destroyed tree, then the
    // registrations with the models, then the rows.
    removeMouseListener (this);
    stopTimer();
    restoreProxy.reset();
    refreshProxy.reset();
    if (directoryModel != nullptr && rootFolder.isNotEmpty())
        directoryModel->removeDirectoryMonitor (rootFolder, this);
    if (viewModel != nullptr)
        viewModel->removeStaticTraceListener (this);
    // A parent row deletes its sub-items, yet the phantom belongs to this pointer even while it
    // sits under a row. It must go before the rows do.
    phantomItem.reset();
    // TreeView does not own the item given to setRootItem, so it has to be deleted here.
    deleteRootItem();
    savedOpennessState.reset();
}

void TraceTreeView::copyColoursFromLookAndFeel()
{
    auto& lookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();
    for (auto id : colourIds)
        setColour (id, lookAndFeel.findColour (id));
}

void TraceTreeView::lookAndFeelChanged()
{
    juce::TreeView::lookAndFeelChanged();
    copyColoursFromLookAndFeel();
}

void TraceTreeView::setModel (IDataModel* model)
{
    // Each of the two models is taken once, from the first call that offers it; later calls can
    // supply the one still lacking but never replace one.
    if (model == nullptr)
        return;

    if (directoryModel == nullptr)
    {
        ITraceDirectoryModel* found = nullptr;
        if (model->getModel (found) == IDataModel::ok)
        {
            directoryModel = found;
            // If a root folder was set earlier, its monitor is added now; if not, setRootFolder
            // adds it later. Either way the rows are built with the model present.
            IModeledObject::setModel (model);
            if (rootFolder.isNotEmpty())
                directoryModel->addDirectoryMonitor (rootFolder, this);
            rebuildRoot();
        }
    }

    if (viewModel == nullptr)
    {
        IViewModel* found = nullptr;
        if (model->getModel (found) == IDataModel::ok)
        {
            viewModel = found;
            viewModel->addStaticTraceListener (this);
        }
    }
}

void TraceTreeView::setIcons (IIconFactory& factory)
{
    shownTraceIcon = factory.createGreenPageIcon();
    traceIcon = factory.createBluePageIcon();
    openFolderIcon = factory.createOpenFolderIcon();
    closedFolderIcon = factory.createFolderIcon();
    // The icons' own tints are remembered here so that getDefaultTint can still give them back
    // after a row has recoloured an icon.
    shownTraceTint = tintOf (shownTraceIcon.get());
    traceTint = tintOf (traceIcon.get());
    for (auto* folderIcon : { openFolderIcon.get(), closedFolderIcon.get() })
        if (folderIcon != nullptr)
            folderIcon->setColour (juce::Colour (folderTint));
    repaint();
}

juce::Colour TraceTreeView::getDefaultTint (ITintableDrawable& icon)
{
    // Compared by address: any icon that is not the very object kept for shown traces gets the
    // tint of ordinary traces.
    return &icon == shownTraceIcon.get() ? shownTraceTint : traceTint;
}

void TraceTreeView::setRootFolder (const juce::String& folder)
{
    // A path that is not an existing folder leaves the present root, its monitor and its rows as
    // they are.
    if (! juce::File (folder).isDirectory())
        return;
    // The monitor is registered under the folder's path, so it must be removed before rootFolder
    // takes the new one.
    if (directoryModel != nullptr && rootFolder.isNotEmpty())
        directoryModel->removeDirectoryMonitor (rootFolder, this);
    rootFolder = juce::File (folder).getFullPathName();
    if (directoryModel != nullptr)
        directoryModel->addDirectoryMonitor (rootFolder, this);
    rebuildRoot();
}

void TraceTreeView::rebuildRoot()
{
    // The rename editor lies over a row that is about to be deleted.
    hideRenameEditor();
    deleteRootItem();
    if (rootFolder.isEmpty())
        return;

    auto* root = new TraceTreeViewItem (*this, rootFolder);
    setRootItem (root);
    root->setOpen (true);
    root->setModel (directoryModel);   // the folder's known entries arrive at once
    // Comes after setModel, which fills in the known entries; before it the root would have no
    // rows yet and would get the placeholder every time.
    addPlaceholderIfEmpty();
}

void TraceTreeView::addPlaceholderIfEmpty()
{
    // Looks at the root's own rows, not at those of its subfolders, so an empty subfolder gets no
    // placeholder.
    if (auto* root = getRootItem(); showPlaceholder && root != nullptr && root->getNumSubItems() == 0)
        root->addSubItem (new NoDataItem());
}

TraceTreeViewItem* TraceTreeView::getRootTraceItem() const
{
    return dynamic_cast<TraceTreeViewItem*> (getRootItem());
}

//==============================================================================
std::optional<juce::Colour> TraceTreeView::getTraceColour (const juce::String& path)
{
    // Answers repeated paints without touching the disk. Only successful reads are stored, so an
    // entry must be erased or moved when its file changes, as forgetTraceColour, noteFileMoved and
    // refresh do.
    if (auto known = traceColours.find (path); known != traceColours.end())
        return known->second;

    // Unreadable files are read again at the next paint: one being copied in gets its colour
    // once it is complete.
    CTraceInfo info;
    ++colourReads;
    if (! CTraceFile::readTraceFileInfo (juce::File (path), info))
        return std::nullopt;
    auto colour = juce::Colour (info.colour);
    traceColours[path] = colour;
    return colour;
}

void TraceTreeView::forgetTraceColour (const juce::String& path)
{
    // The next paint of the row finds no entry and reads the file again.
    traceColours.erase (path);
    repaint();
}

void TraceTreeView::noteFileMoved (const juce::String& newFile, const juce::String& oldFile)
{
    // The old path is tested on disk to tell a file from a folder, so this has to run while the
    // item is still at its old place. For a file that is already gone the whole cache is cleared,
    // which costs new reads but shows no wrong colour.
    if (juce::File (oldFile).existsAsFile())
    {
        if (auto known = traceColours.find (oldFile); known != traceColours.end())
        {
            traceColours[newFile] = known->second;
            traceColours.erase (oldFile);
        }
    }
    else
    {
        traceColours.clear();   // a folder: every path below it changes
    }

    // Told last, after the cache has been dealt with. performMove looks for the new path on disk
    // right after this call, so the listener has to complete the move before it returns.
    if (listener != nullptr)
        listener->itemRenamed (juce::File (newFile), juce::File (oldFile));
}

//==============================================================================
void TraceTreeView::notifySelectionChanged (TraceTreeViewItem&)
{
    if (listener != nullptr)
        listener->selectionChanged();
}

void TraceTreeView::requestContextMenu (TraceTreeViewItem&)
{
    if (listener != nullptr)
        listener->contextMenuRequested();
}

void TraceTreeView::toggleStaticTrace (TraceTreeViewItem& item)
{
    // Asks the view model for the opposite state and leaves the row alone; the row's mark is set
    // in traceAdded and traceRemoved.
    if (viewModel == nullptr)
        return;
    if (! viewModel->isStandardLayout())
    {
        showBubble (&item, "Captured traces cannot be shown while in Multi Spectrum View");
        return;
    }
    if (item.getPath().isNotEmpty())
        viewModel->setStaticTrace (item.getPath(), ! viewModel->isStaticTrace (item.getPath()));
}

bool TraceTreeView::isNotSessionFolder (const juce::String& path)
{
    // Exact: on Linux two paths that differ in letter case are two folders. Asked for every
    // row a folder fills: a path that does not even end in the session folder's name is
    // answered without parsing either path.
    if (sessionFolder.isEmpty())
        return true;
    // A path with a trailing "/" cannot be judged by its ending, so it goes on to the full
    // comparison. With the session folder "/d/S", "/d/T" is answered here, while "/d/MyS" and
    // "/d/S/" are both parsed below, and only the second turns out to be the session folder.
    if (! path.endsWithChar ('/') && ! path.endsWith (sessionFolderName))
        return true;
    return juce::File (path) != juce::File (sessionFolder);
}

void TraceTreeView::setSessionFolder (const juce::String& folder)
{
    // Both fields must change together: isNotSessionFolder uses the name to rule paths out before
    // it compares the full path.
    sessionFolder = folder;
    sessionFolderName = juce::File (folder).getFileName();
}

bool TraceTreeView::isStaticTraceShown (const juce::String& path)
{
    return viewModel != nullptr && viewModel->isStaticTrace (path);
}

void TraceTreeView::traceRemoved (const juce::String& path)
{
    // A trace in a folder that has no rows yet has no item to mark, and is passed over.
    if (auto* item = findItemForFile (path))
        item->setShown (false);
    repaint();
}

void TraceTreeView::traceAdded (const juce::String& path)
{
    if (auto* item = findItemForFile (path))
        item->setShown (true);
    repaint();
}

juce::StringArray TraceTreeView::getFileExtensions()
{
    // Any other kind gives one empty string, not an empty array.
    return { traceKind == 1 ? ".SRF" : traceKind == 2 ? ".TRF" : "" };
}

//==============================================================================
void TraceTreeView::fileAdded (const juce::String& name, bool)
{
    // The row is not looked up here but from the timer, once this notification has returned. Names
    // nobody waits for start nothing.
    if (name.isNotEmpty() && name == pendingSelectName)
        startTimer (1);
}

void TraceTreeView::fileRemoved (const juce::String&)
{
    // Defers the check for an empty tree to timerCallback, when the row has had time to go. While
    // a name is still waited for, that callback continues the search instead.
    startTimer (1);
}

void TraceTreeView::selectWhenAdded (const juce::String& name)
{
    pendingSelectName = name;
    // The first look comes after 1 ms; timerCallback then repeats it every 20 ms until this time
    // has passed.
    pendingSelectDeadline = juce::Time::getMillisecondCounter() + (juce::uint32) pendingSelectTimeoutMs;
    startTimer (1);
}

void TraceTreeView::timerCallback()
{
    // One timer serves two jobs: with no name pending it was started for a removed file, and the
    // placeholder is checked once.
    if (pendingSelectName.isEmpty())
    {
        stopTimer();
        addPlaceholderIfEmpty();
        return;
    }

    // The name is sought among the root's direct children, not in subfolders.
    auto* root = getRootTraceItem();
    if (auto* item = root != nullptr ? root->findChild (pendingSelectName) : nullptr)
    {
        // Selected before startRename, which works on the first selected row.
        item->setSelected (true, true);
        pendingSelectName.clear();
        stopTimer();
        startRename();
        return;
    }

    // Looked for a while longer, then given up: a name that never shows up (the file was
    // not written) must not keep the timer running for ever. fileAdded starts it again.
    if (juce::Time::getMillisecondCounter() > pendingSelectDeadline)
    {
        pendingSelectName.clear();
        stopTimer();
    }
    else
    {
        startTimer (20);
    }
}

//==============================================================================
juce::String TraceTreeView::getIdentifierForFile (const juce::String& path) const
{
    juce::File root (rootFolder), file (path);
    if (rootFolder.isEmpty() || ! (file == root || file.isAChildOf (root)))
        return {};

    // Each level contributes its full path, not just its name. With the root "/data", the file
    // "/data/run/a.srf" gives "/\data/\data\run/\data\run\a.srf".
    auto identifier = "/" + escapeSlashes (rootFolder);
    if (file == root)
        return identifier;

    auto levels = juce::StringArray::fromTokens (file.getRelativePathFrom (root), "/", "");
    levels.removeEmptyStrings();
    auto level = root;
    for (auto& name : levels)
    {
        level = level.getChildFile (name);
        identifier += "/" + escapeSlashes (level.getFullPathName());
    }
    return identifier;
}

// Returns nullptr for a path outside the root and as soon as one level has no row, for example in
// a folder whose entries have not arrived. Callers take nullptr as "not in this tree now" and must
// not keep the result across a rebuild.
TraceTreeViewItem* TraceTreeView::findItemForFile (const juce::String& path) const
{
    // Walks the levels through each folder's name map rather than the framework's look-up
    // by identifier, which opens every folder it passes.
    auto* item = getRootTraceItem();
    juce::File root (rootFolder), file (path);
    if (item == nullptr || ! (file == root || file.isAChildOf (root)))
        return nullptr;

    auto levels = juce::StringArray::fromTokens (file.getRelativePathFrom (root), "/", "");
    levels.removeEmptyStrings();
    // The root's path relative to itself is ".", which would be looked up as a child's name.
    if (file == root)
        levels.clear();
    for (auto& name : levels)
        if ((item = item->findChild (name)) == nullptr)
            return nullptr;
    return item;
}

//==============================================================================
void TraceTreeView::placeFirst (const juce::String& file)
{
    // A file whose folder has no row in this tree leaves the order untouched.
    if (directoryModel != nullptr && findItemForFile (juce::File (file).getParentDirectory().getFullPathName()) != nullptr)
        directoryModel->moveInOrder (file, {});
}

void TraceTreeView::removeItemForFile (const juce::String& file)
{
    auto* item = findItemForFile (file);
    // The root row is never removed this way; the other methods count on it being there.
    if (item == nullptr || item == getRootItem())
        return;
    if (auto* parent = dynamic_cast<TraceTreeViewItem*> (item->getParentItem()))
        parent->removeChild (*item);
    // The row just removed may have been the last one.
    addPlaceholderIfEmpty();
    if (directoryModel != nullptr)
        directoryModel->announceDeletion (file);
    traceColours.erase (file);
}

void TraceTreeView::renameFile (const juce::String& newFile, const juce::String& oldFile)
{
    juce::File oldPath (oldFile);
    // Renames rows of files, not folders, and needs the old file still on disk. Just the name of
    // newFile is used: the row stays in the folder of oldFile.
    if (! oldPath.existsAsFile())
        return;
    if (auto* folder = findItemForFile (oldPath.getParentDirectory().getFullPathName()))
        folder->renameChild (juce::File (newFile).getFileName(), oldPath.getFileName());
}

juce::String TraceTreeView::getSelectedFile (int index) const
{
    auto* item = dynamic_cast<TraceTreeViewItem*> (getSelectedItem (index));
    // "" for an index past the selection, and for a selected row that stands for no trace or
    // folder.
    return item != nullptr ? item->getPath() : juce::String();
}

juce::StringArray TraceTreeView::getSelectedFiles() const
{
    juce::StringArray files;
    for (int i = 0; i < getNumSelectedItems(); ++i)
        if (auto* item = dynamic_cast<TraceTreeViewItem*> (getSelectedItem (i)))
            files.add (item->getPath());
    return files;
}

juce::String TraceTreeView::getSelectedFolder() const
{
    // With nothing selected this is the root folder; a selected file stands for the folder it lies
    // in.
    auto first = getSelectedFile (0);
    if (first.isEmpty())
        return rootFolder;
    juce::File file (first);
    return file.isDirectory() ? first : file.getParentDirectory().getFullPathName();
}

TraceTreeViewItem* TraceTreeView::getFirstSelectedTraceItem() const
{
    return dynamic_cast<TraceTreeViewItem*> (getSelectedItem (0));
}

//==============================================================================
void TraceTreeView::startRename()
{
    auto* item = getFirstSelectedTraceItem();
    if (item == nullptr)
        return;
    // Scrolling comes first because the row's position is measured below relative to the visible
    // tree, and would be out of date after a scroll.
    scrollToKeepItemVisible (item);
    juce::File file (item->getPath());
    if (! file.exists())
        return;

    // A file's extension is left out and commitRename puts it back: "a.srf" is edited as "a". A
    // folder called "run.1" is edited whole, since its dot starts no extension.
    renameEditor.setText (item->isFolderItem() ? file.getFileName() : file.getFileNameWithoutExtension(), false);
    auto row = item->getItemPosition (true);
    auto* viewport = getViewport();
    auto right = viewport->getX() + viewport->getMaximumVisibleWidth();
    auto left = row.getX() + TraceTreeViewItem::iconWidth;
    // Spans from behind the row's icon to the right edge of the view. A deeply nested row starting
    // at 190 in a view ending at 200 still gets 20 pixels rather than 10.
    renameEditor.setBounds (left, row.getY(), juce::jmax (20, right - left), row.getHeight());
    addAndMakeVisible (renameEditor);
    renameEditor.toFront (false);
    renameEditor.grabKeyboardFocus();   // selects the whole name
}

void TraceTreeView::hideRenameEditor()
{
    // Having a parent means the editor is open. Hiding it also makes it lose the focus, which can
    // lead back here; the second call then finds no parent and does nothing.
    if (renameEditor.getParentComponent() == nullptr)
        return;
    renameEditor.setVisible (false);
    removeChildComponent (&renameEditor);
}

// Return alone renames. Losing the focus discards the typed text just as Escape does.
void TraceTreeView::textEditorReturnKeyPressed (juce::TextEditor&) { commitRename(); }
void TraceTreeView::textEditorEscapeKeyPressed (juce::TextEditor&) { hideRenameEditor(); }
void TraceTreeView::textEditorFocusLost (juce::TextEditor&)        { hideRenameEditor(); }

void TraceTreeView::commitRename()
{
    // The row being edited is not stored anywhere: it is the first selected one, so the selection
    // must not change while the editor is open. The root has no parent item and cannot be renamed.
    auto* item = getFirstSelectedTraceItem();
    auto* parent = item != nullptr ? dynamic_cast<TraceTreeViewItem*> (item->getParentItem()) : nullptr;
    if (parent == nullptr)
        return hideRenameEditor();

    juce::File oldFile (item->getPath());
    auto oldName = item->isFolderItem() ? oldFile.getFileName() : oldFile.getFileNameWithoutExtension();
    auto text = renameEditor.getText().trim();
    // "." or ".." would move the item out of its folder: such a name renames nothing.
    if (text == oldName || ! InputPrompt::FileNameValidator::isUsableFileName (text))
        return hideRenameEditor();

    // "b" typed for "a.srf" becomes "b.srf"; a folder takes the text as it is.
    auto newName = item->isFolderItem() ? text : text + oldFile.getFileExtension();
    auto newFile = oldFile.getParentDirectory().getChildFile (newName);
    // A change of letter case only is a rename, but only where the existing name is this very
    // item; on Linux "trace 1.srf" beside "Trace 1.srf" is another file, which the move
    // would destroy.
    if (newFile.exists() && ! (text.equalsIgnoreCase (oldName) && vantor::SafeFiles::isSameFile (newFile, oldFile)))
    {
        // Returns without hiding the editor, so the typed name can be corrected.
        showBubble (item, juce::String (newFile.isDirectory() ? "A folder exists with that name.  "
                                                              : "A trace exists with that name.  ")
                              + "Please choose a unique name.");
        return;
    }

    // Passes bare names, as the item stays in its folder; the full paths go to noteFileMoved for
    // the cache and the listener.
    parent->renameChild (newName, oldFile.getFileName());
    noteFileMoved (newFile.getFullPathName(), oldFile.getFullPathName());
    hideRenameEditor();
}

void TraceTreeView::showBubble (const TraceTreeViewItem* item, const juce::String& text)
{
    // A row can be without a component, for instance when it is scrolled out of view; the bubble
    // then points at the tree.
    auto* target = item != nullptr ? getItemComponent (item) : nullptr;
    showBubbleMessage (target != nullptr ? *target : static_cast<juce::Component&> (*this), text, bubbleMilliseconds);
}

//==============================================================================
void TraceTreeView::refresh (const juce::String& file, bool startRenameAfter)
{
    // Saving the state in the middle of a restore would record a half-opened tree, so the request
    // waits and is tried again after an interval. There is room for one: a later request replaces
    // the file and rename flag of the one before.
    if (isRestoring())
    {
        pendingRefreshFile = file;
        pendingRefreshRename = startRenameAfter;
        refreshProxy = std::make_unique<TimerProxy<TraceTreeView>> (*this, &TraceTreeView::runPendingRefresh, restoreIntervalMs);
        return;
    }

    if (getNumRowsInTree() > 0)
    {
        // Calls the base class on purpose: the state must come from the rows, whereas this class's
        // own version may return a saved copy.
        savedOpennessState = juce::TreeView::getOpennessState (true);
        if (savedOpennessState != nullptr)
            markOpenAndSelected (file);
        renameAfterRestore = startRenameAfter;
    }

    // Files may have changed on disk as well, so their colours are read anew.
    traceColours.clear();
    rebuildRoot();
    // Left to a timer because the new rows' folders need time to fill; a state applied now would
    // find few rows to open.
    if (savedOpennessState != nullptr)
        restoreProxy = std::make_unique<TimerProxy<TraceTreeView>> (*this, &TraceTreeView::restoreOpennessStep, restoreIntervalMs);
}

void TraceTreeView::runPendingRefresh()
{
    refresh (pendingRefreshFile, pendingRefreshRename);
}

// Edits the saved state so that the restore opens the folders down to this file and selects it,
// even though its row may not exist yet. A file outside the root changes nothing, nor does the
// root itself, whose parent lies outside.
void TraceTreeView::markOpenAndSelected (const juce::String& file)
{
    if (file.isEmpty())
        return;
    juce::File root (rootFolder), target (file);
    auto folder = target.getParentDirectory();
    if (! (folder == root || folder.isAChildOf (root)))
        return;

    auto* element = savedOpennessState.get();
    // The state uses two forms of name: an OPEN element, nested like the folders, holds the plain
    // path, and SELECTED holds the whole escaped chain. For "/data/run/a.srf" below "/data" the
    // loop reaches the OPEN element "/data/run" and gathers "/\data/\data\run", to which the
    // file's own part is added at the end.
    auto identifier = "/" + escapeSlashes (rootFolder);
    auto levels = juce::StringArray::fromTokens (folder.getRelativePathFrom (root), "/", "");
    levels.removeEmptyStrings();
    if (folder == root)
        levels.clear();

    auto accumulated = root;
    for (auto& level : levels)
    {
        accumulated = accumulated.getChildFile (level);
        auto id = accumulated.getFullPathName();
        auto* open = element->getChildByAttribute ("id", id);
        if (open == nullptr || ! open->hasTagName ("OPEN"))
        {
            open = element->createNewChildElement ("OPEN");
            open->setAttribute ("id", id);
        }
        element = open;
        identifier += "/" + escapeSlashes (id);
    }

    if (target.isDirectory())
        element->createNewChildElement ("OPEN")->setAttribute ("id", target.getFullPathName());

    if (auto* selected = savedOpennessState->getChildByName ("SELECTED"))
        savedOpennessState->removeChildElement (selected, true);
    savedOpennessState->createNewChildElement ("SELECTED")->setAttribute ("id", identifier + "/" + escapeSlashes (target.getFullPathName()));
}

// Applies the whole state again in every round, since opening one folder can bring in rows whose
// own state could not be applied before. The restore ends when the number of rows has stayed the
// same for stableRoundsToFinish rounds in a row. With counts of 5, 9 and 9, counted from a last
// count of -1, stableRounds goes 0, 0, 1.
void TraceTreeView::restoreOpennessStep()
{
    if (savedOpennessState == nullptr)
        return;

    juce::TreeView::restoreOpennessState (*savedOpennessState, true);
    auto rows = getNumRowsInTree();
    if (rows == lastRowCount)
    {
        if (++stableRounds >= stableRoundsToFinish)
        {
            // Dropping the state marks the restore as finished, so a waiting refresh can go ahead.
            // The counters go back too: no tree has -1 rows, so the next restore's first round
            // never counts as stable.
            savedOpennessState.reset();
            lastRowCount = -1;
            stableRounds = 0;
            if (renameAfterRestore)
            {
                // Cleared before the rename starts so that a later restore does not open the
                // editor unasked. The saved selection has been applied by now, which is what
                // startRename works on.
                renameAfterRestore = false;
                startRename();
            }
            return;
        }
    }
    else
    {
        stableRounds = 0;
    }
    lastRowCount = rows;
    restoreProxy = std::make_unique<TimerProxy<TraceTreeView>> (*this, &TraceTreeView::restoreOpennessStep, restoreIntervalMs);
}

std::unique_ptr<juce::XmlElement> TraceTreeView::getOpennessState() const
{
    // During a restore the rows show only part of the state; a caller storing that would lose the
    // folders not yet opened.
    if (savedOpennessState != nullptr)
        return std::make_unique<juce::XmlElement> (*savedOpennessState);
    return juce::TreeView::getOpennessState (true);
}

void TraceTreeView::restoreOpennessState (const juce::XmlElement& state)
{
    auto wasRestoring = isRestoring();
    savedOpennessState = std::make_unique<juce::XmlElement> (state);
    // A restore under way picks up the new state in its next round. Stepping here as well would
    // apply it ahead of the round already planned.
    if (! wasRestoring)
        restoreOpennessStep();
}

//==============================================================================
void TraceTreeView::mouseDown (const juce::MouseEvent& e)
{
    // The tree hears presses on its children too. Those in the editor belong to the text, and must
    // not clear the selection commitRename relies on.
    if (e.eventComponent == &renameEditor || renameEditor.isParentOf (e.eventComponent))
        return;
    // The event may come from a child component, so its position is converted to the tree's own
    // before the row is sought.
    if (getItemAt (e.getEventRelativeTo (this).y) == nullptr)
        clearSelectedItems();
}

void TraceTreeView::mouseUp (const juce::MouseEvent& e)
{
    if (e.eventComponent == &renameEditor || renameEditor.isParentOf (e.eventComponent))
        return;
    // Empty space only: rows ask for their menu through requestContextMenu.
    if (e.mods.isRightButtonDown() && listener != nullptr && getItemAt (e.getEventRelativeTo (this).y) == nullptr)
        listener->contextMenuRequested();
}

//==============================================================================
bool TraceTreeView::isInterestedInDragSource (const SourceDetails& details)
{
    // The source may be this tree or another one, but it must lie in the same window.
    auto* source = details.sourceComponent.get();
    return dynamic_cast<IFileDragAndDropSource*> (source) != nullptr && dynamic_cast<TraceTreeView*> (source) != nullptr
        && source->getTopLevelComponent() == getTopLevelComponent();
}

void TraceTreeView::itemDragEnter (const SourceDetails& details)
{
    if (phantomItem == nullptr)
        phantomItem = std::make_unique<PhantomTreeViewItem>();
    else
        phantomItem->detach();
    auto* source = dynamic_cast<TraceTreeView*> (details.sourceComponent.get());
    phantomItem->setDraggedItem (source != nullptr ? source->getFirstSelectedTraceItem() : nullptr);
}

void TraceTreeView::placePhantom (juce::TreeViewItem* parent, int index)
{
    if (phantomItem->getParentItem() == parent && phantomItem->getIndexInParent() == index)
        return;
    // The index counts the rows without the phantom, so the phantom has to leave its old place
    // before it is inserted at the new one.
    phantomItem->detach();
    parent->addSubItem (phantomItem.get(), index);
}

// Works out the drop place from the mouse's height and shows it with the phantom. itemDropped
// reads the place from the phantom alone, so wherever a drop would change nothing the phantom is
// detached, and the drop then does nothing.
void TraceTreeView::itemDragMove (const SourceDetails& details)
{
    auto* source = dynamic_cast<TraceTreeView*> (details.sourceComponent.get());
    auto* root = getRootItem();
    if (phantomItem == nullptr || source == nullptr || root == nullptr)
        return;
    auto* first = source->getFirstSelectedTraceItem();
    if (first == nullptr)
        return;
    const bool sameTree = source == this;
    const int y = details.localPosition.y;

    // Places are counted without the phantom, wherever it shows now.
    auto indexWithoutPhantom = [this] (juce::TreeViewItem* item)
    {
        // For the rows A, phantom, B the framework counts B as 2; without the phantom it is 1.
        auto index = item->getIndexInParent();
        if (phantomItem->getParentItem() == item->getParentItem() && phantomItem->getIndexInParent() < index)
            --index;
        return index;
    };

    auto* row = getItemAt (y);
    if (row == nullptr)
    {
        // Below the last row the place is the end of the root. With A, B and the phantom there,
        // rootCount is 3 - 1 = 2; if B is being dragged, its index 1 is already the last and no
        // place is shown.
        auto rootCount = root->getNumSubItems() - (phantomItem->getParentItem() == root ? 1 : 0);
        if (sameTree && first->getParentItem() == root && indexWithoutPhantom (first) == rootCount - 1)
            return phantomItem->detach();
        phantomItem->detach();
        return placePhantom (root, root->getNumSubItems());
    }

    auto* traceRow = dynamic_cast<TraceTreeViewItem*> (row);
    // Over the phantom row itself everything stays as it is: the place does not jump under a
    // resting mouse, and a folder waiting to open keeps its timer. The placeholder row is let
    // through so that an empty tree can take a drop.
    if (traceRow == nullptr && dynamic_cast<NoDataItem*> (row) == nullptr)
        return;
    if (row->isSelected())
        return phantomItem->detach();

    // Moves are also reported while the mouse rests: the wait starts when it reaches the folder.
    if (traceRow != nullptr && traceRow->isFolderItem() && ! traceRow->isOpen())
    {
        if (traceRow->getPath() != hoveredFolder || openProxy == nullptr)
        {
            hoveredFolder = traceRow->getPath();
            openProxy = std::make_unique<TimerProxy<TraceTreeView>> (*this, &TraceTreeView::openHoveredFolder, openFolderDelayMs);
        }
    }
    else
    {
        hoveredFolder.clear();
        openProxy.reset();
    }

    auto* parent = row->getParentItem();
    auto index = indexWithoutPhantom (row);
    // The row's top as the rows under the mouse lie now (its position may be laid out anew).
    auto rowTop = y;
    while (rowTop > 0 && getItemAt (rowTop - 1) == row)
        --rowTop;
    // The upper half of a row means before it, the lower half after it. For a row at 40 with
    // height 20, y = 50 still means before and y = 51 after. The lower half of an open folder
    // means its first place inside, because that is what lies directly below.
    if (y > rowTop + row->getItemHeight() / 2)
    {
        if (traceRow != nullptr && traceRow->isFolderItem() && traceRow->isOpen())
            parent = row, index = 0;
        else
            ++index;
    }

    // Onto its own place: before or after itself in its own folder moves nothing.
    if (sameTree && parent == first->getParentItem())
    {
        // With the dragged row at 2, index 2 is the place before it (delta 0) and index 3 the
        // place after it (delta 1).
        auto delta = index - indexWithoutPhantom (first);
        if (delta == 0 || delta == 1)
            return phantomItem->detach();
    }
    phantomItem->detach();
    placePhantom (parent, index);
}

void TraceTreeView::openHoveredFolder()
{
    // The last move left the mouse on the folder (or on the phantom row beside it); bounds,
    // not contains(): the drag's image window lies over the mouse.
    auto position = getLocalPoint (nullptr, juce::Desktop::getMousePosition());
    // Looked up by path, as the row may have been deleted or rebuilt during the wait.
    if (auto* folder = findItemForFile (hoveredFolder); folder != nullptr && getLocalBounds().contains (position) && folder->isFolderItem())
        folder->setOpen (true);
}

void TraceTreeView::itemDragExit (const SourceDetails&)
{
    openProxy.reset();
    phantomItem.reset();
}

void TraceTreeView::dragOperationEnded (const SourceDetails&)
{
    clearSelectedItems();
}

bool TraceTreeView::shouldDropFilesWhenDraggedExternally (const SourceDetails&, juce::StringArray& files, bool& canMoveFiles)
{
    files = getFilesToDrag();
    canMoveFiles = false;   // the desktop gets copies; the library keeps its files
    return ! files.isEmpty();
}

void TraceTreeView::itemDropped (const SourceDetails& details)
{
    openProxy.reset();
    auto* source = dynamic_cast<TraceTreeView*> (details.sourceComponent.get());
    auto* target = phantomItem != nullptr ? dynamic_cast<TraceTreeViewItem*> (phantomItem->getParentItem()) : nullptr;
    if (source == nullptr || target == nullptr)
        return phantomItem.reset();

    // Both values are read before the phantom goes, since they exist only while it has a place in
    // the tree.
    int insertIndex = phantomItem->getIndexInParent();
    const int phantomRow = phantomItem->getRowNumberInTree();
    phantomItem.reset();

    // The selected rows, without those inside another selected folder (they move with it).
    juce::Array<TraceTreeViewItem*> items;
    for (int i = 0; i < source->getNumSelectedItems(); ++i)
        if (auto* item = dynamic_cast<TraceTreeViewItem*> (source->getSelectedItem (i)))
        {
            bool inside = false;
            for (auto* parent = item->getParentItem(); parent != nullptr && ! inside; parent = parent->getParentItem())
                inside = parent->isSelected();
            if (! inside)
                items.add (item);
        }
    if (items.isEmpty())
        return;

    auto* first = items.getFirst();
    // The phantom's index still counts the dragged row above it. With A, B, C and the phantom at
    // 3, dragging A gives 3 - 1 = 2, which makes B, C, A.
    if (source == this && first->getParentItem() == target && first->getIndexInParent() < insertIndex)
        --insertIndex;
    // Every item goes to the same insertIndex, so the order of the moves decides the order of the
    // rows. In A, B, C, D, moving A and B to the end (index 3) gives B, C, D, A and then C, D, A,
    // B. Moving C and D to the top has to start with D: D, A, B, C and then C, D, A, B.
    const bool forwards = source != this || (first->getParentItem() == target && first->getRowNumberInTree() < phantomRow);
    if (! forwards)
        std::reverse (items.begin(), items.end());

    const juce::File targetFolder (target->getPath());
    for (auto* item : items)
    {
        // A copy, because the row may be deleted by the move while its path is still needed for
        // the colours below.
        const auto oldPath = item->getPath();
        if (! juce::File (oldPath).exists())
            continue;
        if (item->getParentItem() == target)
        {
            // Takes a distance, not a place: from index 0 to place 2 is +2. Nothing moves on disk
            // here.
            target->moveChild (item->getFileName(), insertIndex - item->getIndexInParent());
        }
        else
        {
            juce::File oldFile (oldPath);
            // A folder never moves into itself or below itself.
            if (targetFolder == oldFile || targetFolder.isAChildOf (oldFile))
                continue;
            // Holds paths instead of rows, because a question to the user may be answered after
            // the rows have been rebuilt.
            TraceMoveOperation move { oldPath, targetFolder.getChildFile (item->getFileName()).getFullPathName(),
                                      target->getPath(), source, this, insertIndex };
            if (juce::File (move.newPath).exists())
                askToOverwrite (move);
            else
                performMove (move);
        }
        source->traceColours.erase (oldPath);
        traceColours.erase (oldPath);
    }

    // Looked up again: the moves above may have rebuilt the rows, so target can no longer be
    // relied on.
    if (auto* folder = findItemForFile (targetFolder.getFullPathName()); folder != nullptr && ! folder->isOpen())
        folder->setOpen (true);
}

void TraceTreeView::askToOverwrite (const TraceMoveOperation& move)
{
    // The move is captured by value, and the target tree is checked when the answer comes, as it
    // may be gone by then.
    askToOverwriteTrace (juce::File (move.newPath).getFileName(), [move]
    {
        if (move.targetTree != nullptr)
            move.targetTree->performMove (move);
    });
}

// Runs on the tree that receives the item. Everything is found anew from the paths, and if the
// row, the target folder or the file has gone meanwhile, nothing is changed.
void TraceTreeView::performMove (const TraceMoveOperation& move)
{
    auto* source = move.sourceTree.getComponent();
    auto* item = source != nullptr ? source->findItemForFile (move.oldPath) : nullptr;
    auto* target = findItemForFile (move.targetFolder);
    auto* oldParent = item != nullptr ? dynamic_cast<TraceTreeViewItem*> (item->getParentItem()) : nullptr;
    if (oldParent == nullptr || target == nullptr || ! juce::File (move.oldPath).exists())
        return;

    // The second false leaves the other selected rows selected.
    item->setSelected (false, false);
    // From here until the unique_ptr takes it, no one owns the row; a return put in between would
    // leak it.
    oldParent->detachChild (*item);
    source->addPlaceholderIfEmpty();
    // The row of the trace it replaces (the exact name: on Linux "A.srf" is another file).
    if (auto* replaced = target->findChild (juce::File (move.newPath).getFileName()))
        target->removeChild (*replaced);

    // The listener may rebuild either tree during this call, which is why the target folder is
    // looked up once more before the row goes in.
    noteFileMoved (move.newPath, move.oldPath);
    // Deletes the row unless it finds its new place. The index is limited because rows may have
    // gone since it was taken: at place 3 of three rows, with the replaced one removed, the row
    // goes to 2.
    std::unique_ptr<TraceTreeViewItem> moved (item);
    // The panel moved it on disk; when that failed the row goes until the trees are read again.
    if ((target = findItemForFile (move.targetFolder)) != nullptr && juce::File (move.newPath).exists())
        target->insertItem (moved.release(), juce::jlimit (0, target->getNumSubItems(), move.insertIndex));
}

//==============================================================================
bool TraceTreeView::isTraceFileName (const juce::String& fileName) const
{
    auto extension = traceKind == 1 ? ".srf" : traceKind == 2 ? ".trf" : "";
    // The extension alone, four characters long, is no trace name. A tree of another kind accepts
    // no name, and so no dragged files.
    return juce::String (extension).isNotEmpty() && fileName.endsWith (extension) && fileName.length() > 4;
}

bool TraceTreeView::isInterestedInFileDrag (const juce::StringArray& files)
{
    // One trace among the files is enough; filesDropped passes over the rest.
    for (auto& file : files)
        if (isTraceFileName (juce::File (file).getFileName()))
            return true;
    return false;
}

void TraceTreeView::fileDragEnter (const juce::StringArray& files, int x, int y)
{
    fileDragMove (files, x, y);
}

void TraceTreeView::fileDragMove (const juce::StringArray&, int, int y)
{
    // The selection merely shows where the files would go: filesDropped finds the row again from
    // the mouse position.
    if (auto* row = getItemAt (y); row != nullptr && row->canBeSelected())
        row->setSelected (true, true);
    else
        clearSelectedItems();
}

void TraceTreeView::fileDragExit (const juce::StringArray&) {}

void TraceTreeView::filesDropped (const juce::StringArray& files, int, int y)
{
    auto* row = dynamic_cast<TraceTreeViewItem*> (getItemAt (y));
    // Empty space and the placeholder stand for the root folder, and a file's row for the folder
    // it lies in.
    auto* targetItem = row != nullptr ? row : getRootTraceItem();
    if (targetItem == nullptr)
        return;
    juce::File folder (targetItem->getPath());
    if (! targetItem->isFolderItem())
        folder = folder.getParentDirectory();

    for (auto& path : files)
    {
        juce::File file (path);
        if (! isTraceFileName (file.getFileName()) || ! file.existsAsFile())
            continue;
        auto target = folder.getChildFile (file.getFileName());
        // A file dropped on its own folder would otherwise raise the question whether it should
        // overwrite itself.
        if (target == file)
            continue;
        if (! target.exists())
        {
            copyDroppedFile (file, folder);
            continue;
        }
        // Each name already taken gets its own question. The tree may be gone before the answer,
        // hence the guarded pointer and the copied paths.
        juce::Component::SafePointer<TraceTreeView> self (this);
        askToOverwriteTrace (file.getFileName(), [self, file, folder]
        {
            if (self != nullptr)
                self->copyDroppedFile (file, folder);
        });
    }
}

void TraceTreeView::copyDroppedFile (const juce::File& file, const juce::File& folder)
{
    // Completed beside the target before it replaces it: a failed copy loses nothing.
    auto target = folder.getChildFile (file.getFileName());
    auto temporary = vantor::SafeFiles::makeTemporarySibling (target);
    // The copy is moved into place only when it is complete. If either step fails, whatever was
    // written to the temporary file is removed and the user is told.
    if (! file.copyFileTo (temporary) || ! temporary.moveFileTo (target))
    {
        temporary.deleteFile();
        showBubble (nullptr, "\"" + file.getFileName() + "\" could not be copied into " + folder.getFullPathName() + ".");
        return;
    }
    // Reached only after both steps succeeded, so the order never names a file that was not
    // written.
    placeFirst (target.getFullPathName());
}
