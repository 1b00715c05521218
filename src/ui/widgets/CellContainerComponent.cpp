/*
 * Keeps one child laid out inside the cell's margins and draws black one-pixel lines along the
 * flagged edges. New margins go through the same layout as a resize; new edges only need a
 * repaint.
 */
#include "ui/widgets/CellContainerComponent.h"

CellContainerComponent::CellContainerComponent (std::unique_ptr<juce::Component> c) : contained (std::move (c))
{
    addAndMakeVisible (*contained);
}

void CellContainerComponent::setMargins (int left, int top, int right, int bottom)
{
    marginLeft = left;
    marginTop = top;
    marginRight = right;
    marginBottom = bottom;
    resized();
}

void CellContainerComponent::setEdges (int flags)
{
    edges = flags;
    repaint();
}

void CellContainerComponent::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff000000));
    const int w = getWidth(), h = getHeight();
    if ((edges & leftEdge) != 0)   g.fillRect (0, 0, 1, h);
    if ((edges & topEdge) != 0)    g.fillRect (0, 0, w, 1);
    if ((edges & rightEdge) != 0)  g.fillRect (w - 1, 0, 1, h);
    if ((edges & bottomEdge) != 0) g.fillRect (0, h - 1, w, 1);
}

void CellContainerComponent::resized()
{
    // With a width of 100 and margins of 4 left and 6 right, the child starts at 4 and is 90 wide.
    contained->setBounds (marginLeft, marginTop, getWidth() - marginLeft - marginRight, getHeight() - marginTop - marginBottom);
}
