/*
 * Builds a round shape button and gives its three states one colour, which setLampColour replaces
 * in all of them together.
 */
#include "ui/controlbar/panels/MaxButton.h"

MaxButton::MaxButton() : juce::ShapeButton ("BtnMax", juce::Colour (grey), juce::Colour (grey), juce::Colour (grey))
{
    juce::Path lamp;
    lamp.addEllipse (0.0f, 0.0f, (float) size, (float) size);
    setShape (lamp, false, true, false);
    setTooltip ("Reset the maximum");
    setSize (size, size);
}

void MaxButton::setLampColour (juce::Colour newColour)
{
    // Setting the current colour again costs no repaint.
    if (newColour == colour)
        return;
    colour = newColour;
    setColours (colour, colour, colour);
    repaint();
}
