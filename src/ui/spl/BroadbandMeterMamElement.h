#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace BroadbandMeter
{
/** One square of the maximum-average display's row: a grey frame, filled with a gradient of
    its colour while lit. */
class MamElement : public juce::Component
{
public:
    explicit MamElement (juce::Colour colour);

    void setLit (bool on);
    bool isLit() const noexcept { return lit; }
    juce::Colour getColour() const noexcept { return colour; }
    /** The square drawn inside the element's bounds. */
    juce::Rectangle<int> getSquare() const;

    void paint (juce::Graphics& g) override;

private:
    juce::Colour colour;
    bool lit = false;
};
}
