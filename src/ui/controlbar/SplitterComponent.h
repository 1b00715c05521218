#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A draggable divider between two neighbouring components, side by side (left and right)
    or one above the other (top and bottom). A drag gives width (or height) from one
    neighbour to the other, the splitter moving with the border; neither neighbour goes
    below its minimum. The owner sets the neighbours and minima, then calls setComponents,
    which decides the direction from the neighbours that exist and are visible (side by side
    first) and sets the resize cursor; with neither pair the splitter ignores the mouse.
    Neighbours are not owned. Message thread. */
class SplitterComponent : public juce::Component
{
public:
    SplitterComponent();

    void setLeftComponent (juce::Component* component, int minimumWidth);
    void setRightComponent (juce::Component* component, int minimumWidth);
    void setTopComponent (juce::Component* component, int minimumHeight);
    void setBottomComponent (juce::Component* component, int minimumHeight);
    /** Decides the direction; call after changing neighbours or their visibility. */
    void setComponents();

    bool isSideBySide() const noexcept { return sideBySide; }
    bool isStacked() const noexcept { return stacked; }

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    /** The border ends where the button was let go, even when the last move before the
        release never arrived as a drag. */
    void mouseUp (const juce::MouseEvent& event) override;

private:
    int mousePositionInParent (const juce::MouseEvent& event) const;

    juce::Component::SafePointer<juce::Component> left, right, top, bottom;
    int minimumLeft = 0, minimumRight = 0, minimumTop = 0, minimumBottom = 0;
    int lastMousePosition = 0;
    juce::MouseCursor cursor;
    bool sideBySide = false, stacked = false;

    JUCE_DECLARE_NON_COPYABLE (SplitterComponent)
};
