#pragma once

#include "spl/ISPLEngine.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The metric selector of a meter: one item per metric of the engine, "dB " + its name, item
    id = metric id. Its popup lists the names without "dB ". Message thread. */
class SPLTypeComboBox : public juce::ComboBox
{
public:
    explicit SPLTypeComboBox (ISPLEngine& engine);

    /** Rebuilds the items (the names carry the Leq minutes) and keeps the selection; without
        enableAll only "FS Peak" (id 1) can be chosen, as on an uncalibrated channel. */
    void refreshItems (bool enableAll);

    void showPopup() override;

private:
    ISPLEngine& engine;
};
