#pragma once

#include "ui/library/Background.h"

#include <juce_gui_basics/juce_gui_basics.h>

class TraceTreeView;

/** The trace trees stacked one below the other, 6 pixels apart, in one scrolling viewport:
    the trees' own scroll bars are off and each tree is as tall as its rows (the last one
    fills the rest of the view). Drags over a tree go to that tree. */
class TreeViewComposite : public juce::Component,
                          public juce::ComponentListener,
                          public Background::Listener,
                          public juce::DragAndDropTarget
{
public:
    static constexpr int gap = 6;

    TreeViewComposite();
    ~TreeViewComposite() override;

    /** Adds the tree below the others (not owned; remove it before it goes). */
    void addTree (TraceTreeView& tree);
    void removeAllTrees();
    /** Places the trees; runs again when asked during a layout. */
    void layoutTrees();

    juce::Viewport& getViewport() { return viewport; }
    Background& getBackground() { return background; }

    void resized() override;
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void childFocusChanged (FocusChangeType cause) override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

private:
    void layoutOnce();
    static int getRowWidth (TraceTreeView& tree);
    TraceTreeView* findTreeAt (juce::Point<int> position);

    juce::Array<TraceTreeView*> trees;
    Background background { *this };
    juce::Viewport viewport;
    int layoutDepth = 0;
    bool layoutAgain = false;
};
