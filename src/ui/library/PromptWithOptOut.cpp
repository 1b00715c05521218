/*
 * Builds a small modal dialog around a Content member and turns each way of closing it into a
 * result of 1 or 0. The tick box does not affect that result; the caller reads it separately once
 * the modal state has ended.
 */
#include "ui/library/PromptWithOptOut.h"

#include "app/VantorConstants.h"

PromptWithOptOut::PromptWithOptOut (const juce::String& text)
    : juce::DialogWindow (vantor::kProductTitle,
                          juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                          true, true)
{
    setTitleBarHeight (22);
    setTitleBarButtonsRequired (0, false);
    setUsingNativeTitleBar (false);
    content.message.setText (text, juce::dontSendNotification);
    for (auto* button : { static_cast<juce::Button*> (&content.okButton), static_cast<juce::Button*> (&content.cancelButton) })
        button->addListener (this);
    content.okButton.addShortcut (juce::KeyPress (juce::KeyPress::returnKey));
    // Content is a member, so the window must not delete it; false leaves the window's size to the
    // caller.
    setContentNonOwned (&content, false);
}

void PromptWithOptOut::Content::resized()
{
    auto width = getWidth(), height = getHeight();
    message.setBounds (10, 10, width - 20, height - 88);
    optOut.setBounds ((width - 120) / 2, height - 68, 120, 19);
    // The buttons and their gap (50 + 25 + 50) are centred as one 125-pixel block: at width 325,
    // OK starts at 100 and Cancel at 175.
    okButton.setBounds ((width - 125) / 2, height - 29, 50, 19);
    cancelButton.setBounds (okButton.getBounds().translated (75, 0));
}

PromptWithOptOut::Content::Content()
{
    message.setJustificationType (juce::Justification::centredTop);
    for (auto* child : { static_cast<juce::Component*> (&message), static_cast<juce::Component*> (&optOut),
                         static_cast<juce::Component*> (&okButton), static_cast<juce::Component*> (&cancelButton) })
        addAndMakeVisible (child);
}

void PromptWithOptOut::buttonClicked (juce::Button* button)
{
    exitModalState (button == &content.okButton ? 1 : 0);
}

void PromptWithOptOut::closeButtonPressed() { exitModalState (0); }
// Returning true tells the window that the key has been used.
bool PromptWithOptOut::escapeKeyPressed()   { exitModalState (0); return true; }
