#pragma once

#include "ui/widgets/CellContainerComponent.h"

/** A table cell holding one tick box of the given name; the cell owns the box. Used by the
    contributor lists of the configuration dialogs and the trace file table of the library. */
class CheckBoxContainer : public CellContainerComponent
{
public:
    explicit CheckBoxContainer (const juce::String& toggleName);

    juce::ToggleButton& getToggleButton() const { return *static_cast<juce::ToggleButton*> (getContainedComponent()); }
};
