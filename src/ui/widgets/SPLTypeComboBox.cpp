/*
 * Fills the combo box from the engine's metrics and opens its own menu in place of the standard
 * popup. The metric id serves as item id and menu id, so a menu result selects its item directly.
 */
#include "ui/widgets/SPLTypeComboBox.h"

SPLTypeComboBox::SPLTypeComboBox (ISPLEngine& e) : juce::ComboBox ("SPL Type"), engine (e)
{
}

void SPLTypeComboBox::refreshItems (bool enableAll)
{
    // Read before clear, which drops the selection.
    const int selected = getSelectedId();
    clear (juce::dontSendNotification);
    auto iterator = engine.createMetricIterator();
    while (iterator->next())
    {
        addItem ("dB " + iterator->getName(), iterator->getId());
        if (! enableAll && iterator->getId() != SPLMetricId::fsPeak)
            setItemEnabled (iterator->getId(), false);
    }
    // Silent, because a rebuild is not a choice by the user.
    setSelectedId (selected, juce::dontSendNotification);
}

void SPLTypeComboBox::showPopup()
{
    juce::PopupMenu menu;
    for (int i = 0; i < getNumItems(); ++i)
    {
        const int id = getItemId (i);
        auto text = getItemText (i);
        if (text.startsWith ("dB "))
            text = text.substring (3);
        menu.addItem (id, text, isItemEnabled (id), id == getSelectedId());
    }
    const int chosen = menu.showMenu (juce::PopupMenu::Options().withTargetComponent (this));
    // The menu returns 0 when it is dismissed; the selection then stays.
    if (chosen != 0)
        setSelectedId (chosen, juce::sendNotificationAsync);
}
