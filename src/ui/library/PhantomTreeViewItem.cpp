/*
 * Borrows width and painting from the dragged item, or shows a plain green row 100 pixels wide
 * when none is set.
 */
#include "ui/library/PhantomTreeViewItem.h"

#include "ui/library/TraceTreeViewItem.h"
#include "ui/library/TreeRowText.h"

PhantomTreeViewItem::~PhantomTreeViewItem()
{
    // A parent still holding this row would keep a pointer to a deleted item.
    detach();
}

void PhantomTreeViewItem::detach()
{
    if (auto* parent = getParentItem())
        parent->removeSubItem (getIndexInParent(), false);
}

int PhantomTreeViewItem::getItemHeight() const { return TreeRowText::rowHeight; }

int PhantomTreeViewItem::getItemWidth() const
{
    return dragged != nullptr ? dragged->getItemWidth() : 100;
}

void PhantomTreeViewItem::paintItem (juce::Graphics& g, int width, int height)
{
    if (dragged != nullptr)
        dragged->paintItem (g, width, height);
    else
        g.fillAll (juce::Colour (0xff008000));
}
