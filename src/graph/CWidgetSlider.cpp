/*
 * Paints a handle, a sphere or a pointer chosen by the layout flags, into a texture and places it
 * so that the handle marks the value. setSliderLabel sizes the widget, renderTexture paints label
 * and handle, and draw rebuilds a marked or lost texture before drawing the quad. widgetLock
 * guards the shared state; it is re-entrant, so draw may hold it while renderTexture and quadLeft
 * take it again.
 */
#include "graph/CWidgetSlider.h"

#include "dsp/NumericHelpers.h"
#include "graph/GraphColours.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
constexpr float handleDiameter = 14.0f;
constexpr float labelLeft = 17.0f;   // the label starts right of the handle
constexpr float handleCentre = 7.0f;

// Measuring in setSliderLabel and painting in renderTexture share this font, so the label fits the
// width reserved for it.
juce::Font labelFont() { return juce::Font (15.0f, juce::Font::bold); }
}

CWidgetSlider::CWidgetSlider (const juce::String& widgetName, const juce::String& owner)
    : IWidget (widgetName, owner)
{
    setSize (16.0f, 16.0f);
    rebuildMark = true;
    labelColour = lookAndFeelColour (labelColourId);
}

void CWidgetSlider::setSliderLabel (const juce::String& text)
{
    const juce::ScopedLock sl (widgetLock);
    label = text;
    if (text.isEmpty())
    {
        setSize (16.0f, 16.0f);
    }
    else
    {
        const auto font = labelFont();
        // A text 60 wide gives 60 + 17 = 77 and a width of 128; a text narrower than 16 counts as
        // 16, so 33 becomes 64. The height is capped at 16 before rounding.
        setSize ((float) nextPowerOfTwo ((unsigned) (int) (juce::jmax (font.getStringWidthFloat (text), 16.0f) + labelLeft)),
                 (float) nextPowerOfTwo ((unsigned) (int) juce::jmin (font.getHeight(), 16.0f)));
    }
    if (texture != 0)
        rebuildMark = true;
}

juce::String CWidgetSlider::getSliderLabel() const { const juce::ScopedLock sl (widgetLock); return label; }
bool CWidgetSlider::isHovered() const { const juce::ScopedLock sl (widgetLock); return hover; }

int CWidgetSlider::getPointerDirection() const
{
    // The whole value is compared, not single bits: combined flags such as 12 fall to direction 0.
    switch (getLayoutFlags())
    {
        case 1: return -1;
        case 2: return 3;
        case 4: return 1;
        case 16: return 2;
        default: return 0;
    }
}

void CWidgetSlider::draw (bool highlighted, float w, float h, float x, float y, float z, bool centreX, bool centreY)
{
    const juce::ScopedLock sl (widgetLock);
    if (! isShown())
        return;
    if (rebuildMark || ! isTexture (texture))
    {
        rebuildMark = false;
        // The old texture must go first, since renderTexture returns at once while a valid one
        // exists.
        deleteTexture();
        renderTexture();
    }
    // quadLeft has applied centreX already, hence the false in its place.
    drawQuad (texture, w, h, quadLeft (x, w, centreX), y, z, false, centreY, false);
    juce::ignoreUnused (highlighted);
}

float CWidgetSlider::quadLeft (float x, float w, bool centreX) const
{
    // Centred on x, the handle's centre (not the label's) marks the value.
    const juce::ScopedLock sl (widgetLock);
    const float widgetWidth = getWidth();
    if (! centreX)
        return x;
    // Scales the handle's centre with the drawn width: a labelled widget 128 wide drawn at 64
    // moves left by 64 / 128 * 7 = 3.5, an unlabelled one by half its drawn width.
    return x - (label.isNotEmpty() && widgetWidth != 0.0f ? w / widgetWidth * handleCentre : w / 2.0f);
}

void CWidgetSlider::clicked (int, int, bool flag) { const juce::ScopedLock sl (widgetLock); pressed = flag; }
void CWidgetSlider::hovered (int, int, bool flag) { const juce::ScopedLock sl (widgetLock); hover = flag; }

void CWidgetSlider::refreshColours()
{
    const juce::ScopedLock sl (widgetLock);
    labelColour = lookAndFeelColour (labelColourId);
    if (texture != 0)
        rebuildMark = true;
}

void CWidgetSlider::renderTexture()
{
    // Render thread, context current; the size is a power of two already.
    const juce::ScopedLock sl (widgetLock);
    if (isTexture (texture))
        return;
    const int direction = getPointerDirection();
    const auto colour = getColour().toPixelARGB();
    texture = makeTexture ([&] (juce::Graphics& g)
    {
        // The glass shapes belong to LookAndFeel_V2; under a default look-and-feel not derived
        // from it the texture stays unpainted.
        if (dynamic_cast<juce::LookAndFeel_V2*> (&juce::LookAndFeel::getDefaultLookAndFeel()) == nullptr)
            return;
        if (direction < 0)
        {
            if (label.isNotEmpty())
            {
                const auto font = labelFont();
                g.setColour (labelColour.toPixelARGB());
                g.setFont (font);
                g.drawText (label, juce::Rectangle<float> (labelLeft, 0.0f, font.getStringWidthFloat (label), font.getHeight()),
                            juce::Justification::centred, false);
            }
            juce::LookAndFeel_V2::drawGlassSphere (g, 0.0f, 0.0f, handleDiameter, colour, 0.8f);
        }
        else
        {
            juce::LookAndFeel_V2::drawGlassPointer (g, 0.0f, 0.0f, handleDiameter, colour, 0.8f, direction);
        }
    }, false);
}
