#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The input meters' label look: the label's whole area as a rounded box (corner 3) in its
    background colour, with its text fitted inside its border. */
class LookAndFeelLabel : public juce::LookAndFeel_V2
{
public:
    void drawLabel (juce::Graphics& g, juce::Label& label) override;
};
