#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The About box: a dialog with the framework's title bar that Escape does not close. However
    it is hidden (its Close button, its title bar's close button), it deletes itself, so a
    later About opens a new one and nothing brings a closed one back. */
class AboutWindow : public juce::DialogWindow
{
public:
    explicit AboutWindow (juce::Colour background);

    void closeButtonPressed() override;
    void visibilityChanged() override;

private:
    JUCE_DECLARE_NON_COPYABLE (AboutWindow)
};
