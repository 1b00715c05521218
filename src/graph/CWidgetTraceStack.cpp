/*
 * Shows a text with a menu arrow and passes clicks on to its listeners, opening no menu itself.
 * setText marks the texture when the text differs; renderTexture then fits the widget's width to
 * the text before painting, so getWidth() may change with a rebuild.
 */
#include "graph/CWidgetTraceStack.h"

#include "graph/CWidgetMenuSelector.h"
#include "graph/GraphColours.h"

CWidgetTraceStack::CWidgetTraceStack (const juce::String& widgetName, const juce::String& owner)
    : IWidget (widgetName, owner)
{
    setSize (120.0f, 25.0f);
    setLayoutFlags (12);
    setPositionedByValue (false, false);
    keepsCallerColour = true;
    rebuildMark = true;
    refreshColours();
}

void CWidgetTraceStack::setText (const juce::String& newText)
{
    const juce::ScopedLock sl (widgetLock);
    // An unchanged text returns early, so setting the same name repeatedly costs no texture
    // rebuild.
    if (newText == text)
        return;
    text = newText;
    rebuildMark = true;
}

juce::String CWidgetTraceStack::getText() const { const juce::ScopedLock sl (widgetLock); return text; }

void CWidgetTraceStack::draw (bool highlighted, float w, float h, float x, float y, float z, bool centreX, bool centreY)
{
    setLayoutFlags (12);
    IWidget::draw (highlighted, w, h, x, y, z, centreX, centreY);
}

void CWidgetTraceStack::clicked (int, int, bool)
{
    // The flag is ignored, so a call with either value notifies.
    notifyListeners();
}

void CWidgetTraceStack::hovered (int, int, bool) {}

void CWidgetTraceStack::refreshColours()
{
    setColour (lookAndFeelColour (CWidgetMenuSelector::textColourId));
}

void CWidgetTraceStack::renderTexture()
{
    // Render thread, context current.
    const juce::ScopedLock sl (widgetLock);
    if (isTexture (texture))
        return;
    const float s = getDisplayScale();
    const auto font = CWidgetMenuSelector::textFont (s);
    // Must precede makeTexture, whose painting reads getWidth(). At scale 1 a text 80 wide gives
    // 105: the text box ends at 80 and the arrow spans 85 to 95. A text 20 wide gets the minimum,
    // 60.
    setSize (juce::jmax (60.0f, font.getStringWidthFloat (text) + 25.0f), getHeight());
    texture = makeTexture ([&] (juce::Graphics& g)
    {
        g.setColour (textColour());
        g.setFont (font);
        const juce::Rectangle<float> box (0.0f, 5.0f * s, (getWidth() - 25.0f) * s, font.getHeight());
        g.drawText (text, box, juce::Justification::bottomRight, false);
        CWidgetMenuSelector::paintMenuArrow (g, box.getRight() + 5.0f * s, s);
    });
}
