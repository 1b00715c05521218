#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A text editor that can be asked, once its window is up, to take the keyboard focus with its
    whole text selected, so that typing replaces the text. Message thread. */
class HighlightingTextEditor : public juce::TextEditor, private juce::AsyncUpdater
{
public:
    using juce::TextEditor::TextEditor;
    ~HighlightingTextEditor() override { cancelPendingUpdate(); }

    /** On the next turn of the message loop: the focus, and the whole text selected. */
    void highlightAsync() { triggerAsyncUpdate(); }

private:
    void handleAsyncUpdate() override
    {
        grabKeyboardFocus();
        selectAll();
    }
};
