#pragma once

#include "ui/configurator/CGroupTreeItem.h"
#include "ui/configurator/ConfigMeasurementSettings.h"
#include "ui/configurator/ConfigMeasurementTreeView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class IWindowController;

/** The left side of the "Measurement Config" page: the main windows, their tabs and each
    tab's measurements as a tree (transfer functions before spectra, each with its kind as
    a prefix), rebuilt from the window controller and the data manager. The tree holds no
    data of its own: it rebuilds itself after its own changes (drops, in-place renames), and
    the page calls rebuildTree after the page's changes. Openness and the selection survive
    a rebuild, also when the selected measurement was renamed meanwhile.

    In-place renaming follows the naming rules: window names are unique, tab names unique
    ignoring case, measurement names unique in their tab ignoring case, and taking the name
    of a measurement of another tab takes its inputs (after the "Singularity of Names"
    question). Refused names and drops are told in a bubble beside the row.

    The component is its own drag-and-drop container; the tree view fills it.
    Message thread only. */
class ConfigMeasurementTree : public juce::Component,
                              public juce::DragAndDropContainer,
                              private CGroupTreeItem::Listener,
                              private ConfigMeasurementTreeView::Listener,
                              private ConfigMeasurementSettings::Listener,
                              private juce::AsyncUpdater
{
public:
    /** The page: told what the user did in the tree. Never told while the tree rebuilds. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** An item became selected by the user, or by findTreeItem or selectWindowItem with
            announcing on. */
        virtual void treeItemSelected (CGroupTreeItem& item) = 0;
        /** A tab item opened or closed. */
        virtual void treeItemOpennessChanged() = 0;
        /** The selected tab item was renamed in place. */
        virtual void treeTabRenamed (const juce::String& newTabName) = 0;
        /** A drop or a measurement's in-place rename changed the data; the tree has already
            been rebuilt. */
        virtual void treeDataChanged() = 0;
        /** Whether drops copy (true) or move. */
        virtual bool isCopyMode() = 0;
    };

    static inline const juce::String nameTakenText { "An item with that name already exists.  Please select another." };
    static inline const juce::String emptyNameText { "Please enter a valid name." };

    /** Both are not owned and must outlive the tree. The tree is empty until rebuildTree. */
    ConfigMeasurementTree (IWindowController& windows, Listener& listener);
    ~ConfigMeasurementTree() override;

    /** Builds the tree anew from the windows and the tabs they show, keeping the openness
        and the selection (found again by tab number and measurement id when its name
        changed). */
    void rebuildTree();
    /** Selects the item of the tab of that name (exact; the first window's first tab when
        none has it) and, when a measurement name is given and the tab has it, that
        measurement's item. A measurement is announced only when asked; a tab always is. */
    void findTreeItem (const juce::String& tabName, const juce::String& measurementName, bool announce);
    /** Selects, opens and announces the window's item; an empty name is the first window. */
    void selectWindowItem (const juce::String& windowName);
    /** The selected item's tab; for a window its first tab; empty when nothing is selected. */
    juce::String getSelectedTabName() const;
    /** Null when nothing is selected. */
    CGroupTreeItem* getSelectedItem() const;
    bool isRebuilding() const noexcept { return rebuilding; }

    ConfigMeasurementTreeView& getTreeView() noexcept { return tree; }

    void resized() override { tree.setBounds (getLocalBounds()); }

private:
    /** Selects the item, deselecting the others; when announcing, the listener hears of it
        even when it was selected already. */
    void select (CGroupTreeItem& item, bool announce);
    CGroupTreeItem* getWindowItem (int index) const;
    void showRefusal (const juce::String& text, const CGroupTreeItem& item);
    bool confirmAdoptingName();
    /** The data changed under the tree: rebuild, then tell the listener. */
    void dataChanged();

    // CGroupTreeItem::Listener
    void treeItemSelected (CGroupTreeItem& item) override;
    void treeItemOpennessChanged() override;
    bool canRenameTreeItem (CGroupTreeItem& item, const juce::String& newName) override;
    void treeItemRenamed (CGroupTreeItem& item, const juce::String& oldName, const juce::String& newName) override;
    // ConfigMeasurementTreeView::Listener
    void treeViewChanged() override { dataChanged(); }
    bool isCopyMode() override { return listener.isCopyMode(); }
    // ConfigMeasurementSettings::Listener: a "Singularity of Names" answer renamed measurements.
    void measurementSettingsChanged() override { dataChanged(); }
    // A rename's rebuild waits until the name editor has finished its key press.
    void handleAsyncUpdate() override { dataChanged(); }

    IWindowController& windowController;
    Listener& listener;
    ConfigMeasurementTreeView tree;
    std::unique_ptr<CGroupTreeItem> root;
    bool rebuilding = false;

    JUCE_DECLARE_NON_COPYABLE (ConfigMeasurementTree)
};
