/*
 * Fills the background and draws separators between stacked trees, reading their positions from
 * the child components at each paint. Focus changes among the children are passed to the listener.
 */
#include "ui/library/Background.h"

#include "ui/library/TraceTreeView.h"

namespace
{
constexpr int separatorColourId = 0x630;   // the skin's separator colour
}

Background::Background (Listener& listenerToTell)
    : listener (listenerToTell)
{
    lookAndFeelChanged();
}

void Background::lookAndFeelChanged()
{
    fillColour = getLookAndFeel().findColour (juce::TreeView::backgroundColourId);
    lineColour = getLookAndFeel().findColour (separatorColourId);
    repaint();
}

void Background::paint (juce::Graphics& g)
{
    g.fillAll (fillColour);
    g.setColour (lineColour);
    bool first = true;
    for (auto* child : getChildren())
    {
        // Other kinds of children get no line and don't count as the first tree.
        if (dynamic_cast<TraceTreeView*> (child) == nullptr)
            continue;
        // A tree at y = 100 gets its line on rows 96 and 97, inset 8 pixels at both sides.
        if (! first)
            g.fillRect (8, child->getY() - 4, getWidth() - 16, 2);
        first = false;
    }
}

void Background::focusOfChildComponentChanged (FocusChangeType cause)
{
    listener.childFocusChanged (cause);
}
