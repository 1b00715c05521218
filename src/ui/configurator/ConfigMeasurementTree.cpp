/*
 * Shows windows, tabs and measurements as rows and carries out in-place renames. rebuildTree takes
 * the window and tab names from the window controller and the measurements from CDataMgr, makes
 * the rows anew, then brings back openness and selection; the rebuilding flag holds back news to
 * the listener meanwhile. A rename is judged in canRenameTreeItem and applied in treeItemRenamed.
 * Measurement renames then schedule an update that ends in dataChanged, where the tree is rebuilt
 * before the listener hears of it. Row pointers do not outlive a rebuild.
 */
#include "ui/configurator/ConfigMeasurementTree.h"

#include "data/CDataMgr.h"
#include "data/CMeasurement.h"
#include "data/MeasurementGroup.h"
#include "ui/configurator/ConfigMeasurementNameHandler.h"
#include "ui/widgets/BubbleMessage.h"
#include "commands/IWindowController.h"

namespace
{
/** The tab's measurements as the tree lists them: transfer functions, then spectra, each
    family in list order. */
void addMeasurementItems (CGroupTreeItem& tabItem, const MeasurementGroup& tab, CGroupTreeItem::Listener& listener)
{
    auto add = [&] (const CMeasurement* member)
    {
        if (member == nullptr)
            return;
        auto item = CGroupTreeItem::createMeasurementItem (tabItem.getWindowName(), tabItem.getGroupName(), tabItem.getTabNumber(),
                                                           member->getName(), member->getId(), member->getKind());
        item->setListener (&listener);
        // The parent row takes ownership, so the smart pointer gives the new row up here.
        tabItem.addSubItem (item.release());
    };
    const auto& members = tab.getMeasurementList();
    for (int i = 0, count = tab.getResponseCount(); i < count; ++i)
        add (members.getTransferFunctionMember (i));
    // Member positions count the spectra first.
    for (int i = 0, count = tab.getSpectrumCount(); i < count; ++i)
        add (members.getMeasurement (i));
}

// Looks at direct children only and respects letter case; the first match wins.
CGroupTreeItem* findSubItemNamed (const juce::TreeViewItem& parent, const juce::String& displayName)
{
    for (int i = 0; i < parent.getNumSubItems(); ++i)
        if (auto* item = dynamic_cast<CGroupTreeItem*> (parent.getSubItem (i)); item != nullptr && item->getDisplayName() == displayName)
            return item;
    return nullptr;
}
}

ConfigMeasurementTree::ConfigMeasurementTree (IWindowController& windows, Listener& listenerToTell)
    : windowController (windows), listener (listenerToTell), tree (windows)
{
    tree.setListener (this);
    addAndMakeVisible (tree);
}

ConfigMeasurementTree::~ConfigMeasurementTree()
{
    // The view does not own its root, and the root member is destroyed before the view. Detaching
    // it here leaves the view no pointer to deleted rows.
    tree.setRootItem (nullptr);
}

//==============================================================================
void ConfigMeasurementTree::rebuildTree()
{
    const juce::ScopedValueSetter<bool> ignoringSelections (rebuilding, true);
    // Must be read while the old rows are still in the view; null when there is no root yet, as on
    // the first build.
    const auto openness = tree.getOpennessState (true);

    int selectedTabNumber = -1;
    juce::String selectedMeasurementId;
    // Kept as plain values, because replacing the root below deletes the selected row.
    if (const auto* selected = getSelectedItem())
    {
        selectedTabNumber = selected->getTabNumber();
        selectedMeasurementId = selected->getMeasurementId();
    }

    tree.setRootItem (nullptr);
    root = CGroupTreeItem::createRoot();
    root->setListener (this);

    auto& manager = *CDataMgr::getInstance();
    {
        // One consistent picture of the tabs.
        const juce::ScopedLock sl (manager.getLock());
        for (const auto& windowName : windowController.getWindowNames (false))
        {
            auto* windowItem = CGroupTreeItem::createWindowItem (windowName).release();
            windowItem->setListener (this);
            root->addSubItem (windowItem);
            // A tab name the manager does not know gets no row.
            for (const auto& tabName : windowController.getTabNames (windowName))
                if (const auto* tab = manager.findGroup (tabName))
                {
                    auto* tabItem = CGroupTreeItem::createTabItem (windowName, tabName, tab->getRunningNumber()).release();
                    tabItem->setListener (this);
                    windowItem->addSubItem (tabItem);
                    addMeasurementItems (*tabItem, *tab, *this);
                }
        }
    }

    // Built apart and handed over whole: the tree lays its rows out once.
    tree.setRootItem (root.get());
    if (openness != nullptr)
        tree.restoreOpennessState (*openness, true);

    // Example: a measurement of tab number 3 was renamed from "A" to "B". The stored selection
    // still says "A" and matches no row, so the number and the id lead to "B". If the measurement
    // is gone its tab is selected, and if the tab is gone too, the first tab.
    if (tree.getNumSelectedItems() == 0)
    {
        // The selected item's name changed: find it by what does not change.
        const auto* tab = selectedTabNumber > 0 ? manager.findGroupByNumber (selectedTabNumber) : nullptr;
        const auto* member = tab != nullptr ? tab->findMeasurementById (selectedMeasurementId) : nullptr;
        findTreeItem (tab != nullptr ? tab->getName() : juce::String(), member != nullptr ? member->getName() : juce::String(), false);
    }

    // Windows end up open even when the restored state had them closed.
    for (int i = 0; i < root->getNumSubItems(); ++i)
        root->getSubItem (i)->setOpen (true);
    tree.repaint();
}

CGroupTreeItem* ConfigMeasurementTree::getWindowItem (int index) const
{
    // An index past the last window gives null, which is what ends the search loop in
    // findTreeItem.
    return root != nullptr ? dynamic_cast<CGroupTreeItem*> (root->getSubItem (index)) : nullptr;
}

void ConfigMeasurementTree::findTreeItem (const juce::String& tabName, const juce::String& measurementName, bool announce)
{
    CGroupTreeItem* windowItem = nullptr;
    CGroupTreeItem* tabItem = nullptr;
    // tabItem is tested before windowItem advances, so after a hit windowItem is still the window
    // that holds the tab. Swapping the two tests would leave it one window too far.
    if (tabName.isNotEmpty())
        for (int i = 0; tabItem == nullptr && (windowItem = getWindowItem (i)) != nullptr; ++i)
            tabItem = findSubItemNamed (*windowItem, tabName);

    // The measurement name is still looked up after this fallback, now in the first tab. With no
    // tab in the first window the selection stays as it was.
    if (tabItem == nullptr)
    {
        windowItem = getWindowItem (0);
        tabItem = windowItem != nullptr ? dynamic_cast<CGroupTreeItem*> (windowItem->getSubItem (0)) : nullptr;
        if (tabItem == nullptr)
            return;
    }
    windowItem->setOpen (true);

    if (measurementName.isNotEmpty())
        if (auto* measurementItem = findSubItemNamed (*tabItem, measurementName))
        {
            tabItem->setOpen (true);
            return select (*measurementItem, announce);
        }
    // Announced whatever the caller asked, though during a rebuild treeItemSelected keeps it from
    // the listener.
    select (*tabItem, true);
}

void ConfigMeasurementTree::selectWindowItem (const juce::String& windowName)
{
    auto* windowItem = windowName.isEmpty() || root == nullptr ? getWindowItem (0) : findSubItemNamed (*root, windowName);
    if (windowItem == nullptr)
        return;
    windowItem->setOpen (true);
    select (*windowItem, true);
}

void ConfigMeasurementTree::select (CGroupTreeItem& item, bool announce)
{
    // Read before the call below changes it: setSelected notifies only on a change, so a row that
    // was already selected has to be announced by hand.
    const auto wasSelected = item.isSelected();
    item.setSelected (true, true, announce ? juce::sendNotification : juce::dontSendNotification);
    tree.scrollToKeepItemVisible (&item);
    if (announce && wasSelected)
        treeItemSelected (item);
}

juce::String ConfigMeasurementTree::getSelectedTabName() const
{
    const auto* item = getSelectedItem();
    if (item == nullptr)
        return {};
    if (! item->isWindowItem())
        return item->getGroupName();
    const auto* firstTab = dynamic_cast<const CGroupTreeItem*> (item->getSubItem (0));
    return firstTab != nullptr ? firstTab->getGroupName() : juce::String();
}

CGroupTreeItem* ConfigMeasurementTree::getSelectedItem() const
{
    return dynamic_cast<CGroupTreeItem*> (tree.getSelectedItem (0));
}

void ConfigMeasurementTree::dataChanged()
{
    // The rebuild comes first, so a listener that asks for the selected item gets one of the new
    // rows.
    rebuildTree();
    listener.treeDataChanged();
}

//==============================================================================
void ConfigMeasurementTree::treeItemSelected (CGroupTreeItem& item)
{
    if (! rebuilding)
        listener.treeItemSelected (item);
}

void ConfigMeasurementTree::treeItemOpennessChanged()
{
    if (! rebuilding)
        listener.treeItemOpennessChanged();
}

void ConfigMeasurementTree::showRefusal (const juce::String& text, const CGroupTreeItem& item)
{
    createBriefBubbleMessage (text, tree.localAreaToGlobal (item.getItemPosition (true)));
}

bool ConfigMeasurementTree::confirmAdoptingName()
{
    // With no callback the box blocks until it is answered, so canRenameTreeItem can return the
    // answer directly.
    return juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::WarningIcon, ConfigMeasurementNameHandler::questionTitle,
                                               ConfigMeasurementNameHandler::adoptQuestionText, {}, {}, nullptr, nullptr);
}

bool ConfigMeasurementTree::canRenameTreeItem (CGroupTreeItem& item, const juce::String& newName)
{
    // A blank name would leave a window no tab can be made in.
    if (newName.isEmpty())
    {
        showRefusal (emptyNameText, item);
        return false;
    }

    auto& manager = *CDataMgr::getInstance();
    // Changing "mic" to "MIC" would find the name taken by the item itself, so for tabs and
    // measurements this overrides the uniqueness check.
    const auto caseOnly = newName.equalsIgnoreCase (item.getDisplayName());
    bool free = false;
    if (item.isWindowItem())
    {
        free = ! windowController.hasWindow (newName);
    }
    else if (item.isTabItem())
    {
        free = manager.isGroupNameFree (newName) || caseOnly;
    }
    else if (item.isMeasurementItem())
    {
        free = manager.isMeasurementNameFree (item.getGroupName(), newName) || caseOnly;
        // Another tab's measurement of that name is the same measurement: this one takes its inputs.
        if (free && manager.countMeasurementsNamed (newName) > 0)
            return confirmAdoptingName();
    }
    if (! free)
        showRefusal (nameTakenText, item);
    return free;
}

void ConfigMeasurementTree::treeItemRenamed (CGroupTreeItem& item, const juce::String& oldName, const juce::String& newName)
{
    auto& manager = *CDataMgr::getInstance();
    if (item.isWindowItem())
    {
        windowController.renameWindow (oldName, newName);
    }
    else if (item.isTabItem())
    {
        // On failure the scheduled rebuild shows the names the manager really holds.
        if (! manager.renameGroup (oldName, newName))
            triggerAsyncUpdate();
        else if (item.isSelected())
            listener.treeTabRenamed (newName);
    }
    else if (item.isMeasurementItem())
    {
        // The tab or the measurement may have gone while the name was being edited.
        const auto* tab = manager.findGroup (item.getGroupName());
        if (tab == nullptr || tab->findMeasurementById (item.getMeasurementId()) == nullptr)
            return;
        const auto id = item.getMeasurementId();
        // The counts are taken before anything changes, so the old name still includes this
        // measurement and 2 means that another one shares it. Example: "A" exists in two tabs and
        // becomes the unused "B": the user is asked whether both change. With "A" in one tab only,
        // it is renamed without a question.
        if (manager.countMeasurementsNamed (newName) > 0)
            manager.setMeasurementName (id, newName, true);   // agreed to in canRenameTreeItem
        else if (manager.countMeasurementsNamed (oldName) < 2)
            manager.setMeasurementName (id, newName, false);
        else
            ConfigMeasurementNameHandler::askChangeAll (oldName, newName, id, this);
        // Also needed while the question is open: nothing is renamed yet, so the row goes back to
        // the old name. An answer that renames arrives later through measurementSettingsChanged.
        triggerAsyncUpdate();
    }
}
