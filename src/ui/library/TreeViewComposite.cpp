/*
 * Stacks several tree views on one background inside a single viewport, so that they scroll as one
 * long list. Adding a tree also registers this object as a listener on that tree's content, so a
 * change in its rows leads back into layoutTrees. That method repeats layoutOnce until no further
 * request has come in during a pass. Drag callbacks are routed by position to the tree under the
 * pointer.
 */
#include "ui/library/TreeViewComposite.h"

#include "ui/library/TraceTreeView.h"

namespace
{
/** The widest row below this item: its own width plus its indent, for the open rows. */
int widestRow (juce::TreeViewItem& item, int indent, int depth)
{
    // Starts at 0, so an item without children asks for no width.
    int widest = 0;
    for (int i = 0; i < item.getNumSubItems(); ++i)
    {
        auto* child = item.getSubItem (i);
        // Depth 1 adds no indent; with an indent of 20, a row at depth 3 adds 40 to its own width.
        widest = juce::jmax (widest, child->getItemWidth() + indent * juce::jmax (0, depth - 1));
        if (child->isOpen())
            widest = juce::jmax (widest, widestRow (*child, indent, depth + 1));
    }
    return widest;
}
}

TreeViewComposite::TreeViewComposite()
{
    viewport.setViewedComponent (&background, false);
    viewport.setScrollBarThickness (11);
    addAndMakeVisible (viewport);
}

TreeViewComposite::~TreeViewComposite()
{
    removeAllTrees();
}

void TreeViewComposite::addTree (TraceTreeView& tree)
{
    trees.add (&tree);
    // The outer viewport does the scrolling, so the tree's own bars would only take up room.
    tree.getViewport()->setScrollBarsShown (false, false);
    background.addAndMakeVisible (tree);
    if (auto* content = tree.getViewport()->getViewedComponent())
        content->addComponentListener (this);
    layoutTrees();
}

void TreeViewComposite::removeAllTrees()
{
    for (auto* tree : trees)
    {
        // The listener has to come off each content component, or a later resize there would call
        // back into this object after it has let the tree go.
        if (auto* content = tree->getViewport()->getViewedComponent())
            content->removeComponentListener (this);
        background.removeChildComponent (tree);
    }
    trees.clear();
}

void TreeViewComposite::resized()
{
    viewport.setBounds (getLocalBounds());
    layoutTrees();
}

void TreeViewComposite::componentMovedOrResized (juce::Component&, bool, bool)
{
    layoutTrees();
}

void TreeViewComposite::layoutTrees()
{
    // Setting a tree's bounds can resize its content, which calls back here through
    // componentMovedOrResized. The nested call only leaves a request, so passes run one after
    // another instead of recursing.
    if (layoutDepth > 0)
    {
        layoutAgain = true;
        return;
    }

    ++layoutDepth;
    do
    {
        // Cleared before the pass, so that a request made during it survives to the loop test.
        layoutAgain = false;
        layoutOnce();
    } while (layoutAgain);
    --layoutDepth;
}

int TreeViewComposite::getRowWidth (TraceTreeView& tree)
{
    auto* root = tree.getRootItem();
    return root != nullptr ? widestRow (*root, tree.getIndentSize(), 1) : 0;
}

void TreeViewComposite::layoutOnce()
{
    auto visibleWidth = viewport.getMaximumVisibleWidth();
    auto visibleHeight = viewport.getMaximumVisibleHeight();
    auto spacing = trees.size() >= 2 ? gap : 0;
    int y = 0, widest = 0;

    for (int i = 0; i < trees.size(); ++i)
    {
        auto& tree = *trees.getUnchecked (i);
        auto width = juce::jmax (getRowWidth (tree), visibleWidth);
        auto* content = tree.getViewport()->getViewedComponent();
        auto height = content != nullptr ? content->getHeight() : 0;
        auto isLast = i == trees.size() - 1;
        // Only a last tree that needs no sideways scrolling is stretched: with y at 200, a height
        // of 100 and 500 visible, it becomes 300 high.
        if (isLast && visibleWidth >= width && visibleHeight > y + height)
            height = visibleHeight - y;

        tree.setBounds (0, y, width, height);
        y += height + (isLast ? 0 : spacing);
        widest = juce::jmax (widest, width);
    }

    background.setContentSize (juce::jmax (visibleWidth, widest), y);
    background.setSize (juce::jmax (visibleWidth, widest), y);
    background.repaint();
}

void TreeViewComposite::childFocusChanged (FocusChangeType cause)
{
    if (auto* parent = getParentComponent())
        parent->focusOfChildComponentChanged (cause);
}

//==============================================================================
TraceTreeView* TreeViewComposite::findTreeAt (juce::Point<int> position)
{
    // The hit component is usually something inside a tree, so the search climbs through the
    // parents until it meets the tree itself.
    for (auto* component = getComponentAt (position); component != nullptr; component = component->getParentComponent())
        if (auto* tree = dynamic_cast<TraceTreeView*> (component))
            return tree;
    return nullptr;
}

bool TreeViewComposite::isInterestedInDragSource (const SourceDetails& details)
{
    auto* tree = findTreeAt (details.localPosition);
    return tree != nullptr && tree->isInterestedInDragSource (details);
}

void TreeViewComposite::itemDragEnter (const SourceDetails& details)
{
    if (auto* tree = findTreeAt (details.localPosition))
        tree->itemDragEnter (details);
}

void TreeViewComposite::itemDragMove (const SourceDetails& details)
{
    if (auto* tree = findTreeAt (details.localPosition))
        tree->itemDragMove (details);
}

void TreeViewComposite::itemDragExit (const SourceDetails& details)
{
    if (auto* tree = findTreeAt (details.localPosition))
        tree->itemDragExit (details);
}

void TreeViewComposite::itemDropped (const SourceDetails& details)
{
    if (auto* tree = findTreeAt (details.localPosition))
        tree->itemDropped (details);
}
