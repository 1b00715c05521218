#pragma once

#include "app/SerializedApplicationCommandTarget.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The SPL and clock readout area that floats at the top right of a main window: a component
    of a fixed preferred size that takes part in the window's command chain. */
class ISoundLevelControl : public juce::Component,
                           public SerializedApplicationCommandTarget
{
public:
    static constexpr int preferredWidth = 186, preferredHeight = 82;

    explicit ISoundLevelControl (const juce::String& componentName) : juce::Component (componentName) {}
};
