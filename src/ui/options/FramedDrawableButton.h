#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A colour swatch of the Skin page: a button filled with one colour of the scheme, framed by
    a 1-pixel line that contrasts with the tabbed-component background. It carries the colour
    id it shows as its command id. */
class FramedDrawableButton : public juce::DrawableButton
{
public:
    FramedDrawableButton (const juce::String& name, int colourId, juce::Colour colour);

    int getColourId() const noexcept { return getCommandID(); }
    juce::Colour getSwatchColour() const { return findColour (juce::DrawableButton::backgroundColourId); }
    /** Fills the swatch with the colour (normal and toggled-on background). */
    void setSwatchColour (juce::Colour colour);

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    void lookAndFeelChanged() override;

private:
    void updateFrameColour();

    juce::Colour frameColour;
};
