#pragma once

// The measurement tree over the data manager with a scripted four-channel device and main
// windows kept as lists that follow the data manager's tab announcements, as the real window
// controller does: "Vantor" shows "Main" and "Side", "Stage" shows "Wedges".

#include "DataManagerFixture.h"
#include "WindowListFake.h"

#include "app/CChangeMsg.h"
#include "app/ChangeMessageHub.h"
#include "data/MeasurementGroup.h"
#include "ui/configurator/ConfigMeasurementTree.h"

namespace vantor::test
{
/** Main windows as lists that take the data manager's tab changes, and hand tab moves and
    window renames back to the tabs' host windows. */
class TabFollowingWindows : public WindowListFake,
                            private IChangeMessageListener
{
public:
    TabFollowingWindows() { ChangeMessageHub::getInstance()->addListener (this); }
    ~TabFollowingWindows() override { ChangeMessageHub::getInstance()->removeListener (this); }

    void createWindow (const juce::String& name) override
    {
        auto& manager = *CDataMgr::getInstance();
        manager.createGroup (name, manager.makeCopyName (CDataMgr::defaultGroupName), {});
    }
    void renameWindow (const juce::String& oldName, const juce::String& newName) override
    {
        for (const auto& tab : getTabNames (oldName))
            if (auto* group = CDataMgr::getInstance()->findGroup (tab))
                group->setWindowName (newName);
        WindowListFake::renameWindow (oldName, newName);
    }
    void moveTabToWindow (const juce::String& tab, const juce::String& window) override
    {
        if (auto* group = CDataMgr::getInstance()->findGroup (tab))
            group->setWindowName (window);
        WindowListFake::moveTabToWindow (tab, window);
    }

private:
    void changeMessageReceived (const CChangeMsg& message) override
    {
        const auto change = message.getValue ("Groups"), source = message.getValue ("ChangeSource"),
                   destination = message.getValue ("ChangeDestination");
        if (message.getKind() != CChangeMsg::kindMeasurement || source.isEmpty())
            return;
        if (change == "GroupCreated")
        {
            addWindow (destination);
            tabs[destination].add (source);
        }
        else if (change == "GroupCopied")
        {
            tabs[findWindowOfTab (source)].add (destination);
        }
        else if (change == "GroupRenamed")
        {
            auto& list = tabs[findWindowOfTab (source)];
            list.set (list.indexOf (source), destination);
        }
        else if (change == "GroupDeleted")
        {
            removeTab (findWindowOfTab (source), source);
        }
        else if (change == "GroupMoved")
        {
            auto& list = tabs[findWindowOfTab (source)];
            const auto index = list.indexOf (source);
            const auto to = index + message.getValue ("MoveDirection").getIntValue();
            if (index >= 0 && juce::isPositiveAndBelow (to, list.size()))
                list.move (index, to);
        }
    }
};

/** The page as the tree tells it things. */
struct RecordingTreeHost : ConfigMeasurementTree::Listener
{
    void treeItemSelected (CGroupTreeItem& item) override { selections.add (item.getUniqueName()); }
    void treeItemOpennessChanged() override { ++opennessChanges; }
    void treeTabRenamed (const juce::String& newTabName) override { renamedTabs.add (newTabName); }
    void treeDataChanged() override { ++dataChanges; }
    bool isCopyMode() override { return copyMode; }

    juce::StringArray selections, renamedTabs;
    int opennessChanges = 0, dataChanges = 0;
    bool copyMode = true;
};

/** The set-up every tree test starts from. Main: transfer function "Mains TF", its average
    "TF Avg", spectra "Kick" and "Snare" and their average "Drums"; Side: spectrum "Hat";
    Wedges: spectrum "Wedge" and transfer function "Wedge TF". */
class MeasurementTreeData
{
public:
    /** Call after the devices were scanned and the manager initialised. */
    static void create (CDataMgr& manager)
    {
        for (const auto& [window, tab] : { std::pair<const char*, const char*> { "Vantor", "Main" }, { "Vantor", "Side" }, { "Stage", "Wedges" } })
            manager.createGroup (window, tab, {});
        manager.createMeasurement ("Main", 1, 16384, "Mains TF", "Quad", "In 1", "Quad", "In 2");
        manager.createLiveAverage (1, "Main", "TF Avg");
        manager.createMeasurement ("Main", 0, 16384, "Kick", "Quad", "In 1", {}, {});
        manager.createMeasurement ("Main", 0, 16384, "Snare", "Quad", "In 2", {}, {});
        manager.createLiveAverage (0, "Main", "Drums");
        manager.createMeasurement ("Side", 0, 16384, "Hat", "Quad", "In 3", {}, {});
        manager.createMeasurement ("Wedges", 0, 16384, "Wedge", "Quad", "In 4", {}, {});
        manager.createMeasurement ("Wedges", 1, 16384, "Wedge TF", "Quad", "In 4", "Quad", "In 2");
    }
};

/** The tree's rows as the user reads them: window names, tab names indented by two blanks,
    measurements by four with their prefix. */
inline juce::StringArray treeRows (ConfigMeasurementTreeView& tree)
{
    juce::StringArray rows;
    for (int row = 0; row < tree.getNumRowsInTree(); ++row)
        if (auto* item = dynamic_cast<CGroupTreeItem*> (tree.getItemOnRow (row)))
            rows.add (juce::String::repeatedString (" ", item->isWindowItem() ? 0 : item->isTabItem() ? 2 : 4)
                      + item->getLabelPrefix() + item->getDisplayName());
    return rows;
}

/** The item of that unique name ("window:tab:measurement"); null when none. */
inline CGroupTreeItem* findItem (ConfigMeasurementTreeView& tree, const juce::String& uniqueName)
{
    for (int row = 0; row < tree.getNumRowsInTree(); ++row)
        if (auto* item = dynamic_cast<CGroupTreeItem*> (tree.getItemOnRow (row)); item != nullptr && item->getUniqueName() == uniqueName)
            return item;
    return nullptr;
}
}
