/*
 * Builds the whole prompt in its constructor, at fixed positions in a 200 by 150 content
 * component. Each button ends the modal state with its own result, and the tick box is left for
 * the caller to read afterwards.
 */
#include "WindowClosePrompt.h"

#include "app/VantorConstants.h"

WindowClosePrompt::WindowClosePrompt()
    : juce::DialogWindow (vantor::kProductTitle,
                          juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId), true)
{
    content.setName ("content component");
    content.setSize (200, 150);

    label.setName ("label");
    label.setText (questionText, juce::dontSendNotification);
    label.setBounds (10, 10, 180, 50);
    doNotAsk.setButtonText (doNotAskText);
    doNotAsk.setBounds (10, 60, 180, 25);
    yesButton.setBounds (90, 120, 45, 20);
    yesButton.addShortcut (juce::KeyPress (juce::KeyPress::returnKey));
    noButton.setBounds (145, 120, 45, 20);
    yesButton.onClick = [this] { exitModalState (moveTabs); };
    noButton.onClick = [this] { exitModalState (deleteTabs); };
    for (auto* child : std::initializer_list<juce::Component*> { &label, &doNotAsk, &yesButton, &noButton })
        content.addAndMakeVisible (child);

    setUsingNativeTitleBar (false);
    // The content is a member, so the window must not own it; true sizes the window to fit it.
    setContentNonOwned (&content, true);
}
