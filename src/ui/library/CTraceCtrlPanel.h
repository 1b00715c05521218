#pragma once

#include "app/FreedesktopTrash.h"
#include "app/IDataModel.h"
#include "app/IModeledObject.h"
#include "app/SerializedApplicationCommandTarget.h"
#include "app/TimerProxy.h"
#include "ui/library/DataLibrary.h"
#include "traces/CTraceImportDlg.h"
#include "commands/ICommand.h"
#include "commands/ITraceLibraryPanel.h"
#include "ui/library/CTraceInfoCtrl.h"
#include "ui/widgets/InputPrompt.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class CGraphMgr;
class GraphViewController;
class ITrace;
class ITintableDrawable;

/** The data bar beside the live graph: a titled panel holding the data library of one trace
    kind ("Spectrum", mode 1, ".srf"; "Transfer Function", mode 2, ".trf") and the commands
    that turn live measurements into trace files and organise them on disk: Capture (Space),
    Capture All, Recapture, Save As, load and import, export, new folders and session folders,
    the library root, rename and move (which keep loaded traces and the names inside the files
    in step), delete to the desktop's trash, revealing a file, refresh.

    New captures, loads and imports always go to the session folder, under names that never
    overwrite earlier work. Every panel of the process is in one registry, so that a deletion,
    a rename or a refresh made through one reaches the others. Message thread only; the command
    handlers run under the panel's (re-entrant) lock. */
class CTraceCtrlPanel : public juce::Component,
                        public SerializedApplicationCommandTarget,
                        public IDataLibrary::Listener,
                        public IModeledObject,
                        public IDataModel::Listener,
                        public InputPrompt::Listener,
                        public CTraceImportDlg::Listener,
                        public CTraceInfoCtrl::Listener,
                        public ITraceLibraryPanel,
                        private juce::Button::Listener
{
public:
    /** The owning view: told of trace events, and asked to write traces as text. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** A stored trace's name, data or file changed; null when several did. */
        virtual void traceChanged (std::shared_ptr<ITrace> trace) = 0;
        /** A copy of the trace of that file was added to the active graph. */
        virtual void traceShown (const juce::String& filePath) = 0;
        /** Copy To ASCII: the traces as text on the clipboard. */
        virtual void copyTracesAsText (const std::vector<std::shared_ptr<ITrace>>& traces) = 0;
        /** The information sheet's "Copy to ASCII". */
        virtual void copyTraceAsText (std::shared_ptr<ITrace> trace) = 0;
        /** Export To ASCII: a trace file (or a folder of them) written as text to target. */
        virtual void exportAsText (const juce::File& source, const juce::File& target) = 0;
        /** Refresh Data Library ran. */
        virtual void libraryRefreshed() = 0;
    };

    /** Refuses names that cannot be one plain file name, and names whose trace file (folder,
        name, extension) exists, ignoring letter case. */
    class FileNameValidator : public InputPrompt::FileNameValidator
    {
    public:
        FileNameValidator (juce::String folder, juce::String extension);
        bool validate (InputPrompt& prompt, const juce::String& text) override;
        /** True when the trace file of that name is taken in the folder, ignoring case. */
        static bool isTaken (const juce::File& folder, const juce::String& name, const juce::String& extension);
        void showError (InputPrompt& prompt, const juce::String& text) override;

    private:
        juce::String folder, extension;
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

    /** Writes a trace file (the trace-file writer; tests put a failing one in). */
    using TraceWriter = std::function<bool (ITrace& trace, const juce::File& file)>;

    enum CommandIds
    {
        captureCommand = 8981,
        captureAllCommand = 8982,
        recaptureCommand = 8983,
        hideAllCommand = 8986,
        loadTraceCommand = 8988,
        importTraceCommand = 8989,
        saveAsCommand = 8990,
        deleteSelectedCommand = 8991,
        copyToAsciiCommand = 8992,
        exportToAsciiCommand = 9484,
        openFileLocationCommand = 20480,
        infoCommand = 20481,
        averageCommand = 20482,
        newFolderCommand = 20483,
        importAsciiCommand = 20484,
        exportAsWeightingCurveCommand = 20485,
        loadReferenceFolderCommand = 20486,
        refreshCommand = 20487,
        renameCommand = 20488,
        setFolderRootCommand = 20489,
        newFolderFromSelectionCommand = 20490,
        newSessionFolderCommand = 20491
    };

    static constexpr int panelWidth = 160;
    static constexpr int validateDelayMs = 500;
    static constexpr int newSessionFolderPrompt = 1, captureTracePrompt = 2, captureAllPrompt = 3;
    static constexpr juce::uint32 backgroundColourId = 0x500, outlineColourId = 0x501;

    /** Mode 1 spectrum traces, 2 transfer functions; any other has no kind. */
    CTraceCtrlPanel (const juce::String& name, int mode);
    ~CTraceCtrlPanel() override;

    void setListener (Listener* newListener) { listener = newListener; }
    /** The tab the live view shows; its remote flag decides whether Capture All and
        Recapture are offered. */
    void SetActiveGroup (const juce::Uuid& tabId);
    juce::Uuid getGroup() const { return groupId; }
    /** The owning view, which lays out and restores the traces of its graph; may be null. */
    void setGraphController (GraphViewController* controller) { graphController = controller; }
    GraphViewController* getGraphController() const { return graphController; }
    /** The owning view's graph registry, in which "ActiveGraph" is found; may be null. */
    void setGraphOwner (CGraphMgr* owner) { graphOwner = owner; }
    void setIconFactory (IIconFactory* factory);
    void setFolderChooser (FolderChooser chooser) { folderChooser = std::move (chooser); }
    void setClock (Clock clockToUse) { clock = std::move (clockToUse); }
    void setTrash (vantor::FreedesktopTrash trashToUse) { trash = std::move (trashToUse); }
    void setTraceWriter (TraceWriter writer) { traceWriter = std::move (writer); }

    IDataLibrary& getDataLibrary() { return library; }
    DataLibrary& getLibraryComponent() { return library; }
    int getMode() const override { return mode; }
    /** ".srf", ".trf", or ".dat" for a panel of no kind. */
    juce::String getTraceExtension() const;
    juce::String GetSessionFolder() override;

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
    // Capture and save.
    /** Captures the active trace as "Scratch" and asks for its name ("Capture Trace"). */
    void CaptureTrace();
    /** Captures every running measurement of the active trace's tab and asks for the name of
        the folder they go into ("Capture Group"). */
    void CaptureAll();
    /** Asks, then writes the active trace's data over the selected trace file. */
    void RecaptureTrace();
    /** Copies the selected files and folders to a chosen folder. */
    void SaveTracesAs();
    /** The remote API's capture: the trace of that id (the active trace when empty) captured,
        named, written into the session folder and shown. Null, with nothing kept, when the name
        is no plain file name, nothing could be captured or the file was not written. */
    std::shared_ptr<ITrace> CaptureNamed (const juce::String& name, const juce::String& traceId) override;
    /** The remote API's rename: the view is told, the list read again. */
    void showTraceChanged (std::shared_ptr<ITrace> trace) override;
    /** The first base-1, base-2 ... (base: the given name trimmed, else the short name of the
        panel's kind of trace) whose trace file is not in the session folder, ignoring case. */
    juce::String MakeCaptureName (const juce::String& givenName);
    /** The colour pool's colour at the number of files in the session folder. */
    juce::Colour PickTraceColour();
    /** Gives the trace a colour, writes it into the session folder, lists and shows it. */
    void FileCapturedTrace (std::shared_ptr<ITrace> trace);
    /** Writes the trace under its name and the kind's extension into the folder (the session
        folder when empty); false when it was not written. */
    bool SaveTraceToFolder (const juce::String& folder, std::shared_ptr<ITrace> trace);
    /** Asks for a folder starting at the remembered one ("Capture"/"LastPath"), remembers the
        choice and hands it on; nothing on cancel. */
    void ChooseFolder (const juce::String& title, std::function<void (const juce::File&)> onChosen);
    /** Adds a copy of the trace to the active graph's active view; true when it was added. */
    bool ShowInActiveGraph (std::shared_ptr<ITrace> trace);
    /** The saved state of the data library on one line, or empty. */
    juce::String GetLibraryStateText();
    /** True when an item lies in one of the directories or below, ignoring case. */
    static bool IsCoveredBy (const juce::String& path, const juce::StringArray& directories);
    /** The items a copy takes: directories not inside another selected one, then every item
        not covered by them (each directory once, with everything inside). */
    static juce::StringArray ChooseCopyItems (const juce::StringArray& items);
    static juce::String GetLastPath();
    static void SetLastPath (const juce::String& path);

    // Load, import and export.
    /** Loads chosen trace files of the panel's kind; copies go into the session folder. */
    void LoadTraces();
    /** Copies the traces of a chosen folder that fit the panel into a folder of its name in
        the session folder, and shows them. */
    void LoadReferenceFolder();
    void ImportAscii();
    /** The selected files and folders as text files in a chosen folder (through the listener). */
    void ExportToAscii();
    /** The traces of the selected files and folders as text on the clipboard (through the
        listener); traces loaded for it are let go again. */
    void CopyToAscii();
    /** "New Weighting Curve" for the selected transfer function. */
    void ExportAsWeightingCurve();
    /** The information sheet of the selected trace file. */
    void ShowInfo();
    /** The "Trace Average" dialog over the session folder, or over the selected files (the
        trace files below a selected folder). */
    void AverageTraces();
    /** Writes the averaged trace into the session folder, lists it and shows it in the graph. */
    void fileAveragedTrace (std::shared_ptr<ITrace> trace);
    /** Shows a trace file of the library in the active graph with stored display settings
        (the live view's restore and the remote API). A path outside the library folder, or
        not a regular file, does nothing. */
    void restoreTrace (const juce::String& path, int plot, const juce::String& weightingName, bool inverted, float offsetDb);

    /** The information sheet of the trace, editable or read-only ("Trace Info"). */
    void OpenTraceInfoDialog (bool editable, std::shared_ptr<ITrace> trace);
    /** The selected files, last first, then the panel's trace files below selected folders. */
    juce::StringArray gatherFilesToAverage();

    /** Refuses empty names and names whose trace file exists in the folder, ignoring case. */
    class TraceFileNameValidator : public CTraceInfoCtrl::NameValidator
    {
    public:
        TraceFileNameValidator (juce::String folder, juce::String extension)
            : folder (std::move (folder)), extension (std::move (extension)) {}
        bool validate (juce::Component& editor, const juce::String& name) override;

    private:
        juce::String folder, extension;
    };

    // CTraceImportDlg::Listener
    void traceImported (std::shared_ptr<ITrace> trace) override;
    // CTraceInfoCtrl::Listener
    void traceNameChanged (std::shared_ptr<ITrace> trace) override;
    void copyAsTextRequested (std::shared_ptr<ITrace> trace) override;
    void exportRequested (std::shared_ptr<ITrace> trace) override;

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

    juce::Button& getCaptureButton() { return captureButton; }
    juce::Button& getCaptureAllButton() { return captureAllButton; }
    juce::Button& getInfoButton() { return infoButton; }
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
    void capturePromptFinished (InputPrompt& prompt);
    void captureAllPromptFinished (InputPrompt& prompt);
    void ReplaceTraceFile (const juce::File& file, std::shared_ptr<ITrace> trace);
    void discardPendingCapture();
    void runNamePrompt (const juce::String& title, const juce::String& text, std::unique_ptr<InputPrompt::Validator> validator,
                        const juce::var& userData);
    void tellPeerOfCapture (ITrace& captured, const juce::String& folder);
    std::shared_ptr<ITrace> findStoredActiveTrace();
    bool writeTrace (ITrace& trace, const juce::File& file);
    void loadFolder (const juce::File& chosen);
    /** The item's path with its folder's links resolved (the item itself, a link perhaps,
        kept); empty when the folder does not resolve or the name is not plain. */
    static juce::String canonicalPathOf (const juce::File& item);
    static juce::String canonicalFolderOf (const juce::String& folder);
    /** A new trace id of that kind flag from the data manager. */
    static juce::String makeTraceId (int kind);

    juce::CriticalSection lock;
    const int mode;
    Listener* listener = nullptr;
    CGraphMgr* graphOwner = nullptr;
    GraphViewController* graphController = nullptr;
    juce::Uuid groupId = juce::Uuid::null();
    bool remoteGroup = false;
    std::unique_ptr<ICommand> pendingCapture;
    TraceWriter traceWriter;
    IIconFactory* iconFactory = nullptr;
    ITraceDirectoryModel* directoryModel = nullptr;
    juce::Colour backgroundColour, outlineColour;
    juce::Label title;
    juce::DrawableButton optionsButton { "options", juce::DrawableButton::ImageOnButtonBackground };
    std::unique_ptr<ITintableDrawable> optionsIcon;
    DataLibrary library;
    juce::Component buttonBlock;
    juce::TextButton captureButton { "Capture" }, captureAllButton { "Capture All" }, infoButton { "Info" }, deleteButton { "Delete" };
    std::unique_ptr<TimerProxy<CTraceCtrlPanel>> validateTimer;
    FolderChooser folderChooser;
    std::unique_ptr<juce::FileChooser> nativeChooser;
    Clock clock;
    vantor::FreedesktopTrash trash;

    JUCE_DECLARE_NON_COPYABLE (CTraceCtrlPanel)
};
