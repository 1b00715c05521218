/*
 * Paints the chosen item and a menu arrow at scale 1, and leaves clicks, menu and notification to
 * CWidgetMenuSelector; setItems feeds it the list.
 */
#include "graph/CWidgetSelection.h"

CWidgetSelection::CWidgetSelection()
    : CWidgetMenuSelector ("IRMasterWidget", "IRMaster", 120.0f, 1)
{
    // The colour comes with the first refreshColours.
}

void CWidgetSelection::setItems (const juce::StringArray& newItems, int selectedIndex)
{
    if (newItems.isEmpty())
        return;
    const juce::ScopedLock sl (widgetLock);
    items = newItems;
    // StringArray gives an empty string for an index out of range; nothing is then painted, though
    // the menu still offers the items.
    currentText = items[selectedIndex];
    rebuildMark = true;
}

void CWidgetSelection::paintContent (juce::Graphics& g, float)
{
    const auto font = textFont (1.0f);
    const float textWidth = font.getStringWidthFloat (currentText);
    const int flags = getLayoutFlags();
    const auto justification = (flags & 2) != 0 ? juce::Justification::bottomLeft
                             : (flags & 4) != 0 ? juce::Justification::bottomRight
                                                : juce::Justification::centredBottom;
    g.setColour (textColour());
    g.setFont (font);
    g.drawText (currentText, juce::Rectangle<float> (10.0f, 5.0f, textWidth, font.getHeight()), justification, false);
    juce::Path arrow;
    // The arrow starts 5 pixels after the text: a text 80 wide spans 10 to 90, the arrow 95 to 105
    // with its tip at (100, 18).
    arrow.addTriangle (textWidth + 15.0f, 8.0f, textWidth + 20.0f, 18.0f, textWidth + 25.0f, 8.0f);
    g.fillPath (arrow);
}
