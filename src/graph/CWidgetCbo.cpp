/*
 * Keeps a list of items with one current text and paints that text beside its menu arrow.
 */
#include "graph/CWidgetCbo.h"

CWidgetCbo::CWidgetCbo (const juce::String& widgetName, const juce::String& owner)
    : CWidgetMenuSelector (widgetName, owner, 120.0f, 12)
{
    refreshOnlyWithTexture = true;
    refreshColours();
}

void CWidgetCbo::setItems (const juce::StringArray& newItems)
{
    if (newItems.isEmpty())
        return;
    const juce::ScopedLock sl (widgetLock);
    items = newItems;
    currentText = items[0];
    // Without a texture there is nothing outdated to replace.
    if (texture != 0)
        rebuildMark = true;
}

void CWidgetCbo::paintContent (juce::Graphics& g, float s)
{
    const auto font = textFont (s);
    // Without flag 2 the box leaves 25 units for the arrow: a width of 120 at scale 2 gives 190
    // pixels.
    if ((getLayoutFlags() & 2) != 0)
        paintTextWithArrow (g, currentText, { 10.0f * s, 5.0f * s, font.getStringWidthFloat (currentText), font.getHeight() },
                            juce::Justification::bottomLeft, s);
    else
        paintTextWithArrow (g, currentText, { 0.0f, 5.0f * s, (getWidth() - 25.0f) * s, font.getHeight() },
                            juce::Justification::bottomRight, s);
}
