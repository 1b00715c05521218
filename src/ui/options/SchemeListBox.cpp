/*
 * Draws the colour schemes straight from the controller, with no copy of its own: a row number is
 * the controller's scheme index, so the list must be updated after the schemes change.
 */
#include "ui/options/SchemeListBox.h"

#include "app/IColorSchemeController.h"

SchemeListBox::SchemeListBox (IColorSchemeController& controller, Listener& selectionListener)
    : juce::ListBox ("Skin List"), schemes (controller), listener (selectionListener)
{
    setModel (this);
}

juce::String SchemeListBox::getSelectedSchemeName() const
{
    // The selected row is -1 when nothing is selected, so a negative index never reaches the
    // controller.
    const int row = getSelectedRow();
    return row >= 0 ? schemes.getSchemeName (row) : juce::String();
}

int SchemeListBox::getNumRows()
{
    return schemes.getNumSchemes();
}

void SchemeListBox::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    g.fillAll (selected ? juce::Colour (0xffadd8e6) : juce::Colours::white);
    g.setColour (juce::Colours::black);
    g.drawText (schemes.getSchemeName (row), 10, 0, width - 10, height, juce::Justification::centredLeft, true);
}

void SchemeListBox::selectedRowsChanged (int)
{
    listener.schemeSelectionChanged();
}
