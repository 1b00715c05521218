/*
 * Puts a listener's veto in front of the combo box's popup; without a listener it opens normally.
 */
#include "ui/audio/AlertingComboBox.h"

AlertingComboBox::AlertingComboBox (const juce::String& componentName)
    : juce::ComboBox (componentName)
{
}

void AlertingComboBox::showPopup()
{
    if (alertListener != nullptr && ! alertListener->popupRequested (*this))
    {
        // JUCE marks the menu as active before it calls showPopup; hidePopup clears that mark, so
        // the next click can ask again.
        hidePopup();
        return;
    }
    juce::ComboBox::showPopup();
}
