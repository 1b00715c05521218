/*
 * Answers a refused name with a bubble at the prompt's editor showing takenText.
 */
#include "ui/options/SchemeNameValidator.h"

#include "ui/widgets/BubbleMessage.h"

void SchemeNameValidator::showError (InputPrompt& prompt, const juce::String&)
{
    showBubbleMessage (prompt.getEditor(), takenText, InputPrompt::bubbleMilliseconds);
}
