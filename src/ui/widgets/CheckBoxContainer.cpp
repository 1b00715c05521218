/*
 * Passes the base a ToggleButton, the type getToggleButton casts to unchecked.
 */
#include "ui/widgets/CheckBoxContainer.h"

CheckBoxContainer::CheckBoxContainer (const juce::String& toggleName)
    : CellContainerComponent (std::make_unique<juce::ToggleButton> (toggleName))
{
}
