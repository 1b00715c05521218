#pragma once

#include "ui/widgets/DirectionButton.h"
#include "ui/configurator/ConfigMeasurementGroupTable.h"
#include "ui/configurator/ConfigMeasurementSettings.h"
#include "ui/configurator/ConfigMeasurementTree.h"
#include "ui/widgets/FileNameFilter.h"
#include "ui/widgets/InputPrompt.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class CConfigResponse;
class CConfigSpectrum;
class IWindowController;

/** The Configurator's "Measurement Config" page: the main windows, their tabs and each tab's
    measurements as a tree on the left; on the right a name editor and either the selected
    tab's table of measurements or the selected measurement's settings page. Buttons under the
    tree add tabs and windows, delete the selected item, switch the tree's drags between
    copying and moving ("Copy", on at first) and save the whole set-up as a new stored
    configuration; "OK" closes the Configurator.

    Every action goes to the data manager or the window controller at once; the page keeps
    no pending state and rebuilds its tree after each of its own actions and on refresh.
    Message thread. */
class CConfigMeasurement : public juce::Component,
                           private juce::Button::Listener,
                           private juce::TextEditor::Listener,
                           private ConfigMeasurementGroupTable::Listener,
                           private ConfigMeasurementTree::Listener,
                           private ConfigMeasurementSettings::Listener,
                           private InputPrompt::Listener
{
public:
    /** A name editor that stands for a tab, or a tab's measurement. */
    class TaggedTextEditor : public juce::TextEditor
    {
    public:
        using juce::TextEditor::TextEditor;
        /** Shows the measurement name when set, else the tab name when set, else keeps the
            text; without a change notification. */
        void setTags (const juce::String& tabName, const juce::String& measurementName);
        const juce::String& getTabTag() const noexcept { return tabTag; }
        const juce::String& getMeasurementTag() const noexcept { return measurementTag; }

    private:
        juce::String tabTag, measurementTag;
    };

    /** Which prompt finished (its user data). */
    enum PromptId { newWindowPrompt = 1, saveConfigurationPrompt = 2, newTabPrompt = 3 };

    static inline const juce::String tabNameTakenText { "A tab with that name already exists.  Please choose a unique name." };
    static inline const juce::String onlyWindowText { "The only window cannot be deleted." };
    static inline const juce::String deleteTabQuestion { "Are you sure you want to delete this tab?" };
    static inline const juce::String deleteMeasurementQuestion { "Are you sure you want to delete this measurement?" };
    static inline const juce::String windowTakenText {
        "A window with this name already exists.  Please specify a unique name for the new window." };
    static inline const juce::String tabTakenText { "A tab with this name already exists.  Please specify a unique name for the new tab." };
    static inline const juce::String configurationTakenText { "The configuration name already exists.  Please pick a unique name." };

    /** The window controller is not owned and must outlive the page. */
    explicit CConfigMeasurement (IWindowController& windowController);
    ~CConfigMeasurement() override;

    /** Builds everything again from the data: tree, settings page, table, name editor, arrows. */
    void refresh();
    /** Selects the tab's item (the first tab when none has the name) and, when given, the
        measurement's; the measurement's selection is announced (its settings page opens)
        only when asked. */
    void findTreeItem (const juce::String& tabName, const juce::String& measurementName, bool announce);
    /** Repaints the table and reloads the shown settings page. */
    void refreshSettingsPages();
    /** Shows the settings page of the measurement of that id in the selected tab. */
    void showMeasurementSettings (const juce::String& measurementId);
    void updateArrowButtons();

    ConfigMeasurementTree& getTree() noexcept { return tree; }
    ConfigMeasurementGroupTable& getTable() noexcept { return table; }
    TaggedTextEditor& getNameEditor() noexcept { return nameEditor; }
    /** The shown settings page, or null. */
    juce::Component* getSettingsPage() const noexcept;

    void resized() override;

private:
    // ConfigMeasurementGroupTable::Listener
    void groupTableChanged() override { refresh(); }
    void groupTableOrderChanged() override { tree.rebuildTree(); }
    void groupTableMeasurementSelected (const juce::String& measurementId) override;
    void groupTableMeasurementOpened (const juce::String& measurementId) override { showMeasurementSettings (measurementId); }
    // ConfigMeasurementTree::Listener
    void treeItemSelected (CGroupTreeItem& item) override;
    void treeItemOpennessChanged() override { updateArrowButtons(); }
    void treeTabRenamed (const juce::String& newTabName) override { nameEditor.setTags (newTabName, {}); }
    void treeDataChanged() override { refreshRightSide(); }
    bool isCopyMode() override { return copyButton.getToggleState(); }
    // ConfigMeasurementSettings::Listener
    void measurementSettingsChanged() override { refresh(); }
    // InputPrompt::Listener
    void promptFinished (InputPrompt& prompt) override;

    void buttonClicked (juce::Button* button) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;

    /** Everything but the tree, after the tree was rebuilt. */
    void refreshRightSide();
    void showSettingsForItem (const CGroupTreeItem& item);
    void deleteSettingsPage();
    void selectTreeRow (int row);
    void deleteSelectedItem (const CGroupTreeItem& item);
    /** Asks the question; on "OK" runs the action, rebuilds the tree and announces the
        selection again. */
    void confirmThenRebuild (const juce::String& question, std::function<void()> action);
    void announceSelection();
    void showPrompt (const juce::String& title, std::unique_ptr<InputPrompt::Validator> validator, const juce::var& userData);
    void saveConfiguration (const juce::String& name);

    IWindowController& windowController;
    ConfigMeasurementTree tree;
    juce::Component buttonPanel;
    juce::TextButton newTabButton { "New Tab" }, newWindowButton { "New Window" }, copyButton { "Copy" },
        deleteButton { "Delete" }, saveButton { "Save" };
    TaggedTextEditor nameEditor { "TxtName" };
    FileNameFilter nameFilter;
    DirectionButton upButton { DirectionButton::up }, downButton { DirectionButton::down };
    ConfigMeasurementGroupTable table;
    std::unique_ptr<CConfigResponse> responsePage;
    std::unique_ptr<CConfigSpectrum> spectrumPage;
    juce::TextButton okButton { "OK" };
    bool selecting = false;

    JUCE_DECLARE_NON_COPYABLE (CConfigMeasurement)
};
