#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Shows the text in a bubble beside the component for that many milliseconds, as an
    always-on-top window of its own that never takes the keyboard focus; the bubble deletes
    itself afterwards. Message thread only. */
void showBubbleMessage (juce::Component& component, const juce::String& text, int milliseconds);
