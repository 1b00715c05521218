/*
 * Keeps a tree of windows, tabs and measurements in step with the right side, which shows a tab's
 * table or a measurement's settings page. A tree selection arrives in treeItemSelected, which
 * fills the table or goes on to build a page; a measurement opened in the table joins the same
 * path at showMeasurementSettings. Changes go to the data manager or window controller first, then
 * the tree is rebuilt, and only then is the right side brought up to date, because it reads the
 * tree's selected item. The selecting flag stops selections made by this code from re-entering it.
 * New names pass through a prompt whose validator can refuse them, and promptFinished acts on the
 * id carried in the prompt's user data.
 */
#include "ui/configurator/CConfigMeasurement.h"

#include "app/ConfigStore.h"
#include "app/Localiser.h"
#include "app/VantorConstants.h"
#include "data/CDataMgr.h"
#include "data/MeasurementGroup.h"
#include "ui/configurator/CConfigResponse.h"
#include "ui/configurator/CConfigSpectrum.h"
#include "ui/configurator/ConfigMeasurementNameHandler.h"
#include "ui/widgets/BubbleMessage.h"
#include "commands/IWindowController.h"

namespace
{
constexpr int bubbleMs = 5000;

/** Refuses the name of an existing window. */
class WindowNameValidator : public InputPrompt::Validator
{
public:
    // The controller is held by reference, so it must outlive the prompt that owns this validator.
    explicit WindowNameValidator (IWindowController& controllerToAsk) : controller (controllerToAsk) {}

    bool validate (InputPrompt& prompt, const juce::String& text) override
    {
        if (! controller.hasWindow (text))
            return true;
        showBubbleMessage (prompt.getEditor(), CConfigMeasurement::windowTakenText, bubbleMs);
        return false;
    }

private:
    IWindowController& controller;
};

/** Refuses a name any tab of any window has, ignoring case. */
class GroupNameValidator : public InputPrompt::Validator
{
public:
    bool validate (InputPrompt& prompt, const juce::String& text) override
    {
        if (CDataMgr::getInstance()->isGroupNameFree (text))
            return true;
        showBubbleMessage (prompt.getEditor(), CConfigMeasurement::tabTakenText, bubbleMs);
        return false;
    }
};

/** Refuses the reserved and the stored configuration names, ignoring case. */
class ConfigNameValidator : public InputPrompt::NameValidator
{
public:
    using InputPrompt::NameValidator::NameValidator;

    // Replaces only the way a refusal is shown; the comparison itself is inherited and uses the
    // list of names given to the constructor.
    void showError (InputPrompt& prompt, const juce::String&) override
    {
        showBubbleMessage (prompt.getEditor(), CConfigMeasurement::configurationTakenText, bubbleMs);
    }
};
}

//==============================================================================
void CConfigMeasurement::TaggedTextEditor::setTags (const juce::String& tabName, const juce::String& measurementName)
{
    // The tags change even when the text does not. With tab "A" and measurement "M" the editor
    // shows "M"; with "A" alone it shows "A"; with both empty the old text stays, but Return then
    // does nothing because the tab tag is empty.
    tabTag = tabName;
    measurementTag = measurementName;
    if (measurementName.isNotEmpty())
        setText (measurementName, juce::dontSendNotification);
    else if (tabName.isNotEmpty())
        setText (tabName, juce::dontSendNotification);
}

//==============================================================================
CConfigMeasurement::CConfigMeasurement (IWindowController& controller)
    : windowController (controller), tree (controller, *this)
{
    tree.getTreeView().setColour (juce::TreeView::backgroundColourId, juce::Colours::white);
    addAndMakeVisible (tree);

    // Both rows fill 199 of the 200 pixels with gaps of 5: 97 + 5 + 97 above, 63 + 5 + 63 + 5 + 63
    // below. The height is two rows of 19 and one gap, 43.
    buttonPanel.setSize (200, 43);
    newTabButton.setBounds (0, 0, 97, 19);
    newWindowButton.setBounds (102, 0, 97, 19);
    copyButton.setBounds (0, 24, 63, 19);
    deleteButton.setBounds (68, 24, 63, 19);
    saveButton.setBounds (136, 24, 63, 19);
    for (auto* button : { &newTabButton, &newWindowButton, &copyButton, &deleteButton, &saveButton })
    {
        button->addListener (this);
        buttonPanel.addAndMakeVisible (*button);
    }
    // The button flips its own state on a click and isCopyMode reads that state, so buttonClicked
    // needs no branch for it.
    copyButton.setClickingTogglesState (true);
    copyButton.setToggleState (true, juce::dontSendNotification);
    addAndMakeVisible (buttonPanel);

    // The editor does not take ownership of the filter, which is a member of this page.
    nameEditor.setInputFilter (&nameFilter, false);
    nameEditor.addListener (this);
    addAndMakeVisible (nameEditor);
    for (auto* arrow : { &upButton, &downButton })
    {
        arrow->addListener (this);
        addAndMakeVisible (*arrow);
    }
    table.setListener (this);
    // Added hidden; treeItemSelected shows the table once a tab has been found.
    addChildComponent (table);
    okButton.addListener (this);
    addAndMakeVisible (okButton);

    // The rows exist only after this call. If row 1 is missing the cast gives null and the right
    // side stays without table or page.
    tree.rebuildTree();
    // Normally the first window's first tab: the table shows it.
    if (auto* item = dynamic_cast<CGroupTreeItem*> (tree.getTreeView().getItemOnRow (1)))
        treeItemSelected (*item);
    updateArrowButtons();
}

CConfigMeasurement::~CConfigMeasurement()
{
    // The filter is declared after the editor and so is destroyed before it; detaching it here
    // keeps the editor from holding a dangling pointer.
    nameEditor.setInputFilter (nullptr, false);
    deleteSettingsPage();
}

juce::Component* CConfigMeasurement::getSettingsPage() const noexcept
{
    // At most one of the two pages exists, since showMeasurementSettings deletes both before it
    // creates one.
    if (responsePage != nullptr)
        return responsePage.get();
    return spectrumPage.get();
}

void CConfigMeasurement::resized()
{
    // For a page of 1000 by 600 the tree spans x 10 to 396 and the right column 406 to 990. The
    // button panel starts at y 547, 10 below the tree, and ends at 590, level with the table and
    // "OK".
    const int width = getWidth(), height = getHeight();
    tree.setBounds (10, 10, width - 614, height - 73);
    buttonPanel.setTopLeftPosition (10, height - 53);
    nameEditor.setBounds (width - 594, 10, 180, 19);
    upButton.setBounds (width - 404, 10, 19, 19);
    downButton.setBounds (width - 375, 10, 19, 19);
    // The table and the settings page share this rectangle, as they take each other's place.
    const juce::Rectangle<int> right (width - 594, 39, 584, height - 49);
    table.setBounds (right);
    if (auto* page = getSettingsPage())
        page->setBounds (right);
    okButton.setBounds (width - 55, height - 29, 45, 19);
}

//==============================================================================
void CConfigMeasurement::refresh()
{
    tree.rebuildTree();
    refreshRightSide();
}

void CConfigMeasurement::refreshRightSide()
{
    // Reloads an open page but neither opens nor closes one; that is left to treeItemSelected and
    // showMeasurementSettings.
    refreshSettingsPages();
    table.refreshContent();
    if (const auto* item = tree.getSelectedItem())
        nameEditor.setTags (tree.getSelectedTabName(), item->getMeasurementName());
    updateArrowButtons();
}

void CConfigMeasurement::findTreeItem (const juce::String& tabName, const juce::String& measurementName, bool announce)
{
    tree.findTreeItem (tabName, measurementName, announce);
}

void CConfigMeasurement::refreshSettingsPages()
{
    // Only repaints the rows. When the number of rows may have changed, the table's refreshContent
    // is needed as well, as in refreshRightSide.
    table.getList().repaint();
    if (responsePage != nullptr)
    {
        responsePage->refresh();
        responsePage->refreshDeviceLists();
    }
    if (spectrumPage != nullptr)
    {
        spectrumPage->refresh();
        spectrumPage->refreshDeviceList();
        spectrumPage->refreshChannelList();
    }
}

void CConfigMeasurement::updateArrowButtons()
{
    // Row numbers count only rows now visible in the tree, so opening or closing an item calls for
    // this update too. Of five rows, row 0 disables up and row 4 disables down; no selection gives
    // -1 and disables both.
    const auto* item = tree.getSelectedItem();
    const int row = item != nullptr ? item->getRowNumberInTree() : -1;
    upButton.setEnabled (row > 0);
    downButton.setEnabled (row >= 0 && row < tree.getTreeView().getNumRowsInTree() - 1);
}

//==============================================================================
void CConfigMeasurement::treeItemSelected (CGroupTreeItem& item)
{
    // Selections that the tree makes while rebuilding are ignored, as are those caused by the work
    // below; callers of a rebuild update the right side themselves.
    if (selecting || tree.isRebuilding())
        return;
    // The setter restores the flag on every way out, including the early returns below.
    const juce::ScopedValueSetter<bool> guard (selecting, true);

    // A window item has no tab name of its own, so the window's first tab stands in for it.
    auto tabName = item.getGroupName();
    if (tabName.isEmpty())
        tabName = windowController.getTabNames (item.getWindowName())[0];
    // Without a tab to show, the right side stays as it was.
    if (tabName.isEmpty())
        return;

    if (item.isMeasurementItem())
        return showSettingsForItem (item);

    // For a window item these tags name its first tab, so a rename typed now applies to that tab.
    nameEditor.setTags (tabName, {});
    updateArrowButtons();
    deleteSettingsPage();
    if (const auto* tab = CDataMgr::getInstance()->findGroup (tabName))
    {
        table.setVisible (true);
        // The table gets its tab before the row is picked, so that row 0 is a row of the new tab.
        table.setGroupNumber (tab->getRunningNumber());
        table.selectRow (0);
    }
    table.refreshContent();
}

void CConfigMeasurement::showSettingsForItem (const CGroupTreeItem& item)
{
    // Turns the item's name into an id. The next method looks that id up in the tree's selected
    // tab, so the item must belong to that tab; an empty id is ignored there.
    if (const auto* tab = CDataMgr::getInstance()->findGroup (item.getGroupName()))
        showMeasurementSettings (tab->getMeasurementIdForName (item.getMeasurementName()));
}

void CConfigMeasurement::showMeasurementSettings (const juce::String& measurementId)
{
    // Reached from a tree selection, with selecting already set, and from the table, without it.
    // An id that the selected tab does not have changes nothing on screen.
    const auto tabName = tree.getSelectedTabName();
    const auto* tab = CDataMgr::getInstance()->findGroup (tabName);
    const auto* measurement = tab != nullptr && measurementId.isNotEmpty() ? tab->findMeasurementById (measurementId) : nullptr;
    if (measurement == nullptr)
        return;
    // Name and kind are copied first, and the measurement pointer is not used once the tree and
    // pages start to change.
    const auto name = measurement->getName();
    const int kind = measurement->getKind();

    // The tree moves its selection without announcing it; an announcement would lead back here and
    // build the page a second time.
    tree.findTreeItem (tabName, name, false);
    nameEditor.setTags (tabName, name);
    updateArrowButtons();
    table.setVisible (false);
    deleteSettingsPage();

    // The spectrum family is tested first. A kind in neither family leaves the area empty, as the
    // table and the old page are already gone.
    juce::Component* page = nullptr;
    if (CMeasurement::isSpectrumFamily (kind))
    {
        spectrumPage = std::make_unique<CConfigSpectrum> (tabName, measurementId);
        spectrumPage->setSettingsListener (this);
        page = spectrumPage.get();
    }
    else if (CMeasurement::isTransferFunctionFamily (kind))
    {
        responsePage = std::make_unique<CConfigResponse> (tabName, measurementId);
        responsePage->setSettingsListener (this);
        page = responsePage.get();
    }
    if (page == nullptr)
        return;
    // The page builds its controls at its first real size. It takes the table's place, whose
    // bottom right corner "OK" shares: "OK" stays in front.
    page->setBounds (table.getBounds());
    addAndMakeVisible (page);
    okButton.toFront (false);
}

void CConfigMeasurement::deleteSettingsPage()
{
    // Destroying a page also removes it from this component, so no separate removal is needed.
    responsePage.reset();
    spectrumPage.reset();
}

void CConfigMeasurement::groupTableMeasurementSelected (const juce::String& measurementId)
{
    // The first row that a tab's selection picks stays in the table: moving the tree's
    // selection to that measurement would make "Delete" take it instead of the tab.
    if (selecting)
        return;
    // The search covers all tabs, and an id that is no longer found is ignored. The tree follows
    // the table's row without an announcement, so the table stays and no settings page opens.
    const auto* tab = CDataMgr::getInstance()->findGroupOfMeasurement (measurementId);
    if (const auto* measurement = tab != nullptr ? tab->findMeasurementById (measurementId) : nullptr)
        tree.findTreeItem (tab->getName(), measurement->getName(), false);
}

//==============================================================================
void CConfigMeasurement::buttonClicked (juce::Button* button)
{
    if (button == &upButton || button == &downButton)
    {
        // From row 3, up asks for row 2 and down for row 4; selectTreeRow drops a row outside the
        // tree.
        if (const auto* item = tree.getSelectedItem())
            selectTreeRow (item->getRowNumberInTree() + (button == &upButton ? -1 : 1));
        return;
    }
    if (button == &okButton)
    {
        // The dialog is looked for among all parents; when the page is not inside one, the click
        // has no effect.
        if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
            dialog->exitModalState (0);
        return;
    }

    // With nothing selected, none of the buttons below acts, not even the two that do not use the
    // item.
    const auto* item = tree.getSelectedItem();
    if (item == nullptr)
        return;
    if (button == &newTabButton)
    {
        // The window's name travels with the prompt, so the tab goes to the window selected at the
        // click, whatever is selected when the prompt finishes.
        if (item->getWindowName().isNotEmpty())
            showPrompt ("New Tab", std::make_unique<GroupNameValidator>(), juce::Array<juce::var> { newTabPrompt, item->getWindowName() });
    }
    else if (button == &newWindowButton)
        showPrompt ("New Window", std::make_unique<WindowNameValidator> (windowController), newWindowPrompt);
    else if (button == &deleteButton)
        deleteSelectedItem (*item);
    else if (button == &saveButton)
    {
        // The list is put together at each click, so it includes configurations stored since the
        // last one.
        auto names = ConfigStore::getReservedNames();
        names.addArray (ConfigStore::getInstance()->getStoredConfigNames());
        showPrompt ("New Configuration", std::make_unique<ConfigNameValidator> (names), saveConfigurationPrompt);
    }
}

void CConfigMeasurement::selectTreeRow (int row)
{
    auto& view = tree.getTreeView();
    if (row < 0 || row >= view.getNumRowsInTree())
        return;
    // The second true deselects the other items first, so one row stays selected.
    if (auto* item = view.getItemOnRow (row))
        item->setSelected (true, true);
    updateArrowButtons();
}

void CConfigMeasurement::deleteSelectedItem (const CGroupTreeItem& item)
{
    if (item.isWindowItem())
    {
        // Its tabs go to another window; the only window has none to take them.
        if (windowController.getWindowNames (false).size() < 2)
        {
            showBubbleMessage (deleteButton, onlyWindowText, bubbleMs);
            return;
        }
        // Closed without a question, unlike the deletion of a tab or measurement, which goes
        // through confirmThenRebuild.
        windowController.closeWindow (item.getWindowName());
        tree.rebuildTree();
        tree.selectWindowItem ({});
        return;
    }

    // The answer comes after this method has returned, when the item may be gone, so the names are
    // copied and captured by value.
    const auto tabName = item.getGroupName();
    if (item.isTabItem())
        return confirmThenRebuild (deleteTabQuestion, [tabName] { CDataMgr::getInstance()->deleteGroup (tabName); });

    const auto measurementName = item.getMeasurementName();
    confirmThenRebuild (deleteMeasurementQuestion, [tabName, measurementName]
    {
        // Tab and measurement are looked up again when the answer arrives; if either has gone
        // meanwhile, nothing is deleted.
        auto& manager = *CDataMgr::getInstance();
        if (const auto* tab = manager.findGroup (tabName))
            if (const auto id = tab->getMeasurementIdForName (measurementName); id.isNotEmpty())
                manager.deleteMeasurement (id);
    });
}

void CConfigMeasurement::confirmThenRebuild (const juce::String& question, std::function<void()> action)
{
    // The box is asynchronous and this call returns at once. If the page is destroyed while the
    // box is open, the pointer becomes null and the action is not run.
    juce::Component::SafePointer<CConfigMeasurement> self (this);
    juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::WarningIcon, vantor::kProductTitle, question, {}, {}, this,
                                        juce::ModalCallbackFunction::create ([self, action] (int result)
    {
        // The box reports 1 for "OK" and 0 for cancel.
        if (result != 1 || self == nullptr)
            return;
        action();
        self->tree.rebuildTree();
        self->announceSelection();
    }));
}

void CConfigMeasurement::announceSelection()
{
    // The rebuild's own selection was ignored by treeItemSelected, so it is called by hand here to
    // replace a page or table that showed the deleted item.
    if (auto* item = tree.getSelectedItem())
        treeItemSelected (*item);
    else
        refreshRightSide();
}

//==============================================================================
void CConfigMeasurement::showPrompt (const juce::String& title, std::unique_ptr<InputPrompt::Validator> validator,
                                     const juce::var& userData)
{
    auto* prompt = new InputPrompt (nullptr, title);
    // Validator, user data and listener are all in place before the prompt runs, since
    // promptFinished relies on them.
    prompt->setValidator (std::move (validator));
    prompt->setUserData (userData);
    prompt->setListener (this);
    // The callback is empty because the result comes through promptFinished.
    prompt->runModally ([] (int) {});
}

void CConfigMeasurement::promptFinished (InputPrompt& prompt)
{
    const auto name = prompt.getText();
    const auto data = prompt.getUserData();
    // A new tab's data is an array such as { 3, "Main" }, giving id 3 and the window name in
    // data[1]; the other prompts carry the plain number 1 or 2.
    const int id = data.isArray() ? (int) data[0] : (int) data;
    if (id == newWindowPrompt)
    {
        windowController.createWindow (name);
        // The new window opens on top; the Configurator stays in front of it.
        if (auto* top = getTopLevelComponent(); top != nullptr && top->isOnDesktop())
            top->toFront (true);
        // The new window has no item to select until the tree is rebuilt.
        tree.rebuildTree();
        tree.selectWindowItem (name);
    }
    else if (id == saveConfigurationPrompt)
        saveConfiguration (name);
    else if (id == newTabPrompt)
    {
        const auto windowName = data[1].toString();
        if (windowName.isEmpty())
            return;
        CDataMgr::getInstance()->createGroup (windowName, name, {});
        tree.rebuildTree();
        tree.findTreeItem (name, {}, true);
    }
}

void CConfigMeasurement::saveConfiguration (const juce::String& name)
{
    // The data manager saves before the store writes the new name; in the other order the new
    // configuration could lack the latest changes.
    CDataMgr::getInstance()->saveConfiguration();
    if (! ConfigStore::getInstance()->saveAs (name, false))
        Localiser::getInstance()->showAlertAsync ("ConfigOpFail");
}

//==============================================================================
void CConfigMeasurement::textEditorReturnKeyPressed (juce::TextEditor&)
{
    // The tags, not the tree's selection, decide what is renamed.
    const auto tabName = nameEditor.getTabTag();
    if (tabName.isEmpty())
        return;
    const auto measurementName = nameEditor.getMeasurementTag();
    if (measurementName.isNotEmpty())
    {
        // The tag takes the new name only on success; after a refusal it still holds the old one,
        // which Escape or losing focus brings back.
        if (ConfigMeasurementNameHandler::changeName (tabName, measurementName, this, nameEditor))
            nameEditor.setTags (tabName, nameEditor.getText().trim());
        return;
    }

    // Typing " Main " for the tab "Main" trims to the same name and ends here without a message.
    const auto newName = nameEditor.getText().trim();
    if (newName == tabName)
        return;
    // Emptiness is tested first, so the data manager is not asked to rename to an empty name.
    if (newName.isEmpty() || ! CDataMgr::getInstance()->renameGroup (tabName, newName))
    {
        showBubbleMessage (nameEditor, newName.isEmpty() ? ConfigMeasurementNameHandler::emptyNameText : tabNameTakenText, bubbleMs);
        return;
    }
    tree.rebuildTree();
    refreshSettingsPages();
    // Without the new tag, the next Return would look for the tab under its old name, and losing
    // focus would show that name again.
    nameEditor.setTags (newName, {});
}

void CConfigMeasurement::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    nameEditor.setTags (nameEditor.getTabTag(), nameEditor.getMeasurementTag());
    // Moving the focus away also calls textEditorFocusLost, which repeats the same reset with no
    // further effect.
    nameEditor.moveKeyboardFocusToSibling (true);
}

void CConfigMeasurement::textEditorFocusLost (juce::TextEditor&)
{
    // A name not confirmed with Return is dropped.
    nameEditor.setTags (nameEditor.getTabTag(), nameEditor.getMeasurementTag());
}
