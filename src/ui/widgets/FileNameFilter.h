#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A text-editor filter for names that become file names: control characters and the
    characters / ? < > \ : * | " never get in, whether typed or pasted. It does not stop
    names made only of dots or blanks; the validators of file and folder names refuse those
    (InputPrompt::FileNameValidator). */
class FileNameFilter : public juce::TextEditor::InputFilter
{
public:
    juce::String filterNewText (juce::TextEditor& editor, const juce::String& newInput) override;
};
