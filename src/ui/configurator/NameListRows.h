#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The rows of the configuration dialogs' lists of names (microphones, correction curves,
    stored configurations): white rows filling the list, the chosen name light blue, names in
    black shortened with an ellipsis. */
namespace NameListRows
{
inline const juce::Colour selectedColour { 0xffadd8e6 }, rowColour { 0xffffffff }, textColour { 0xff000000 };

/** The names, but at least as many rows as the list shows, and at least one. */
int countToFill (const juce::ListBox& list, int numNames);

/** The row's background: light blue when it is selected and holds a name, else white. */
void paintBackground (juce::Graphics& g, bool selected, bool holdsName);

/** The name from x = 2, left-aligned and centred vertically; nothing for an empty name. */
void paintName (juce::Graphics& g, const juce::String& name, const juce::Font& font, int width, int height);
}
