#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** One row of the measurement tree of the "Measurement Config" page: a main window, one of
    its tabs, or one of a tab's measurements, under an invisible root. The item only names
    what it stands for; the tree is rebuilt from the window controller and the data manager
    after every change, so an item never outlives the data it was built from for long.

    Any item can be dragged (its description is dragDescription) and renamed in place with a
    double click: the name editor covers the row, Return asks the listener and applies the
    name to the item and the items below it, Escape or a click elsewhere drops it.
    Message thread only. */
class CGroupTreeItem : public juce::TreeViewItem,
                       private juce::TextEditor::Listener
{
public:
    /** The page that shows the tree; told of what the user does to an item. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The item became selected. */
        virtual void treeItemSelected (CGroupTreeItem& item) = 0;
        /** A tab item opened or closed. */
        virtual void treeItemOpennessChanged() = 0;
        /** Whether the item may take the typed name; a refusal is shown by the listener. */
        virtual bool canRenameTreeItem (CGroupTreeItem& item, const juce::String& newName) = 0;
        /** The item (and the items below it) took the new name; the data is still to follow. */
        virtual void treeItemRenamed (CGroupTreeItem& item, const juce::String& oldName, const juce::String& newName) = 0;
    };

    static inline const juce::String dragDescription { "Measurement Tree Item" };

    static std::unique_ptr<CGroupTreeItem> createRoot();
    static std::unique_ptr<CGroupTreeItem> createWindowItem (const juce::String& windowName);
    static std::unique_ptr<CGroupTreeItem> createTabItem (const juce::String& windowName, const juce::String& tabName,
                                                          int tabNumber);
    /** kind: the data manager's measurement kind (0 spectrum, 1 transfer function, 2 and 3
        their averages), which gives the label prefix. */
    static std::unique_ptr<CGroupTreeItem> createMeasurementItem (const juce::String& windowName, const juce::String& tabName,
                                                                  int tabNumber, const juce::String& measurementName,
                                                                  const juce::String& measurementId, int kind);
    /** "Spec: ", "TF: ", "Spec AVG: " or "TF AVG: " for kinds 0 to 3; empty for others. */
    static juce::String labelPrefixFor (int kind);

    ~CGroupTreeItem() override;

    void setListener (Listener* newListener) noexcept { listener = newListener; }

    bool isWindowItem() const;
    bool isTabItem() const;
    bool isMeasurementItem() const { return measurementName.isNotEmpty(); }

    juce::String getWindowName() const { return windowName; }
    juce::String getGroupName() const { return tabName; }
    juce::String getMeasurementName() const { return measurementName; }
    juce::String getMeasurementId() const { return measurementId; }
    /** The tab's running number in the data manager; -1 for the root and window items. */
    int getTabNumber() const noexcept { return tabNumber; }
    juce::String getLabelPrefix() const { return labelPrefix; }
    /** The measurement name if set, else the tab name if set, else the window name. */
    juce::String getDisplayName() const;
    /** window ":" tab ":" measurement; what the tree's openness state is keyed by. */
    juce::String getUniqueName() const override { return uniqueName; }

    /** Shows the name editor over the row, with the display name selected. */
    void beginRename();
    /** Takes the name editor away; the name stays as it was. */
    void endRename();
    bool isBeingRenamed() const;
    /** The in-place name editor (on the tree only while renaming), made on first use. */
    juce::TextEditor& getNameEditor();

    // juce::TreeViewItem
    bool mightContainSubItems() override { return mayContainSubItems; }
    void paintItem (juce::Graphics& g, int width, int height) override;
    void paintOpenCloseButton (juce::Graphics& g, const juce::Rectangle<float>& area, juce::Colour backgroundColour,
                               bool isMouseOver) override;
    void itemOpennessChanged (bool isNowOpen) override;
    void itemSelectionChanged (bool isNowSelected) override;
    void itemDoubleClicked (const juce::MouseEvent& event) override;
    juce::var getDragSourceDescription() override { return dragDescription; }
    bool isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails&) override { return true; }
    juce::String getAccessibilityName() override { return labelPrefix + getDisplayName(); }

private:
    class NameEditor;

    CGroupTreeItem (const juce::String& window, const juce::String& tab, int number, const juce::String& measurement,
                    const juce::String& id, const juce::String& prefix, bool mayHaveSubItems);

    void updateUniqueName();
    /** Gives this item and every item below it the new window or tab name. */
    void setWindowNameBelow (const juce::String& newName);
    void setTabNameBelow (const juce::String& newName);

    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override { endRename(); }
    void textEditorFocusLost (juce::TextEditor&) override { endRename(); }

    juce::String windowName, tabName;
    int tabNumber;
    juce::String measurementName, measurementId, uniqueName, labelPrefix;
    const bool mayContainSubItems;
    std::unique_ptr<NameEditor> nameEditor;
    Listener* listener = nullptr;

    JUCE_DECLARE_NON_COPYABLE (CGroupTreeItem)
};
