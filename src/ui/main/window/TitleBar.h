#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The title strip of an undecorated prompt: its name, bold and centred, over a vertical
    gradient of the tab background colour; a left-button drag on it moves the prompt. */
class TitleBar : public juce::Component
{
public:
    explicit TitleBar (const juce::String& title);

    void paint (juce::Graphics& g) override;
    void lookAndFeelChanged() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;

private:
    juce::Colour top, bottom, text;
    juce::Point<int> parentAtPress, pressOnScreen;
    bool dragging = false;
};
