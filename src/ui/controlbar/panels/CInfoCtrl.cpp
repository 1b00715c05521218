#include "ui/controlbar/panels/CInfoCtrl.h"

CInfoCtrl::CInfoCtrl (const juce::String& text)
{
    constexpr int width = 300, height = 300;
    setSize (width, height);

    editor.setFont (juce::Font (15.0f));
    editor.setReadOnly (true);
    editor.setMultiLine (true, false);
    editor.setCaretVisible (false);
    editor.setScrollbarsShown (true);
    editor.setScrollBarThickness (11);
    // Read-only text has no use for Return or Escape: a click into it must not take the
    // dialog's keys from the window.
    editor.setEscapeAndReturnKeysConsumed (false);
    editor.setText (text, false);
    editor.setBounds (10, 10, width - 20, height - 49);
    addAndMakeVisible (editor);

    okButton.addListener (this);
    okButton.addShortcut (juce::KeyPress (juce::KeyPress::returnKey));
    okButton.setBounds (width - 60, height - 29, 50, 19);
    addAndMakeVisible (okButton);
}

void CInfoCtrl::buttonClicked (juce::Button*)
{
    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
        dialog->exitModalState (1);
}
