/*
 * Matches item texts exactly, case included, and falls back to id 1, which need not be the first
 * item.
 */
#include "ui/widgets/ComboBoxEx.h"

void setComboSelectionByText (juce::ComboBox& box, const juce::String& text, juce::NotificationType notification)
{
    for (int i = 0; i < box.getNumItems(); ++i)
        if (box.getItemText (i) == text)
        {
            box.setSelectedItemIndex (i, notification);
            return;
        }
    box.setSelectedId (1, notification);
}
