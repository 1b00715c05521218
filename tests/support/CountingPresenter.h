#pragma once

#include "app/Localiser.h"

namespace vantor::test
{
/** Counts the alerts the localiser lets through, instead of showing boxes; a non-blocking
    alert closes at once and every question is answered "No". For test programs that link
    the application core. */
struct CountingPresenter : Localiser::Presenter
{
    explicit CountingPresenter (juce::StringArray& shownTexts) : shown (shownTexts) {}
    void showAlert (const juce::String& text) override { shown.add (text); }
    void showAlertAsync (const juce::String& text, std::function<void()> onClosed) override
    {
        shown.add (text);
        if (onClosed)
            onClosed();
    }
    bool askYesNo (const juce::String&) override { return false; }
    void askYesNoAsync (const juce::String&, std::function<void (bool)> onAnswer) override { onAnswer (false); }
    juce::StringArray& shown;
};
}
