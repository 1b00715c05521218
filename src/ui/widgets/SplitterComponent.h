#pragma once

#include "ui/widgets/MutableArrowButton.h"

/** A horizontal bar between two stacked components: dragging it moves height from one to the
    other, each keeping its minimum; an arrow button sits centred at its top. After a drag the
    parent is laid out again (it reads the first component's height). */
class SplitterComponent : public juce::Component
{
public:
    SplitterComponent();

    /** Null clears a part. */
    void setFirstComponent (juce::Component* component, int minimumSize);
    void setSecondComponent (juce::Component* component, int minimumSize);
    void clear();
    /** Places the arrow button (after a resize or a change of parts). */
    void update();

    MutableArrowButton& getArrowButton() { return arrow; }

    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;

private:
    juce::Component::SafePointer<juce::Component> first, second;
    int firstMinimum = 0, secondMinimum = 0;
    int firstAtPress = 0, secondAtPress = 0;
    MutableArrowButton arrow { "splitter arrow", 0.25f, juce::Colours::grey };
};
