/*
 * Builds a desktop bubble and shows it at once. It joins the desktop before showAt, so the area is
 * taken in screen coordinates.
 */
#include "ui/widgets/BubbleMessages.h"

juce::BubbleMessageComponent* createBubbleMessage (const juce::String& text, int milliseconds, int placement,
                                                   bool deleteAfterUse, juce::Rectangle<int> screenArea)
{
    auto* bubble = new juce::BubbleMessageComponent (150);
    bubble->setAlwaysOnTop (true);
    bubble->addToDesktop (juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses);
    bubble->setAllowedPlacement (placement);
    bubble->setTitle (text);   // what screen readers say of the bubble
    juce::AttributedString attributed;
    attributed.append (text, juce::Font (14.0f), bubble->findColour (juce::TooltipWindow::textColourId));
    bubble->showAt (screenArea, attributed, milliseconds, true, deleteAfterUse);
    // With deleteAfterUse this pointer is valid only until the bubble hides.
    return bubble;
}
