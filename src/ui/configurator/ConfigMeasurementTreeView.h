#pragma once

#include "ui/configurator/CGroupTreeItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class IWindowController;

/** The tree of main windows, tabs and measurements, where any item can be dragged to a new
    place of its own level: a measurement into another tab (within the section of its kind),
    a tab into a window, a window among the windows. In copy mode a copy lands there,
    otherwise the item moves. While a drag hovers over a place a drop may go, a marker line
    shows it: blue in copy mode, red otherwise; where no drop may go there is no marker.

    A drop changes the data through the data manager or the window controller, then tells
    the listener, which rebuilds the tree (no item survives a drop). Refused drops are told
    in a bubble beside the target row. The dragged item is the selected one.
    Message thread only. */
class ConfigMeasurementTreeView : public juce::TreeView
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** A drop changed the data. */
        virtual void treeViewChanged() = 0;
        /** Whether drops copy (true) or move. */
        virtual bool isCopyMode() = 0;
    };

    /** Where a drop would land: a point in the tree (where the marker starts), the parent
        item and the index among its sub-items; no parent: no drop. */
    struct InsertPoint
    {
        juce::Point<int> point;
        CGroupTreeItem* parent = nullptr;
        int index = 0;
    };

    /** The marker line: a small circle and a line to the right, 12 pixels high, in the
        colour of the mode it was made in; it ignores the mouse. */
    class InsertPointHighlight : public juce::Component
    {
    public:
        explicit InsertPointHighlight (juce::Colour lineColour);
        void paint (juce::Graphics& g) override;
        juce::Colour getColour() const noexcept { return colour; }

        static inline const juce::Colour moveColour { 0xffff0000 };
        static inline const juce::Colour copyColour { 0xff0000ff };
        static constexpr int height = 12;

        CGroupTreeItem* lastParent = nullptr;
        int lastIndex = -1;

    private:
        const juce::Colour colour;
    };

    static inline const juce::String tabNameTakenText { "This window already has a tab named " };
    static inline const juce::String measurementNameTakenText { "This group already has a measurement named " };

    /** The controller is not owned and must outlive the tree. */
    explicit ConfigMeasurementTreeView (IWindowController& windows);
    ~ConfigMeasurementTreeView() override;

    void setListener (Listener* newListener) noexcept { listener = newListener; }

    /** Where a drop at that point of the tree would land for the dragged item, after the
        drop rules (no parent when the rules refuse it). */
    InsertPoint computeInsertPoint (juce::Point<int> position, const CGroupTreeItem& dragged);

    /** Moves or copies the dragged item into the target at that index (the data only; the
        listener is told). */
    void moveItem (CGroupTreeItem& dragged, CGroupTreeItem& target, int index);
    void copyItem (CGroupTreeItem& dragged, CGroupTreeItem& target, int index);

    /** The marker while a drag hovers over a place a drop may go; null otherwise. */
    InsertPointHighlight* getInsertPointHighlight() const noexcept { return highlight.get(); }

    // juce::DragAndDropTarget
    bool isInterestedInDragSource (const SourceDetails&) override { return true; }
    void itemDragEnter (const SourceDetails& details) override { itemDragMove (details); }
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

private:
    CGroupTreeItem* getDraggedItem() const;
    bool isCopyMode() const;
    /** Applies the drop rules; false when the dragged item may not go there. */
    bool isAllowedDrop (const CGroupTreeItem& dragged, const CGroupTreeItem& parent, int index) const;
    /** The name checks; a refusal is shown beside the target row. */
    bool isNameFreeAtTarget (const CGroupTreeItem& dragged, const CGroupTreeItem& target);
    void showRefusal (const juce::String& text, const CGroupTreeItem& target);
    void placeHighlight (const InsertPoint& insert);
    void removeHighlight();

    /** False when the data manager could not move it. */
    bool moveMeasurement (const CGroupTreeItem& dragged, const CGroupTreeItem& target, int index);
    void copyMeasurement (const CGroupTreeItem& dragged, const CGroupTreeItem& target, int index);
    void moveWindow (const CGroupTreeItem& dragged, int index);
    void copyWindow (const CGroupTreeItem& dragged);
    /** The tab (just appended to the target window) moves up to the index. */
    void moveTabUpTo (const juce::String& tabName, int tabsBefore, int index);

    IWindowController& windowController;
    Listener* listener = nullptr;
    std::unique_ptr<InsertPointHighlight> highlight;

    JUCE_DECLARE_NON_COPYABLE (ConfigMeasurementTreeView)
};
