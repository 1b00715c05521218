#pragma once

#include "app/IFileDragAndDropSource.h"
#include "app/IModeledObject.h"
#include "app/TimerProxy.h"

#include "ui/library/TraceTreeViewItem.h"
#include "ui/widgets/IViewModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <unordered_map>

class IIconFactory;
class PhantomTreeViewItem;

/** The trace files and folders below one root folder as a tree ("Trace File Tree View"):
    several rows can be selected, a click on an icon opens a folder or shows and hides a trace
    as a static trace, a double click on a name renames it in place. Every folder row watches
    its folder through the trace directory model, so the tree follows the disk. The tree can
    be rebuilt (refresh) and brings back which folders were open and what was selected.
    Message thread only. */
class TraceTreeView : public IModeledObject,
                      public juce::TreeView,
                      public juce::DragAndDropContainer,
                      public juce::TextEditor::Listener,
                      public TraceTreeViewItem::TraceTreeViewItemHost,
                      public IFileDragAndDropSource,
                      public ITraceDirectoryModel::DirectoryMonitor,
                      private juce::Timer,
                      public IViewModel::StaticTraceListener
{
public:
    /** The panel that shows the tree. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void itemRenamed (const juce::File& newFile, const juce::File& oldFile) = 0;
        virtual void contextMenuRequested() = 0;
        virtual void selectionChanged() = 0;
    };

    static constexpr int restoreIntervalMs = 100;
    static constexpr int stableRoundsToFinish = 5;
    static constexpr int pendingSelectTimeoutMs = 5000;
    static constexpr int bubbleMilliseconds = 5000;
    static constexpr juce::uint32 folderTint = 0xffd78c06;
    /** How long the mouse rests on a closed folder during a drag before it opens. */
    static constexpr int openFolderDelayMs = 500;

    /** 1 spectrum traces (".srf"), 2 transfer functions (".trf"). */
    explicit TraceTreeView (int traceKind);
    ~TraceTreeView() override;

    void setListener (Listener* newListener) { listener = newListener; }
    /** Finds the trace directory model and the view model in the model tree. */
    void setModel (IDataModel* model) override;
    void setIcons (IIconFactory& factory);
    /** Leaves this folder out of the tree (the library tree leaves out the session folder). */
    void setSessionFolder (const juce::String& folder);
    /** An empty root shows a "No Data" row. */
    void setShowPlaceholder (bool show) { showPlaceholder = show; }

    /** Only an existing folder is taken. */
    void setRootFolder (const juce::String& folder);
    const juce::String& getRootFolder() const { return rootFolder; }

    /** Rebuilds the tree, then opens the file's folders and selects it (and renames it when
        asked) once the rows have settled. */
    void refresh (const juce::String& file, bool startRenameAfter);
    void placeFirst (const juce::String& file);
    void removeItemForFile (const juce::String& file);
    juce::String getSelectedFile (int index) const;
    juce::StringArray getSelectedFiles() const;
    juce::String getSelectedFolder() const;
    void renameFile (const juce::String& newFile, const juce::String& oldFile);
    /** Selects and renames this child of the root once it shows up. */
    void selectWhenAdded (const juce::String& name);
    TraceTreeViewItem* findItemForFile (const juce::String& path) const;
    /** The tree's identifier of the item of that path, as the framework writes it in the
        openness state: "/" and the root, then "/" and the full path of each level below it,
        a "/" inside a path written as "\\". Empty for a path outside the root. */
    juce::String getIdentifierForFile (const juce::String& path) const;
    /** The file's colour is read again at the next paint. */
    void forgetTraceColour (const juce::String& path);

    std::unique_ptr<juce::XmlElement> getOpennessState() const;
    void restoreOpennessState (const juce::XmlElement& state);
    bool isRestoring() const { return savedOpennessState != nullptr; }

    /** The in-place name editor (hidden when no rename runs). */
    juce::TextEditor& getRenameEditor() { return renameEditor; }
    /** How many times trace headers were read for their colours. */
    int getColourReadCount() const { return colourReads; }

    // TraceTreeViewItemHost
    std::optional<juce::Colour> getTraceColour (const juce::String& path) override;
    ITintableDrawable* getOpenFolderIcon() override   { return openFolderIcon.get(); }
    ITintableDrawable* getClosedFolderIcon() override { return closedFolderIcon.get(); }
    ITintableDrawable* getShownTraceIcon() override   { return shownTraceIcon.get(); }
    ITintableDrawable* getTraceIcon() override        { return traceIcon.get(); }
    juce::Colour getDefaultTint (ITintableDrawable& icon) override;
    void notifySelectionChanged (TraceTreeViewItem& item) override;
    void requestContextMenu (TraceTreeViewItem& item) override;
    void toggleStaticTrace (TraceTreeViewItem& item) override;
    void startRename() override;
    bool isNotSessionFolder (const juce::String& path) override;
    bool isStaticTraceShown (const juce::String& path) override;

    // IFileDragAndDropSource
    juce::StringArray getFilesToDrag() override { return getSelectedFiles(); }
    juce::StringArray getFileExtensions() override;

    // ITraceDirectoryModel::DirectoryMonitor (of the root folder)
    void fileAdded (const juce::String& name, bool isFolder) override;
    void fileRemoved (const juce::String& name) override;
    void fileRenamed (const juce::String&, const juce::String&) override {}
    void orderChanged() override {}

    // IViewModel::StaticTraceListener
    void traceRemoved (const juce::String& path) override;
    void traceAdded (const juce::String& path) override;

    // juce::TextEditor::Listener
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;

    // Dragging rows within and between the trees (juce::DragAndDropTarget, Container)
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;
    void dragOperationEnded (const SourceDetails& details) override;
    bool shouldDropFilesWhenDraggedExternally (const SourceDetails& details, juce::StringArray& files, bool& canMoveFiles) override;

    // Trace files dropped from the desktop (juce::FileDragAndDropTarget)
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    /** True for a name ending in this tree's extension, ".srf" or ".trf", in that letter case. */
    bool isTraceFileName (const juce::String& fileName) const;
    /** The phantom row's folder and place, for tests; null when it is not shown. */
    PhantomTreeViewItem* getPhantomItem() const { return phantomItem.get(); }

    // juce::Component
    void lookAndFeelChanged() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    void timerCallback() override;
    void rebuildRoot();
    void addPlaceholderIfEmpty();
    void copyColoursFromLookAndFeel();
    void markOpenAndSelected (const juce::String& file);
    void restoreOpennessStep();
    void runPendingRefresh();
    void hideRenameEditor();
    void commitRename();
    void showBubble (const TraceTreeViewItem* item, const juce::String& text);
    void noteFileMoved (const juce::String& newFile, const juce::String& oldFile);
    TraceTreeViewItem* getFirstSelectedTraceItem() const;
    TraceTreeViewItem* getRootTraceItem() const;

    /** One dropped item that moves into another folder, kept as paths: by the time an
        overwrite question is answered, a scanner report or a refresh may have deleted the
        rows, which are then looked for again. */
    struct TraceMoveOperation
    {
        juce::String oldPath, newPath, targetFolder;
        juce::Component::SafePointer<TraceTreeView> sourceTree, targetTree;
        int insertIndex = 0;
    };
    void performMove (const TraceMoveOperation& move);
    void askToOverwrite (const TraceMoveOperation& move);
    void placePhantom (juce::TreeViewItem* parent, int index);
    void openHoveredFolder();
    void copyDroppedFile (const juce::File& file, const juce::File& folder);

    const int traceKind;
    std::unordered_map<juce::String, juce::Colour> traceColours;
    Listener* listener = nullptr;
    juce::String rootFolder;
    juce::String sessionFolder;
    juce::String sessionFolderName;   // its last path element, to answer most rows quickly
    juce::TextEditor renameEditor;
    ITraceDirectoryModel* directoryModel = nullptr;
    IViewModel* viewModel = nullptr;
    std::unique_ptr<PhantomTreeViewItem> phantomItem;
    juce::String hoveredFolder;
    std::unique_ptr<TimerProxy<TraceTreeView>> openProxy;
    bool showPlaceholder = false;
    juce::String pendingSelectName;
    juce::uint32 pendingSelectDeadline = 0;
    std::unique_ptr<ITintableDrawable> shownTraceIcon, traceIcon, openFolderIcon, closedFolderIcon;
    juce::Colour shownTraceTint, traceTint;
    std::unique_ptr<juce::XmlElement> savedOpennessState;
    int stableRounds = 0;
    int lastRowCount = -1;
    bool renameAfterRestore = false;
    juce::String pendingRefreshFile;
    bool pendingRefreshRename = false;
    std::unique_ptr<TimerProxy<TraceTreeView>> restoreProxy, refreshProxy;
    int colourReads = 0;

    JUCE_DECLARE_NON_COPYABLE (TraceTreeView)
};
