/*
 * Moves height between two components it does not own. A press records both heights, and each drag
 * event computes from those and the whole distance dragged, so clamping in one event does not
 * carry over into the next. With either part missing, pressing and dragging do nothing.
 */
#include "ui/widgets/SplitterComponent.h"

SplitterComponent::SplitterComponent()
{
    setName ("Splitter");
    arrow.setSize (30, 10);
    addAndMakeVisible (arrow);
}

void SplitterComponent::setFirstComponent (juce::Component* component, int minimumSize)
{
    first = component;
    firstMinimum = minimumSize;
    update();
}

void SplitterComponent::setSecondComponent (juce::Component* component, int minimumSize)
{
    second = component;
    secondMinimum = minimumSize;
    update();
}

void SplitterComponent::clear()
{
    first = nullptr;
    second = nullptr;
    update();
}

void SplitterComponent::update()
{
    arrow.setTopLeftPosition ((getWidth() - arrow.getWidth()) / 2, 0);
    setMouseCursor (first != nullptr && second != nullptr ? juce::MouseCursor::UpDownResizeCursor
                                                          : juce::MouseCursor::NormalCursor);
}

void SplitterComponent::resized()
{
    update();
}

void SplitterComponent::paint (juce::Graphics& g)
{
    g.setColour (findColour (juce::ResizableWindow::backgroundColourId).contrasting (0.15f));
    g.fillRect (getLocalBounds().reduced (0, getHeight() / 2 - 1).withHeight (2));
}

void SplitterComponent::mouseDown (const juce::MouseEvent&)
{
    if (first != nullptr && second != nullptr)
    {
        firstAtPress = first->getHeight();
        secondAtPress = second->getHeight();
    }
}

void SplitterComponent::mouseDrag (const juce::MouseEvent& event)
{
    // The safe pointers turn null when a part is deleted, even during a drag.
    if (first == nullptr || second == nullptr)
        return;
    const int total = firstAtPress + secondAtPress;
    // With heights 100 and 100 and minimums 50 and 80, the first may go from 50 to 120. The inner
    // jmax keeps the range valid when the total is too small for both: a total of 100 leaves 50
    // for each, so the first minimum wins.
    const int height = juce::jlimit (firstMinimum, juce::jmax (firstMinimum, total - secondMinimum),
                                     firstAtPress + event.getDistanceFromDragStartY());
    first->setSize (first->getWidth(), height);
    second->setSize (second->getWidth(), total - height);
    if (auto* parent = getParentComponent())
        parent->resized();
}
