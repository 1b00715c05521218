/*
 * Presents two trace trees, one rooted at the library folder and one at the session folder, as a
 * single library with a label for the session folder on top. Questions about the selection go to
 * the tree that has selected items, and changes to a path go to the first tree that holds it or
 * its parent folder. Focus changes clear the selection of the tree that lost the focus. Events
 * from the trees and the label are passed to one listener. Editing the label or dropping a folder
 * leads to setSessionFolder() and then to the listener's sessionFolderChanged(); a drop may first
 * wait for the answer to a prompt.
 */
#include "ui/library/DataLibrary.h"

#include "app/SafeFiles.h"
#include "ui/library/PromptWithOptOut.h"
#include "ui/widgets/BubbleMessage.h"
#include "ui/widgets/IIconFactory.h"
#include "ui/widgets/InputPrompt.h"

namespace
{
constexpr int separatorColourId = 0x630;
constexpr int bubbleMilliseconds = 5000;

}

/** Acts on the answer to "make this folder the session folder?". */
class DataLibrary::ReplaceHandler : public juce::ModalComponentManager::Callback
{
public:
    ReplaceHandler (PromptWithOptOut& promptShown, const juce::String& folder, DataLibrary& library)
        : prompt (promptShown), path (folder), owner (&library) {}

    // The opt-out counts only together with a yes; after any other answer the tick is ignored. It
    // is stored inverted: a ticked box writes false to promptSessionFolder, which folderDropped()
    // reads as "do not ask".
    void modalStateFinished (int result) override
    {
        if (result != 1 || path.isEmpty() || owner == nullptr)
            return;
        if (auto* model = owner->getModel())
            model->setProperty (ITraceDirectoryModel::promptSessionFolder, ! prompt.isOptOutTicked());
        owner->makeSessionFolder (path);
    }

private:
    // Still valid in modalStateFinished(), because the modal manager runs the callbacks before it
    // deletes a dismissed component.
    PromptWithOptOut& prompt;
    juce::String path;
    // The prompt does not block, so the library can be deleted before the answer arrives; the
    // pointer then reads as null.
    juce::Component::SafePointer<DataLibrary> owner;
};

DataLibrary::DataLibrary (int traceKind)
    : libraryTree (traceKind), sessionTree (traceKind)
{
    libraryTree.setListener (this);
    sessionTree.setListener (this);
    sessionTree.setShowPlaceholder (true);
    composite.addTree (sessionTree);
    composite.addTree (libraryTree);
    addAndMakeVisible (composite);
    addAndMakeVisible (sessionLabel);
    // Called by hand because the background and line colours are set nowhere else, and no change
    // event has set them yet.
    lookAndFeelChanged();
}

DataLibrary::~DataLibrary()
{
    // The trees are members of this object and are only shown by the composite, so they are taken
    // out before the members are destroyed.
    composite.removeAllTrees();
}

// Null or a model of another type fails the cast: this object then keeps its earlier model, while
// both trees still receive the new one.
void DataLibrary::setModel (IDataModel* model)
{
    if (auto* traces = dynamic_cast<ITraceDirectoryModel*> (model))
    {
        directoryModel = traces;
        IModeledObject::setModel (model);
    }
    libraryTree.setModel (model);
    sessionTree.setModel (model);
}

//==============================================================================
void DataLibrary::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

void DataLibrary::resized()
{
    sessionLabel.setBounds (0, 0, getWidth(), sessionLabelHeight);
    composite.setBounds (0, sessionLabelHeight, getWidth(), juce::jmax (0, getHeight() - sessionLabelHeight));
}

// Keeps the background colour for paint() until the next change of look or colours.
void DataLibrary::lookAndFeelChanged()
{
    backgroundColour = getLookAndFeel().findColour (juce::TreeView::backgroundColourId);
    // LookAndFeel::findColour() asserts in debug builds on an id that was never set, so the look
    // and feel in use has to define this one.
    sessionLabel.setLineColour (getLookAndFeel().findColour (separatorColourId));
    repaint();
}

void DataLibrary::colourChanged()
{
    lookAndFeelChanged();
}

// Keeps the selection to the tree that has the focus. If the focus goes to neither tree, or to no
// component at all, both selections are cleared. The listener is asked first and can refuse, for
// instance to keep a selection while a control that works on it is used.
void DataLibrary::focusOfChildComponentChanged (FocusChangeType)
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (listener != nullptr && ! listener->canDeselectFor (focused))
        return;

    // isParentOf() is false for the component itself, hence the separate comparison with the tree.
    auto inLibrary = focused != nullptr && (focused == &libraryTree || libraryTree.isParentOf (focused));
    auto inSession = focused != nullptr && (focused == &sessionTree || sessionTree.isParentOf (focused));
    if (! inSession)
        sessionTree.clearSelectedItems();
    if (! inLibrary)
        libraryTree.clearSelectedItems();
}

//==============================================================================
void DataLibrary::setListener (IDataLibrary::Listener* newListener)
{
    listener = newListener;
    // The label reports here only while there is a listener to pass its events to. The trees are
    // connected from the constructor on, so their handlers test for null.
    sessionLabel.setListener (newListener != nullptr ? this : nullptr);
}

// Goes by selection, not by focus. The library tree is asked first and wins if both have selected
// items; with no selection the result is null, which the callers turn into 0 or an empty value.
TraceTreeView* DataLibrary::getActiveTree()
{
    if (libraryTree.getNumSelectedItems() > 0)
        return &libraryTree;
    if (sessionTree.getNumSelectedItems() > 0)
        return &sessionTree;
    return nullptr;
}

void DataLibrary::deselectAll()
{
    libraryTree.clearSelectedItems();
    sessionTree.clearSelectedItems();
}

int DataLibrary::getNumSelectedItems()
{
    auto* tree = getActiveTree();
    return tree != nullptr ? tree->getNumSelectedItems() : 0;
}

juce::String DataLibrary::getSelectedPath (int index)
{
    auto* tree = getActiveTree();
    return tree != nullptr ? tree->getSelectedFile (index) : juce::String();
}

juce::StringArray DataLibrary::getSelectedPaths()
{
    auto* tree = getActiveTree();
    return tree != nullptr ? tree->getSelectedFiles() : juce::StringArray();
}

void DataLibrary::refresh (const juce::String& pathToSelect, bool startRename)
{
    libraryTree.refresh (pathToSelect, startRename);
    sessionTree.refresh (pathToSelect, startRename);
}

void DataLibrary::unmarkShownFile (const juce::String& path)
{
    libraryTree.forgetTraceColour (path);
    sessionTree.forgetTraceColour (path);
}

// Returning the void call ends the loop, so only one tree handles the path, the library tree being
// asked first. A path in neither tree is ignored.
void DataLibrary::removePath (const juce::String& path)
{
    for (auto* tree : { &libraryTree, &sessionTree })
        if (tree->findItemForFile (path) != nullptr)
            return tree->removeItemForFile (path);
}

void DataLibrary::createSessionSubfolder (const juce::String& name)
{
    auto folder = juce::File (getSessionFolder()).getChildFile (name);
    // The name is tested first, so a refused name creates nothing on disk. createDirectory() also
    // succeeds for a folder that already exists, and that folder is then selected like a new one.
    if (! InputPrompt::FileNameValidator::isUsableFileName (name) || ! folder.createDirectory())
        return;
    sessionTree.clearSelectedItems();
    // The true opens the folder's name for editing straight away.
    sessionTree.refresh (folder.getFullPathName(), true);
}

void DataLibrary::renameSelected()
{
    if (auto* tree = getActiveTree())
        tree->startRename();
}

// Searches by the old path, since that is the one the tree still knows.
void DataLibrary::renamePath (const juce::String& newPath, const juce::String& oldPath)
{
    for (auto* tree : { &libraryTree, &sessionTree })
        if (tree->findItemForFile (oldPath) != nullptr)
            return tree->renameFile (newPath, oldPath);
}

// Looks for the parent folder because the item itself is not in a tree yet. The path has to exist
// on disk by now: isDirectory() is false for a missing one, so a folder would be added as a file.
void DataLibrary::addPath (const juce::String& path)
{
    juce::File file (path);
    for (auto* tree : { &libraryTree, &sessionTree })
        if (auto* folder = tree->findItemForFile (file.getParentDirectory().getFullPathName()))
            return folder->fileAdded (file.getFileName(), file.isDirectory());
}

void DataLibrary::setLibraryFolder (const juce::String& path) { libraryTree.setRootFolder (path); }
juce::String DataLibrary::getLibraryFolder()                  { return libraryTree.getRootFolder(); }
juce::String DataLibrary::getSessionFolder()                  { return sessionTree.getRootFolder(); }

// Changes only what is shown: it neither touches the disk nor tells the listener, which is left to
// the callers.
void DataLibrary::setSessionFolder (const juce::String& path)
{
    sessionTree.setRootFolder (path);
    sessionLabel.setText (juce::File (path).getFileName());
    // Set before the refresh so that the library tree is rebuilt with the new session folder known
    // to it.
    libraryTree.setSessionFolder (path);
    libraryTree.refresh ({}, false);
}

// Takes a name relative to the session folder, not a full path.
void DataLibrary::addSessionItem (const juce::String& name)
{
    deselectAll();
    // The tree has to know the name before fileAdded() below, since the item is to be selected as
    // it is added.
    sessionTree.selectWhenAdded (name);
    if (auto* root = sessionTree.findItemForFile (getSessionFolder()))
        root->fileAdded (name, juce::File (getSessionFolder()).getChildFile (name).isDirectory());
}

juce::String DataLibrary::getSelectedFolder()
{
    auto* tree = getActiveTree();
    return tree != nullptr ? tree->getSelectedFolder() : juce::String();
}

// A null factory leaves the present icons in place. A missing folder icon affects only the label;
// the trees still get theirs.
void DataLibrary::setIconFactory (IIconFactory* factory)
{
    if (factory == nullptr)
        return;
    if (auto icon = factory->createOpenFolderIcon())
    {
        icon->setColour (juce::Colour (sessionIconTint));
        sessionLabel.setIcon (std::move (icon));
    }
    libraryTree.setIcons (*factory);
    sessionTree.setIcons (*factory);
}

// Wraps each tree's state in an element of its own so that restoreState() can tell them apart. A
// tree without a state adds nothing. release() passes the element to its new parent, which deletes
// it.
std::unique_ptr<juce::XmlElement> DataLibrary::getState()
{
    auto state = std::make_unique<juce::XmlElement> ("DataLibraryState");
    if (auto library = libraryTree.getOpennessState())
        state->createNewChildElement ("TraceTreeViewState")->addChildElement (library.release());
    if (auto session = sessionTree.getOpennessState())
        state->createNewChildElement ("SessionTreeViewState")->addChildElement (session.release());
    return state;
}

// The tag names have to match those in getState(). The tree's own state is the first child of its
// wrapper; if either is missing, that tree stays as it is.
void DataLibrary::restoreState (const juce::XmlElement* state)
{
    if (state == nullptr || ! state->hasTagName ("DataLibraryState"))
        return;
    if (auto* library = state->getChildByName ("TraceTreeViewState"); library != nullptr && library->getFirstChildElement() != nullptr)
        libraryTree.restoreOpennessState (*library->getFirstChildElement());
    if (auto* session = state->getChildByName ("SessionTreeViewState"); session != nullptr && session->getFirstChildElement() != nullptr)
        sessionTree.restoreOpennessState (*session->getFirstChildElement());
}

//==============================================================================
void DataLibrary::itemRenamed (const juce::File& newFile, const juce::File& oldFile)
{
    if (listener != nullptr)
        listener->itemRenamed (newFile, oldFile);
}

void DataLibrary::contextMenuRequested()
{
    if (listener != nullptr)
        listener->contextMenuRequested();
}

void DataLibrary::selectionChanged()
{
    if (listener != nullptr)
        listener->selectionChanged();
}

void DataLibrary::sessionIconDoubleClicked()
{
    if (listener != nullptr)
        listener->sessionIconDoubleClicked();
}

// Checks the new name, then announces the rename, has the listener handle it and moves the view to
// the new path. Where the name is refused or taken, the label goes back to the old one.
void DataLibrary::sessionNameEdited()
{
    if (listener == nullptr)
        return;

    auto newName = sessionLabel.getText().trim();
    juce::File oldFolder (getSessionFolder());
    auto oldName = oldFolder.getFileName();
    // The name becomes a folder next to the old one: "", "." and ".." would name another
    // place; the editor's filter keeps separators out.
    if (newName == oldName || ! InputPrompt::FileNameValidator::isUsableFileName (newName))
        return sessionLabel.setText (oldName);

    // The folder keeps its parent: "New" typed for "/Traces/Old" gives "/Traces/New".
    auto newFolder = oldFolder.getParentDirectory().getChildFile (newName);
    // On a file system that ignores case, exists() is true for "Session" when the folder is
    // "session", though both are the same folder. Without this exception such a rename would be
    // reported as a name already taken.
    auto caseOnly = newName.equalsIgnoreCase (oldName);
    // A case-only change is accepted only where the existing folder is this one: on Linux
    // "Session" beside "session" is another folder, which the move would destroy.
    if (newFolder.exists() && ! (caseOnly && vantor::SafeFiles::isSameFile (newFolder, oldFolder)))
    {
        sessionLabel.setText (oldName);
        showBubbleMessage (sessionLabel, "A folder with that name already exists.", bubbleMilliseconds);
        return;
    }

    // Announced first, as a rename in the trees is: the folder's watchers and the user's order
    // of its traces move along instead of the renamed folder being read as a new one.
    ITraceDirectoryModel* traces = nullptr;
    // Without a usable model only the announcement is skipped; the rename goes on.
    if (auto* model = getModel(); model != nullptr && model->getModel (traces) == IDataModel::ok && traces != nullptr)
        traces->announceRename (newFolder.getFullPathName(), oldFolder.getFullPathName());
    // This method does not move the folder on disk itself. The listener comes before
    // setSessionFolder() so that it has dealt with the rename when the tree is pointed at the new
    // path.
    listener->itemRenamed (newFolder, oldFolder);
    setSessionFolder (newFolder.getFullPathName());
    listener->sessionFolderChanged (newFolder.getFullPathName());
}

void DataLibrary::folderDropped (const juce::String& path)
{
    // Stays true without a model, so the question is asked unless a stored setting says otherwise.
    bool ask = true;
    if (auto* model = getModel())
        model->getBoolProperty (ITraceDirectoryModel::promptSessionFolder, ask);

    if (! ask)
        return makeSessionFolder (path);

    auto* prompt = new PromptWithOptOut ("Do you want to make this folder the new Session folder?");
    // The size has to be set before the centring, which works out the top left corner from it.
    prompt->setSize (390, 130);
    if (auto* top = getTopLevelComponent())
        prompt->setCentrePosition (top->getScreenBounds().getCentre());
    prompt->setVisible (true);
    // Returns at once; the answer arrives in ReplaceHandler. The modal manager takes over the
    // handler, and the last argument makes it delete the prompt on dismissal.
    prompt->enterModalState (true, new ReplaceHandler (*prompt, path, *this), true);
}

// The trees are switched first, so a listener that asks for the session folder during the call
// gets the new one.
void DataLibrary::makeSessionFolder (const juce::String& path)
{
    setSessionFolder (path);
    if (listener != nullptr)
        listener->sessionFolderChanged (path);
}
