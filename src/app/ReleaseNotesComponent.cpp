/*
 * Shows a headline and read-only notes, and passes both buttons' clicks to a listener that must
 * outlive the component.
 */
#include "app/ReleaseNotesComponent.h"

ReleaseNotesComponent::ReleaseNotesComponent (Listener& listenerToTell)
{
    // Without word wrap, long lines keep their layout and scroll sideways.
    notes.setMultiLine (true, false);
    notes.setReadOnly (true);
    notes.setCaretVisible (false);
    // The font applies to text added later, so it is set before any notes arrive.
    notes.setFont (juce::Font ("Verdana", 12.0f, juce::Font::plain));

    addAndMakeVisible (headline);
    addAndMakeVisible (notes);
    addAndMakeVisible (cancelButton);
    addAndMakeVisible (updateNowButton);

    cancelButton.onClick = [&listenerToTell] { listenerToTell.releaseNotesCancelled(); };
    updateNowButton.onClick = [&listenerToTell] { listenerToTell.updateNowClicked(); };
    setSize (600, 590);
}

void ReleaseNotesComponent::setHeadline (const juce::String& text)
{
    headline.setText (text, juce::dontSendNotification);
}

void ReleaseNotesComponent::setReleaseNotes (const juce::String& text)
{
    notes.setText (text, false);
}

void ReleaseNotesComponent::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    headline.setBounds (10, 10, w - 20, 20);
    // At height 590 the notes end at 550, ten pixels above the buttons.
    notes.setBounds (10, 40, w - 20, h - 80);
    updateNowButton.setBounds (w - 85, h - 30, 75, 20);
    cancelButton.setBounds (w - 170, h - 30, 75, 20);
}
