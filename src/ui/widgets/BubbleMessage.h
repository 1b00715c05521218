#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Shows the text in a bubble beside the component for that many milliseconds; the bubble
    deletes itself afterwards (or with the component's window). Message thread only. */
void showBubbleMessage (juce::Component& component, const juce::String& text, int milliseconds);
