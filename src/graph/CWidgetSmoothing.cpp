/*
 * Shows the smoothing choice right-aligned behind a fixed prefix; setItems and selectItem set the
 * text without telling the listeners, while a menu choice goes through the base class, which does
 * tell them.
 */
#include "graph/CWidgetSmoothing.h"

CWidgetSmoothing::CWidgetSmoothing()
    : CWidgetMenuSelector ("SmoothingWidget", "IRFreq1", 250.0f, 12)
{
    refreshColours();
}

void CWidgetSmoothing::setItems (const juce::StringArray& newItems)
{
    if (newItems.isEmpty())
        return;
    const juce::ScopedLock sl (widgetLock);
    items = newItems;
    currentText = items[0];
    rebuildMark = true;
}

bool CWidgetSmoothing::selectItem (const juce::String& text)
{
    const juce::ScopedLock sl (widgetLock);
    // The false makes the comparison case-sensitive, so a text differing in case is refused.
    if (! items.contains (text, false))
        return false;
    currentText = text;
    rebuildMark = true;
    return true;
}

void CWidgetSmoothing::draw (bool highlighted, float w, float h, float x, float y, float z, bool centreX, bool centreY)
{
    setLayoutFlags (12);
    CWidgetMenuSelector::draw (highlighted, w, h, x, y, z, centreX, centreY);
}

// With the width of 250 the text's right edge stays at 225 whatever the scale, while the arrow's
// gap grows: at s = 2 the arrow starts at 235.
void CWidgetSmoothing::paintContent (juce::Graphics& g, float s)
{
    // The box width is the logical one, as the panel has always been laid out.
    paintTextWithArrow (g, "Smoothing: " + currentText, { 0.0f, 5.0f * s, getWidth() - 25.0f, textFont (s).getHeight() },
                        juce::Justification::bottomRight, s);
}
