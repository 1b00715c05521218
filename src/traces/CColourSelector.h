#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

/** The colour selector of the colour dialog: current colour on top, colour space and red,
    green and blue sliders, no alpha control (so every colour it gives is opaque). Its
    swatches are the user trace colours of CColorPool; editing a swatch stores it in the
    configuration. Message thread only. */
class CColourSelector : public juce::ColourSelector
{
public:
    CColourSelector();

    int getNumSwatches() const override;
    juce::Colour getSwatchColour (int index) const override;
    void setSwatchColour (int index, const juce::Colour& colour) override;
};
