#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A text editor whose text is drawn at half opacity while it is disabled. */
class GrayingTextEditor : public juce::TextEditor
{
public:
    using juce::TextEditor::TextEditor;

    void enablementChanged() override;
};
