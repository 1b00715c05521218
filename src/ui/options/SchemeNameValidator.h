#pragma once

#include "ui/widgets/InputPrompt.h"

/** The name check of the skin name prompts: a scheme's name becomes its file name, so it must
    be a plain file name, and no scheme may have it already (letter case ignored). A refused
    name is explained in a bubble beside the prompt's editor for 5000 ms. */
class SchemeNameValidator : public InputPrompt::FileNameValidator
{
public:
    using FileNameValidator::FileNameValidator;

    void showError (InputPrompt& prompt, const juce::String& text) override;

    static inline const juce::String takenText {
        "A scheme with this name already exists.  Please specify a unique name for the new scheme." };
};
