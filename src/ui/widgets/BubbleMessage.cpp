#include "ui/widgets/BubbleMessage.h"

#include <juce_gui_extra/juce_gui_extra.h>

void showBubbleMessage (juce::Component& component, const juce::String& text, int milliseconds)
{
    auto* bubble = new juce::BubbleMessageComponent (150);
    if (juce::Desktop::canUseSemiTransparentWindows())
    {
        bubble->setAlwaysOnTop (true);
        bubble->addToDesktop (0);
    }
    else if (auto* topLevel = component.getTopLevelComponent())
    {
        topLevel->addChildComponent (bubble);
    }

    juce::AttributedString attributed;
    attributed.append (text, juce::Font (14.0f), bubble->findColour (juce::TooltipWindow::textColourId));
    // With deleteSelfAfterUse the framework deletes the bubble once its time is up.
    bubble->showAt (&component, attributed, milliseconds, true, true);
}
