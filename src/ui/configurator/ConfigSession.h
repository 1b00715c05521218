#pragma once

#include "app/AlwaysOnTopSuspender.h"
#include "ui/configurator/CNewConfigDlg.h"
#include "ui/configurator/ConfiguratorController.h"

/** The "Config Management" page: the current state saved under a name ("Save As"), the
    defaults restored, and the stored configurations of the configuration folder listed to be
    recalled (they replace the working configuration and the program restarts), copied,
    renamed and deleted. The working configuration and files that are no configuration are
    never listed. A failed operation shows "ConfigOpFail" (a recall "ConfigLoadFail") and leaves
    the list as it was. While it is open no other window stays on top.
    Open it with showConfigManagementDialog. Message thread. */
class ConfigSession : public juce::Component,
                      private juce::Button::Listener,
                      private juce::ListBoxModel,
                      private CNewConfigDlg::Listener
{
public:
    explicit ConfigSession (ConfiguratorController& controller);
    ~ConfigSession() override;

    /** The stored names without the working configuration's; a selection past the new end
        goes to row 0. */
    void refreshConfigList();
    /** The selected row's name (row 0's when none is selected); empty for a row without one. */
    juce::String getSelectedConfigName() const;

    const juce::StringArray& getStoredNames() const noexcept { return storedNames; }
    juce::ListBox& getList() noexcept { return list; }

    void resized() override;

private:
    void buttonClicked (juce::Button*) override;
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void newConfigNameAccepted (int mode, const juce::String& name, bool overwrite) override;

    void promptName (int mode, const juce::String& initialText);
    void confirmDelete();
    void confirmRecall();
    void recallSelected();
    void rename (const juce::String& from, const juce::String& to);
    /** The list follows a success; a failure shows "ConfigOpFail". */
    void finishOperation (bool succeeded);

    ConfiguratorController& controller;
    juce::ListBox list { "ListConfigs", this };
    juce::GroupComponent currentGroup { "Grp", "Current Config" }, storedGroup { "Grp", "Stored Configs" };
    juce::TextButton saveAsButton { "Save As" }, restoreButton { "Restore Defaults" }, recallButton { "Recall" },
                     copyButton { "Copy" }, deleteButton { "Delete" }, renameButton { "Rename" }, okButton { "OK" };
    juce::String currentName;
    juce::StringArray storedNames;
    juce::Font listFont;
    AlwaysOnTopSuspender alwaysOnTopSuspender;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ConfigSession)
    JUCE_DECLARE_NON_COPYABLE (ConfigSession)
};

/** Opens "Config Management" (the page in a modal dialog that Escape closes, not resizable,
    centred on the active window) without blocking; the dialog is deleted when it closes. */
void showConfigManagementDialog (ConfiguratorController& controller);
