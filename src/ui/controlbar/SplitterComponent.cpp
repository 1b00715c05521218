/*
 * Moves the border between two neighbours by resizing both and shifting itself by the same step.
 * setComponents picks the axis, mouseDown notes the starting point, and each mouseDrag applies the
 * part of the movement that the minima allow. The neighbours are held in SafePointers, so one that
 * has been deleted reads as null and the drag does nothing.
 */
#include "ui/controlbar/SplitterComponent.h"

namespace
{
bool isShown (juce::Component* component)
{
    return component != nullptr && component->isVisible();
}
}

SplitterComponent::SplitterComponent()
{
    setName ("Splitter");
}

void SplitterComponent::setLeftComponent (juce::Component* component, int minimumWidth)
{
    left = component;
    minimumLeft = minimumWidth;
}

void SplitterComponent::setRightComponent (juce::Component* component, int minimumWidth)
{
    right = component;
    minimumRight = minimumWidth;
}

void SplitterComponent::setTopComponent (juce::Component* component, int minimumHeight)
{
    top = component;
    minimumTop = minimumHeight;
}

void SplitterComponent::setBottomComponent (juce::Component* component, int minimumHeight)
{
    bottom = component;
    minimumBottom = minimumHeight;
}

void SplitterComponent::setComponents()
{
    // Both flags can be true at once; the tests on sideBySide come first, so left and right win.
    sideBySide = isShown (left) && isShown (right);
    stacked = isShown (top) && isShown (bottom);
    if (sideBySide)
        cursor = juce::MouseCursor::LeftRightResizeCursor;
    else if (stacked)
        cursor = juce::MouseCursor::UpDownResizeCursor;
    else
        cursor = juce::MouseCursor();
    setMouseCursor (cursor);
}

// The mouse is followed in the parent's coordinates, where the neighbours live: they stay
// right while the splitter itself moves, and whatever the window's place on the screen.
int SplitterComponent::mousePositionInParent (const juce::MouseEvent& event) const
{
    const auto position = getParentComponent() != nullptr ? event.getEventRelativeTo (getParentComponent()).getPosition()
                                                          : event.getScreenPosition();
    return sideBySide ? position.x : position.y;
}

void SplitterComponent::mouseDown (const juce::MouseEvent& event)
{
    if (sideBySide || stacked)
        lastMousePosition = mousePositionInParent (event);
}

void SplitterComponent::mouseDrag (const juce::MouseEvent& event)
{
    const bool horizontal = sideBySide;
    if (! horizontal && ! stacked)
        return;
    auto* first = horizontal ? left.getComponent() : top.getComponent();
    auto* second = horizontal ? right.getComponent() : bottom.getComponent();
    if (first == nullptr || second == nullptr)
        return;

    int d = mousePositionInParent (event) - lastMousePosition;
    if (d == 0)
        return;

    const int minimumFirst = horizontal ? minimumLeft : minimumTop;
    const int minimumSecond = horizontal ? minimumRight : minimumBottom;
    const int a = horizontal ? first->getWidth() : first->getHeight();
    const int b = horizontal ? second->getWidth() : second->getHeight();
    // A first neighbour 120 wide with a minimum of 100 turns a step of -50 into -20.
    if (d < 0 && d < minimumFirst - a)
        d = minimumFirst - a;
    if (d > 0 && d > b - minimumSecond)
        d = b - minimumSecond;

    // With a neighbour at or below its minimum, clamping can leave 0 or reverse the sign, so the
    // step is tested again for the side it now takes from.
    if (! ((d < 0 && a + d >= minimumFirst) || (d > 0 && b - d >= minimumSecond)))
        return;

    // Only the applied step is added, not the whole mouse movement. If the mouse goes from 200 to
    // 150 but the border moves just 20, this becomes 180, and the border stays put until the mouse
    // has come back past 180.
    lastMousePosition += d;
    if (horizontal)
    {
        first->setSize (a + d, first->getHeight());
        setTopLeftPosition (getX() + d, getY());
        // Moving by d and shrinking by d keeps the second neighbour's far edge where it was.
        second->setBounds (second->getX() + d, second->getY(), b - d, second->getHeight());
    }
    else
    {
        first->setSize (first->getWidth(), a + d);
        setTopLeftPosition (getX(), getY() + d);
        second->setBounds (second->getX(), second->getY() + d, second->getWidth(), b - d);
    }
}

void SplitterComponent::mouseUp (const juce::MouseEvent& event)
{
    mouseDrag (event);
}
