#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A text-editor filter for names that become file names: control characters and the
    characters / ? < > \ : * | " never get in, whether typed or pasted, nor dots at the start
    of the name (the rule of vantor::SafeFiles::toPlainFileName, applied as the user types). A
    dot left in front by deleting what stood before it is refused on OK by the validators of
    file and folder names (InputPrompt::FileNameValidator). With a maximum length, the text
    never grows beyond that many characters. */
class FileNameFilter : public juce::TextEditor::InputFilter
{
public:
    /** 0: no limit. */
    explicit FileNameFilter (int maximumLength = 0) noexcept : maxLength (maximumLength) {}

    juce::String filterNewText (juce::TextEditor& editor, const juce::String& newInput) override;

private:
    int maxLength;
};
