#pragma once

#include <juce_gui_basics/juce_gui_basics.h>


/** A thin bar that shows how full an Leq buffer is: the look-and-feel's colour 0x2008 while it
    fills, green once full, red while the owner shows an overload. Message thread. */
class FullnessComponent : public juce::Component
{
public:
    static constexpr int normalColourId = 0x2008;
    static constexpr juce::uint32 fullGreen = 0xff008000;
    static constexpr juce::uint32 alertRed = 0xffea0012;

    FullnessComponent();

    /** 0 .. 100; the colour follows unless the bar shows the alert colour. */
    void setFullness (int percent);
    int getFullness() const noexcept { return fill; }

    void setCurrentColour (juce::Colour colour);
    juce::Colour getCurrentColour() const noexcept { return current; }
    juce::Colour getAlertColour() const noexcept { return juce::Colour (alertRed); }
    juce::Colour getNormalColour() const noexcept { return normal; }
    /** Green when full, else the normal colour (the colour after an alert ends). */
    juce::Colour getRestingColour() const;

    void paint (juce::Graphics& g) override;
    void lookAndFeelChanged() override;

private:
    juce::Colour current { 0xffffff00 };
    int fill = 0;
    juce::Colour normal;
};
