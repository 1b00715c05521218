#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

/** A bubble with the text pointing at an area of the screen, shown for that long: an
    always-on-top window of its own that ignores keys (inside a small window the text would be
    cut off; where the display cannot show semi-transparent windows its corners are opaque).
    The text is laid out at most 256 pixels wide; the bubble stands 15 pixels off the area with
    an arrow 10 pixels long; a mouse click anywhere hides it. placement is
    juce::BubbleComponent::BubblePlacement flags (1 = above). With deleteAfterUse the bubble
    deletes itself when it is hidden; otherwise the caller owns it. Message thread. */
juce::BubbleMessageComponent* createBubbleMessage (const juce::String& text, int milliseconds, int placement,
                                                   bool deleteAfterUse, juce::Rectangle<int> screenArea);
