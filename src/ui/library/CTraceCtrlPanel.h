#pragma once

#include "app/FreedesktopTrash.h"
#include "app/IDataModel.h"
#include "app/IModeledObject.h"
#include "app/SerializedApplicationCommandTarget.h"
#include "app/TimerProxy.h"
#include "ui/library/DataLibrary.h"
#include "ui/widgets/InputPrompt.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class CGraphMgr;
class ITrace;
class ITintableDrawable;

/** The data bar beside the live graph: a titled panel holding the data library of one trace
    kind ("Spectrum", mode 1, ".srf"; "Transfer Function", mode 2, ".trf") and the commands
    that organise its files on disk: new folders and session folders, the library root,
    rename and move (which keep loaded traces and the names inside the files in step), delete
    to the desktop's trash, revealing a file, refresh.

    Every panel of the process is in one registry, so that a deletion, a rename or a refresh
    made through one reaches the others. Message thread only; the command handlers run under
    the panel's (re-entrant) lock. */
class CTraceCtrlPanel : public juce::Component,
                        public SerializedApplicationCommandTarget,
                        public IDataLibrary::Listener,
                        public IModeledObject,
                        public IDataModel::Listener,
                        public InputPrompt::Listener,
                        private juce::Button::Listener
{
public:
    /** The owning view. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** A stored trace's name, data or file changed; null when several did. */
        virtual void traceChanged (std::shared_ptr<ITrace> trace) = 0;
        /** Refresh Data Library ran. */
        virtual void libraryRefreshed() = 0;
    };

    /** Refuses names of folders that exist in any listed folder. */
    class FolderNameValidator : public InputPrompt::Validator
    {
    public:
        explicit FolderNameValidator (juce::StringArray folders) : folders (std::move (folders)) {}
        bool validate (InputPrompt& prompt, const juce::String& text) override;

    private:
        juce::StringArray folders;
    };

    /** Asks for a folder; calls back with the chosen one, or an invalid File on cancel. */
    using FolderChooser = std::function<void (const juce::String& title, const juce::File& start,
                                              std::function<void (const juce::File&)> onChosen)>;
    using Clock = std::function<juce::Time()>;

    enum CommandIds
    {
        deleteSelectedCommand = 8991,
        openFileLocationCommand = 20480,
        newFolderCommand = 20483,
        refreshCommand = 20487,
        renameCommand = 20488,
        setFolderRootCommand = 20489,
        newFolderFromSelectionCommand = 20490,
        newSessionFolderCommand = 20491
    };

    static constexpr int panelWidth = 160;
    static constexpr int validateDelayMs = 500;
    static constexpr int newSessionFolderPrompt = 1;
    static constexpr juce::uint32 backgroundColourId = 0x500, outlineColourId = 0x501;

    /** Mode 1 spectrum traces, 2 transfer functions; any other has no kind. */
    CTraceCtrlPanel (const juce::String& name, int mode);
    ~CTraceCtrlPanel() override;

    void setListener (Listener* newListener) { listener = newListener; }
    /** The owning view's graph registry, in which "ActiveGraph" is found; may be null. */
    void setGraphOwner (CGraphMgr* owner) { graphOwner = owner; }
    void setIconFactory (IIconFactory* factory);
    void setFolderChooser (FolderChooser chooser) { folderChooser = std::move (chooser); }
    void setClock (Clock clockToUse) { clock = std::move (clockToUse); }
    void setTrash (vantor::FreedesktopTrash trashToUse) { trash = std::move (trashToUse); }

    IDataLibrary& getDataLibrary() { return library; }
    DataLibrary& getLibraryComponent() { return library; }
    int getMode() const { return mode; }
    /** ".srf", ".trf", or ".dat" for a panel of no kind. */
    juce::String getTraceExtension() const;
    juce::String GetSessionFolder();

    // The folder and file operations.
    void NewFolder();
    void NewFolderFromSelection();
    void NewSessionFolder();
    void SetFolderRoot();
    void DeleteSelected();
    /** Moves the items to the trash, without asking; also the remote API's. Paths outside the
        library root and the session folders are refused and logged. False when any item
        stayed. */
    bool DeletePaths (const juce::StringArray& paths);
    void OpenFileLocation();
    void Refresh();
    /** Where this panel's captures go: the session folder, else the library folder. */
    juce::String getCurrentFolder();
    /** Captures the trace of that id as a stored trace named name and writes it as name plus
        the panel's extension into the current folder (the remote API's capture). Null, with
        nothing kept, when the name is no plain file name, nothing could be captured or the file
        could not be written. Message thread. */
    std::shared_ptr<ITrace> captureTrace (const juce::String& name, const juce::String& traceId);
    /** Moves or renames a file or folder on disk and carries loaded traces along. */
    bool MoveOrRename (const juce::File& newFile, const juce::File& oldFile);
    /** The first of base, base-1, base-2 ... that names a folder in none of the folders. */
    static juce::String MakeUniqueFolderName (const juce::String& base, const juce::StringArray& folders);
    /** The first folder-1, folder-2 ... inside the folder (the session folder when empty)
        that does not exist. */
    juce::String MakeUniqueFolderPath (const juce::String& folder, const juce::String& base);
    /** "December15.2026": English month, day, ".", year, whatever the locale. */
    static juce::String formatSessionDate (juce::Time time);
    /** The trace library root and the two top folders a user may name in a chooser: a
        "Traces" folder, the parent of "Spectrum" or "Transfer Function", else the chosen
        folder's "Traces" child, made when missing; empty when none can be had. */
    static juce::String FindTracesRoot (const juce::File& chosen);

    void ApplyModelFolders();
    void ValidateGraph();
    static void ValidateAllGraphs();
    static void NotifyTraceChanged (std::shared_ptr<ITrace> trace);
    static void RefreshAll (const juce::String& path, CTraceCtrlPanel* caller = nullptr);
    static const juce::Array<CTraceCtrlPanel*>& getRegistry();

    // IModeledObject, IDataModel::Listener
    void setModel (IDataModel* model) override;
    void modelChanged (IDataModel* model) override;

    // IDataLibrary::Listener
    void itemRenamed (const juce::File& newFile, const juce::File& oldFile) override;
    void contextMenuRequested() override;
    void selectionChanged() override;
    void sessionFolderChanged (const juce::String& path) override;
    void sessionIconDoubleClicked() override;
    bool canDeselectFor (juce::Component* component) override;

    // InputPrompt::Listener
    void promptFinished (InputPrompt& prompt) override;

    // juce::ApplicationCommandTarget
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& info) override;

    // juce::Component
    void paint (juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;
    void focusOfChildComponentChanged (FocusChangeType cause) override;

    juce::Button& getDeleteButton() { return deleteButton; }
    juce::Button& getOptionsButton() { return optionsButton; }

private:
    void buttonClicked (juce::Button* button) override;
    void layoutChildren();
    void showOptionsMenu();
    void showMenu (const juce::Array<juce::CommandID>& commands, juce::Rectangle<int> target);
    bool isCommandActive (juce::CommandID command);
    bool isInsideLibrary (const juce::File& item);
    bool moveFile (const juce::File& newFile, const juce::File& oldFile);
    bool moveFolder (const juce::File& newFile, const juce::File& oldFile);
    void ApplyTrashResult (const juce::File& item, const vantor::FreedesktopTrash::Result& result);
    ITraceDirectoryModel* findDirectoryModel();
    void tintOptionsIcon();
    bool isTransientFocus (juce::Component* focused);
    void startValidateTimer();
    void ValidateAllGraphsOnce();

    juce::CriticalSection lock;
    const int mode;
    Listener* listener = nullptr;
    CGraphMgr* graphOwner = nullptr;
    IIconFactory* iconFactory = nullptr;
    ITraceDirectoryModel* directoryModel = nullptr;
    juce::Colour backgroundColour, outlineColour;
    juce::Label title;
    juce::DrawableButton optionsButton { "options", juce::DrawableButton::ImageOnButtonBackground };
    std::unique_ptr<ITintableDrawable> optionsIcon;
    DataLibrary library;
    juce::Component buttonBlock;
    juce::TextButton deleteButton { "Delete" };
    std::unique_ptr<TimerProxy<CTraceCtrlPanel>> validateTimer;
    FolderChooser folderChooser;
    std::unique_ptr<juce::FileChooser> nativeChooser;
    Clock clock;
    vantor::FreedesktopTrash trash;

    JUCE_DECLARE_NON_COPYABLE (CTraceCtrlPanel)
};
