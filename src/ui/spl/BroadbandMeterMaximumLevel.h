#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace BroadbandMeter
{
/** The row under a meter's value: "Max: " and the held maximum (or "OVERLOAD" for a second
    after a clip) and the round lamp that resets the maximum: red while overloaded, grey while
    the level is under the green limit, else green. Message thread. */
class MaximumLevel : public juce::Component,
                     private juce::Button::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void maximumResetClicked() {}
    };

    static constexpr float noValue = -999.9f;

    MaximumLevel();

    void setListener (Listener* l) { listener = l; }
    void setFont (const juce::Font& f) { font = f; resized(); }
    void setOverload (bool on);
    bool isOverload() const noexcept { return overload; }
    /** The owner writes these and repaints. */
    float value = noValue;
    bool grey = true;
    /** Rebuilds the lamp images from the flags. */
    void updateLamp();

    int getTextX() const noexcept { return textX; }
    juce::Rectangle<int> getLampBounds() const { return lamp.getBounds(); }
    juce::String getText() const;
    juce::Colour getLampColour() const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;
    void colourChanged() override { lookAndFeelChanged(); }

private:
    void buttonClicked (juce::Button*) override;
    juce::Image makeLamp (juce::Colour inner) const;

    juce::Font font;
    int textX = 0, textY = 0;
    bool overload = false;
    juce::ImageButton lamp { "maximum reset" };
    juce::Colour textColour;
    Listener* listener = nullptr;
};
}
