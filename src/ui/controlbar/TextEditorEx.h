#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The text editor of the measurement rows' delay fields (and the impulse rows'): a framework
    editor (which already takes a tooltip) that ignores mouse drags while it is read-only or
    disabled, so a drag cannot select text the user cannot change, and that keeps all its text
    in its current font when the look-and-feel changes. Message thread only. */
class TextEditorEx : public juce::TextEditor
{
public:
    explicit TextEditorEx (const juce::String& componentName = {});

    void mouseDrag (const juce::MouseEvent& event) override;
    void lookAndFeelChanged() override;
};
