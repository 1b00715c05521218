#pragma once

#include "spl/ISPLEngine.h"
#include "ui/widgets/CellContainerComponent.h"
#include "ui/widgets/SPLTypeComboBox.h"

namespace BroadbandMeter
{
/** A table cell holding a combo box of that name, 2 pixels in from the sides and 1 from the
    top and bottom. */
class ComboBoxContainer : public CellContainerComponent
{
public:
    explicit ComboBoxContainer (const juce::String& comboBoxName);
    juce::ComboBox& getComboBox() const { return *static_cast<juce::ComboBox*> (getContainedComponent()); }
};

/** A table cell filled by a metric selector over the engine. */
class TypeComboBoxContainer : public CellContainerComponent
{
public:
    explicit TypeComboBoxContainer (ISPLEngine& engine);
    SPLTypeComboBox& getComboBox() const { return *static_cast<SPLTypeComboBox*> (getContainedComponent()); }
};
}
