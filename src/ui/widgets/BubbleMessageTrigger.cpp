/*
 * Turns a resting mouse into one bubble: entering starts a timer, leaving stops it, and the timer
 * fires once per visit.
 */
#include "ui/widgets/BubbleMessageTrigger.h"

#include "ui/widgets/BubbleMessages.h"

BubbleMessageTrigger::BubbleMessageTrigger (Delegate& d) : juce::Component ("BubbleMessageTrigger"), delegate (d)
{
}

void BubbleMessageTrigger::mouseEnter (const juce::MouseEvent&)
{
    startTimer (restMilliseconds);
}

void BubbleMessageTrigger::mouseExit (const juce::MouseEvent&)
{
    stopTimer();
}

void BubbleMessageTrigger::timerCallback()
{
    stopTimer();
    const auto mouse = juce::Desktop::getMousePosition();
    const auto screen = getScreenBounds();
    if (! screen.contains (mouse))
        return;
    // The target is 10 pixels wide and centred on the mouse: at x = 200 it spans 195 to 205.
    createBubbleMessage (delegate.getBubbleText(), showMilliseconds, juce::BubbleComponent::above, true,
                         { mouse.x - 5, screen.getY(), 10, screen.getHeight() });
}
