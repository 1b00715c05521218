/*
 * Wraps a named combo box or a metric selector as a table cell; the base class receives the new
 * control.
 */
#include "ui/spl/BroadbandMeterCellContainers.h"

namespace BroadbandMeter
{
ComboBoxContainer::ComboBoxContainer (const juce::String& comboBoxName)
    : CellContainerComponent (std::make_unique<juce::ComboBox> (comboBoxName))
{
    setMargins (2, 1, 2, 1);
}

TypeComboBoxContainer::TypeComboBoxContainer (ISPLEngine& engine)
    : CellContainerComponent (std::make_unique<SPLTypeComboBox> (engine))
{
}
}
