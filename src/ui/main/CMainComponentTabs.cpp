// The tab handling of the main component: tab-bar gestures, showing a tab, the tab list and
// the change messages about groups.

#include "ui/main/CMainComponent.h"

#include "app/VantorConstants.h"
#include "data/CDataMgr.h"
#include "data/CMeasurement.h"
#include "ui/main/CImpulseComponent.h"
#include "ui/main/CLiveComponent.h"
#include "ui/main/CMainWindow.h"
#include "ui/main/TabViewCache.h"
#include "ui/controlbar/ControlBar.h"
#include "ui/controlbar/panels/CCtrlPanel.h"
#include "ui/controlbar/panels/ISoundLevelControl.h"
#include "ui/controlbar/panels/TabListNames.h"
#include "ui/widgets/BubbleMessage.h"

namespace
{
CDataMgr& dataManager() { return *CDataMgr::getInstance(); }
}

// Strips the remote prefix for display, and only in a window bound to an API connection. Any other
// name comes back unchanged.
juce::String CMainComponent::tabTextOf (const juce::String& groupName) const
{
    if (isApiConnectionBound() && groupName.startsWith (TabListNames::remotePrefix))
        return groupName.substring (TabListNames::remotePrefix.length());
    return groupName;
}

juce::String CMainComponent::groupNameOfTab (const juce::String& tabText) const
{
    // Expects the text of a tab, not a group name: in a bound window the prefix is added without a
    // check, so a name that already carries it would get it twice.
    return isApiConnectionBound() ? TabListNames::remotePrefix + tabText : tabText;
}

// Only asks the data manager to activate the group. The views are switched in activateTab, not
// here.
void CMainComponent::tabSelected (CTabButtonBar& bar, int index)
{
    // ignoreTabEvents is set while this class itself selects, removes or refills tabs, so that
    // only the user's own selections get through.
    if (index < 0 || ignoreTabEvents)
        return;
    const auto name = groupNameOfTab (bar.getTabNames()[index]);
    if (name != tabViewCache->getCurrentTabName())
        dataManager().activateGroup (name);
}

void CMainComponent::tabMoved (CTabButtonBar& bar, int fromIndex, int toIndex)
{
    if (fromIndex == toIndex)
        return;
    // The bar has moved the tab already. Groups of other windows may lie between this
    // window's in the data manager's order: the group moves one place at a time until it
    // stands where the user dropped it among this window's tabs.
    const auto name = groupNameOfTab (bar.getTabNames()[toIndex]);
    // Worked out afresh on each call, since every moveGroup changes the order. Only groups of this
    // window count, so the result compares directly with a tab index.
    const auto positionAmongTabs = [this, &name]
    {
        juce::StringArray tabs;
        for (const auto& groupName : dataManager().getGroupNames())
            if (auto* group = dataManager().findGroup (groupName); group != nullptr && group->getWindowName() == window.getName())
                tabs.add (groupName);
        return tabs.indexOf (name);
    };
    // With the order A, x, B, C, where x belongs to another window, dropping C at index 0 gives A
    // x C B, then A C x B, then C A x B: three moves for two tab places. The guard allows at most
    // as many moves as there are groups, so the loop ends even if the group never reaches toIndex.
    for (int guard = dataManager().getGroupNames().size(); --guard >= 0 && positionAmongTabs() != toIndex;)
        dataManager().moveGroup (name, toIndex < fromIndex);
}

// Only judges the new name; the group itself is renamed in tabRenamed.
bool CMainComponent::tabRenameRequested (CTabButtonBar& bar, int index, const juce::String& oldName, const juce::String& newName)
{
    // An unchanged name is refused without a bubble, as there is nothing to tell the user.
    if (newName == oldName)
        return false;
    // A change of letter case only keeps the tab's own name.
    if (newName.trim().isNotEmpty() && (dataManager().isGroupNameFree (newName) || newName.equalsIgnoreCase (oldName)))
        return true;
    if (auto* button = bar.getTabButton (index))
        showBubbleMessage (*button, newName.trim().isEmpty() ? emptyTabNameText : takenTabNameText, bubbleMilliseconds);
    return false;
}

void CMainComponent::tabRenamed (CTabButtonBar&, int, const juce::String& oldName, const juce::String& newName)
{
    // The tab's cached record and selectedTabName are not touched here; they follow in
    // changeMessageReceived on a GroupRenamed message.
    dataManager().renameGroup (oldName, newName);
}

juce::PopupMenu CMainComponent::makeTabMenu (int tabCount)
{
    juce::PopupMenu menu;
    menu.addItem (copyTabItem, "Copy");
    menu.addItem (createTabItem, "Create");
    menu.addItem (deleteTabItem, "Delete");
    menu.addItem (renameTabItem, "Rename");
    // Offered from two tabs on, so this menu can't move a bar's only tab away.
    if (tabCount > 1)
        menu.addItem (moveToWindowItem, "Move To Window");
    return menu;
}

void CMainComponent::tabReceivedRightClick (CTabButtonBar& bar, int index, const juce::String& name)
{
    // A remote server's tabs are made and named on the server.
    if (isApiConnectionBound())
        return;
    auto menu = makeTabMenu (bar.getNumTabs());
    menu.setLookAndFeel (&bar.getLookAndFeel());
    const auto mouse = juce::Desktop::getMousePosition();
    // The menu returns at once and the choice comes later, when this component may be gone. The
    // safe pointer is null by then, and index and name are captured by value.
    juce::Component::SafePointer<CMainComponent> safeThis (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ mouse.x, mouse.y, 10, 10 }),
                        [safeThis, index, name] (int item)
                        {
                            if (safeThis != nullptr)
                                safeThis->tabMenuItemChosen (item, index, name);
                        });
}

void CMainComponent::tabMenuItemChosen (int item, int index, const juce::String& name)
{
    switch (item)
    {
        case deleteTabItem:
        {
            // The question is asynchronous too, so it needs its own safe pointer; the group is
            // deleted only from the callback.
            juce::Component::SafePointer<CMainComponent> safeThis (this);
            juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::WarningIcon, vantor::kProductTitle, deleteTabQuestion,
                                                {}, {}, nullptr,
                                                juce::ModalCallbackFunction::create ([safeThis, name] (int result)
                                                {
                                                    // A result of 0 means the box was cancelled.
                                                    if (safeThis != nullptr && result != 0)
                                                        safeThis->deleteTabConfirmed (name);
                                                }));
            break;
        }
        case renameTabItem:
            if (tabBar != nullptr)
                tabBar->beginRename (index);
            break;
        case createTabItem:
            newTab();
            break;
        case copyTabItem:
            duplicateTab (name);
            break;
        case moveToWindowItem:
            if (listener != nullptr)
                listener->openTabInNewWindow (name);
            break;
        // Closing the menu without a choice gives item 0, which ends here.
        default:
            break;
    }
}

void CMainComponent::deleteTabConfirmed (const juce::String& name)
{
    // By name: the answer comes later, when the tab may have moved.
    const juce::ScopedValueSetter<bool> ignore (ignoreTabEvents, true);
    // Removing a tab can change the bar's selection. ignoreTabEvents keeps tabSelected from acting
    // on that; the next tab is picked in the GroupDeleted branch of changeMessageReceived.
    if (tabBar != nullptr)
        if (const auto index = tabBar->getTabNames().indexOf (name); index >= 0)
            tabBar->removeTab (index);
    // Runs even when there is no bar or no tab of that name.
    dataManager().deleteGroup (name);
}

bool CMainComponent::canAcceptTab (CTabButtonBar&, const juce::String&)
{
    return ! isApiConnectionBound();
}

void CMainComponent::tabDroppedFromOtherBar (CTabButtonBar&, const juce::String& name, int index)
{
    // Moves nothing itself: it announces the group, the target window and the insertion index, the
    // index as text. This class's own handler takes no action on GroupMigrated.
    CChangeMsg message (CChangeMsg::kindMeasurement);
    message.setValue ("Groups", "GroupMigrated");
    message.setValue ("ChangeSource", name);
    message.setValue ("ChangeDestination", window.getName());
    message.setValue ("GroupInsertionIndex", juce::String (index));
    ChangeMessageHub::getInstance()->sendChangeMessage (message);
}

//==============================================================================
void CMainComponent::newTab()
{
    if (tabBar == nullptr)
        return;
    const auto name = dataManager().makeCopyName (newTabName);
    // Read before the group is created: with tabs 0 to 2 the count is 3, the index of a tab added
    // at the end. Once the new tab is in the bar the count would be one too high.
    const auto index = tabBar->getNumTabs();
    if (dataManager().createGroup (window.getName(), name, {}) == nullptr)
        return;
    activateTab (name);
    if (tabBar->isVisible())
        tabBar->beginRename (index);
}

void CMainComponent::duplicateTab (const juce::String& sourceName)
{
    if (tabBar == nullptr)
        return;
    const auto name = dataManager().makeCopyName (sourceName);
    // Taken before the copy for the same reason as in newTab.
    const auto index = tabBar->getNumTabs();
    if (! dataManager().copyGroup (sourceName, name))
        return;
    activateTab (name);
    if (tabBar->isVisible())
        tabBar->beginRename (index);
}

juce::String CMainComponent::getSelectedTabName() const
{
    // The name is copied while the lock is held, so a caller on another thread can't see it half
    // changed.
    const juce::SpinLock::ScopedLockType sl (selectedTabLock);
    return selectedTabName;
}

juce::String CMainComponent::getCurrentTabName() const
{
    // Looked up by uuid each time, so a renamed group gives its new name and a deleted one an
    // empty string.
    auto* group = dataManager().findGroupByUuid (shownGroup.toString());
    return group != nullptr ? group->getName() : juce::String();
}

void CMainComponent::stopRunningMeasurements (const juce::String& groupName)
{
    auto* group = dataManager().findGroup (groupName);
    if (group == nullptr)
        return;
    for (const auto& id : group->getMeasurementIds())
        if (auto* measurement = group->findMeasurementById (id); measurement != nullptr && measurement->isRunning())
            dataManager().stopMeasurement (id);
}

// The order matters: the old tab's state is saved while the cache still points at it, then the
// bar, the views and the cache move to the new group, and last the new tab's state is applied.
void CMainComponent::activateTab (const juce::String& groupName)
{
    auto* group = dataManager().findGroup (groupName);
    if (group == nullptr)
        return;
    const auto current = tabViewCache->getCurrentTabName();
    // tabShown is false until a first activation has finished, so that one runs in full even if
    // the cache already names this tab.
    if (tabShown && groupName == current)
        return;

    if (current.isNotEmpty() && current != groupName)
    {
        // Both calls must come before selectTab below, after which the cache's current tab is the
        // one being entered.
        tabViewCache->captureDataBar();
        tabViewCache->rememberTraceOrder();
        // The tab being left: what runs on the tab entered is what the user wants to see.
        if (stopMeasurementsOnTabChange)
            stopRunningMeasurements (current);
    }

    if (tabBar != nullptr)
    {
        // The activation is under way: the bar's report would only ask for it again.
        const juce::ScopedValueSetter<bool> ignore (ignoreTabEvents, true);
        tabBar->selectTabByName (tabTextOf (groupName));
    }

    shownGroup = juce::Uuid (group->getUuidString());
    {
        // Held for the assignment only. A SpinLock is not re-entrant, so a call to
        // getSelectedTabName from inside this block would hang.
        const juce::SpinLock::ScopedLockType sl (selectedTabLock);
        selectedTabName = groupName;
    }
    liveView->setGroup (shownGroup);
    impulseView->selectGroup (shownGroup);
    // From here on the cache answers for the entered tab, which the visibility checks below rely
    // on.
    tabViewCache->selectTab (groupName);

    // The toggles flip the present state, so they are called only where the tab's record and the
    // screen differ.
    if (tabViewCache->isControlBarVisible() != liveView->getControlBar().isVisible())
        toggleControlBar();
    else if (soundLevel != nullptr && tabViewCache->isSplMeterVisible() != soundLevel->isVisible())
        toggleSplMeter();

    commandStatesChanged();
    liveView->refreshGroup();
    tabViewCache->restoreTraceOrder();
    // Set last: during the first activation changeMessageReceived doesn't yet capture traces or
    // layout, so a half-built view can't overwrite the record.
    tabShown = true;
}

void CMainComponent::restoreActiveTab()
{
    if (tabViewCache->getMode() == TabViewCache::liveMode)
        showLiveView();
    else
        showImpulseView();

    // With A shown and B cached, an existing B is activated through the data manager. If B is
    // gone, A is activated directly, and with no shown group the first tab is taken.
    const auto name = getCurrentTabName();
    const auto cached = tabViewCache->getCurrentTabName();
    // A remembered tab that is gone (another configuration, a deleted group) leaves the
    // window to the shown or first tab.
    if (cached.isNotEmpty() && cached != name && dataManager().findGroup (cached) != nullptr)
        dataManager().activateGroup (cached);
    else if (name.isNotEmpty())
        activateTab (name);
    else if (tabBar != nullptr && tabBar->getNumTabs() > 0)
        activateTab (groupNameOfTab (tabBar->getTabNames()[0]));
}

// The keys are group uuids and the values group names; the tabs keep the order of the list.
void CMainComponent::setTabs (const juce::StringPairArray& tabs)
{
    tabList = tabs;
    liveView->getControlBar().getSpectrumPanel().setGroups (tabs);
    liveView->getControlBar().getResponsePanel().setGroups (tabs);
    if (auto* impulsePanel = impulseView->getControlPanel())
        impulsePanel->setGroups (tabs);

    if (tabBar == nullptr)
        return;
    // Clearing and refilling the bar may change its selection, which must not activate another
    // group.
    const juce::ScopedValueSetter<bool> ignore (ignoreTabEvents, true);
    tabBar->clearTabs();
    const auto background = getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    juce::String shownName;
    for (int i = 0; i < tabs.size(); ++i)
    {
        const auto name = tabTextOf (tabs.getAllValues()[i]);
        tabBar->addTab (name, background, -1);
        // Matched by uuid, so the shown tab is found again even if its name has changed.
        if (juce::Uuid (tabs.getAllKeys()[i]) == shownGroup)
            shownName = name;
    }
    if (shownName.isNotEmpty())
        tabBar->selectTabByName (shownName);
}

//==============================================================================
void CMainComponent::changeMessageReceived (const CChangeMsg& message)
{
    // The code below works on components and so must run on the message thread; a message from
    // another thread is handed to an invoker instead.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        if (auto* invoker = CChangeMessageInvoker::create (this, &message))
            invoker->post();
        return;
    }

    // The tab's record follows what the user changes in the graph.
    if (tabShown && message.getKind() == CChangeMsg::kindAppearance
        && (message.hasKey ("ZOrder") || message.hasKey ("Visibility") || message.hasKey ("PreferredPlot")
            || message.hasKey ("dBOffset") || message.hasKey ("Weighting")))
        tabViewCache->captureTracesIfShowing();
    // Done even before a tab is shown, unlike the layout capture below.
    if (message.getKind() == CChangeMsg::kindConfiguration && message.hasKey ("NumPlots"))
        showLiveImpulseState();
    if (tabShown && message.getKind() == CChangeMsg::kindConfiguration && message.hasKey ("NumPlots"))
    {
        tabViewCache->captureLayout();
        // A remote server's window shows no live impulse response of its own.
        if (! isApiConnectionBound() && verifyLirPlotProxy == nullptr)
            verifyLirPlotProxy = std::make_unique<VerifyLirPlotProxy> (*this, &CMainComponent::verifyLiveIRPlot, 1);
        else if (! isApiConnectionBound())
            verifyLirPlotProxy->startTimer (1);
    }

    if (message.getKind() != CChangeMsg::kindMeasurement)
        return;

    // Every message with this key ends in this block, including changes that have no branch here.
    if (message.hasKey ("Groups"))
    {
        const auto change = message.getValue ("Groups");
        const auto source = message.getValue ("ChangeSource"), destination = message.getValue ("ChangeDestination");
        if (change == "GroupCopied")
            tabViewCache->copyRecord (source, destination);
        else if (change == "GroupRenamed")
        {
            tabViewCache->renameRecord (source, destination);
            // Other threads may read selectedTabName through getSelectedTabName, so the comparison
            // and the change share one lock.
            const juce::SpinLock::ScopedLockType sl (selectedTabLock);
            if (selectedTabName == source)
                selectedTabName = destination;
        }
        else if (change == "GroupCreated")
            tabViewCache->addRecord (source);
        else if (change == "GroupDeleted")
        {
            // The names are fetched before removeRecord, while the deleted tab still has its place
            // among them. They stay empty if another tab was shown, and then no tab is activated.
            juce::StringArray names;
            const bool wasShown = source == tabViewCache->getCurrentTabName();
            if (wasShown)
                names = tabViewCache->getTabNames();
            // A remote tab goes when its server's session ends; its view comes back with the
            // next session.
            if (! source.startsWith (TabListNames::remotePrefix))
                tabViewCache->removeRecord (source);
            // The tab that followed the deleted one, or the new last one.
            if (const auto index = names.indexOf (source); wasShown && index >= 0)
            {
                // With A, B, C, deleting B leaves A, C and index 1 picks C; deleting C leaves A, B
                // and jmin (2, 1) picks B. After the last tab nothing is activated.
                names.remove (index);
                if (! names.isEmpty())
                    activateTab (names[juce::jmin (index, names.size() - 1)]);
            }
        }
        return;
    }

    // The singular key is a different message: the list of groups stays as it is and only the live
    // view is refreshed.
    if (message.hasKey ("Group"))
        liveView->refreshGroup();
}
