#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The question asked when the user closes a main window while others are open: move the
    window's tabs to another window ("Yes", also Return) or delete them ("No"), and whether to
    ask again. Its modal result is 1 for "Yes", 2 for "No" and 0 when it closes otherwise. */
class WindowClosePrompt : public juce::DialogWindow
{
public:
    enum Result : int { closed = 0, moveTabs = 1, deleteTabs = 2 };
    static inline const juce::String questionText { "When closing the window, would you like to move tabs to another window?" };
    static inline const juce::String doNotAskText { "Do not ask ever again" };

    WindowClosePrompt();
    ~WindowClosePrompt() override { clearContentComponent(); }

    /** True when "Do not ask ever again" is ticked. */
    bool isDoNotAskTicked() const { return doNotAsk.getToggleState(); }
    void closeButtonPressed() override { exitModalState (closed); }

private:
    juce::Component content;
    juce::Label label;
    juce::ToggleButton doNotAsk;
    juce::TextButton yesButton { "Yes" }, noButton { "No" };

    JUCE_DECLARE_NON_COPYABLE (WindowClosePrompt)
};
