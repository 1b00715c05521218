/*
 * Puts the stored configurations in a list and turns button presses into operations on the shared
 * ConfigStore. Saving, copying and renaming first ask for a name, deleting and recalling first ask
 * yes or no, and the answers arrive later through callbacks. Apart from a recall, the outcome of a
 * store operation goes through finishOperation, which reads the names again after a success. The
 * list and storedNames share one index, and the list may have rows past the last name, which stand
 * for no configuration.
 */
#include "ui/configurator/ConfigSession.h"

#include "app/ConfigStore.h"
#include "app/Localiser.h"
#include "ui/configurator/NameListRows.h"

ConfigSession::ConfigSession (ConfiguratorController& configuratorController)
    : controller (configuratorController),
      listFont (juce::LookAndFeel::getDefaultLookAndFeel().getTypefaceForFont (juce::Font (14.0f)))
{
    setName ("Config Management");
    listFont.setHeight (14.0f);
    addAndMakeVisible (currentGroup);
    addAndMakeVisible (storedGroup);
    list.setColour (juce::ListBox::backgroundColourId, NameListRows::rowColour);
    addAndMakeVisible (list);
    for (auto* button : { &saveAsButton, &restoreButton, &recallButton, &copyButton, &deleteButton, &renameButton, &okButton })
    {
        button->setName (button->getButtonText());
        button->addListener (this);
        addAndMakeVisible (button);
    }
    // Comes last because setSize calls resized(), which places the children added above, makes the
    // first fill of the list and selects row 0.
    setSize (290, 320);
}

ConfigSession::~ConfigSession() = default;

void ConfigSession::resized()
{
    currentGroup.setBounds (10, 10, 270, 60);
    saveAsButton.setBounds (60, 35, 60, 19);
    restoreButton.setBounds (130, 35, 100, 19);
    storedGroup.setBounds (10, 80, 270, 200);
    list.setBounds (25, 100, 170, 165);
    recallButton.setBounds (210, 138, 60, 19);
    deleteButton.setBounds (210, 167, 60, 19);
    copyButton.setBounds (210, 196, 60, 19);
    renameButton.setBounds (210, 225, 60, 19);
    okButton.setBounds (getWidth() - 80, getHeight() - 30, 60, 19);

    // The fill follows the layout because the row count is worked out from the list as well as
    // from the names. Each resize also puts the selection back on row 0.
    refreshConfigList();
    list.selectRow (0);
}

void ConfigSession::refreshConfigList()
{
    // Read before updateContent, which can itself drop a selection past the new end. With row 3
    // selected and four names cut to three, 3 >= 3 sends the selection to row 0; no selection (-1)
    // stays as it is while names are left.
    const int selected = list.getSelectedRow();
    auto* store = ConfigStore::getInstance();
    currentName = store->getCurrentConfigName();
    storedNames = store->getStoredConfigNames();
    storedNames.removeString (currentName, false);
    list.updateContent();
    // A rename keeps the number of rows, so updateContent alone need not redraw them; the repaint
    // brings up the new name.
    list.repaint();
    if (selected >= storedNames.size())
        list.selectRow (0);
}

juce::String ConfigSession::getSelectedConfigName() const
{
    int row = list.getSelectedRow();
    if (row < 0 || row >= list.getModel()->getNumRows())
        row = 0;
    // StringArray gives an empty string for an index past its end, so with three names and row 5
    // selected the result is empty. Callers have to expect that.
    return storedNames[row];
}

//==============================================================================
int ConfigSession::getNumRows()
{
    // This can be more than the number of names, so a valid row number is not proof of a name
    // behind it.
    return NameListRows::countToFill (list, storedNames.size());
}

void ConfigSession::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    const bool holdsName = row >= 0 && row < storedNames.size();
    NameListRows::paintBackground (g, selected, holdsName);
    NameListRows::paintName (g, storedNames[row], listFont, width, height);
}

void ConfigSession::selectedRowsChanged (int)
{
    // An empty row counts: with nothing stored "Save As" must still work.
    const bool anySelected = list.getNumSelectedRows() > 0;
    // okButton is left out, so the dialog can still be closed from it when nothing is selected.
    for (auto* button : { &saveAsButton, &restoreButton, &recallButton, &copyButton, &deleteButton, &renameButton })
        button->setEnabled (anySelected);
}

//==============================================================================
void ConfigSession::buttonClicked (juce::Button* button)
{
    // Copy and rename ask only for the new name here; the source is read from the selection once
    // the answer arrives. Rename starts with the old name filled in, the other two start empty.
    if (button == &saveAsButton)
        promptName (CNewConfigDlg::saveAsMode, {});
    else if (button == &copyButton)
        promptName (CNewConfigDlg::copyMode, {});
    else if (button == &renameButton)
        promptName (CNewConfigDlg::renameMode, getSelectedConfigName());
    else if (button == &deleteButton)
        confirmDelete();
    else if (button == &recallButton)
        confirmRecall();
    else if (button == &restoreButton)
        controller.promptRestoreDefaults();
    else if (button == &okButton)
        if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
            dialog->exitModalState (0);
}

void ConfigSession::promptName (int mode, const juce::String& initialText)
{
    showNewConfigDialog (*this, mode, ConfigStore::getReservedNames(), storedNames, initialText);
}

void ConfigSession::newConfigNameAccepted (int mode, const juce::String& name, bool overwrite)
{
    auto* store = ConfigStore::getInstance();
    switch (mode)
    {
        case CNewConfigDlg::saveAsMode:
            // Must run before saveAs: it brings the working configuration up to date in memory,
            // and without it the saved copy could miss recent changes.
            controller.storeConfiguration();
            return finishOperation (store->saveAs (name, overwrite));
        case CNewConfigDlg::copyMode:
            return finishOperation (store->copyConfig (getSelectedConfigName(), name));
        case CNewConfigDlg::renameMode:
            return rename (getSelectedConfigName(), name);
        default:
            return;
    }
}

void ConfigSession::rename (const juce::String& from, const juce::String& to)
{
    auto* store = ConfigStore::getInstance();
    // The store finds "stage a" as the file of "Stage A": a copy would copy nothing, and the
    // delete would then take the only file. Another case of the name is one move of the file.
    if (from.isNotEmpty() && from.equalsIgnoreCase (to))
        return finishOperation (store->recaseConfig (from, to));

    // Copy first, delete second: when the copy fails the method returns with the old configuration
    // still in place.
    if (! store->copyConfig (from, to))
        return finishOperation (false);
    finishOperation (store->deleteConfig (from));
}

void ConfigSession::finishOperation (bool succeeded)
{
    if (succeeded)
        refreshConfigList();
    else
        Localiser::getInstance()->showAlertAsync ("ConfigOpFail");
}

void ConfigSession::confirmDelete()
{
    // The answer comes after this method has returned, when the page may already be deleted; the
    // weak reference then reads as null. The name is captured now, so the configuration deleted is
    // the one selected when the question was asked.
    juce::WeakReference<ConfigSession> self (this);
    const auto name = getSelectedConfigName();
    Localiser::getInstance()->askYesNoAsync ("ConfigDelete", [self, name] (bool yes)
    {
        if (yes && self != nullptr)
            // With nothing stored there is nothing to delete, and nothing failed.
            self->finishOperation (name.isEmpty() || ConfigStore::getInstance()->deleteConfig (name));
    });
}

void ConfigSession::confirmRecall()
{
    // Guards against the page closing before the answer, as in confirmDelete, but here the
    // selected name is read only after "Yes", in recallSelected.
    juce::WeakReference<ConfigSession> self (this);
    Localiser::getInstance()->askYesNoAsync ("ConfigRecall", [self] (bool yes)
    {
        if (yes && self != nullptr)
            self->recallSelected();
    });
}

void ConfigSession::recallSelected()
{
    const auto name = getSelectedConfigName();
    if (name.isEmpty())
        return;
    auto* store = ConfigStore::getInstance();
    // A recall overwrites the working configuration with the stored one and then restarts to read
    // it from disk. The restart does not write the state in memory, which would otherwise replace
    // the copy just made. If the copy fails there is no restart.
    if (store->copyConfig (name, store->getCurrentConfigName()))
        controller.scheduleRestartInPlace();
    else
        Localiser::getInstance()->showAlertAsync ("ConfigLoadFail");
}

//==============================================================================
void showConfigManagementDialog (ConfiguratorController& controller)
{
    juce::DialogWindow::LaunchOptions options;
    // The dialog owns the page and deletes it with itself; the controller is only referenced, so
    // it must outlive the dialog.
    options.content.setOwned (new ConfigSession (controller));
    options.dialogTitle = "Config Management";
    options.dialogBackgroundColour = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = false;
    options.resizable = false;
    options.componentToCentreAround = juce::TopLevelWindow::getActiveTopLevelWindow();
    options.launchAsync();
}
