/*
 * Turns the drag of a tree row into a move or copy of a window, tab or measurement. While
 * dragging, computeInsertPoint translates the pointer into a parent and an index, and
 * isAllowedDrop vets them before the highlight is shown. The drop computes the place again, checks
 * the name at the target and goes to moveItem or copyItem, which change the data through the
 * window controller and CDataMgr. Tabs and measurements first land in their new parent and are
 * then stepped up to the dropped index. The rows themselves are not touched here: the listener is
 * told last and rebuilds them.
 */
#include "ui/configurator/ConfigMeasurementTreeView.h"

#include "data/CDataMgr.h"
#include "data/CMeasurement.h"
#include "data/MeasurementGroup.h"
#include "ui/configurator/MeasurementCreator.h"
#include "ui/widgets/BubbleMessage.h"
#include "commands/IWindowController.h"

namespace
{
// Drags from other sources carry another description and are ignored by the move and drop
// handlers.
bool isTreeItemDrag (const juce::DragAndDropTarget::SourceDetails& details)
{
    return details.description.toString() == CGroupTreeItem::dragDescription;
}

/** The member's place within its family (spectra, or transfer functions); -1 when absent. */
int familyPosition (const MeasurementGroup& tab, const CMeasurement& member)
{
    return CMeasurement::isSpectrumFamily (member.getKind()) ? tab.getSpectrumIndex (member.getName())
                                                             : tab.getResponseIndex (member.getName());
}

/** The kind of the item's measurement, looked up in its tab; -1 when it is gone. */
int findKind (const CGroupTreeItem& item)
{
    const auto* tab = CDataMgr::getInstance()->findGroup (item.getGroupName());
    const auto* member = tab != nullptr ? tab->findMeasurementById (item.getMeasurementId()) : nullptr;
    return member != nullptr ? member->getKind() : -1;
}

/** The member of that kind that the tab did not have before; null when there is none. */
CMeasurement* findNewMember (const MeasurementGroup& tab, const juce::StringArray& idsBefore, int kind)
{
    // Should several new members have the kind, the first in the order of the tab's ids is taken.
    for (const auto& id : tab.getMeasurementIds())
        if (! idsBefore.contains (id))
            if (auto* member = tab.findMeasurementById (id); member != nullptr && member->getKind() == kind)
                return member;
    return nullptr;
}

/** A tree index inside a tab shows its transfer functions first, then its spectra: the
    member just added to the tab moves up, one place at a time, to the dropped index. */
void moveUpToDroppedPlace (MeasurementGroup& tab, const CMeasurement& member, int treeIndex)
{
    // Example: in a tab with 3 transfer functions, a spectrum dropped at tree index 4 belongs at
    // place 4 - 3 = 1 among the spectra. If it was added at place 2, it moves up once.
    const auto target = CMeasurement::isSpectrumFamily (member.getKind()) ? treeIndex - tab.getResponseCount() : treeIndex;
    const auto id = member.getId();
    // The distance is worked out once, before the first move changes the order. A member already
    // at or above its target stays where it is.
    for (int moves = familyPosition (tab, member) - target; moves > 0; --moves)
        CDataMgr::getInstance()->moveMeasurement (id, true);
}
}

//==============================================================================
ConfigMeasurementTreeView::InsertPointHighlight::InsertPointHighlight (juce::Colour lineColour) : colour (lineColour)
{
    setSize (100, height);
    setAlwaysOnTop (true);
    // Mouse events go through to the rows underneath.
    setInterceptsMouseClicks (false, false);
}

void ConfigMeasurementTreeView::InsertPointHighlight::paint (juce::Graphics& g)
{
    const auto h = (float) getHeight();
    g.setColour (colour);
    // The circle spans from 2 to h - 2 and the line starts where it ends, at half height.
    // placeHighlight relies on the circle's centre being h / 2 from the left and top edges.
    g.drawEllipse (2.0f, 2.0f, h - 4.0f, h - 4.0f, 2.0f);
    g.drawLine (h - 2.0f, h / 2.0f, (float) getWidth(), h / 2.0f, 2.0f);
}

//==============================================================================
ConfigMeasurementTreeView::ConfigMeasurementTreeView (IWindowController& windows) : windowController (windows)
{
    setColour (juce::TreeView::backgroundColourId, juce::Colours::white);
    // Items paint their own selection behind the text.
    setColour (juce::TreeView::selectedItemBackgroundColourId, juce::Colours::transparentBlack);
    setDefaultOpenness (true);
    // With the root hidden, the windows appear as the top level.
    setRootItemVisible (false);
}

ConfigMeasurementTreeView::~ConfigMeasurementTreeView()
{
    removeHighlight();
}

CGroupTreeItem* ConfigMeasurementTreeView::getDraggedItem() const
{
    // The drag description is the same text for each row, so the dragged row is taken from the
    // selection, not from the drag's details.
    return dynamic_cast<CGroupTreeItem*> (getSelectedItem (0));
}

bool ConfigMeasurementTreeView::isCopyMode() const
{
    // Without a listener, drops move.
    return listener != nullptr && listener->isCopyMode();
}

//==============================================================================
ConfigMeasurementTreeView::InsertPoint ConfigMeasurementTreeView::computeInsertPoint (juce::Point<int> position,
                                                                                     const CGroupTreeItem& dragged)
{
    // A null parent in the result means that nothing can be dropped here; both itemDragMove and
    // itemDropped test for it.
    InsertPoint insert;
    if (auto* item = getItemAt (position.y))
    {
        auto area = item->getItemPosition (true);
        // Starts out as "before this row", with the line at its top edge; the branches below
        // change that.
        insert.index = item->getIndexInParent();
        insert.point = { position.x, area.getY() };

        // The middle half of a row without visible children means "into it", the outer quarters
        // "before" or "after". Example: for a row 20 high starting at y = 100 the quarter is 5, so
        // 106 to 114 drop into it.
        const auto quarter = area.getHeight() / 4;
        if ((item->getNumSubItems() == 0 || ! item->isOpen())
            && position.y > area.getY() + quarter && position.y < area.getBottom() - quarter)
        {
            // Into the item itself (an empty tab).
            insert.parent = dynamic_cast<CGroupTreeItem*> (item);
            insert.index = 0;
            // One indent to the right and below the row, where its first child would appear.
            insert.point = { area.getX() + getIndentSize(), area.getBottom() };
        }
        else
        {
            if (position.y > area.getCentreY())
            {
                // The line goes to the row's bottom edge and stays at that height even when the
                // loop below climbs to a parent; only its left end follows the level.
                insert.point.y += item->getItemHeight();
                // Below the last of a list, pointing left of it, means after its parent.
                while (item->isLastOfSiblings() && item->getParentItem() != nullptr
                       && item->getParentItem()->getParentItem() != nullptr && position.x <= area.getX())
                {
                    // Each climb takes the parent's left edge for the next test, so the further
                    // left the pointer is, the higher the level. The loop stops at a window, whose
                    // parent is the root. Example: left of the last measurement of a window's last
                    // but one tab, it climbs once and the place is after that tab.
                    item = item->getParentItem();
                    area = item->getItemPosition (true);
                    insert.index = item->getIndexInParent();
                }
                // From "at this row" to "after it", counted for the level the loop ended on.
                ++insert.index;
            }
            insert.point.x = area.getX();
            insert.parent = dynamic_cast<CGroupTreeItem*> (item->getParentItem());
        }
    }
    else if (auto* root = getRootItem())
    {
        // Below the last row the place is the end of the window list, which isAllowedDrop grants
        // to windows only.
        insert.parent = dynamic_cast<CGroupTreeItem*> (root);
        insert.index = root->getNumSubItems();
        insert.point = root->getItemPosition (true).getBottomLeft().translated (getIndentSize(), 0);
    }

    if (insert.parent != nullptr && ! isAllowedDrop (dragged, *insert.parent, insert.index))
        insert.parent = nullptr;
    return insert;
}

bool ConfigMeasurementTreeView::isAllowedDrop (const CGroupTreeItem& dragged, const CGroupTreeItem& parent, int index) const
{
    // Every item stays at its own level.
    const bool parentIsRoot = &parent == getRootItem();
    if (dragged.isMeasurementItem() ? ! (parent.isTabItem() && ! parentIsRoot)
        : dragged.isTabItem()       ? ! (parent.isWindowItem() && ! parentIsRoot)
                                    : ! parentIsRoot)
        return false;

    // Dropping between siblings has two indexes that change nothing: an item at place 2 stays
    // there for index 2 (before itself) and for index 3 (after itself), giving differences of 0
    // and -1. For a copy both are real places.
    const bool ownParent = &parent == dragged.getParentItem();
    // A measurement's own tab is ordered with the table's arrows.
    if (dragged.isMeasurementItem() && ownParent)
        return false;
    // Moving to where it stands already.
    if (ownParent && ! isCopyMode())
        if (const auto difference = dragged.getIndexInParent() - index; difference == 0 || difference == -1)
            return false;

    if (! dragged.isMeasurementItem())
        return true;

    // A measurement stays within the section of its kind: transfer functions first (live
    // ones, then averages), then spectra (live ones, then averages).
    auto& manager = *CDataMgr::getInstance();
    const auto* targetTab = manager.findGroup (parent.getGroupName());
    const auto* sourceTab = manager.findGroup (dragged.getGroupName());
    const auto* member = sourceTab != nullptr ? sourceTab->findMeasurementById (dragged.getMeasurementId()) : nullptr;
    // Without the data the sections cannot be checked. The drop then ends in moveMeasurement or
    // copyMeasurement, which look both up again and change nothing when one is missing.
    if (targetTab == nullptr || member == nullptr)
        return true;

    // Example: 2 live transfer functions, 1 average, 3 live spectra and 1 average fill rows 0-1,
    // 2, 3-5 and 6. The allowed indexes are then 0-2, 2-3, 3-6 and from 6 on. Neighbouring
    // sections share their border index, since it is the end of one and the start of the next.
    const auto transferFunctions = targetTab->getResponseCount();
    const auto liveTransferFunctions = targetTab->getLiveResponseCount();
    const auto liveSpectra = targetTab->getLiveSpectrumCount();
    switch (member->getKind())
    {
        case CMeasurement::transferFunction:        return index <= liveTransferFunctions;
        case CMeasurement::transferFunctionAverage: return liveTransferFunctions <= index && index <= transferFunctions;
        case CMeasurement::spectrum:                return index >= transferFunctions && index - transferFunctions <= liveSpectra;
        case CMeasurement::spectrumAverage:         return index >= transferFunctions && index - transferFunctions >= liveSpectra;
        default:                                    return true;
    }
}

//==============================================================================
void ConfigMeasurementTreeView::itemDragMove (const SourceDetails& details)
{
    auto* dragged = getDraggedItem();
    if (dragged == nullptr || ! isTreeItemDrag (details))
        return removeHighlight();

    const auto position = details.localPosition.toInt();
    // Scrolling shifts the rows under a resting pointer, so the highlight must be placed again
    // even if parent and index are the same as before.
    const auto scrolled = getViewport()->autoScroll (position.x, position.y, 20, 10);
    const auto insert = computeInsertPoint (position, *dragged);
    if (insert.parent == nullptr)
        removeHighlight();
    else if (scrolled || highlight == nullptr || highlight->lastParent != insert.parent || highlight->lastIndex != insert.index)
        placeHighlight (insert);
}

void ConfigMeasurementTreeView::itemDragExit (const SourceDetails&)
{
    removeHighlight();
}

void ConfigMeasurementTreeView::placeHighlight (const InsertPoint& insert)
{
    // Keeps the drag moving while the pointer rests, so the viewport scrolls at its edge.
    juce::Component::beginDragAutoRepeat (100);
    // The colour is chosen when the highlight is made and stays until it is removed.
    if (highlight == nullptr)
    {
        highlight = std::make_unique<InsertPointHighlight> (isCopyMode() ? InsertPointHighlight::copyColour
                                                                         : InsertPointHighlight::moveColour);
        addAndMakeVisible (*highlight);
    }
    // itemDragMove compares these with the next insert point, to leave an unchanged highlight
    // alone.
    highlight->lastParent = insert.parent;
    highlight->lastIndex = insert.index;
    const auto h = InsertPointHighlight::height;
    // Half the height to the left and above puts the circle's centre on the insert point; the
    // width reaches to the right edge of the visible area.
    const auto x = insert.point.x - h / 2;
    highlight->setBounds (x, insert.point.y - h / 2, getViewport()->getViewWidth() - x, h);
}

void ConfigMeasurementTreeView::removeHighlight()
{
    if (highlight != nullptr)
        removeChildComponent (highlight.get());
    highlight.reset();
}

void ConfigMeasurementTreeView::itemDropped (const SourceDetails& details)
{
    // Comes before the checks, so the highlight goes away even when the drop is refused.
    removeHighlight();
    auto* dragged = getDraggedItem();
    if (dragged == nullptr || ! isTreeItemDrag (details))
        return;
    const auto insert = computeInsertPoint (details.localPosition.toInt(), *dragged);
    // A forbidden place ends silently; a taken name is told in a bubble by isNameFreeAtTarget.
    if (insert.parent == nullptr || ! isNameFreeAtTarget (*dragged, *insert.parent))
        return;

    if (isCopyMode())
        copyItem (*dragged, *insert.parent, insert.index);
    else
        moveItem (*dragged, *insert.parent, insert.index);
}

bool ConfigMeasurementTreeView::isNameFreeAtTarget (const CGroupTreeItem& dragged, const CGroupTreeItem& target)
{
    if (dragged.isTabItem() && windowController.getTabNames (target.getWindowName()).contains (dragged.getGroupName()))
    {
        showRefusal (tabNameTakenText + dragged.getGroupName(), target);
        return false;
    }
    // The comparison respects letter case, so a name that differs only in case passes here and the
    // measurement gets a new name on arrival. A target tab that cannot be found counts as free.
    if (dragged.isMeasurementItem())
        if (const auto* tab = CDataMgr::getInstance()->findGroup (target.getGroupName());
            tab != nullptr && tab->getMeasurementNames().contains (dragged.getMeasurementName()))
        {
            showRefusal (measurementNameTakenText + dragged.getMeasurementName(), target);
            return false;
        }
    return true;
}

void ConfigMeasurementTreeView::showRefusal (const juce::String& text, const CGroupTreeItem& target)
{
    auto area = target.getItemPosition (true);
    if (&target == getRootItem())
        area = area.withHeight (0);
    createBriefBubbleMessage (text, localAreaToGlobal (area));
}

//==============================================================================
void ConfigMeasurementTreeView::moveItem (CGroupTreeItem& dragged, CGroupTreeItem& target, int index)
{
    if (dragged.isMeasurementItem())
    {
        // A failed move changed nothing, so the listener is not told and the rows stay.
        if (! moveMeasurement (dragged, target, index))
            return;
    }
    else if (dragged.isTabItem())
    {
        // Counted before the move: the arriving tab is taken to stand last, so this number is its
        // place. Counting afterwards would make moveTabUpTo go one step too far.
        const auto tabsBefore = windowController.getTabNames (target.getWindowName()).size();
        windowController.moveTabToWindow (dragged.getGroupName(), target.getWindowName());
        moveTabUpTo (dragged.getGroupName(), tabsBefore, index);
    }
    else
    {
        moveWindow (dragged, index);
    }
    // Must stay the last step. ConfigMeasurementTree answers by rebuilding, which deletes the rows
    // that dragged and target refer to.
    if (listener != nullptr)
        listener->treeViewChanged();
}

void ConfigMeasurementTreeView::copyItem (CGroupTreeItem& dragged, CGroupTreeItem& target, int index)
{
    if (dragged.isMeasurementItem())
    {
        copyMeasurement (dragged, target, index);
    }
    else if (dragged.isTabItem())
    {
        auto& manager = *CDataMgr::getInstance();
        const auto copyName = manager.makeCopyName (dragged.getGroupName());
        if (! manager.copyGroup (dragged.getGroupName(), copyName))
            return;
        // The copy joins its source's window.
        if (target.getWindowName() != dragged.getWindowName())
            windowController.moveTabToWindow (copyName, target.getWindowName());
        // The rows still show the window as it was before the copy, so their number is the place
        // where the copy landed. Example: dropped at index 0 of a window with 2 tabs, it moves up
        // twice.
        moveTabUpTo (copyName, target.getNumSubItems(), index);
    }
    else
    {
        copyWindow (dragged);
    }
    if (listener != nullptr)
        listener->treeViewChanged();
}

bool ConfigMeasurementTreeView::moveMeasurement (const CGroupTreeItem& dragged, const CGroupTreeItem& target, int index)
{
    auto& manager = *CDataMgr::getInstance();
    auto* tab = manager.findGroup (target.getGroupName());
    // Has to be read before the move, because the lookup goes through the source tab, which no
    // longer has the measurement afterwards.
    const auto kind = findKind (dragged);
    if (tab == nullptr || kind < 0)
        return false;
    // The moved member arrives with a new id (and a new name when the tab has its name in
    // other letter case): it is the member of its kind that the tab did not have.
    const auto idsBefore = tab->getMeasurementIds();
    if (! manager.moveMeasurementToGroup (dragged.getGroupName(), dragged.getMeasurementName(), target.getGroupName()))
        return false;
    // Finding no new member only leaves out the ordering; the move still counts as done and the
    // tree is rebuilt.
    if (const auto* moved = findNewMember (*tab, idsBefore, kind))
        moveUpToDroppedPlace (*tab, *moved, index);
    return true;
}

void ConfigMeasurementTreeView::copyMeasurement (const CGroupTreeItem& dragged, const CGroupTreeItem& target, int index)
{
    auto* tab = CDataMgr::getInstance()->findGroup (target.getGroupName());
    const auto kind = findKind (dragged);
    // Nothing is copied when the target tab or the dragged measurement has gone.
    if (tab == nullptr || kind < 0)
        return;
    // A copy may bring others along (an average's contributors, a transfer function's
    // channel spectra): the copy is the new member of the dragged one's kind.
    const auto idsBefore = tab->getMeasurementIds();
    MeasurementCreator().copyMeasurement (dragged.getMeasurementId(), target.getGroupName());
    if (const auto* copy = findNewMember (*tab, idsBefore, kind))
        moveUpToDroppedPlace (*tab, *copy, index);
}

void ConfigMeasurementTreeView::moveWindow (const CGroupTreeItem& dragged, int index)
{
    const auto name = dragged.getWindowName();
    // Positive when dropped above, negative when dropped below, so at most one of the loops runs.
    // Example: from place 3 to index 1 is two steps up; from place 1 to index 4 is -3, hence two
    // steps down, ending at place 3.
    const auto difference = dragged.getIndexInParent() - index;
    for (int i = 0; i < difference; ++i)
        windowController.moveWindowUp (name);
    // Dropped below itself: the insert index counts the window's own place too.
    for (int i = 0; i < -difference - 1; ++i)
        windowController.moveWindowDown (name);
}

void ConfigMeasurementTreeView::copyWindow (const CGroupTreeItem& dragged)
{
    auto& manager = *CDataMgr::getInstance();
    // Stays empty until the first tab was copied. That copy opens the new window and the later
    // ones join it.
    juce::String newWindow;
    for (const auto& tabName : windowController.getTabNames (dragged.getWindowName()))
    {
        const auto copyName = manager.makeCopyName (tabName);
        // A tab that cannot be copied is left out and the others still go ahead.
        if (! manager.copyGroup (tabName, copyName))
            continue;
        if (newWindow.isNotEmpty())
        {
            windowController.moveTabToWindow (copyName, newWindow);
            continue;
        }
        // The new window's name is found by comparing the lists before and after. If no new name
        // turns up, newWindow stays empty and the next copy opens a window again.
        const auto windowsBefore = windowController.getWindowNames (false);
        windowController.moveTabToNewWindow (copyName);
        const auto windowsAfter = windowController.getWindowNames (false);
        for (int i = windowsAfter.size(); --i >= 0 && newWindow.isEmpty();)
            if (! windowsBefore.contains (windowsAfter[i]))
                newWindow = windowsAfter[i];
    }
}

void ConfigMeasurementTreeView::moveTabUpTo (const juce::String& tabName, int tabsBefore, int index)
{
    // tabsBefore is the tab's place on arrival. From place 3 to index 1 takes two steps; an index
    // at or beyond that place takes none.
    for (int moves = tabsBefore - index; moves > 0; --moves)
        CDataMgr::getInstance()->moveGroup (tabName, true);
}
