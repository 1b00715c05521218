#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Input for a decimal number: digits and at most one "." in the editor. */
class FloatFilter : public juce::TextEditor::InputFilter
{
public:
    juce::String filterNewText (juce::TextEditor& editor, const juce::String& newInput) override;
};
