#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The 10 x 10 lamp of the SPL readout that resets the held maximum ("BtnMax"): one colour
    for its normal, over and down states, grey at first, red during an overload, otherwise
    green or grey. Message thread. */
class MaxButton : public juce::ShapeButton
{
public:
    static constexpr juce::uint32 grey = 0xff808080, red = 0xffea0012, green = 0xff009934;
    static constexpr int size = 10;

    MaxButton();

    void setLampColour (juce::Colour colour);
    juce::Colour getLampColour() const noexcept { return colour; }

private:
    juce::Colour colour { grey };
};
