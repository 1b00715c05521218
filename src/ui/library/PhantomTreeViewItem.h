#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TraceTreeViewItem;

/** The row that marks where dragged items would land; it paints like the dragged item. */
class PhantomTreeViewItem : public juce::TreeViewItem
{
public:
    explicit PhantomTreeViewItem (TraceTreeViewItem* draggedItem = nullptr) : dragged (draggedItem) {}
    ~PhantomTreeViewItem() override;

    void setDraggedItem (TraceTreeViewItem* item) { dragged = item; }
    /** Takes the row out of its folder without deleting it. */
    void detach();

    bool mightContainSubItems() override { return false; }
    juce::String getUniqueName() const override { return {}; }
    int getItemHeight() const override;
    int getItemWidth() const override;
    void paintItem (juce::Graphics& g, int width, int height) override;

private:
    TraceTreeViewItem* dragged = nullptr;
};
