/*
 * Finds controls by component name and combo box items by text, both with a linear search that
 * stops at the first hit.
 */
#include "ui/widgets/ComponentLookup.h"

juce::Component* findChildByName (juce::Component* component, const juce::String& name)
{
    if (component == nullptr || name.isEmpty())
        return nullptr;
    // Counting down from the front of the z-order makes the frontmost child win when several share
    // the name.
    for (int i = component->getNumChildComponents(); --i >= 0;)
        if (auto* child = component->getChildComponent (i); child->getName() == name)
            return child;
    return nullptr;
}

void selectComboItemByText (juce::ComboBox* comboBox, const juce::String& text)
{
    if (comboBox == nullptr)
        return;
    // An exact match first; settings are stored and reported in any case ("inf" is "Inf").
    for (const bool ignoreCase : { false, true })
        for (int i = 0; i < comboBox->getNumItems(); ++i)
            if (ignoreCase ? comboBox->getItemText (i).equalsIgnoreCase (text) : comboBox->getItemText (i) == text)
                return comboBox->setSelectedItemIndex (i, juce::dontSendNotification);
    // Reached only after both the exact and the case-blind pass found nothing.
    comboBox->setSelectedId (1, juce::dontSendNotification);
}
