#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The calibration dialog's gain-slider look: a narrow track (a quarter of the width) in the
    slider's background colour, a tick at every tenth of its length with the value written at
    every second one, and the glass thumb (drawMeterSlider, corner size 10), thinner outlined
    while the slider is disabled; the value box uses an 11-point font. */
class LookAndFeelSliderOld : public juce::LookAndFeel_V2
{
public:
    LookAndFeelSliderOld();

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    juce::Font getLabelFont (juce::Label&) override;
};
