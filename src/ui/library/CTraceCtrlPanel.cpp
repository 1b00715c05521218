/*
 * Runs the side panel that lists trace files from a library folder and a session folder, and
 * carries out the user's commands on them. Buttons, menus and key presses end in the same
 * handlers, which take the panel lock, change files on disk and then bring rows, stored traces and
 * graphs back in line. The folders come from a shared directory model: handlers write new paths
 * into it, and its change notice brings them back to the panel. A file-wide registry of live
 * panels lets a deletion, refresh or validation in one panel reach the others.
 */
#include "ui/library/CTraceCtrlPanel.h"

#include "app/ApplicationCommands.h"
#include "app/FileBrowser.h"
#include "app/Localiser.h"
#include "app/SafeFiles.h"
#include "data/CDataMgr.h"
#include "graph/CGraph.h"
#include "graph/CGraphMgr.h"
#include "traces/CTraceFile.h"
#include "traces/CTraceInfo.h"
#include "traces/ITrace.h"
#include "ui/library/TraceDirectoryModel.h"
#include "ui/widgets/BubbleMessage.h"
#include "ui/widgets/IIconFactory.h"
#include "ui/widgets/ITintableDrawable.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>

namespace
{
// Holds the panels that are alive now: the constructor adds each one and the destructor takes it
// out. The pointers are not owned, so code that calls out to listeners while walking the list
// works on a copy and checks membership again.
juce::Array<CTraceCtrlPanel*> registry;

// Indexed by juce::Time::getMonth(), which counts from 0, so January must stay first.
const char* const monthNames[] = { "January", "February", "March", "April", "May", "June", "July",
                                   "August", "September", "October", "November", "December" };

constexpr const char* dataCategory = "Data Storage and File Operations";
constexpr const char* traceCategory = "Trace";
constexpr const char* folderCategory = "Folder";

// Returns false on failure and leaves errno set, which moveFile reads straight afterwards to
// recognise a move between file systems. On POSIX an existing target file is replaced in one step.
bool renamePath (const juce::File& from, const juce::File& to)
{
    return std::rename (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0;
}

}

//==============================================================================
juce::String CTraceCtrlPanel::makeTraceId (int kind)
{
    // Without a data manager a random UUID stands in, and kind then has no influence on the id.
    if (auto* manager = CDataMgr::getInstanceIfExists())
        return manager->makeTraceId (kind);
    return juce::Uuid().toString();
}

// Resolves the links in the parent folder but keeps the last name as it is, so a symbolic link is
// judged by where it lies and not by what it points to. With /a/link pointing to /b, the item
// /a/link/x gives /b/x. The result is empty when the parent cannot be resolved or the name is not
// a plain file name.
juce::String CTraceCtrlPanel::canonicalPathOf (const juce::File& item)
{
    // realpath writes up to PATH_MAX bytes, the ending zero included, into a buffer passed by the
    // caller.
    char resolved[PATH_MAX];
    if (::realpath (item.getParentDirectory().getFullPathName().toRawUTF8(), resolved) == nullptr)
        return {};
    auto name = item.getFileName();
    if (! vantor::SafeFiles::isPlainFileName (name))
        return {};
    return juce::File (juce::String::fromUTF8 (resolved)).getChildFile (name).getFullPathName();
}

// Unlike canonicalPathOf, this resolves the whole path, the last part included, so the folder has
// to exist. Empty or unresolvable input gives an empty string, which isInsideLibrary skips as a
// root.
juce::String CTraceCtrlPanel::canonicalFolderOf (const juce::String& folder)
{
    char resolved[PATH_MAX];
    if (folder.isEmpty() || ::realpath (juce::File (folder).getFullPathName().toRawUTF8(), resolved) == nullptr)
        return {};
    return juce::String::fromUTF8 (resolved);
}

//==============================================================================
bool CTraceCtrlPanel::FolderNameValidator::validate (InputPrompt& prompt, const juce::String& text)
{
    // The name must be free in each of the folders, because a new session makes a folder of the
    // same name in all of them. One clash is enough to refuse the text, and the bubble is shown
    // beside the editor.
    for (auto& folder : folders)
    {
        if (juce::File (folder).getChildFile (text).isDirectory())
        {
            showBubbleMessage (prompt.getEditor(), "A folder with this name already exists.  Please specify a unique name for the new folder.",
                               InputPrompt::bubbleMilliseconds);
            return false;
        }
    }
    return true;
}

//==============================================================================
CTraceCtrlPanel::CTraceCtrlPanel (const juce::String& name, int panelMode)
    : mode (panelMode), library (panelMode)
{
    setName (name);
    // The lock is a juce::CriticalSection and so re-entrant: a handler holding it may call another
    // that takes it again, as NewFolderFromSelection does with MoveOrRename.
    const juce::ScopedLock sl (lock);
    layoutChildren();
    // Registration calls back into getAllCommands and getCommandInfo, and the latter reads the
    // library's selection, so the members must be built by now.
    getApplicationCommandManager().registerAllCommandsForTarget (this);
    // Key presses that reach the panel are looked up in the shared key mappings and turned into
    // commands.
    addKeyListener (getApplicationCommandManager().getKeyMappings());
    registry.add (this);
    TraceLibraryPanels::add (this);
}

CTraceCtrlPanel::~CTraceCtrlPanel()
{
    const juce::ScopedLock sl (lock);
    // Leaving the registry first means that broadcasts such as RefreshAll no longer find a panel
    // that is being taken apart.
    registry.removeAllInstancesOf (this);
    TraceLibraryPanels::remove (this);
    if (directoryModel != nullptr)
        directoryModel->removeListener (this);
    // The timer calls a method of this panel, so it has to go before the members that method uses.
    validateTimer.reset();
    discardPendingCapture();
    nativeChooser.reset();
    // The library is a member and outlives this body, so it is told to forget the panel before its
    // own destruction starts.
    library.setListener (nullptr);
}

const juce::Array<CTraceCtrlPanel*>& CTraceCtrlPanel::getRegistry() { return registry; }

// Builds the fixed parts once, from the constructor. The height of 60 is just a start value, and
// resized() later moves the button block and stretches the library to the real size.
void CTraceCtrlPanel::layoutChildren()
{
    setBounds (getX(), getY(), panelWidth, 60);

    title.setText (getName(), juce::dontSendNotification);
    title.setFont (juce::Font (16.0f));
    title.setBounds (7, 6, panelWidth, 20);
    // Clicks on the title pass through to the panel behind it.
    title.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (title);

    optionsButton.setBounds (135, 6, 18, 18);
    optionsButton.addListener (this);
    addAndMakeVisible (optionsButton);

    // The block holds two rows of buttons 19 high, at 6 and 28, which leaves 3 pixels between
    // them. Its y of 60 - 52 = 8 lasts until the next resize.
    buttonBlock.setBounds (6, getHeight() - 52, getWidth() - 14, 52);
    const int half = getWidth() / 2 - 7;
    captureButton.setBounds (0, 6, half, 19);
    captureAllButton.setBounds (half, 6, half, 19);
    infoButton.setBounds (0, 28, half, 19);
    deleteButton.setBounds (half, 28, half, 19);
    // The buttons of a row touch, so the edges that meet are drawn as joined.
    for (auto* button : { &captureButton, &infoButton })
        button->setConnectedEdges (juce::Button::ConnectedOnRight);
    for (auto* button : { &captureAllButton, &deleteButton })
        button->setConnectedEdges (juce::Button::ConnectedOnLeft);
    // Nothing is selected yet; selectionChanged() enables these two once there is something to act
    // on.
    infoButton.setEnabled (false);
    deleteButton.setEnabled (false);
    for (auto* button : { &captureButton, &captureAllButton, &infoButton, &deleteButton })
    {
        button->addListener (this);
        buttonBlock.addAndMakeVisible (button);
    }
    addAndMakeVisible (buttonBlock);

    // Called by hand to load the colours, since the first paint needs them even if the look and
    // feel does not change.
    lookAndFeelChanged();
    library.setListener (this);
    library.setTopLeftPosition (7, title.getBottom() + 3);
    addAndMakeVisible (library);
}

void CTraceCtrlPanel::resized()
{
    const juce::ScopedLock sl (lock);
    // The button block sticks to the bottom edge, and the library fills what is left between the
    // title and the block.
    buttonBlock.setTopLeftPosition (buttonBlock.getX(), getHeight() - buttonBlock.getHeight());
    // The clamp matters while the panel is small: at height 60 the library starts at 29, and 60 -
    // 29 - 52 = -21 becomes 0.
    library.setSize (juce::jmax (0, getWidth() - 14), juce::jmax (0, getHeight() - library.getY() - buttonBlock.getHeight()));
}

void CTraceCtrlPanel::paint (juce::Graphics& g)
{
    auto shape = [] (juce::Rectangle<float> area)
    {
        juce::Path path;
        // The radius is 8, cut down to half a side for a small area so that opposite corners do
        // not overlap.
        const auto cornerX = juce::jmin (area.getWidth() / 2.0f, 8.0f);
        const auto cornerY = juce::jmin (area.getHeight() / 2.0f, 8.0f);
        // The four flags stand for top left, top right, bottom left and bottom right, so the left
        // corners are round and the right ones square.
        path.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(), cornerX, cornerY,
                                  true, false, true, false);
        return path;
    };
    // The border comes from two fills: the full shape in the outline colour, then the same shape
    // one pixel smaller in the background colour on top. The order matters, as the other way round
    // the outline would cover everything.
    g.setColour (outlineColour);
    g.fillPath (shape (getLocalBounds().toFloat()));
    g.setColour (backgroundColour);
    g.fillPath (shape (getLocalBounds().reduced (1).toFloat()));
    g.setColour (outlineColour);
    g.drawRect (library.getBounds().expanded (1), 1);
}

void CTraceCtrlPanel::lookAndFeelChanged()
{
    const juce::ScopedLock sl (lock);
    // The colours are read from the default look and feel, so one set on this component alone has
    // no effect here.
    auto& lookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();
    backgroundColour = lookAndFeel.findColour ((int) backgroundColourId);
    outlineColour = lookAndFeel.findColour ((int) outlineColourId);
    tintOptionsIcon();
    repaint();
}

// The factory is passed on to the library too. A null factory leaves the options icon that is
// already there in place.
void CTraceCtrlPanel::setIconFactory (IIconFactory* factory)
{
    iconFactory = factory;
    library.setIconFactory (factory);
    if (factory != nullptr)
        optionsIcon = factory->createListIcon();
    tintOptionsIcon();
}

void CTraceCtrlPanel::tintOptionsIcon()
{
    // Both a colour change and a new icon factory lead here, and the colour change can come before
    // there is an icon, as it does in the constructor.
    if (optionsIcon == nullptr)
        return;
    optionsIcon->setColour (juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::TextButton::textColourOnId));
    if (auto* drawable = optionsIcon->getDrawable())
        optionsButton.setImages (drawable);
}

void CTraceCtrlPanel::focusOfChildComponentChanged (FocusChangeType)
{
    // The selection is dropped when the focus really moves to a component outside the panel.
    // Menus, questions and drags are exempt, or the command they belong to would find nothing
    // selected.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (! isTransientFocus (focused) && ! isParentOf (focused))
        library.deselectAll();
}

bool CTraceCtrlPanel::isTransientFocus (juce::Component* focused)
{
    // A menu or question opened on the selection takes the focus while it acts on it, and
    // gives it back to nobody in particular when it closes; a dragged row's image takes it
    // while the selection is being dragged.
    if (focused == nullptr || library.getSessionTree().isDragAndDropActive() || library.getLibraryTree().isDragAndDropActive())
        return true;
    // The focused component counts as transient if it is the current modal component or lies
    // inside it, such as the text editor of a prompt.
    auto* modal = juce::Component::getCurrentlyModalComponent();
    return modal != nullptr && (modal == focused || modal->isParentOf (focused));
}

void CTraceCtrlPanel::buttonClicked (juce::Button* button)
{
    const juce::ScopedLock sl (lock);
    if (button == &optionsButton)
        showOptionsMenu();
    else if (button == &captureButton)
        CaptureTrace();
    else if (button == &captureAllButton)
        CaptureAll();
    else if (button == &infoButton)
        ShowInfo();
    else if (button == &deleteButton)
        DeleteSelected();
}

//==============================================================================
void CTraceCtrlPanel::setModel (IDataModel* model)
{
    // The first model that is also a directory model is kept, and later ones do not replace it, so
    // the listener is registered once and the destructor has one to remove. The library receives
    // whatever model is passed, null included.
    if (auto* traces = dynamic_cast<ITraceDirectoryModel*> (model); traces != nullptr && directoryModel == nullptr)
    {
        directoryModel = traces;
        IModeledObject::setModel (model);
        directoryModel->addListener (this);
        ApplyModelFolders();
    }
    library.setModel (model);
}

void CTraceCtrlPanel::modelChanged (IDataModel* model)
{
    if (model != nullptr && model == directoryModel)
        ApplyModelFolders();
}

ITraceDirectoryModel* CTraceCtrlPanel::findDirectoryModel()
{
    // Falls back to asking the general model for a directory model when none was set directly. The
    // answer can be null, and the result is not stored.
    if (directoryModel != nullptr)
        return directoryModel;
    ITraceDirectoryModel* found = nullptr;
    if (auto* model = getModel(); model != nullptr && model->getModel (found) == IDataModel::ok)
        return found;
    return nullptr;
}

// Copies the folders from the model into the library. It runs when the model is first set and on
// each change notice from it, so it must cope with being called again when nothing differs.
void CTraceCtrlPanel::ApplyModelFolders()
{
    if (directoryModel == nullptr)
        return;
    juce::var root;
    directoryModel->getProperty (ITraceDirectoryModel::traceSearchPath, root);
    // With the root /data/Traces, mode 1 gives /data/Traces/Spectrum and mode 2 gives
    // /data/Traces/Transfer Function. Any other mode shows the root itself.
    auto kindFolder = mode == 1 ? "Spectrum" : mode == 2 ? "Transfer Function" : "";
    auto libraryFolder = juce::File::addTrailingSeparator (root.toString()) + kindFolder;
    // Compared as files, so a trailing separator does not count as a difference and cause a
    // needless reload.
    if (juce::File (libraryFolder) != juce::File (library.getLibraryFolder()))
        library.setLibraryFolder (libraryFolder);

    juce::String session;
    juce::var value;
    // Just modes 1 and 2 have a session path in the model. For other modes, or when the property
    // cannot be read, the session stays empty.
    if ((mode == 1 || mode == 2)
        && directoryModel->getProperty (mode == 1 ? ITraceDirectoryModel::spectrumSessionPath
                                                  : ITraceDirectoryModel::responseSessionPath, value) == IDataModel::ok)
    {
        session = value.toString();
        // A stored session folder may have been moved or deleted since it was saved, in which case
        // the default for this mode is shown.
        if (! juce::File (session).isDirectory())
            session = mode == 1 ? getDefaultSpectrumSessionPath() : getDefaultResponseSessionPath();
    }
    // A path that this panel itself sent to the model comes back through modelChanged; the check
    // keeps it from being set a second time.
    if (session != library.getSessionFolder())
        library.setSessionFolder (session);
}

juce::String CTraceCtrlPanel::getTraceExtension() const
{
    // moveFolder relies on this to pick out the trace files of a folder, so it has to agree with
    // the extension the files of each mode are stored under.
    return mode == 1 ? ".srf" : mode == 2 ? ".trf" : ".dat";
}

juce::String CTraceCtrlPanel::GetSessionFolder()
{
    const juce::ScopedLock sl (lock);
    return library.getSessionFolder();
}

void CTraceCtrlPanel::SetActiveGroup (const juce::Uuid& tabId)
{
    // The id is stored even when no group with it is found; remoteGroup then keeps its last value.
    groupId = tabId;
    auto* manager = CDataMgr::getInstanceIfExists();
    auto* tab = manager != nullptr ? manager->findGroupByUuid (tabId.toString()) : nullptr;
    if (tab != nullptr && tab->isRemote() != remoteGroup)
    {
        remoteGroup = tab->isRemote();
        // Capture All and Recapture depend on remoteGroup in isCommandActive, so menus and buttons
        // bound to them have to ask again.
        getApplicationCommandManager().commandStatusChanged();
    }
}

juce::String CTraceCtrlPanel::GetLibraryStateText()
{
    auto state = library.getState();
    if (state == nullptr)
        return {};
    // One line without an XML header, so the text can be stored or compared as a plain string.
    auto format = juce::XmlElement::TextFormat().singleLine().withoutHeader();
    format.customEncoding = "UTF-8";
    return state->toString (format);
}

//==============================================================================
juce::String CTraceCtrlPanel::MakeUniqueFolderName (const juce::String& base, const juce::StringArray& folders)
{
    // Tries the plain name first, then adds -1, -2 and so on until no folder in the list has a
    // subfolder called that. With "Folder" and "Folder-1" taken the result is "Folder-2". A plain
    // file of the same name does not count as taken.
    for (int number = 0;; ++number)
    {
        auto candidate = number == 0 ? base : base + "-" + juce::String (number);
        bool taken = false;
        for (auto& folder : folders)
            taken = taken || juce::File (folder).getChildFile (candidate).isDirectory();
        if (! taken)
            return candidate;
    }
}

juce::String CTraceCtrlPanel::MakeUniqueFolderPath (const juce::String& folder, const juce::String& base)
{
    // An empty folder means the session folder, and an empty base means "Folder".
    juce::File parent (folder.isEmpty() ? library.getSessionFolder() : folder);
    auto name = base.isEmpty() ? juce::String ("Folder") : base;
    // Counting starts at 1, so the number is there even when the bare name is free: the first
    // result is "Folder-1". Unlike MakeUniqueFolderName, a file with the name also counts as
    // taken.
    for (int number = 1;; ++number)
        if (auto candidate = parent.getChildFile (name + "-" + juce::String (number)); ! candidate.exists())
            return candidate.getFullPathName();
}

juce::String CTraceCtrlPanel::formatSessionDate (juce::Time time)
{
    // Month and day are joined without a space, so 5 March 2024 becomes "March5.2024". The result
    // serves as the suggested name for a new session folder.
    return juce::String (monthNames[time.getMonth()]) + juce::String (time.getDayOfMonth()) + "." + juce::String (time.getYear());
}

void CTraceCtrlPanel::NewFolder()
{
    const juce::ScopedLock sl (lock);
    auto session = library.getSessionFolder();
    // Without a session folder there is no place to create anything, so the command does nothing.
    if (session.isEmpty())
        return;
    auto name = MakeUniqueFolderName ("Folder", { session });
    library.addSessionItem (name);
    juce::File (session).getChildFile (name).createDirectory();
}

void CTraceCtrlPanel::NewFolderFromSelection()
{
    const juce::ScopedLock sl (lock);
    // The paths are copied before the tree gets its new row and before files start to move, as
    // both can change the selection.
    auto items = library.getSelectedPaths();
    if (items.isEmpty() || library.getSessionFolder().isEmpty())
        return;

    juce::File folder (MakeUniqueFolderPath (library.getSessionFolder(), "Folder"));
    library.addSessionItem (folder.getFileName());
    // If the folder cannot be made, the selected items stay where they are.
    if (! folder.createDirectory())
        return;
    // Existence is checked again for each item, because an earlier step of the loop may have moved
    // it: a selected file inside a selected folder travels with that folder. Each failed move is
    // reported by MoveOrRename, and the loop goes on with the rest.
    for (auto& item : items)
        if (juce::File (item).exists())
            MoveOrRename (folder.getChildFile (juce::File (item).getFileName()), juce::File (item));
}

void CTraceCtrlPanel::NewSessionFolder()
{
    const juce::ScopedLock sl (lock);
    if (directoryModel == nullptr)
        return;

    // The root comes from the model; if the property cannot be read, it is the folder above the
    // library folder, since the library shows one of the subfolders of the root.
    juce::var rootValue;
    juce::String root;
    if (directoryModel->getProperty (ITraceDirectoryModel::traceSearchPath, rootValue) == IDataModel::ok)
        root = rootValue.toString();
    else
        root = juce::File (library.getLibraryFolder()).getParentDirectory().getFullPathName();
    auto base = juce::File::addTrailingSeparator (root);
    // A session consists of a folder in each of these two, so the suggested name and the validator
    // check both.
    juce::StringArray folders { base + "Spectrum", base + "Transfer Function" };

    // A clock function, if set, replaces the system time and so fixes the suggested name.
    auto now = clock ? clock() : juce::Time::getCurrentTime();
    auto* prompt = new InputPrompt (nullptr, "New Session Folder");
    prompt->setText (MakeUniqueFolderName (formatSessionDate (now), folders));
    prompt->setFileNameFilter();
    prompt->setValidator (std::make_unique<FolderNameValidator> (folders));
    prompt->setListener (this);
    // The prompt carries its purpose and the base path with it. promptFinished reads them back by
    // position, so the order here and there must match.
    prompt->setUserData (juce::Array<juce::var> { newSessionFolderPrompt, base });
    prompt->runModally ([] (int) {});
}

void CTraceCtrlPanel::promptFinished (InputPrompt& prompt)
{
    const juce::ScopedLock sl (lock);
    // One listener serves several prompts; the first element of the user data says which one has
    // finished. Data that is not an array, or is empty, is ignored.
    auto data = prompt.getUserData();
    if (! data.isArray() || data.size() < 1)
        return;
    if ((int) data[0] == captureTracePrompt)
        return capturePromptFinished (prompt);
    if ((int) data[0] == captureAllPrompt)
        return captureAllPromptFinished (prompt);
    if (data.size() < 2 || (int) data[0] != newSessionFolderPrompt)
        return;

    auto name = prompt.getText();
    auto base = data[1].toString();
    // The text is checked again here because it becomes a folder name directly below the two base
    // folders.
    if (name.isEmpty() || base.isEmpty() || directoryModel == nullptr || ! InputPrompt::FileNameValidator::isUsableFileName (name))
        return;

    auto spectrum = juce::File (base + "Spectrum").getChildFile (name);
    auto response = juce::File (base + "Transfer Function").getChildFile (name);
    spectrum.createDirectory();
    response.createDirectory();
    // Both session paths are handed over in one call, and the change notice from the model makes
    // each listening panel pick the one for its mode. If a folder could not be created,
    // ApplyModelFolders finds no directory there and uses the default path.
    directoryModel->setProperties ({ ITraceDirectoryModel::spectrumSessionPath, ITraceDirectoryModel::responseSessionPath },
                                   { spectrum.getFullPathName(), response.getFullPathName() });
}

// Maps whatever the user picked to the folder named Traces or to the parent of the two kind
// folders. Picking /d/Traces/Spectrum gives /d/Traces, and picking /d gives /d/Traces, which is
// created if needed. A chosen file counts as its parent folder, and the result is empty when no
// folder can be found or made.
juce::String CTraceCtrlPanel::FindTracesRoot (const juce::File& chosen)
{
    auto folder = chosen.isDirectory() ? chosen : chosen.getParentDirectory();
    if (! folder.isDirectory())
        return {};
    auto name = folder.getFileName();
    if (name == "Traces")
        return folder.getFullPathName();
    if (name == "Spectrum" || name == "Transfer Function")
        return folder.getParentDirectory().getFullPathName();
    auto traces = folder.getChildFile ("Traces");
    if (traces.isDirectory() || traces.createDirectory())
        return traces.getFullPathName();
    return {};
}

void CTraceCtrlPanel::SetFolderRoot()
{
    const juce::ScopedLock sl (lock);
    juce::Component::SafePointer<CTraceCtrlPanel> self (this);
    // Shared by both choosers below. It can run long after this method has returned, so it holds a
    // safe pointer and gives up if the panel is gone. An empty file means that the choice was
    // cancelled.
    auto onChosen = [self] (const juce::File& chosen)
    {
        if (self == nullptr || chosen == juce::File())
            return;
        const juce::ScopedLock sl2 (self->lock);
        auto root = FindTracesRoot (chosen);
        if (auto* model = self->directoryModel)
        {
            juce::String spectrum, response;
            if (root.isNotEmpty())
            {
                auto base = juce::File::addTrailingSeparator (root);
                // Each kind gets a "Session Data" folder under the new root, and these become the
                // session folders, so the panels do not go on pointing into the old library.
                juce::File (base + "Spectrum").getChildFile ("Session Data").createDirectory();
                juce::File (base + "Transfer Function").getChildFile ("Session Data").createDirectory();
                spectrum = juce::File (base + "Spectrum").getChildFile ("Session Data").getFullPathName();
                response = juce::File (base + "Transfer Function").getChildFile ("Session Data").getFullPathName();
            }
            model->setProperties ({ ITraceDirectoryModel::traceSearchPath, ITraceDirectoryModel::spectrumSessionPath,
                                    ITraceDirectoryModel::responseSessionPath },
                                  { root, spectrum, response });
        }
        // Traces shown from files of the old library leave the graph.
        if (self->graphOwner != nullptr)
            if (auto* graph = self->graphOwner->findGraph ("ActiveGraph"))
                if (auto* manager = CDataMgr::getInstanceIfExists())
                    for (auto& id : graph->getTraceNames())
                        if (auto trace = graph->findTrace (id); trace != nullptr && trace->getFilePath().isNotEmpty())
                            manager->removeTraceById (id);
    };

    auto start = juce::File (library.getLibraryFolder()).getParentDirectory();
    // A chooser function, if set, takes the place of the native dialog and gets the same callback.
    if (folderChooser)
        return folderChooser ("Select trace folder", start, onChosen);

    // Kept as a member because an asynchronous juce::FileChooser has to live until its callback
    // has run.
    nativeChooser = std::make_unique<juce::FileChooser> ("Select trace folder", start, "*");
    nativeChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                                [onChosen] (const juce::FileChooser& chooser) { onChosen (chooser.getResult()); });
}

//==============================================================================
bool CTraceCtrlPanel::MoveOrRename (const juce::File& newFile, const juce::File& oldFile)
{
    const juce::ScopedLock sl (lock);
    auto* model = findDirectoryModel();
    // The model is asked to hold the target path just when something there is about to be
    // replaced. The flag is stored because the target will exist after the move in any case, and
    // hold and release must come in pairs.
    const bool held = model != nullptr && newFile.exists();
    if (held)
        model->holdFile (newFile.getFullPathName());

    // Stays false when the old item is neither a file nor a folder, for instance because it has
    // vanished; the alert below then reports it.
    bool moved = false;
    if (oldFile.existsAsFile())
        moved = moveFile (newFile, oldFile);
    else if (oldFile.isDirectory())
        moved = moveFolder (newFile, oldFile);

    if (held)
        model->releaseFile (newFile.getFullPathName());

    // Tells the user about the failure, unless source and target are the same path.
    if (! moved && newFile != oldFile)
    {
        Localiser::getInstance()->showAlertAsync ("\"" + oldFile.getFileName() + "\" could not be moved to "
                                                      + newFile.getFullPathName() + ".", {}, false);
        // Read again once the caller (a tree in the middle of a drop) has returned.
        juce::Component::SafePointer<CTraceCtrlPanel> self (this);
        juce::MessageManager::callAsync ([self] { if (self != nullptr) self->library.refresh ({}, false); });
    }
    return moved;
}

bool CTraceCtrlPanel::moveFile (const juce::File& newFile, const juce::File& oldFile)
{
    // With equal paths the rename is skipped, but the stored traces below still get their path and
    // name from the file.
    if (newFile != oldFile)
    {
        // A rename replaces an existing file at once; only across file systems is a copy made,
        // completed beside the target before it replaces it.
        if (! renamePath (oldFile, newFile))
        {
            // Must directly follow the failed rename, before another call can change errno. Any
            // error other than a move across file systems is final.
            if (errno != EXDEV)
                return false;
            // The copy goes next to the target, so the second rename stays within one file system
            // and the target is not seen half written. The source is deleted last, once the new
            // file is in place.
            auto temporary = vantor::SafeFiles::makeTemporarySibling (newFile);
            if (! oldFile.copyFileTo (temporary) || ! renamePath (temporary, newFile))
            {
                temporary.deleteFile();
                return false;
            }
            oldFile.deleteFile();
        }
    }

    auto* manager = CDataMgr::getInstanceIfExists();
    // Looked up by the old path, because the stored traces still carry it at this point.
    auto ids = manager != nullptr ? manager->getStoredTraceIdsByPath (oldFile.getFullPathName()) : juce::StringArray();
    if (! ids.isEmpty())
    {
        bool written = false;
        // Several stored traces can come from one file. All of them get the new path and name, but
        // the file is written just until one write succeeds.
        for (auto& id : ids)
        {
            auto trace = manager->findTrace (id);
            if (trace == nullptr)
                continue;
            trace->setFilePath (newFile.getFullPathName());
            trace->setName (newFile.getFileNameWithoutExtension());
            // The name inside the file follows the file's name.
            if (! written)
                written = CTraceFile::writeTraceFile (*trace, newFile);
        }
        NotifyTraceChanged (nullptr);
        return true;
    }

    // Reading the file rewrites the name inside it when it differs from the file's name.
    CTraceFile::readTraceFile (newFile, makeTraceId);
    // No stored trace belonged to the old path, but one may belong to the new path if the move
    // replaced its file, and then the listeners have to hear of it.
    if (manager != nullptr && ! manager->getStoredTraceIdsByPath (newFile.getFullPathName()).isEmpty())
        NotifyTraceChanged (nullptr);
    return true;
}

bool CTraceCtrlPanel::moveFolder (const juce::File& newFile, const juce::File& oldFile)
{
    // Collected before the rename, since afterwards the old paths can no longer be listed. Hidden
    // files, files with another extension and those behind symbolic links are left out.
    juce::Array<juce::File> traces;
    for (auto& file : oldFile.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
        if (file.hasFileExtension (getTraceExtension()) && ! file.isHidden())
            traces.add (file);

    // Reports success, as nothing has to move.
    if (newFile.getFullPathName() == oldFile.getFullPathName())
        return true;

    bool moved = false;
    if (newFile.exists())
    {
        // A free name beside the target, used as a stepping stone in both cases below.
        auto temporary = vantor::SafeFiles::makeTemporarySibling (newFile);
        if (vantor::SafeFiles::isSameFile (newFile, oldFile))
        {
            // One folder under two spellings (a file system that ignores letter case).
            moved = renamePath (oldFile, temporary) && renamePath (temporary, newFile);
        }
        else
        {
            // The folder there steps aside, this one takes its place, and the old one goes to
            // the trash. The move is done once both renames are; a trash that fails is
            // reported on its own, the old folder then stays beside under its temporary name.
            moved = renamePath (newFile, temporary) && renamePath (oldFile, newFile);
            if (moved)
                ApplyTrashResult (temporary, trash.moveToTrash (temporary));
        }
    }
    else
    {
        // Nothing is in the way, so one rename is enough.
        moved = renamePath (oldFile, newFile);
    }
    if (! moved)
        return false;

    auto* manager = CDataMgr::getInstanceIfExists();
    if (manager == nullptr)
        return true;
    bool changed = false;
    // Used to cut the old folder off each path. Moving /s/A to /s/B, the length is 4, so
    // /s/A/x/t.srf leaves /x/t.srf and becomes /s/B/x/t.srf.
    const auto oldLength = oldFile.getFullPathName().length();
    for (auto& file : traces)
    {
        auto newPath = newFile.getFullPathName() + file.getFullPathName().substring (oldLength);
        for (auto& id : manager->getStoredTraceIdsByPath (file.getFullPathName()))
            if (auto trace = manager->findTrace (id))
            {
                // Just the path changes here. The file names stay the same, so neither the trace
                // names nor the contents of the files need rewriting, unlike in moveFile.
                trace->setFilePath (newPath);
                changed = true;
            }
    }
    if (changed)
        NotifyTraceChanged (nullptr);
    return true;
}

void CTraceCtrlPanel::itemRenamed (const juce::File& newFile, const juce::File& oldFile)
{
    MoveOrRename (newFile, oldFile);
}

//==============================================================================
void CTraceCtrlPanel::DeleteSelected()
{
    const juce::ScopedLock sl (lock);
    auto paths = library.getSelectedPaths();
    if (paths.isEmpty())
        return;

    // The wording of the question depends on what is selected: one file, one folder, or the
    // general text for several items and for a single one that no longer exists.
    juce::String key ("DeleteTraceFilesAndFolders");
    if (paths.size() == 1)
    {
        juce::File item (paths[0]);
        if (item.existsAsFile())
            key = "DeleteTraceFile";
        else if (item.isDirectory())
            key = "DeleteTraceFolder";
    }

    // The paths are captured by value, so the answer applies to what was selected when the
    // question was asked, even if the selection changes while it is open.
    juce::Component::SafePointer<CTraceCtrlPanel> self (this);
    Localiser::getInstance()->askYesNoAsync (key, [self, paths] (bool yes)
    {
        if (yes && self != nullptr)
            self->DeletePaths (paths);
    });
}

// Guards DeletePaths. Item and roots are both brought to canonical form first, so a path that
// leaves the library through a linked folder or ".." is not taken for a child of it.
bool CTraceCtrlPanel::isInsideLibrary (const juce::File& item)
{
    auto path = canonicalPathOf (item);
    if (path.isEmpty())
        return false;

    // The folders shown now count as roots, and so do those in the model, which may include the
    // session folder of the other kind.
    juce::StringArray roots { library.getLibraryFolder(), library.getSessionFolder() };
    if (directoryModel != nullptr)
        for (auto id : { ITraceDirectoryModel::traceSearchPath, ITraceDirectoryModel::spectrumSessionPath,
                         ITraceDirectoryModel::responseSessionPath })
        {
            juce::var value;
            if (directoryModel->getProperty (id, value) == IDataModel::ok)
                roots.add (value.toString());
        }

    juce::File canonical (path);
    // isAChildOf is strict: a root does not count as inside itself. Under the root
    // /d/Traces/Spectrum, /d/Traces/Spectrum/a.srf passes and /d/Traces/Spectrum does not. Roots
    // that are empty or missing are skipped.
    for (auto& root : roots)
        if (auto folder = canonicalFolderOf (root); folder.isNotEmpty() && canonical.isAChildOf (juce::File (folder)))
            return true;
    return false;
}

bool CTraceCtrlPanel::DeletePaths (const juce::StringArray& paths)
{
    const juce::ScopedLock sl (lock);
    // Turns false when an item is refused or cannot be trashed. The loop still goes on with the
    // remaining items, and an item that was already gone does not count as a failure.
    bool allGone = true;
    for (auto& path : paths)
    {
        juce::File item (path);
        // A link whose target is missing does not exist for exists(), so it is asked for
        // separately and goes to the trash like any other item. For an item that is really gone
        // just the rows are removed.
        if (! item.exists() && ! item.isSymbolicLink())
        {
            for (auto* panel : registry)
                panel->library.removePath (path);
            continue;
        }
        if (! isInsideLibrary (item))
        {
            juce::Logger::writeToLog ("Refused to delete " + path + ": it lies outside the trace library and the session folders");
            allGone = false;
            continue;
        }

        // The row goes only once the item is in the trash: a failure leaves both in place.
        auto result = trash.moveToTrash (item);
        ApplyTrashResult (item, result);
        allGone = allGone && result.ok;
    }
    // Graphs may still show traces of the deleted files, so they are checked a little later.
    startValidateTimer();
    return allGone;
}

// Also used by moveFolder for the folder it has replaced. On failure the user sees the error and
// the rows stay; on success the item leaves each panel, since several may list the same folder.
void CTraceCtrlPanel::ApplyTrashResult (const juce::File& item, const vantor::FreedesktopTrash::Result& result)
{
    if (! result.ok)
    {
        Localiser::getInstance()->showAlertAsync (result.error, {}, false);
        return;
    }
    for (auto* panel : registry)
    {
        panel->library.removePath (item.getFullPathName());
        panel->library.unmarkShownFile (item.getFullPathName());
    }
}

void CTraceCtrlPanel::startValidateTimer()
{
    // A new timer takes the place of one still pending, so the delay starts afresh with each
    // deletion.
    validateTimer = std::make_unique<TimerProxy<CTraceCtrlPanel>> (*this, &CTraceCtrlPanel::ValidateAllGraphsOnce, validateDelayMs);
}

void CTraceCtrlPanel::ValidateAllGraphsOnce()
{
    ValidateAllGraphs();
}

// Compares the graph called "ActiveGraph" of this panel with the data manager and the files on
// disk, and removes traces that no longer have a basis. Without a graph or a manager there is
// nothing to check.
void CTraceCtrlPanel::ValidateGraph()
{
    auto* graph = graphOwner != nullptr ? graphOwner->findGraph ("ActiveGraph") : nullptr;
    auto* manager = CDataMgr::getInstanceIfExists();
    if (graph == nullptr || manager == nullptr)
        return;

    for (auto& id : graph->getTraceNames())
    {
        auto stored = manager->findTrace (id);
        // The manager no longer knows this trace, so it leaves the graph as well.
        if (stored == nullptr)
        {
            graph->removeTrace (id);
            continue;
        }
        if (stored->getOrigin() == 1)
            continue;
        auto shown = graph->findTrace (id);
        // A trace without a file path has no file that could have vanished or changed.
        if (shown == nullptr || shown->getFilePath().isEmpty())
            continue;

        juce::File file (shown->getFilePath());
        // Filled from the file's header. The trace goes if the file is missing or its capture time
        // differs from the one shown; if the header cannot be read, the trace stays.
        CTraceInfo info;
        // A header is enough to tell a replaced file from the one shown.
        if (! file.existsAsFile() || (CTraceFile::readTraceFileInfo (file, info) && info.captureTime != shown->getCreationTime()))
        {
            graph->removeTrace (id);
            manager->removeTrace (stored);
        }
    }
}

void CTraceCtrlPanel::ValidateAllGraphs()
{
    // Walks a copy of the registry and checks each panel against the real one, because removing
    // traces can run code that creates or destroys panels.
    for (auto* panel : juce::Array<CTraceCtrlPanel*> (registry))
        if (registry.contains (panel))
            panel->ValidateGraph();
}

void CTraceCtrlPanel::NotifyTraceChanged (std::shared_ptr<ITrace> trace)
{
    // Walks a copy for the same reason as ValidateAllGraphs: a listener may open or close panels.
    // The trace may be null, as after a move, when no single trace is meant.
    for (auto* panel : juce::Array<CTraceCtrlPanel*> (registry))
        if (registry.contains (panel) && panel->listener != nullptr)
            panel->listener->traceChanged (trace);
}

void CTraceCtrlPanel::showTraceChanged (std::shared_ptr<ITrace> trace)
{
    // Tells the listener of this panel alone, in contrast to NotifyTraceChanged, and then reads
    // the rows again.
    if (listener != nullptr)
        listener->traceChanged (trace);
    library.refresh ({}, false);
}

void CTraceCtrlPanel::RefreshAll (const juce::String& path, CTraceCtrlPanel* caller)
{
    // The path is meant for the caller's library; the other panels refresh with an empty one.
    for (auto* panel : registry)
        panel->library.refresh (panel == caller ? path : juce::String(), false);
}

void CTraceCtrlPanel::Refresh()
{
    const juce::ScopedLock sl (lock);
    // The rows are read first, then traces without a matching file are dropped, and the listener
    // is told last, when both are up to date.
    RefreshAll ({}, this);
    ValidateAllGraphs();
    if (listener != nullptr)
        listener->libraryRefreshed();
}

void CTraceCtrlPanel::OpenFileLocation()
{
    const juce::ScopedLock sl (lock);
    auto first = library.getSelectedPath (0);
    // With nothing selected the session folder is shown instead; with neither, nothing happens.
    auto target = first.isNotEmpty() ? first : library.getSessionFolder();
    if (target.isNotEmpty())
        vantor::FileBrowser::reveal (juce::File (target));
}

//==============================================================================
void CTraceCtrlPanel::sessionFolderChanged (const juce::String& path)
{
    // Sends a folder chosen in the library back to the model, so that other listeners follow.
    // Other modes have no session property to write.
    if (directoryModel != nullptr && (mode == 1 || mode == 2))
        directoryModel->setProperty (mode == 1 ? ITraceDirectoryModel::spectrumSessionPath : ITraceDirectoryModel::responseSessionPath, path);
}

void CTraceCtrlPanel::sessionIconDoubleClicked()
{
    NewSessionFolder();
}

bool CTraceCtrlPanel::canDeselectFor (juce::Component* component)
{
    // These buttons work on the selection or open a menu that does, so a click on one must not
    // clear it first.
    for (auto* button : { (juce::Component*) &optionsButton, (juce::Component*) &captureButton, (juce::Component*) &captureAllButton,
                          (juce::Component*) &infoButton, (juce::Component*) &deleteButton })
        if (component == button)
            return false;
    return ! isTransientFocus (component);
}

void CTraceCtrlPanel::selectionChanged()
{
    const int selected = library.getNumSelectedItems();
    const juce::File first (library.getSelectedPath (0));
    // Info works on exactly one file, not on a folder or on several items.
    const bool infoPossible = selected == 1 && first.existsAsFile();
    auto* graph = graphOwner != nullptr ? graphOwner->findGraph ("ActiveGraph") : nullptr;
    if (infoPossible && graph != nullptr)
    {
        // The newest trace of the file that the graph shows comes to the front.
        auto ids = CDataMgr::getInstance()->getStoredTraceIdsByPath (first.getFullPathName());
        // Goes from the last id to the first and stops at the first one the graph shows; ids that
        // are stored but not on the graph are passed over.
        for (int i = ids.size(); --i >= 0;)
            if (graph->findTrace (ids[i]) != nullptr)
            {
                graph->bringTraceToFront (ids[i]);
                break;
            }
    }
    infoButton.setEnabled (infoPossible);
    deleteButton.setEnabled (selected > 0);
    // Many commands are enabled by what is selected, see isCommandActive, so their state has to be
    // asked for again.
    getApplicationCommandManager().commandStatusChanged();
}

void CTraceCtrlPanel::contextMenuRequested()
{
    auto mouse = juce::Desktop::getMousePosition();
    showMenu ({ infoCommand, renameCommand, averageCommand, recaptureCommand, copyToAsciiCommand, exportToAsciiCommand,
                saveAsCommand, exportAsWeightingCurveCommand, newFolderFromSelectionCommand, openFileLocationCommand,
                deleteSelectedCommand },
              { mouse.x, mouse.y, 10, 10 });
}

void CTraceCtrlPanel::showOptionsMenu()
{
    auto mouse = juce::Desktop::getMousePosition();
    // hideAllCommand is not one of the panel's own commands. showMenu looks for another target and
    // leaves the entry out if there is none.
    showMenu ({ hideAllCommand, copyToAsciiCommand, exportToAsciiCommand, saveAsCommand, exportAsWeightingCurveCommand,
                newSessionFolderCommand, recaptureCommand, renameCommand, averageCommand, newFolderCommand,
                newFolderFromSelectionCommand, importTraceCommand, importAsciiCommand, setFolderRootCommand,
                openFileLocationCommand, refreshCommand },
              { mouse.x, mouse.y, 0, 0 });
}

void CTraceCtrlPanel::showMenu (const juce::Array<juce::CommandID>& commands, juce::Rectangle<int> target)
{
    // The panel's items run on this panel whatever has the keyboard focus when one is chosen;
    // another target's (the graph's "Hide All") goes through the command manager.
    auto& manager = getApplicationCommandManager();
    // The panel's own commands, used twice: to fill in the items here and to decide in the
    // callback who performs the chosen one.
    juce::Array<juce::CommandID> own;
    getAllCommands (own);
    juce::PopupMenu menu;
    for (auto command : commands)
    {
        juce::ApplicationCommandInfo info (command);
        // Own commands get their text and state straight from this panel. For others the manager
        // is asked, and a command without a target gets no menu item at all.
        if (own.contains (command))
            getCommandInfo (command, info);
        else if (auto* other = manager.getTargetForCommand (command, info); other == nullptr)
            continue;
        juce::PopupMenu::Item item (info.shortName);
        item.itemID = command;
        // getCommandInfo has set this flag from the selection as it is now, so the item shows
        // whether the command applies at the moment of opening.
        item.isEnabled = (info.flags & juce::ApplicationCommandInfo::isDisabled) == 0;
        juce::StringArray keys;
        for (auto& key : manager.getKeyMappings()->getKeyPressesAssignedToCommand (command))
            keys.add (key.getTextDescriptionWithIcons());
        item.shortcutKeyDescription = keys.joinIntoString (", ");
        menu.addItem (item);
    }
    // The menu is asynchronous and the panel may be gone when it closes. A result of 0 means that
    // it was dismissed without a choice.
    juce::Component::SafePointer<CTraceCtrlPanel> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (target), [self, own] (int chosen)
    {
        if (self == nullptr || chosen == 0)
            return;
        if (own.contains (chosen))
            self->perform (juce::ApplicationCommandTarget::InvocationInfo (chosen));
        else
            getApplicationCommandManager().invokeDirectly (chosen, false);
    });
}

//==============================================================================
void CTraceCtrlPanel::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    // These are the commands registered for the panel, and showMenu also treats them as its own. A
    // new command has to be added here, in getCommandInfo and in perform.
    commands.addArray ({ captureCommand, captureAllCommand, recaptureCommand, deleteSelectedCommand, openFileLocationCommand,
                         infoCommand, averageCommand, loadTraceCommand, importTraceCommand, saveAsCommand, copyToAsciiCommand,
                         exportToAsciiCommand, newFolderCommand, importAsciiCommand,
                         exportAsWeightingCurveCommand, loadReferenceFolderCommand, refreshCommand, renameCommand,
                         setFolderRootCommand, newFolderFromSelectionCommand, newSessionFolderCommand });
}

bool CTraceCtrlPanel::isCommandActive (juce::CommandID command)
{
    const auto selected = library.getNumSelectedItems();
    // With nothing selected the path is empty and the file does not exist, so the tests on it
    // below turn out false.
    const juce::File first (library.getSelectedPath (0));
    switch (command)
    {
        case captureAllCommand:             return ! remoteGroup;
        case recaptureCommand:              return ! remoteGroup && selected == 1 && first.existsAsFile();
        // Looks at the first selected item, so it stays active with several selected; Recapture
        // and Info ask for exactly one.
        case saveAsCommand:                 return first.existsAsFile();
        case deleteSelectedCommand:
        case copyToAsciiCommand:
        case exportToAsciiCommand:          return selected > 0;
        case openFileLocationCommand:       return selected == 1;
        case infoCommand:                   return selected == 1 && first.existsAsFile();
        case newFolderCommand:              return selected < 2;
        case exportAsWeightingCurveCommand: return mode == 2 && first.existsAsFile();
        case renameCommand:                 return selected == 1 && first.exists();
        case newFolderFromSelectionCommand:
        {
            auto paths = library.getSelectedPaths();
            // A single folder in the selection disables the command, and so does an empty
            // selection.
            bool allFiles = ! paths.isEmpty();
            for (auto& path : paths)
                allFiles = allFiles && juce::File (path).existsAsFile();
            return allFiles;
        }
        // Commands without a condition, such as Refresh or New Session Folder, are active whatever
        // is selected.
        default:                            return true;
    }
}

void CTraceCtrlPanel::getCommandInfo (juce::CommandID command, juce::ApplicationCommandInfo& result)
{
    // Keeps the entries below short. The flag stops buttons tied to a command from flashing when
    // it is run by a key press.
    auto set = [&] (const char* shortName, const char* description, const char* category)
    {
        result.setInfo (shortName, description, category, juce::ApplicationCommandInfo::dontTriggerVisualFeedback);
    };
    using juce::KeyPress;
    using juce::ModifierKeys;
    switch (command)
    {
        // The capture commands share the space bar: alone for Capture, with shift for Capture All,
        // and with command and shift for Recapture. The modifiers must stay distinct.
        case captureCommand:
            set ("Capture", "Capture", dataCategory);
            result.addDefaultKeypress (KeyPress::spaceKey, ModifierKeys::noModifiers);
            break;
        case captureAllCommand:
            set ("Capture All", "Capture All", dataCategory);
            result.addDefaultKeypress (KeyPress::spaceKey, ModifierKeys::shiftModifier);
            break;
        case recaptureCommand:
            set ("Recapture", "Recapture", dataCategory);
            result.addDefaultKeypress (KeyPress::spaceKey, ModifierKeys::commandModifier | ModifierKeys::shiftModifier);
            break;
        case loadTraceCommand:
            set ("Trace Data File...", "Load", dataCategory);
            result.addDefaultKeypress ('l', ModifierKeys::commandModifier);
            break;
        case importTraceCommand:            set ("Import Trace...", "Load", dataCategory); break;
        case saveAsCommand:                 set ("Save As", "Save", dataCategory); break;
        case deleteSelectedCommand:
            set ("Delete Selected Trace", "Delete", dataCategory);
            // Both delete and backspace work, as keyboards differ in which of the two they have.
            result.addDefaultKeypress (KeyPress::deleteKey, ModifierKeys::noModifiers);
            result.addDefaultKeypress (KeyPress::backspaceKey, ModifierKeys::noModifiers);
            break;
        case copyToAsciiCommand:
            set ("Copy To ASCII", "ASCII", dataCategory);
            result.addDefaultKeypress ('c', ModifierKeys::commandModifier);
            break;
        case exportToAsciiCommand:          set ("Export To ASCII", "ASCII", dataCategory); break;
        case openFileLocationCommand:       set ("Open file location", "Open file location", traceCategory); break;
        case infoCommand:                   set ("Info", "Info", traceCategory); break;
        case averageCommand:                set ("Average", "Average", traceCategory); break;
        case newFolderCommand:              set ("New Folder", "New Folder", traceCategory); break;
        case importAsciiCommand:            set ("Import ASCII...", "Import ASCII", traceCategory); break;
        case exportAsWeightingCurveCommand: set ("Export As Weighting Curve", "Export As Weighting Curve", traceCategory); break;
        case loadReferenceFolderCommand:    set ("Trace Folder...", "Trace Folder", traceCategory); break;
        case refreshCommand:
            set ("Refresh Data Library", "Refresh", dataCategory);
            result.addDefaultKeypress ('r', ModifierKeys::commandModifier);
            result.addDefaultKeypress (KeyPress::F5Key, ModifierKeys::noModifiers);
            break;
        case renameCommand:                 set ("Rename", "Rename Trace", traceCategory); break;
        case setFolderRootCommand:          set ("Set Folder Root...", "Set Folder Root", traceCategory); break;
        case newFolderFromSelectionCommand: set ("New Folder from Selection", "New Folder from Selection", traceCategory); break;
        case newSessionFolderCommand:       set ("New Session Folder", "New Session Folder", folderCategory); break;
        // An unknown id leaves the result untouched, its active state included.
        default: return;
    }
    // Menus, buttons and key presses take their enabled state from here.
    result.setActive (isCommandActive (command));
}

bool CTraceCtrlPanel::perform (const InvocationInfo& info)
{
    // Returns true for a command handled here; false lets the command manager offer it to the next
    // target in the chain.
    const juce::ScopedLock sl (lock);
    switch (info.commandID)
    {
        case captureCommand:                CaptureTrace(); return true;
        case captureAllCommand:             CaptureAll(); return true;
        case recaptureCommand:              RecaptureTrace(); return true;
        // Both commands open the same loader and differ just in menu text and shortcut.
        case loadTraceCommand:
        case importTraceCommand:            LoadTraces(); return true;
        case saveAsCommand:                 SaveTracesAs(); return true;
        case deleteSelectedCommand:         DeleteSelected(); return true;
        case copyToAsciiCommand:            CopyToAscii(); return true;
        case exportToAsciiCommand:          ExportToAscii(); return true;
        case openFileLocationCommand:       OpenFileLocation(); return true;
        case infoCommand:                   ShowInfo(); return true;
        case averageCommand:                AverageTraces(); return true;
        case newFolderCommand:              NewFolder(); return true;
        case importAsciiCommand:            ImportAscii(); return true;
        case exportAsWeightingCurveCommand: ExportAsWeightingCurve(); return true;
        case loadReferenceFolderCommand:    LoadReferenceFolder(); return true;
        case refreshCommand:                Refresh(); return true;
        case renameCommand:                 library.renameSelected(); return true;
        case setFolderRootCommand:          SetFolderRoot(); return true;
        case newFolderFromSelectionCommand: NewFolderFromSelection(); return true;
        case newSessionFolderCommand:       NewSessionFolder(); return true;
        default:                            return false;
    }
}
