#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The base of the application's value-carrying combo boxes. */
class ComboBoxEx : public juce::ComboBox
{
public:
    using juce::ComboBox::ComboBox;
};

/** Selects the first item with that text, else the item with id 1. */
void setComboSelectionByText (juce::ComboBox& box, const juce::String& text, juce::NotificationType notification);
