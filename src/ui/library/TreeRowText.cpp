/*
 * Measures and paints a tree row's text with one shared font rule, so the width a row asks for
 * fits what is drawn at the default height.
 */
#include "ui/library/TreeRowText.h"

namespace TreeRowText
{
juce::Font getFont (int rowHeightPixels)
{
    return juce::Font ((float) rowHeightPixels * 0.7f);
}

int getRowWidth (const juce::String& text)
{
    return getFont().getStringWidth (text) + 34;
}

void draw (juce::Graphics& g, const juce::String& text, juce::Colour colour, int boxWidth, int height)
{
    g.setColour (colour);
    g.setFont (getFont (height));
    g.drawText (text, textLeft, 0, juce::jmax (0, boxWidth), height, juce::Justification::centredLeft, true);
}
}
