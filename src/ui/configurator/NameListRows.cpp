/*
 * Works out row counts and paints the rows for name lists. A list 100 high with rows of 22 and no
 * header gets 4 rows for 2 names, but 10 rows for 10 names.
 */
#include "ui/configurator/NameListRows.h"

namespace NameListRows
{
int countToFill (const juce::ListBox& list, int numNames)
{
    const auto* header = list.getHeaderComponent();
    const int rowsHeight = list.getHeight() - (header != nullptr ? header->getHeight() : 0);
    return juce::jmax (1, rowsHeight / list.getRowHeight(), numNames);
}

void paintBackground (juce::Graphics& g, bool selected, bool holdsName)
{
    g.fillAll (selected && holdsName ? selectedColour : rowColour);
}

void paintName (juce::Graphics& g, const juce::String& name, const juce::Font& font, int width, int height)
{
    if (name.isEmpty())
        return;
    g.setColour (textColour);
    g.setFont (font);
    g.drawText (name, 2, 0, width - 4, height, juce::Justification::centredLeft, true);
}
}
