#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The scrolled content of the tree stack: the parent of the trace trees. It fills itself
    with the tree background and draws a 2-pixel line in the gap above every tree but the
    first. */
class Background : public juce::Component
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void childFocusChanged (juce::Component::FocusChangeType cause) = 0;
    };

    explicit Background (Listener& listenerToTell);

    void setContentSize (int width, int height) { contentWidth = width; contentHeight = height; }

    void paint (juce::Graphics& g) override;
    void lookAndFeelChanged() override;
    void focusOfChildComponentChanged (FocusChangeType cause) override;

private:
    Listener& listener;
    juce::Colour fillColour, lineColour;
    int contentWidth = 0, contentHeight = 0;
};
