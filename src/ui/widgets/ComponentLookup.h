#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Dialogs and panels reach their controls by component name ("BtnStart", "CboGroup"). */

/** The direct child of that name, the last one when several have it; null for no component
    or an empty name. */
juce::Component* findChildByName (juce::Component* component, const juce::String& name);

/** Selects the item whose text equals the text (exactly, else ignoring case), without
    notifying; item id 1 when none has it; nothing for no combo box. */
void selectComboItemByText (juce::ComboBox* comboBox, const juce::String& text);

/** Adds the child to the array that owns a component's children and returns it as its own
    type, for building controls in one line. */
template <typename Child>
Child* addOwned (juce::OwnedArray<juce::Component>& children, Child* child)
{
    children.add (child);
    return child;
}
