#include "ui/widgets/BubbleMessage.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace
{
/** A bubble on the desktop that deletes itself once its time is up, and the text it shows. */
juce::BubbleMessageComponent* createDesktopBubble (const juce::String& text, juce::AttributedString& attributed)
{
    auto* bubble = new juce::BubbleMessageComponent (150);
    // Always a window of its own: inside a small window (a name prompt is 285 pixels wide) the
    // text would be cut off. Where the display cannot show semi-transparent windows its
    // corners are opaque. A temporary window that ignores keys never takes the keyboard focus
    // from the control it explains, with or without a window manager.
    bubble->setAlwaysOnTop (true);
    bubble->addToDesktop (juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses);

    bubble->setTitle (text);   // what screen readers say of the bubble
    attributed.append (text, juce::Font (14.0f), bubble->findColour (juce::TooltipWindow::textColourId));
    return bubble;
}
}

void showBubbleMessage (juce::Component& component, const juce::String& text, int milliseconds)
{
    juce::AttributedString attributed;
    auto* bubble = createDesktopBubble (text, attributed);
    // With deleteSelfAfterUse the framework deletes the bubble once its time is up.
    bubble->showAt (&component, attributed, milliseconds, true, true);
}

void createBriefBubbleMessage (const juce::String& text, juce::Rectangle<int> screenArea)
{
    juce::AttributedString attributed;
    auto* bubble = createDesktopBubble (text, attributed);
    bubble->showAt (screenArea, attributed, briefBubbleMilliseconds, true, true);
}

void closeAllBubbles()
{
    auto& desktop = juce::Desktop::getInstance();
    desktop.getAnimator().cancelAllAnimations (false);
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* bubble = dynamic_cast<juce::BubbleMessageComponent*> (desktop.getComponent (i)))
            delete bubble;
}
