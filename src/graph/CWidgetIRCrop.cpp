/*
 * Shows a toggle button by choosing among three textures painted in advance. refreshColours()
 * copies the look-and-feel colours on the message thread and marks the textures for rebuilding;
 * renderTexture() paints the three faces from those copies on the render thread. A click or
 * setToggled() therefore changes only a flag, and textureFor() turns it into a texture. The flags,
 * colours and texture names are shared between the threads, with widgetLock guarding their
 * changes.
 */
#include "graph/CWidgetIRCrop.h"

#include "graph/CWidgetMenuSelector.h"
#include "graph/GraphColours.h"

CWidgetIRCrop::CWidgetIRCrop()
    : IWidget ("CropWidget", "IRMaster")
{
    setSize (32.0f, 32.0f);
    setPositionedByValue (false, false);
    refreshColours();
}

CWidgetIRCrop::~CWidgetIRCrop() = default;

bool CWidgetIRCrop::isToggled() const { const juce::ScopedLock sl (widgetLock); return toggled; }

void CWidgetIRCrop::setToggled (bool on)
{
    const juce::ScopedLock sl (widgetLock);
    toggled = on;
}

// The state flips on each call, whatever the flag says. The inner scope releases the lock before
// the listeners run, and by then isToggled() already returns the new state.
void CWidgetIRCrop::clicked (int, int, bool flag)
{
    {
        const juce::ScopedLock sl (widgetLock);
        pressed = flag;
        toggled = ! toggled;
    }
    notifyListeners();
}

void CWidgetIRCrop::hovered (int, int, bool flag)
{
    const juce::ScopedLock sl (widgetLock);
    hover = flag;
}

void CWidgetIRCrop::refreshColours()
{
    // Message thread: the render thread paints with these copies.
    setColour (lookAndFeelColour (CWidgetMenuSelector::textColourId));
    auto& lf = juce::LookAndFeel::getDefaultLookAndFeel();
    const juce::ScopedLock sl (widgetLock);
    buttonColour = lf.findColour (juce::TextButton::buttonColourId);
    buttonOnColour = lf.findColour (juce::TextButton::buttonOnColourId);
    symbolColour = lf.findColour (juce::Label::textColourId);
    rebuildMark = true;
}

unsigned int CWidgetIRCrop::textureFor (bool highlighted) const
{
    // Toggled wins over highlighted, so a toggled button looks the same with or without the mouse
    // on it.
    return toggled ? toggledTexture : highlighted ? highlightedTexture : normalTexture;
}

void CWidgetIRCrop::deleteTexture()
{
    // renderTexture() calls this while it already holds widgetLock, so the lock has to be
    // re-entrant, as a juce::CriticalSection is.
    const juce::ScopedLock sl (widgetLock);
    deleteTextureName (normalTexture);
    deleteTextureName (highlightedTexture);
    deleteTextureName (toggledTexture);
}

void CWidgetIRCrop::paintState (juce::Graphics& g, juce::Colour colour, float s)
{
    // The face is inset on each side: at scale 1 a 32 unit button has an inset of 2 and a face of
    // 28.
    const int i = (int) (2.0f * s);
    const float bw = (getWidth() - 2.0f * (float) i) * s, bh = (getHeight() - 2.0f * (float) i) * s;
    {
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (i, i);
        // The face is an unshown component the look-and-feel reads its size from.
        face.setBounds (0, 0, (int) bw, (int) bh);
        juce::LookAndFeel::getDefaultLookAndFeel().drawButtonBackground (g, face, colour, false, false);
    }
    // The crop symbol: three overlapping squares stepping down to the right.
    juce::Graphics::ScopedSaveState state (g);
    // The origin is back at the image's corner here. For a face of 28 the clip runs from 5 to 27,
    // and squares of 11 start at 0, 10 and 20. They share one pixel at each step, and the clip
    // cuts the outer two.
    g.reduceClipRegion ((int) (0.2f * bw), (int) (0.2f * bh), (int) (0.8f * bw), (int) (0.8f * bh));
    g.setColour (symbolColour);
    int x = 0, y = 0;
    for (int n = 0; n < 3; ++n)
    {
        g.drawRect (x, y, (int) (0.4f * bw), (int) (0.4f * bh), 1);
        x += (int) (0.4f * bw - 1.0f);
        y += (int) (0.4f * bh - 1.0f);
    }
}

void CWidgetIRCrop::renderTexture()
{
    // Render thread, context current.
    const juce::ScopedLock sl (widgetLock);
    // The three faces are made as a set: if one is missing, all are deleted and painted again.
    if (isTexture (normalTexture) && isTexture (highlightedTexture) && isTexture (toggledTexture))
        return;
    deleteTexture();
    const float s = getDisplayScale();
    // The highlighted face is 10 % more contrasting.
    const auto highlighted = buttonColour.getPerceivedBrightness() >= 0.5f ? buttonColour.overlaidWith (juce::Colours::black.withAlpha (0.1f))
                                                                           : buttonColour.overlaidWith (juce::Colours::white.withAlpha (0.1f));
    normalTexture = makeTexture ([&] (juce::Graphics& g) { paintState (g, buttonColour, s); });
    highlightedTexture = makeTexture ([&] (juce::Graphics& g) { paintState (g, highlighted, s); });
    toggledTexture = makeTexture ([&] (juce::Graphics& g) { paintState (g, buttonOnColour, s); });
}
