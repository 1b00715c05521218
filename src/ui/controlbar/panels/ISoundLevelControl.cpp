/*
 * Paints a background by filling one shape twice, and passes layout requests to an updater.
 * lookAndFeelChanged caches the two colours that paint reads; the constructor runs it once, so
 * they are set before the first paint.
 */
#include "ui/controlbar/panels/ISoundLevelControl.h"

#include "ui/widgets/SchemeColour.h"

namespace
{
/** The area's shape: square on the left, corners of up to 8 pixels on the right. */
juce::Path areaShape (juce::Rectangle<float> area)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    // Each radius is capped at half its side so that the curves of a small area can't overlap: 186
    // x 82 gives 8 and 8, while a height of 10 gives ry = 5.
    const float rx = juce::jmin (w / 2.0f, 8.0f), ry = juce::jmin (h / 2.0f, 8.0f);
    const float k = 0.45f;   // the framework's rounded-rectangle control-point factor
    juce::Path path;
    path.startNewSubPath (x, y);
    path.lineTo (x + w - rx, y);
    path.cubicTo (x + w - k * rx, y, x + w, y + k * ry, x + w, y + ry);
    path.lineTo (x + w, y + h - ry);
    path.cubicTo (x + w, y + h - k * ry, x + w - k * rx, y + h, x + w - rx, y + h);
    path.lineTo (x, y + h);
    path.closeSubPath();
    return path;
}
}

ISoundLevelControl::ISoundLevelControl (const juce::String& componentName) : juce::Component (componentName)
{
    lookAndFeelChanged();
}

void ISoundLevelControl::paint (juce::Graphics& g)
{
    g.setColour (outerColour);
    g.fillPath (areaShape (getLocalBounds().toFloat()));
    g.setColour (innerColour);
    // Must come after the outer fill, which then stays visible only as a 1-pixel rim.
    g.fillPath (areaShape (getLocalBounds().toFloat().reduced (1.0f)));
}

void ISoundLevelControl::lookAndFeelChanged()
{
    outerColour = findSchemeColour (outerColourId, 0xff5a6470);
    innerColour = findSchemeColour (innerColourId, 0xff0a0a0a);
    repaint();
}

void ISoundLevelControl::triggerLayoutUpdate()
{
    // Asynchronous, so repeated requests can collapse into one pass; without an updater the
    // request is dropped.
    if (layoutUpdater != nullptr)
        layoutUpdater->triggerAsyncUpdate();
}
