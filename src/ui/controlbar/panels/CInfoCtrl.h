#pragma once

#include "app/ComponentEx.h"

/** A block of read-only text with an "OK" button, 300 x 300: the content of the "Impulse
    Metadata" window. The text scrolls and cannot be edited; "OK" or Return closes the dialog
    window holding it. Message thread. */
class CInfoCtrl : public ComponentEx,
                  private juce::Button::Listener
{
public:
    explicit CInfoCtrl (const juce::String& text);

    juce::TextEditor& getTextEditor() noexcept { return editor; }
    juce::TextButton& getOkButton() noexcept { return okButton; }

private:
    void buttonClicked (juce::Button*) override;

    juce::TextEditor editor;
    juce::TextButton okButton { "OK" };

    JUCE_DECLARE_NON_COPYABLE (CInfoCtrl)
};
