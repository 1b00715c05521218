/*
 * Offers a plot's views in a menu but leaves the shown text to the listener: acceptChoice reports
 * the choice without storing it, and setItems, which may be called during the notification, puts
 * the new text in place.
 */
#include "graph/CWidgetView.h"

CWidgetView::CWidgetView (const juce::String& widgetName, const juce::String& owner)
    : CWidgetMenuSelector (widgetName, owner, 120.0f, 10)
{
    rebuildMark = true;
    refreshColours();
}

void CWidgetView::setItems (const juce::StringArray& newItems, int selectedIndex)
{
    if (newItems.isEmpty())
        return;
    const juce::ScopedLock sl (widgetLock);
    items = newItems;
    currentText = items[selectedIndex];
    if (texture != 0)
        rebuildMark = true;
}

// As currentText is left alone, choosing an item the listener did not take notifies again the next
// time.
bool CWidgetView::acceptChoice (const juce::String&)
{
    // The shown text stays until the listener sets the items again.
    return true;
}

void CWidgetView::draw (bool highlighted, float w, float h, float x, float y, float z, bool centreX, bool centreY)
{
    setLayoutFlags (10);
    CWidgetMenuSelector::draw (highlighted, w, h, x, y, z, centreX, centreY);
}

void CWidgetView::paintContent (juce::Graphics& g, float s)
{
    // The font is scaled already, so the measured width is not multiplied by s.
    const auto font = textFont (s);
    paintTextWithArrow (g, currentText, { 10.0f * s, 5.0f * s, font.getStringWidthFloat (currentText), font.getHeight() },
                        juce::Justification::bottomLeft, s);
}
