#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A text editor that can be asked, once its window is up, to take the keyboard focus with its
    whole text selected, so that typing replaces the text. Message thread.

    Asked right after a popup menu closed, the window takes its focus back a moment later and
    hands it to the component that had it before the menu, without telling the editor; for half
    a second the editor takes the focus back when that happens. A real loss of the focus (a
    click elsewhere) ends the watch. */
class HighlightingTextEditor : public juce::TextEditor, private juce::AsyncUpdater, private juce::Timer
{
public:
    using juce::TextEditor::TextEditor;
    ~HighlightingTextEditor() override { cancelPendingUpdate(); }

    /** On the next turn of the message loop: the focus, and the whole text selected. */
    void highlightAsync() { triggerAsyncUpdate(); }

    void focusLost (FocusChangeType cause) override
    {
        stopTimer();
        juce::TextEditor::focusLost (cause);
    }

private:
    static constexpr int watchMilliseconds = 500, watchStep = 25;

    void handleAsyncUpdate() override
    {
        grabKeyboardFocus();
        selectAll();
        watchedTicks = 0;
        startTimer (watchStep);
    }

    void timerCallback() override
    {
        if (! isShowing() || ++watchedTicks * watchStep > watchMilliseconds)
            return stopTimer();
        if (! hasKeyboardFocus (false))
            grabKeyboardFocus();
    }

    int watchedTicks = 0;
};
