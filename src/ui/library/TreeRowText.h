#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** How the rows of a trace tree draw their text: 22 pixels high, the text in a font of 0.7
    times the row height from x = 32 (past the icon), vertically centred, shortened with an
    ellipsis when it does not fit. */
namespace TreeRowText
{
constexpr int rowHeight = 22;
constexpr int textLeft = 32;

juce::Font getFont (int rowHeightPixels = rowHeight);
/** The width a row asks for: its text's width plus room for the icon. */
int getRowWidth (const juce::String& text);
void draw (juce::Graphics& g, const juce::String& text, juce::Colour colour, int boxWidth, int height);
}
