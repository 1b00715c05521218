#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A transparent strip that shows its delegate's text in a bubble above the mouse when the
    mouse rests on it for a second (for 3 s, the bubble deleting itself). Message thread. */
class BubbleMessageTrigger : public juce::Component,
                             private juce::Timer
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual juce::String getBubbleText() = 0;
    };

    static constexpr int restMilliseconds = 1000;
    static constexpr int showMilliseconds = 3000;

    explicit BubbleMessageTrigger (Delegate& delegate);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

private:
    void timerCallback() override;

    Delegate& delegate;
};
