/*
 * Shows the given names in a list and ends the modal state with a row index or backResult. The
 * list draws its rows from names, and each selection change decides whether OK is enabled. The
 * result is an index into the names as passed in, so the caller must look it up in that same
 * order.
 */
#include "ui/main/window/SelectConfigurationPrompt.h"

SelectConfigurationPrompt::SelectConfigurationPrompt (const juce::StringArray& configurationNames)
    : names (configurationNames)
{
    setName ("Select Configuration Prompt");
    addAndMakeVisible (titleBar);
    addAndMakeVisible (title);
    addAndMakeVisible (list);
    for (auto* button : { &backButton, &okButton })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }
    okButton.setEnabled (false);
    // The list ignores a selection beyond the rows it knows of, so it must count them before
    // selectRow. Selecting row 0 then enables OK through selectedRowsChanged; with no names it
    // stays disabled.
    list.updateContent();
    if (! names.isEmpty())
        list.selectRow (0);
    setSize (width, height);
}

void SelectConfigurationPrompt::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::TabbedComponent::backgroundColourId));
}

void SelectConfigurationPrompt::resized()
{
    const int w = getWidth(), h = getHeight();
    titleBar.setBounds (0, 0, w, 25);
    title.setBounds (10, 35, w - 20, 20);
    // At height 425 the list starts at 65 and is 320 high, ending 10 above the buttons at 395.
    const int d = title.getBottom() + 10;
    list.setBounds (10, d, w - 20, h - d - 40);
    backButton.setBounds (w - 155, h - 30, 90, 20);
    okButton.setBounds (w - 55, h - 30, 45, 20);
}

void SelectConfigurationPrompt::buttonClicked (juce::Button* button)
{
    if (button == &backButton)
        exitModalState (backResult);
    else if (button == &okButton && list.getSelectedRow() >= 0)
        exitModalState (list.getSelectedRow());
}

void SelectConfigurationPrompt::paintListBoxItem (int row, juce::Graphics& g, int rowWidth, int rowHeight, bool selected)
{
    if (selected)
        g.fillAll (juce::Colour (0xffadd8e6));
    g.setColour (list.findColour (juce::ListBox::textColourId));
    g.drawText (names[row], 10, 0, rowWidth - 10, rowHeight, juce::Justification::centredLeft, true);
}

void SelectConfigurationPrompt::selectedRowsChanged (int)
{
    // Asks the list rather than the argument, so that clearing the selection disables OK too.
    okButton.setEnabled (list.getSelectedRow() >= 0);
}
