#pragma once

#include "app/IModeledObject.h"
#include "ui/library/ITraceDirectoryModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <unordered_map>

class ITintableDrawable;

/** One row of a trace tree: a trace file or a folder. A folder item watches its folder
    through the trace directory model and keeps its children as the folder scanner reports
    them, in the user's order of the folder. Message thread only. */
class TraceTreeViewItem : public juce::TreeViewItem,
                          public IModeledObject,
                          public ITraceDirectoryModel::DirectoryMonitor,
                          private juce::AsyncUpdater
{
public:
    /** What the items need of the tree that shows them. */
    class TraceTreeViewItemHost
    {
    public:
        virtual ~TraceTreeViewItemHost() = default;
        /** The trace's colour as its file says; nullopt when unknown. */
        virtual std::optional<juce::Colour> getTraceColour (const juce::String& path) = 0;
        virtual ITintableDrawable* getOpenFolderIcon() = 0;
        virtual ITintableDrawable* getClosedFolderIcon() = 0;
        virtual ITintableDrawable* getShownTraceIcon() = 0;
        virtual ITintableDrawable* getTraceIcon() = 0;
        /** The tint the icon had when the tree got it, for traces of unknown colour. */
        virtual juce::Colour getDefaultTint (ITintableDrawable& icon) = 0;
        virtual void notifySelectionChanged (TraceTreeViewItem& item) = 0;
        virtual void requestContextMenu (TraceTreeViewItem& item) = 0;
        virtual void toggleStaticTrace (TraceTreeViewItem& item) = 0;
        virtual void startRename() = 0;
        /** False for the folder this tree leaves out (the session folder in the library tree). */
        virtual bool isNotSessionFolder (const juce::String& path) = 0;
        virtual bool isStaticTraceShown (const juce::String& path) = 0;
    };

    static constexpr int iconWidth = 32;   // clicks left of this are on the icon

    /** Asks the disk whether the path is a folder. */
    TraceTreeViewItem (TraceTreeViewItemHost& host, const juce::String& path);
    /** For an entry whose kind a folder listing told already. */
    TraceTreeViewItem (TraceTreeViewItemHost& host, const juce::String& path, bool isFolder);
    ~TraceTreeViewItem() override;

    /** Takes the first trace directory model it is given; a folder then watches its folder. */
    void setModel (IDataModel* model) override;

    const juce::String& getPath() const { return path; }
    const juce::String& getFileName() const { return fileName; }
    bool isFolderItem() const { return isFolder; }
    bool isShownAsStaticTrace() const { return isShown; }
    void setShown (bool shown) { isShown = shown; }

    // Operations the tree uses on folder items.
    void renameChild (const juce::String& newName, const juce::String& oldName);
    void moveChild (const juce::String& name, int delta);
    void setPath (const juce::String& newPath);
    void insertItem (TraceTreeViewItem* item, int index);
    TraceTreeViewItem* findChild (const juce::String& name) const;
    void removeChild (TraceTreeViewItem& child);
    /** Takes the child out of this folder without deleting it (it moves elsewhere). */
    void detachChild (TraceTreeViewItem& child);
    void removePlaceholder();
    void sortChildren();

    /** The box the file name is drawn in for a row of that size. */
    juce::Rectangle<int> getNameBox (int width, int height) const;

    // juce::TreeViewItem
    bool mightContainSubItems() override { return isFolder; }
    juce::String getUniqueName() const override { return path; }
    int getItemWidth() const override;
    int getItemHeight() const override;
    bool canBeSelected() const override { return true; }
    juce::var getDragSourceDescription() override { return path; }
    bool isInterestedInFileDrag (const juce::StringArray&) override { return false; }
    void itemClicked (const juce::MouseEvent& e) override;
    void itemDoubleClicked (const juce::MouseEvent& e) override;
    void itemSelectionChanged (bool isNowSelected) override;
    void paintItem (juce::Graphics& g, int width, int height) override;

    // ITraceDirectoryModel::DirectoryMonitor
    void fileAdded (const juce::String& name, bool isFolder) override;
    void fileRemoved (const juce::String& name) override;
    void fileRenamed (const juce::String& newName, const juce::String& oldName) override;
    void orderChanged() override;

private:
    void handleAsyncUpdate() override;
    void takePath (const juce::String& newPath);
    /** Takes this full path; a folder hands its children their new paths. */
    void moveTo (const juce::String& newPath);
    void adopt (TraceTreeViewItem* child, int index);
    juce::String getFolderPath() const;

    TraceTreeViewItemHost& host;
    juce::String path, fileName;
    mutable int itemWidth = -1;   // text width of the name, measured on first use
    bool isFolder = false;
    bool isShown = false;
    ITraceDirectoryModel* directoryModel = nullptr;
    /** The trace children by file name: reports of thousands of files stay linear. */
    std::unordered_map<juce::String, TraceTreeViewItem*> childrenByName;

    JUCE_DECLARE_NON_COPYABLE (TraceTreeViewItem)
};
