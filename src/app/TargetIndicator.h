#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A marker shown over the place a dragged item would drop: a translucent frame on the
    desktop at a rectangle in screen coordinates. Moving it means new bounds; deleting it takes
    it away. Message thread. */
class TargetIndicator : public juce::Component
{
public:
    explicit TargetIndicator (juce::Rectangle<int> screenArea);
    ~TargetIndicator() override;
    void paint (juce::Graphics& g) override;
};
