#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Shows the text in a bubble beside the component for that many milliseconds, as an
    always-on-top window of its own that never takes the keyboard focus; the bubble deletes
    itself afterwards. Message thread only. */
void showBubbleMessage (juce::Component& component, const juce::String& text, int milliseconds);

/** How long a brief bubble stays. */
constexpr int briefBubbleMilliseconds = 5000;

/** The same for an area of the screen (e.g. a tree row in screen coordinates), on whichever
    side of it the bubble fits, for briefBubbleMilliseconds. */
void createBriefBubbleMessage (const juce::String& text, juce::Rectangle<int> screenArea);

/** Deletes every bubble on the desktop and ends every fade-out at once (a fading bubble's image
    is a window of the framework's animator). Bubbles and fade-outs are windows no owner closes:
    the program's shutdown calls this while the display is still there, as the framework would
    otherwise destroy them after it closed the display connection. Message thread only. */
void closeAllBubbles();
